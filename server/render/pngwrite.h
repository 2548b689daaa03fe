// PNG output (libpng), for artwork with an alpha channel and for looking at renders losslessly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvanel::render {

// Writes 8-bit RGBA (channels == 4) or RGB (channels == 3) rows to path. Throws std::runtime_error on
// failure.
void writePng(const std::string& path, int width, int height, int channels,
              const std::vector<std::uint8_t>& data);

} // namespace orvanel::render
