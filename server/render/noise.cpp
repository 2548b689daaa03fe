#include "noise.h"

#include <algorithm>

namespace orvanel::render {

namespace {

// Four lanes of 32-bit floats or integers: one lane an octave.
using Floats = float __attribute__((vector_size(16)));
using Ints = std::int32_t __attribute__((vector_size(16)));
using Words = std::uint32_t __attribute__((vector_size(16)));

inline Floats unitLanes(Ints x, Ints y, Words seed) {
    const Words h = mixBits(Words(x) * 0x9E3779B1U ^ mixBits(Words(y) + seed * 0x85EBCA77U));
    return __builtin_convertvector(Ints(h >> 8), Floats) * (1.f / 16777216.f);
}

inline Floats floorLanes(Floats v) {
    const Floats t = __builtin_convertvector(__builtin_convertvector(v, Ints), Floats);
    return t > v ? t - 1.f : t;
}

inline Floats fadeLanes(Floats t) {
    return t * t * t * (t * (t * 6.f - 15.f) + 10.f);
}

inline Floats mixLanes(Floats a, Floats b, Floats t) {
    return a + (b - a) * t;
}

// valueNoise at four points at once, lane by lane the same operations as valueNoise.
inline Floats valueNoise4(Floats x, Floats y, Words seed) {
    const Floats fx = floorLanes(x), fy = floorLanes(y);
    const Ints ix = __builtin_convertvector(fx, Ints), iy = __builtin_convertvector(fy, Ints);
    const Floats ux = fadeLanes(x - fx), uy = fadeLanes(y - fy);
    const Floats a = unitLanes(ix, iy, seed), b = unitLanes(ix + 1, iy, seed);
    const Floats c = unitLanes(ix, iy + 1, seed), d = unitLanes(ix + 1, iy + 1, seed);
    return mixLanes(mixLanes(a, b, ux), mixLanes(c, d, ux), uy);
}

} // namespace

float valueNoise(Vec2 p, std::uint32_t seed) {
    const float fx = floorOf(p.x), fy = floorOf(p.y);
    const int ix = int(fx), iy = int(fy);
    const float tx = p.x - fx, ty = p.y - fy;
    const float ux = tx * tx * tx * (tx * (tx * 6.f - 15.f) + 10.f);
    const float uy = ty * ty * ty * (ty * (ty * 6.f - 15.f) + 10.f);
    const float a = hashUnit(ix, iy, seed), b = hashUnit(ix + 1, iy, seed);
    const float c = hashUnit(ix, iy + 1, seed), d = hashUnit(ix + 1, iy + 1, seed);
    return mixf(mixf(a, b, ux), mixf(c, d, ux), uy);
}

// The octaves' noise is worked out side by side in vector lanes (they do not depend on each other), then
// summed in order as one octave after another would be. Compiled also for AVX2, chosen at load time where
// the processor has it; no fused multiply-add either way, so the values are the same.
__attribute__((target_clones("avx2", "default"))) float fbm(Vec2 p, int octaves, std::uint32_t seed) {
    float sum = 0, amplitude = 0.5f, norm = 0;
    for (int first = 0; first < octaves; first += 4) {
        const int count = std::min(4, octaves - first);
        Floats x{}, y{};
        Words seeds{};
        for (int i = 0; i < count; ++i) {
            x[i] = p.x;
            y[i] = p.y;
            seeds[i] = seed + std::uint32_t(first + i) * 101u;
            // Rotate between octaves so the lattice does not show.
            p = Vec2{1.6f * p.x - 1.2f * p.y, 1.2f * p.x + 1.6f * p.y} + Vec2{17.3f, 9.1f};
        }
        const Floats noise = valueNoise4(x, y, seeds);
        for (int i = 0; i < count; ++i) {
            sum += amplitude * noise[i];
            norm += amplitude;
            amplitude *= 0.5f;
        }
    }
    return sum / norm;
}

} // namespace orvanel::render
