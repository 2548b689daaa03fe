// Decides whether uploaded bytes are a picture we host: a JPEG or PNG that decodes completely, at
// most kMaxImageDimension pixels on each side and kMaxImagePixels in all, and (JPEG) of at most
// kMaxJpegScans scans decoding within kMaxDecodeBytes. Size and scans are read before any pixel is
// decoded. The declared type and file name play no part.
#pragma once

#include "http/limits.h"

#include <string>
#include <string_view>

namespace orvanel::server {

struct ImageBounds {
    long long maxPixels = limits::kMaxImagePixels;
    int maxJpegScans = limits::kMaxJpegScans;
    long maxDecodeBytes = limits::kMaxDecodeBytes;
};

struct ImageCheck {
    std::string extension;   // "jpg" or "png"; empty when refused
    std::string problem;     // why it was refused
    bool tooLarge = false;   // refused for its pixel size
    bool tooComplex = false; // refused for what decoding it would cost (scans, memory)
    bool accepted() const { return !extension.empty(); }
};

// Decodes the whole image without holding its pixels (JPEG at 1/8 scale, PNG one row at a time).
ImageCheck checkImage(std::string_view bytes, const ImageBounds& bounds = {});

} // namespace orvanel::server
