// Decides whether uploaded bytes are a picture we host: a JPEG or PNG that decodes completely, at
// most kMaxImageDimension pixels on each side. The declared type and file name play no part.
#pragma once

#include <string>
#include <string_view>

namespace orvanel::server {

struct ImageCheck {
    std::string extension; // "jpg" or "png"; empty when refused
    std::string problem;   // why it was refused
    bool tooLarge = false; // refused for its pixel size
    bool accepted() const { return !extension.empty(); }
};

// Decodes the whole image without holding its pixels (JPEG at 1/8 scale, PNG one row at a time).
ImageCheck checkImage(std::string_view bytes);

} // namespace orvanel::server
