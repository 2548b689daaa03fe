#include "noise.h"

namespace orvanel::render {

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

float fbm(Vec2 p, int octaves, std::uint32_t seed) {
    float sum = 0, amplitude = 0.5f, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * valueNoise(p, seed + std::uint32_t(i) * 101u);
        norm += amplitude;
        amplitude *= 0.5f;
        // Rotate between octaves so the lattice does not show.
        p = Vec2{1.6f * p.x - 1.2f * p.y, 1.2f * p.x + 1.6f * p.y} + Vec2{17.3f, 9.1f};
    }
    return sum / norm;
}

} // namespace orvanel::render
