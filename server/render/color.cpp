#include "color.h"

#include "geometry.h"
#include "noise.h"

#include <cmath>

namespace orvanel::render {

namespace {

float toLinear(float c) {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}
float toGamma(float c) {
    return c <= 0.0031308f ? 12.92f * c : 1.055f * std::pow(c, 1.f / 2.4f) - 0.055f;
}

// Channels stay a few 8-bit steps above black so dither keeps dark, saturated areas from banding.
bool inGamut(Rgb c) {
    constexpr float low = 0.012f, high = 1 + 1e-4f;
    return c.r >= low && c.r <= high && c.g >= low && c.g <= high && c.b >= low && c.b <= high;
}

Lab lchToLab(Lch c) {
    const float h = c.h * kPi / 180.f;
    return {c.L, c.C * std::cos(h), c.C * std::sin(h)};
}

Rgb clampRgb(Rgb c) {
    return {clamp01(c.r), clamp01(c.g), clamp01(c.b)};
}

// Where each color sits in OKLCH: the hue anchor, the lightness span of its ramp, its chroma, how far
// seeds may move the hue, and how far its darkest tones turn (yellow shades towards amber, as ochre
// pigments do; turned straight down in lightness it would read as olive).
struct ColorDesign {
    float hue, lightLow, lightHigh, chroma, hueSpread, shadeTurn = 0;
};

constexpr ColorDesign kDesigns[] = {
    {250, 0.80f, 0.985f, 0.012f, 40},     // White
    {260, 0.07f, 0.42f, 0.010f, 20},      // Black
    {29, 0.30f, 0.80f, 0.20f, 18},        // Red
    {62, 0.48f, 0.90f, 0.17f, 16, -12},   // Orange
    {100, 0.74f, 0.985f, 0.17f, 12, -30}, // Yellow
    {142, 0.30f, 0.86f, 0.20f, 18},       // Green
    {166, 0.55f, 0.93f, 0.15f, 14},       // Mint
    {195, 0.26f, 0.76f, 0.09f, 14},       // Teal
    {205, 0.48f, 0.96f, 0.13f, 12},       // Cyan
    {262, 0.22f, 0.85f, 0.19f, 16},       // Blue
    {284, 0.18f, 0.68f, 0.2f, 16},        // Indigo
    {322, 0.22f, 0.82f, 0.19f, 18},       // Purple
    {355, 0.48f, 0.93f, 0.17f, 16},       // Pink
    {250, 0.24f, 0.90f, 0.012f, 0},       // Gray
    {50, 0.24f, 0.82f, 0.115f, 10, -10},  // Brown
    {0, 0.55f, 0.86f, 0.2f, 0},           // Rainbow
};

constexpr int kWhite = 0, kBlack = 1, kGray = 13, kRainbow = 15;
constexpr float kRainbowArc = 120.0f; // degrees from the ramp's dark end to its light end

} // namespace

Lab toOklab(Rgb c) {
    const float r = toLinear(c.r), g = toLinear(c.g), b = toLinear(c.b);
    const float l = std::cbrt(0.4122214708f * r + 0.5363325363f * g + 0.0514459929f * b);
    const float m = std::cbrt(0.2119034982f * r + 0.6806995451f * g + 0.1073969566f * b);
    const float s = std::cbrt(0.0883024619f * r + 0.2817188376f * g + 0.6299787005f * b);
    return {0.2104542553f * l + 0.7936177850f * m - 0.0040720468f * s,
            1.9779984951f * l - 2.4285922050f * m + 0.4505937099f * s,
            0.0259040371f * l + 0.7827717662f * m - 0.8086757660f * s};
}

Rgb fromOklab(Lab c) {
    const float l = std::pow(c.L + 0.3963377774f * c.a + 0.2158037573f * c.b, 3.f);
    const float m = std::pow(c.L - 0.1055613458f * c.a - 0.0638541728f * c.b, 3.f);
    const float s = std::pow(c.L - 0.0894841775f * c.a - 1.2914855480f * c.b, 3.f);
    const float r = 4.0767416621f * l - 3.3077115913f * m + 0.2309699292f * s;
    const float g = -1.2684380046f * l + 2.6097574011f * m - 0.3413193965f * s;
    const float b = -0.0041960863f * l - 0.7034186147f * m + 1.7076147010f * s;
    auto gamma = [](float v) { return v < 0 ? -toGamma(-v) : toGamma(v); };
    return {gamma(r), gamma(g), gamma(b)};
}

Lch toOklch(Rgb c) {
    const Lab lab = toOklab(c);
    float h = std::atan2(lab.b, lab.a) * 180.f / kPi;
    if (h < 0)
        h += 360.f;
    return {lab.L, std::sqrt(lab.a * lab.a + lab.b * lab.b), h};
}

Rgb fromOklch(Lch c) {
    c.L = clamp01(c.L);
    Rgb rgb = fromOklab(lchToLab(c));
    if (inGamut(rgb))
        return clampRgb(rgb);
    float lo = 0, hi = c.C;
    for (int i = 0; i < 16; ++i) {
        const float mid = 0.5f * (lo + hi);
        (inGamut(fromOklab(lchToLab({c.L, mid, c.h}))) ? lo : hi) = mid;
    }
    return clampRgb(fromOklab(lchToLab({c.L, lo, c.h})));
}

Palette::Palette(int color, std::uint64_t seed) {
    const ColorDesign d = kDesigns[color];
    Rng rng(seed ^ 0xC0108ull);
    neutral_ = color == kWhite || color == kBlack || color == kGray;
    rainbow_ = color == kRainbow;
    lightGround_ = color == kWhite;
    darkGround_ = color == kBlack;
    const float hueShift = rng.range(-0.5f, 0.5f) * d.hueSpread;
    const float hueTilt = rng.range(-1.f, 1.f) * d.hueSpread;
    const float rainbowStart = rng.range(0, 360);
    for (int i = 0; i < kSteps; ++i) {
        const float t = float(i) / (kSteps - 1);
        if (rainbow_) {
            // A short arc of the hue circle, so any one area stays in harmony; the finish sweeps the
            // arc round the whole wheel across the frame.
            const float hue = std::fmod(rainbowStart + (t - 0.5f) * kRainbowArc + 360.f, 360.f);
            ramp_[i] = fromOklch({mixf(d.lightLow, d.lightHigh, t), d.chroma, hue});
            glowRamp_[i] = fromOklch({0.72f + 0.15f * t, 0.19f, hue});
            continue;
        }
        const float tone = lightGround_ ? 1.f - t : t;
        const float light = mixf(d.lightLow, d.lightHigh, tone);
        // Chroma peaks in the middle of the ramp, as real pigments do.
        const float chroma = d.chroma * (0.45f + 0.55f * std::sin(kPi * (0.15f + 0.7f * tone)));
        const float hue =
            d.hue + hueShift + hueTilt * (tone - 0.5f) + d.shadeTurn * (1.f - tone) * (1.f - tone);
        ramp_[i] = fromOklch({light, chroma, hue});
        const float glowLight = lightGround_ ? mixf(0.72f, 0.45f, t)
                                : neutral_   ? mixf(0.75f, 0.97f, t)
                                             : mixf(std::max(0.55f, d.lightLow + 0.2f), 0.93f, t);
        glowRamp_[i] = fromOklch({glowLight, d.chroma * (1.3f - 0.4f * t), d.hue + hueShift});
    }
    night_ = neutral_ ? fromOklch({0.11f, 0.006f, d.hue})
                      : fromOklch({0.21f, std::min(0.12f, d.chroma * 0.75f), d.hue + hueShift + d.shadeTurn});
    if (lightGround_)
        night_ = fromOklch({0.93f, 0.01f, d.hue});
    if (rainbow_)
        night_ = fromOklch({0.24f, 0.12f, rainbowStart});
    const float accentHue = d.hue + hueShift + (rng.unit() < 0.5f ? -1.f : 1.f) * rng.range(28, 40);
    accent_ = neutral_ ? fromOklch({color == kBlack ? 0.85f : 0.5f, 0.02f, d.hue})
                       : fromOklch({mixf(d.lightLow, d.lightHigh, 0.7f), d.chroma, accentHue});
}

} // namespace orvanel::render
