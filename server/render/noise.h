// Seeded hashing, a SplitMix64 generator and value-noise fBm. Everything here is pure integer or
// float arithmetic so the same seed gives the same image on any machine and thread count.
#pragma once

#include "geometry.h"

#include <cstdint>

namespace orvanel::render {

// The bit mixer of every hash here; Word is one 32-bit word or a vector of them (lane by lane).
template <typename Word> inline Word mixBits(Word x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}
inline std::uint32_t hash32(std::uint32_t x) {
    return mixBits(x);
}
inline std::uint32_t hash2(int x, int y, std::uint32_t seed) {
    return hash32(std::uint32_t(x) * 0x9E3779B1U ^ hash32(std::uint32_t(y) + seed * 0x85EBCA77U));
}
// Uniform in [0, 1).
inline float hashUnit(int x, int y, std::uint32_t seed) {
    return float(hash2(x, y, seed) >> 8) * (1.f / 16777216.f);
}

class Rng {
  public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    float unit() { return float(next() >> 40) * (1.f / 16777216.f); }
    float range(float lo, float hi) { return lo + (hi - lo) * unit(); }
    int below(int n) { return int(next() % std::uint64_t(n)); }
    // Sum of two uniforms: a cheap bell around the middle of [lo, hi].
    float bell(float lo, float hi) { return lo + (hi - lo) * 0.5f * (unit() + unit()); }

  private:
    std::uint64_t state_;
};

// Smooth value noise in [0, 1] with a quintic fade.
float valueNoise(Vec2 p, std::uint32_t seed);
// Fractal sum of value noise (gain 0.5, lacunarity about 2), in [0, 1].
float fbm(Vec2 p, int octaves, std::uint32_t seed);

} // namespace orvanel::render
