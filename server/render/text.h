// Text as coverage, for the Textual style and the contact sheet's labels. Uses DejaVu Sans Bold
// through FreeType when the font is installed, and drawn block letters otherwise.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace orvanel::render {

// Coverage in 8-bit steps, as the font rasteriser gives it (a quarter of the memory of floats on an 8K
// frame).
struct Mask {
    Mask(int w, int h) : width(w), height(h), alpha(std::size_t(w) * h, 0) {}
    int width, height;
    std::vector<std::uint8_t> alpha;
    float at(int x, int y) const { return float(alpha[std::size_t(y) * width + x]) * (1.f / 255.f); }
};

// Draws text with the left end of its baseline at (x, baseline), capitals about capHeight pixels tall.
void drawText(Mask& mask, std::string_view text, int x, int baseline, int capHeight);
// The advance width of text in pixels at that size.
int textWidth(std::string_view text, int capHeight);

} // namespace orvanel::render
