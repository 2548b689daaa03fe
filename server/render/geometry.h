// Small 2D vector math shared by the renderer's shapes and styles.
#pragma once

#include <algorithm>
#include <cmath>

namespace orvanel::render {

inline constexpr float kPi = 3.14159265358979f;
inline constexpr float kTau = 6.28318530717959f;

struct Vec2 {
    float x = 0, y = 0;
};

inline Vec2 operator+(Vec2 a, Vec2 b) {
    return {a.x + b.x, a.y + b.y};
}
inline Vec2 operator-(Vec2 a, Vec2 b) {
    return {a.x - b.x, a.y - b.y};
}
inline Vec2 operator*(Vec2 a, float s) {
    return {a.x * s, a.y * s};
}
inline float dot(Vec2 a, Vec2 b) {
    return a.x * b.x + a.y * b.y;
}
inline float length(Vec2 a) {
    return std::sqrt(dot(a, a));
}
inline Vec2 rotate(Vec2 p, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    return {c * p.x - s * p.y, s * p.x + c * p.y};
}

// std::floor for |v| < 2^31, inlined: the library call is costly in per-pixel loops.
inline float floorOf(float v) {
    const float t = float(int(v));
    return t > v ? t - 1.f : t;
}

inline float clamp01(float v) {
    return std::clamp(v, 0.f, 1.f);
}
inline float mixf(float a, float b, float t) {
    return a + (b - a) * t;
}
inline float smoothstep(float e0, float e1, float x) {
    const float t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3.f - 2.f * t);
}
inline float fract(float v) {
    return v - floorOf(v);
}
// Polynomial smooth minimum: unions shapes with a fillet of width k.
inline float smin(float a, float b, float k) {
    const float h = std::max(k - std::abs(a - b), 0.f) / k;
    return std::min(a, b) - h * h * k * 0.25f;
}

} // namespace orvanel::render
