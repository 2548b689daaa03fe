// Uploaded pictures at another pixel size: scaled to cover the size and cropped about the centre, with
// a Lanczos filter widened by the scale when shrinking (so that every source pixel counts, as in area
// averaging) and plain Lanczos when enlarging.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvanel::server {

// 8-bit RGB, rows top to bottom, no padding.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
};

// Decodes a JPEG or PNG (transparency laid over black). A JPEG much larger than atLeast x atLeastHeight
// is decoded at 1/2, 1/4 or 1/8 scale, never below what covering that size needs. None when the bytes do
// not decode.
std::optional<RgbImage> decodePicture(std::string_view bytes, int atLeastWidth, int atLeastHeight);

// The picture scaled to cover width x height, centre-cropped to exactly that size.
RgbImage coverScale(const RgbImage& source, int width, int height);

// Baseline JPEG. Throws std::runtime_error when the encoder fails.
std::string encodeJpeg(const RgbImage& image, int quality);

} // namespace orvanel::server
