// Measures of a rendered wallpaper used by the quality tests: the thresholds they are compared with
// live in the tests.
#pragma once

#include "renderer.h"

#include <array>
#include <cstdint>
#include <vector>

namespace orvanel::render::test {

struct LumaStats {
    double deviation; // standard deviation in 8-bit steps
    double entropy;   // bits, over the 256-bin histogram
};
LumaStats lumaStats(const Pixels& image);

// Hasler and Süsstrunk's colorfulness.
double colorfulness(const Pixels& image);

struct HueReport {
    double shareNearAnchor;          // chroma-weighted share of hues within ±30° of the anchor
    double chromaticArea;            // share of pixels with OKLCH chroma >= 0.05
    std::array<double, 8> sectors{}; // share of chromatic pixels in each 45° hue sector
    double medianLightness;
};
HueReport hueReport(const Pixels& image, float anchorHue);

// Where the whole frame sits in OKLCH.
struct ColorCast {
    double meanLightness;                 // OKLab L, 0..1
    double darkLightness, lightLightness; // the 5th and 95th percentiles of L
    double meanChroma;
    double areaNearAnchor; // share of all pixels with chroma >= 0.03 and a hue within ±30° of the anchor
};
ColorCast colorCast(const Pixels& image, float anchorHue);

// Share of 9 x 9 windows (on a 3-pixel grid) holding exactly two luma values 1 to 3 apart: the
// signature of an undithered gradient.
double bandingShare(const Pixels& image);

// 64-bit difference hash of a 9 x 8 box-averaged luma thumbnail.
std::uint64_t differenceHash(const Pixels& image);

// The bounding box of the largest 4-connected set of pixels whose luma (0..255) lies in [low, high].
struct Region {
    int left = 0, top = 0, right = -1, bottom = -1; // inclusive; right < left when nothing matched
    long pixels = 0;
};
Region largestRegion(const Pixels& image, double low, double high);

// Features that tell styles apart independently of their color.
std::vector<double> styleFeatures(const Pixels& image);

} // namespace orvanel::render::test
