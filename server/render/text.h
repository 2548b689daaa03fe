// Text as coverage, for the Textual style and the contact sheet's labels. Uses DejaVu Sans Bold
// through FreeType when the font is installed, and drawn block letters otherwise.
#pragma once

#include <string_view>
#include <vector>

namespace orvanel::render {

struct Mask {
    Mask(int w, int h) : width(w), height(h), alpha(std::size_t(w) * h, 0.f) {}
    int width, height;
    std::vector<float> alpha;
    float at(int x, int y) const { return alpha[std::size_t(y) * width + x]; }
};

// Draws text with the left end of its baseline at (x, baseline), capitals about capHeight pixels tall.
void drawText(Mask& mask, std::string_view text, int x, int baseline, int capHeight);
// The advance width of text in pixels at that size.
int textWidth(std::string_view text, int capHeight);

} // namespace orvanel::render
