// Colors and palettes. Pixels are non-linear sRGB floats in [0, 1]; palettes are designed in OKLCH
// and interpolated in OKLab so ramps keep their hue (blue to white stays blue).
#pragma once

#include <array>
#include <cstdint>

namespace orvanel::render {

struct Rgb {
    float r = 0, g = 0, b = 0;
};
inline Rgb operator+(Rgb a, Rgb b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b};
}
inline Rgb operator*(Rgb a, float s) {
    return {a.r * s, a.g * s, a.b * s};
}
inline Rgb mix(Rgb a, Rgb b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
// Screen blend: light added without clipping.
inline Rgb screen(Rgb a, Rgb b) {
    return {1 - (1 - a.r) * (1 - b.r), 1 - (1 - a.g) * (1 - b.g), 1 - (1 - a.b) * (1 - b.b)};
}
inline float luma(Rgb c) {
    return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}

// YIQ: luma and two chroma axes, a cheap plane for turning hues while keeping luma.
struct Yiq {
    float y = 0, i = 0, q = 0;
};
inline Yiq toYiq(Rgb c) {
    return {0.299f * c.r + 0.587f * c.g + 0.114f * c.b, 0.596f * c.r - 0.274f * c.g - 0.322f * c.b,
            0.211f * c.r - 0.523f * c.g + 0.312f * c.b};
}
inline Rgb fromYiq(Yiq c) {
    return {c.y + 0.956f * c.i + 0.621f * c.q, c.y - 0.272f * c.i - 0.647f * c.q,
            c.y - 1.106f * c.i + 1.703f * c.q};
}

// Turns the hue of c by an angle, given as its cosine and sine, in the YIQ chroma plane (a cheap,
// luma-preserving rotation).
inline Rgb turnHue(Rgb c, float cs, float sn) {
    const Yiq t = toYiq(c);
    return fromYiq({t.y, t.i * cs - t.q * sn, t.i * sn + t.q * cs});
}

// The finish of a Rainbow wallpaper turns every pixel's hue by these many turns across the frame's
// width plus these many down its height.
inline constexpr float kRainbowTurnsAcross = 0.35f, kRainbowTurnsDown = 0.7f;

struct Lab {
    float L = 0, a = 0, b = 0;
};
struct Lch {
    float L = 0, C = 0, h = 0; // h in degrees
};

Lab toOklab(Rgb c);
Rgb fromOklab(Lab c); // may fall outside [0, 1]
Lch toOklch(Rgb c);
// The sRGB color nearest to lch that the screen can show: chroma is lowered until it fits.
Rgb fromOklch(Lch c);

// The palette of one color choice. tone(0) is the calm ground, tone(1) the strongest figure: for White
// a near-white ground with soft grey definition, for Black a near-black ground with light figures.
class Palette {
  public:
    Palette(int color, std::uint64_t seed);

    Rgb tone(float t) const { return lookup(ramp_, t); }
    // A dark ground tinted with the color, for styles lit from within (neon, cosmic, bokeh).
    Rgb night() const { return night_; }
    // Bright light in the color, for glows and highlights on a night ground.
    Rgb glow(float t) const { return lookup(glowRamp_, t); }
    // Adds light to under: screened on dark grounds; on the White ground, where light cannot show,
    // the glow colors are greys laid on by multiplying instead.
    Rgb shine(Rgb under, Rgb light, float amount) const {
        return lightGround_ ? mix(under, Rgb{under.r * light.r, under.g * light.g, under.b * light.b}, amount)
                            : screen(under, light * amount);
    }
    // A second hue for a small share of the area.
    Rgb accent() const { return accent_; }
    bool isNeutral() const { return neutral_; }
    bool isRainbow() const { return rainbow_; }
    bool isLightGround() const { return lightGround_; }
    // Black: a near-black ground whose own ramp is too dim for figures, which take the glow instead.
    bool isDarkGround() const { return darkGround_; }

  private:
    static constexpr int kSteps = 256;
    // Linear interpolation along a ramp; positions outside [0, 1] (and NaN) read its nearest end.
    static Rgb lookup(const std::array<Rgb, kSteps>& ramp, float t) {
        const float f = (t > 0 ? (t < 1 ? t : 1.f) : 0.f) * float(kSteps - 1);
        const int i = f < float(kSteps - 2) ? int(f) : kSteps - 2;
        return mix(ramp[std::size_t(i)], ramp[std::size_t(i + 1)], f - float(i));
    }
    std::array<Rgb, kSteps> ramp_{};
    std::array<Rgb, kSteps> glowRamp_{};
    Rgb night_{}, accent_{};
    bool neutral_ = false, rainbow_ = false, lightGround_ = false, darkGround_ = false;
};

} // namespace orvanel::render
