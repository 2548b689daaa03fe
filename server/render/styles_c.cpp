// Styles Cosmic to Woven.
#include "styles.h"
#include "text.h"
#include "wallpaper_choices.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdio>

namespace orvanel::render::styles {

namespace {

// Value noise tabulated over a box of its lattice at four samples a lattice step, read bilinearly: for
// fine grain wanted at every pixel, where the noise itself would cost more than the rest of the shading.
struct NoiseTable {
    static constexpr float kPerStep = 4.f;
    float u0 = 0, v0 = 0;
    int columns = 0, rows = 0;
    std::vector<float> values;

    NoiseTable(float uLow, float uHigh, float vLow, float vHigh, std::uint32_t seed, int threads)
        : u0(uLow), v0(vLow), columns(int(std::ceil((uHigh - uLow) * kPerStep)) + 2),
          rows(int(std::ceil((vHigh - vLow) * kPerStep)) + 2) {
        values.resize(std::size_t(columns) * std::size_t(rows));
        parallelRows(threads, rows, [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y)
                for (int x = 0; x < columns; ++x)
                    values[std::size_t(y) * std::size_t(columns) + std::size_t(x)] =
                        valueNoise({u0 + float(x) / kPerStep, v0 + float(y) / kPerStep}, seed);
        });
    }
    float at(float u, float v) const {
        const float fu = std::clamp((u - u0) * kPerStep, 0.f, float(columns) - 1.001f);
        const float fv = std::clamp((v - v0) * kPerStep, 0.f, float(rows) - 1.001f);
        const int iu = int(fu), iv = int(fv);
        const float tu = fu - float(iu), tv = fv - float(iv);
        const float* r0 = &values[std::size_t(iv) * std::size_t(columns) + std::size_t(iu)];
        const float* r1 = r0 + columns;
        return mixf(mixf(r0[0], r0[1], tu), mixf(r1[0], r1[1], tu), tv);
    }
};

// The hashed lattice of valueNoise over a box (in lattice units), worked out once and interpolated as
// valueNoise does: the same noise, for noise read at every pixel of the frame.
struct NoiseLattice {
    int x0 = 0, y0 = 0, columns = 0, rows = 0;
    std::vector<float> values;

    NoiseLattice(Vec2 low, Vec2 high, std::uint32_t seed, int threads)
        : x0(int(floorOf(low.x))), y0(int(floorOf(low.y))), columns(int(floorOf(high.x)) - x0 + 2),
          rows(int(floorOf(high.y)) - y0 + 2) {
        values.resize(std::size_t(columns) * std::size_t(rows));
        parallelRows(threads, rows, [&](int r0, int r1) {
            for (int y = r0; y < r1; ++y)
                for (int x = 0; x < columns; ++x)
                    values[std::size_t(y) * std::size_t(columns) + std::size_t(x)] =
                        hashUnit(x0 + x, y0 + y, seed);
        });
    }
    float at(Vec2 p) const {
        const float fx = floorOf(p.x), fy = floorOf(p.y);
        const int ix = std::clamp(int(fx) - x0, 0, columns - 2), iy = std::clamp(int(fy) - y0, 0, rows - 2);
        const float tx = p.x - fx, ty = p.y - fy;
        const float ux = tx * tx * tx * (tx * (tx * 6.f - 15.f) + 10.f);
        const float uy = ty * ty * ty * (ty * (ty * 6.f - 15.f) + 10.f);
        const float* r = &values[std::size_t(iy) * std::size_t(columns) + std::size_t(ix)];
        return mixf(mixf(r[0], r[1], ux), mixf(r[columns], r[columns + 1], ux), uy);
    }
};

// smoothstep from e0 over a width given by its reciprocal: the same curve without a division, for loops
// over every pixel.
inline float smoothRise(float e0, float inverseWidth, float x) {
    const float t = clamp01((x - e0) * inverseWidth);
    return t * t * (3.f - 2.f * t);
}

// The lattice box that a linear map of the frame's points (with a margin of a lattice step) reaches.
template <typename Map> std::pair<Vec2, Vec2> latticeBox(Vec2 extent, Map map) {
    Vec2 low{1e9f, 1e9f}, high{-1e9f, -1e9f};
    for (const Vec2 corner : {Vec2{0, 0}, Vec2{extent.x, 0}, Vec2{0, extent.y}, extent}) {
        const Vec2 q = map(corner);
        low = {std::min(low.x, q.x), std::min(low.y, q.y)},
        high = {std::max(high.x, q.x), std::max(high.y, q.y)};
    }
    return {low - Vec2{2.f, 2.f}, high + Vec2{2.f, 2.f}};
}

// fbm of two octaves read from the two octaves' lattices (as fbm turns and shifts its second octave).
struct TwoOctaves {
    NoiseLattice first, second;
    static Vec2 turn(Vec2 p) {
        return Vec2{1.6f * p.x - 1.2f * p.y, 1.2f * p.x + 1.6f * p.y} + Vec2{17.3f, 9.1f};
    }
    template <typename Map>
    TwoOctaves(Vec2 extent, Map map, std::uint32_t seed, int threads)
        : first(latticeBox(extent, map).first, latticeBox(extent, map).second, seed, threads),
          second(latticeBox(extent, [&](Vec2 p) { return turn(map(p)); }).first,
                 latticeBox(extent, [&](Vec2 p) { return turn(map(p)); }).second, seed + 101u, threads) {}
    float at(Vec2 q) const { return (0.5f * first.at(q) + 0.25f * second.at(turn(q))) / 0.75f; }
};

// The cells of a field a blur works on, bounds included.
struct CellWindow {
    int x0, x1, y0, y1;
};

// A Gaussian blur of a field of floats, sigma in field cells and reaching reachInSigmas of them, in two
// separable passes over the window's cells (the rest keep their values); rows are split across
// threads, so the result does not depend on their number.
void blurField(Field<float>& field, float sigma, float reachInSigmas, CellWindow window, int threads) {
    if (window.x0 > window.x1 || window.y0 > window.y1)
        return;
    const int reach = std::max(1, int(std::ceil(reachInSigmas * sigma)));
    std::vector<float> weights(std::size_t(2 * reach + 1));
    float total = 0.f;
    for (int i = -reach; i <= reach; ++i)
        total += weights[std::size_t(i + reach)] = std::exp(-0.5f * float(i * i) / (sigma * sigma));
    for (float& w : weights)
        w /= total;
    const int w = field.width, h = field.height;
    std::vector<float> pass(field.values);
    auto blurRows = [&](const std::vector<float>& from, std::vector<float>& to, int dx, int dy) {
        parallelRows(threads, window.y1 - window.y0 + 1, [&](int r0, int r1) {
            for (int y = window.y0 + r0; y < window.y0 + r1; ++y)
                for (int x = window.x0; x <= window.x1; ++x) {
                    float sum = 0.f;
                    for (int i = -reach; i <= reach; ++i)
                        sum += weights[std::size_t(i + reach)] *
                               from[std::size_t(std::clamp(y + i * dy, 0, h - 1)) * w +
                                    std::size_t(std::clamp(x + i * dx, 0, w - 1))];
                    to[std::size_t(y) * w + x] = sum;
                }
        });
    };
    blurRows(field.values, pass, 1, 0);
    blurRows(pass, field.values, 0, 1);
}

} // namespace

void cosmic(Scene& scene) {
    const Palette& pal = scene.palette;
    Canvas& canvas = scene.canvas;
    Rng& rng = scene.rng;
    const std::uint32_t ns = scene.noiseSeed;
    const Motif constellation = scene.hero(0.3f);
    const float scale = rng.range(1.5f, 2.4f);
    // Yellow's nebula is golden and luminous: its own dark and middle tones turn olive, so its gas runs
    // from a deep warm brown through amber to a bright gold, with dust lanes of a brown-violet.
    const float anchorHue = toOklch(pal.tone(0.6f)).h;
    // Brown's gas runs the same way, from deep chocolate through caramel to a cream glow, rather than a
    // muddy brown smoke.
    const bool brown = scene.params.color == choices::indexOf(choices::kColors, "Brown");
    const bool golden =
        brown || (!pal.isNeutral() && !pal.isRainbow() && anchorHue > 75.f && anchorHue < 125.f);
    const Rgb night = brown    ? fromOklch({0.13f, 0.045f, 38.f})
                      : golden ? fromOklch({0.15f, 0.04f, 78.f})
                               : pal.night();
    // (Thin gas is a deep warm brown and only the dense glow turns gold: a dim gold reads olive.)
    const std::array<Rgb, 4> goldStops =
        brown ? std::array<Rgb, 4>{night, fromOklch({0.34f, 0.08f, 40.f}), fromOklch({0.64f, 0.12f, 52.f}),
                                   fromOklch({0.9f, 0.07f, 62.f})}
              : std::array<Rgb, 4>{night, fromOklch({0.36f, 0.075f, 76.f}), fromOklch({0.66f, 0.145f, 80.f}),
                                   fromOklch({0.93f, 0.15f, 97.f})};
    auto goldGas = [&](float t) {
        const float f = clamp01(t) * 2.999f;
        const int i = int(f);
        return mix(goldStops[std::size_t(i)], goldStops[std::size_t(i + 1)], f - float(i));
    };
    // On White the sky is bright pearl and the nebula deep ink, a wash of it thinning to a cool blue-grey,
    // its dust lanes a warmer sepia grey: a star chart printed in ink rather than a washed-out grey night.
    const bool inkSky = pal.isLightGround();
    const Rgb pearl = fromOklch({0.975f, 0.006f, 250.f}), inkThin = fromOklch({0.8f, 0.014f, 250.f}),
              inkDeep = fromOklch({0.3f, 0.022f, 268.f}), sepia = fromOklch({0.62f, 0.018f, 60.f});
    auto ink = [&](float density, float dusty) {
        const float t = clamp01(density);
        const Rgb wash =
            t < 0.35f ? mix(pearl, inkThin, t / 0.35f) : mix(inkThin, inkDeep, (t - 0.35f) / 0.65f);
        return mix(wash, sepia, dusty * std::min(1.f, 3.f * t));
    };
    // The nebula is brightest about the constellation, so the eye finds it; dust lanes cut across the glow.
    const float coreReach = constellation.radius * rng.range(1.2f, 1.8f);
    const Rgb dustTint = pal.isNeutral() ? pal.glow(0.5f)
                         : brown         ? fromOklch({0.26f, 0.05f, 20.f})
                         : golden        ? fromOklch({0.3f, 0.06f, 350.f})
                                         : pal.accent();
    // The nebula. (No halo in the element's shape about the constellation: a blurred copy of the figure
    // read as a ghost in the gas.)
    const auto nebula = makeField<Rgb>(canvas, 4, [&](Vec2 p) {
        const Vec2 s = p * scale;
        const Vec2 q{fbm(s, 4, ns), fbm(s + Vec2{5.2f, 1.3f}, 4, ns)};
        const float f = fbm(s + q * 3.5f, 5, ns + 3);
        const Vec2 toCore = p - constellation.centre;
        const float core = std::exp(-dot(toCore, toCore) / (coreReach * coreReach));
        const float ridge = 1.f - std::abs(2.f * fbm(s * 1.7f + q * 2.f + Vec2{3, 8}, 4, ns + 5) - 1.f);
        const float dust = smoothstep(0.55f, 1.f, ridge);
        float density = std::pow(smoothstep(0.38f, 0.88f, f + 0.12f * core), 1.7f) * (1.f - 0.55f * dust);
        density = (density * 0.95f + 0.18f * core * (1.f - 0.5f * dust)) * (0.35f + 0.65f * scene.calm(p));
        // A second gas glows in the accent where the nebula is thin, for depth.
        const float dusty = 0.3f * smoothstep(0.55f, 0.8f, q.x);
        const Rgb gas = mix(mix(pal.tone(0.35f), pal.glow(q.x), q.y), dustTint, dusty);
        if (inkSky)
            return ink(std::pow(std::min(1.f, density), 1.25f), 2.f * dusty);
        return golden ? mix(goldGas(std::pow(std::min(1.f, density), 0.8f) * (0.75f + 0.3f * q.y)), dustTint,
                            0.5f * dusty * std::min(1.f, 2.f * density))
                      : pal.shine(night, gas, std::min(1.f, density));
    });
    const std::uint32_t starSeed = ns + 11;
    const float starCell = 6.f / canvas.detailUnitPx();
    const Rgb warm = inkSky            ? inkDeep
                     : pal.isNeutral() ? pal.glow(0.9f)
                                       : mix(pal.glow(0.9f), Rgb{1.f, 0.9f, 0.8f}, 0.5f);
    const Rgb cool = inkSky            ? fromOklch({0.35f, 0.03f, 255.f})
                     : pal.isNeutral() ? pal.glow(0.9f)
                                       : mix(pal.glow(0.9f), Rgb{0.8f, 0.88f, 1.f}, 0.5f);
    const Rgb haloLight = inkSky ? inkDeep : pal.glow(0.8f);
    // Each star cell's chance of a star, and where a star lies its place and brightness, worked out once
    // rather than at each of its pixels.
    struct StarCell {
        float chance, x, y, brightness;
        Rgb tint;
    };
    const int starColumns = int(scene.extent().x / starCell) + 2,
              starRows = int(scene.extent().y / starCell) + 2;
    auto starAt = [&](int sx, int sy) {
        StarCell cell{hashUnit(sx, sy, starSeed), 0.f, 0.f, 0.f, Rgb{0, 0, 0}};
        if (cell.chance > 0.92f) {
            cell.x = (float(sx) + 0.3f + 0.4f * hashUnit(sx, sy, starSeed + 1)) * starCell;
            cell.y = (float(sy) + 0.3f + 0.4f * hashUnit(sx, sy, starSeed + 2)) * starCell;
            cell.brightness = std::pow((cell.chance - 0.92f) / 0.08f, 2.5f);
            cell.tint = mix(warm, cool, hashUnit(sx, sy, starSeed + 3));
        }
        return cell;
    };
    std::vector<StarCell> starCells(std::size_t(starColumns) * std::size_t(starRows));
    for (int y = 0; y < starRows; ++y)
        for (int x = 0; x < starColumns; ++x)
            starCells[std::size_t(y) * std::size_t(starColumns) + std::size_t(x)] = starAt(x, y);
    canvas.fill([&](Vec2 p) {
        Rgb c = nebula.sample(p);
        const int sx = int(floorOf(p.x / starCell)), sy = int(floorOf(p.y / starCell));
        const StarCell cell = sx >= 0 && sy >= 0 && sx < starColumns && sy < starRows
                                  ? starCells[std::size_t(sy) * std::size_t(starColumns) + std::size_t(sx)]
                                  : starAt(sx, sy);
        // (On White's pearl only the brighter stars are printed: a dust of faint dark specks read as dirt.)
        if (cell.chance > 0.92f && (!inkSky || cell.brightness > 0.25f)) {
            const Vec2 at{cell.x, cell.y};
            const float brightness = cell.brightness;
            const float d = length(p - at) * canvas.detailUnitPx();
            c = pal.shine(c, cell.tint, brightness * std::exp(-d * d * 0.8f));
        }
        return c;
    });
    // The constellation's stars: points found on the outline, spaced apart, each a bright star.
    std::vector<Motif> stars;
    const int tries = 64;
    const float e = 0.5f / canvas.unitPx, spacing = constellation.radius * 0.32f;
    const float turn = rng.range(0, kTau);
    for (int k = 0; k < tries && stars.size() < 14; ++k) {
        const float a = turn + kTau * float((k * 37) % tries) / float(tries);
        Vec2 p = constellation.centre +
                 Vec2{std::cos(a), std::sin(a)} * (constellation.radius * rng.range(0.3f, 1.f));
        for (int step = 0; step < 8; ++step) {
            const float d = constellation.at(p).distance;
            const Vec2 g{constellation.at(p + Vec2{e, 0}).distance - d,
                         constellation.at(p + Vec2{0, e}).distance - d};
            const float norm = std::max(1e-9f, length(g));
            p = p - g * (d / norm);
        }
        if (std::abs(constellation.at(p).distance) > 0.002f)
            continue;
        bool close = false;
        for (const Motif& s : stars)
            close = close || length(s.centre - p) < spacing;
        if (!close)
            stars.push_back({0, p, scene.shortSide() * rng.range(0.025f, 0.05f), 0});
    }
    // The constellation is drawn as on a star chart: straight, faint lines joining its stars, each to its
    // nearest (a spanning tree of shortest links), stopping short of the stars. Tracing the element's
    // outline itself drew its every notch and inner stroke as stray lines.
    struct Link {
        Vec2 a, b;
    };
    std::vector<Link> links;
    {
        const std::size_t n = stars.size();
        std::vector<bool> joined(n, false);
        std::vector<float> best(n, 1e9f);
        std::vector<std::size_t> from(n, 0);
        if (n > 0)
            best[0] = 0.f;
        std::vector<int> degree(n, 0);
        std::vector<std::pair<std::size_t, std::size_t>> pairs;
        float total = 0.f;
        for (std::size_t k = 0; k < n; ++k) {
            std::size_t next = n;
            for (std::size_t i = 0; i < n; ++i)
                if (!joined[i] && (next == n || best[i] < best[next]))
                    next = i;
            joined[next] = true;
            if (k > 0) {
                pairs.push_back({from[next], next});
                ++degree[from[next]], ++degree[next];
                total += length(stars[next].centre - stars[from[next]].centre);
            }
            for (std::size_t i = 0; i < n; ++i)
                if (!joined[i] && length(stars[i].centre - stars[next].centre) < best[i])
                    best[i] = length(stars[i].centre - stars[next].centre), from[i] = next;
        }
        // Two loose ends close to each other are joined, so a figure drawn round its outline closes
        // instead of stopping one link short.
        const float reach = pairs.empty() ? 0.f : 2.4f * total / float(pairs.size());
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = i + 1; j < n; ++j)
                if (degree[i] == 1 && degree[j] == 1 && length(stars[i].centre - stars[j].centre) < reach) {
                    pairs.push_back({i, j});
                    ++degree[i], ++degree[j];
                }
        for (const auto& [i, j] : pairs) {
            const Vec2 a = stars[i].centre, b = stars[j].centre;
            const Vec2 dir = (b - a) * (1.f / std::max(1e-6f, length(b - a)));
            const float gapA = 0.35f * stars[i].radius, gapB = 0.35f * stars[j].radius;
            if (length(b - a) > gapA + gapB)
                links.push_back({a + dir * gapA, b - dir * gapB});
        }
    }
    if (!links.empty()) {
        Vec2 low{1e9f, 1e9f}, high{-1e9f, -1e9f};
        for (const Link& l : links)
            low = {std::min({low.x, l.a.x, l.b.x}), std::min({low.y, l.a.y, l.b.y})},
            high = {std::max({high.x, l.a.x, l.b.x}), std::max({high.y, l.a.y, l.b.y})};
        const float pad = 0.03f;
        const int x0 = std::max(0, int((low.x - pad) * canvas.unitPx)),
                  x1 = std::min(canvas.width, int((high.x + pad) * canvas.unitPx) + 1);
        const int top = std::max(0, int((low.y - pad) * canvas.unitPx)),
                  bottom = std::min(canvas.height, int((high.y + pad) * canvas.unitPx) + 1);
        const float lineHalf = 0.6f / canvas.detailUnitPx();
        parallelRows(canvas.threads, bottom - top, [&](int r0, int r1) {
            for (int y = top + r0; y < top + r1; ++y) {
                const float py = canvas.rowY(y);
                Rgb* row = &canvas.at(0, y);
                for (int x = x0; x < x1; ++x) {
                    const Vec2 p{canvas.columnX[std::size_t(x)], py};
                    float d = 1e9f;
                    for (const Link& l : links) {
                        const Vec2 ab = l.b - l.a;
                        const float t = clamp01(dot(p - l.a, ab) / std::max(1e-9f, dot(ab, ab)));
                        d = std::min(d, length(p - (l.a + ab * t)));
                    }
                    if (d > pad)
                        continue;
                    const float line = 0.3f * coverage(d - lineHalf, canvas) + 0.1f * std::exp(-d / 0.004f);
                    row[x] = pal.shine(row[x], haloLight, line * scene.calm(p));
                }
            }
        });
    }
    // And a few bright stars about the sky.
    for (const Motif& m : scene.scatter(10, 0.02f, 0.05f))
        stars.push_back(m);
    const Rgb starLight = inkSky ? fromOklch({0.16f, 0.02f, 268.f}) : pal.glow(0.95f);
    drawMotifs(canvas, stars, 0.f, [&](int i, ShapeSample, Vec2 p, Rgb under) {
        const Motif& m = stars[std::size_t(i)];
        const Vec2 d = (p - m.centre) * (1.f / m.radius);
        const float core = std::exp(-dot(d, d) * 60.f);
        const float spikes = std::exp(-std::abs(d.x) * 40.f) * std::exp(-std::abs(d.y) * 4.5f) +
                             std::exp(-std::abs(d.y) * 40.f) * std::exp(-std::abs(d.x) * 4.5f);
        const float halo = 0.25f * std::exp(-dot(d, d) * 8.f);
        return pal.shine(under, starLight, std::min(1.f, core + 0.5f * spikes + halo) * scene.calm(p));
    });
}

void watercolor(Scene& scene) {
    const Palette& pal = scene.palette;
    Canvas& canvas = scene.canvas;
    const Vec2 e = scene.extent();
    Rng& rng = scene.rng;
    const std::uint32_t ns = scene.noiseSeed;
    const bool dark = pal.isDarkGround(), lightGround = pal.isLightGround(), neutral = pal.isNeutral();
    const Motif hero = scene.hero(0.34f);
    // Black: light pigment on black paper, laid on rather than glazed, so it glows.
    const float hue = toOklch(pal.tone(0.6f)).h;
    const bool brown = scene.params.color == choices::indexOf(choices::kColors, "Brown");
    const Rgb paper =
        brown         ? fromOklch({0.94f, 0.045f, 64.f}) // cream
        : dark        ? pal.tone(0.02f)
        : lightGround ? pal.tone(0.f)
        : neutral     ? pal.tone(1.f)
                      : fromOklch({pal.isRainbow() ? 0.92f : 0.93f, pal.isRainbow() ? 0.045f : 0.06f, hue});
    // The pigments: two related washes that bleed into each other in the sweep, a deeper third glazed over
    // them about the focus, and the element's own two.
    auto pick = [&](float t) { return dark ? pal.glow(t) : pal.tone(t); };
    Rgb pigA = pick(dark ? rng.range(0.35f, 0.5f) : rng.range(0.4f, 0.55f));
    // (The second wash leans only a touch towards the accent: a quarter of it, glazed over the first,
    // dulled the washes about the element into greyish stains.)
    Rgb pigB = neutral ? pick(dark ? 0.6f : 0.7f)
                       : mix(pal.accent(), pal.tone(0.55f), pal.isRainbow() ? 0.4f : 0.92f);
    Rgb pigC = pick(dark ? 0.7f : rng.range(0.7f, 0.82f));
    // White's washes are greys that a painter mixes, a cool blue-grey mingling with a warm sepia, so the
    // white sheet carries light and shade of two temperatures rather than one dull grey.
    if (lightGround)
        pigA = fromOklch({0.8f, 0.022f, 245.f}), pigB = fromOklch({0.84f, 0.024f, 70.f}),
        pigC = fromOklch({0.72f, 0.025f, 240.f});
    Rgb heroPig = dark ? pal.glow(0.95f) : pal.tone(rng.range(0.93f, 1.f));
    // A pale palette's strongest tone is its lightest, which glazed over its own washes barely shows: the
    // element is painted in a deep pigment of the hue instead (on yellow a warm gold, not olive).
    if (!dark && !lightGround && !neutral && !pal.isRainbow() && toOklab(heroPig).L > 0.7f) {
        const bool golden = hue > 70.f && hue < 118.f;
        heroPig =
            fromOklch({golden ? 0.84f : 0.72f, std::clamp(0.95f * toOklch(pal.tone(0.6f)).C, 0.11f, 0.16f),
                       golden ? hue - 14.f : hue});
    }
    Rgb heroPig2 = neutral ? pick(0.6f) : mix(pal.accent(), heroPig, pal.isRainbow() ? 0.45f : 0.7f);
    // Brown is painted in the earth pigments, burnt sienna and raw umber warmed towards caramel, on cream:
    // the palette's own browns glazed over each other turned to a muddy stain.
    if (brown) {
        pigA = fromOklch({0.72f, 0.12f, 58.f}), pigB = fromOklch({0.78f, 0.13f, 66.f}),
        pigC = fromOklch({0.6f, 0.1f, 45.f});
        heroPig = fromOklch({0.45f, 0.11f, 38.f}), heroPig2 = fromOklch({0.62f, 0.13f, 52.f});
    }
    // White is painted in Payne's grey, a blue-black ink that reads as pigment; a plain grey with a dark
    // drying edge read as a coffee stain.
    if (lightGround)
        heroPig = fromOklch({0.46f, 0.03f, 250.f}), heroPig2 = fromOklch({0.66f, 0.025f, 225.f});
    // How strongly each layer is laid: White keeps its washes pale so the sheet stays white, Black's
    // light pigment is laid thinner far from the focus.
    const float sweepStrength = lightGround ? 0.45f : dark ? 0.2f : 0.6f;
    const float glazeStrength = lightGround ? 0.45f : dark ? 0.16f : 0.48f;
    // On black paper the pigment that gathers at a drying edge is the brightest, so washes glow at their
    // rims.
    const float edgeGain = dark ? 3.5f : 1.f;
    const float heroStrength = lightGround ? 1.25f : dark ? 0.95f : 1.1f;
    // The sweep: a broad band of wash through the focus, bent, swelling and narrowing, fading into bare
    // paper towards its ends.
    // (Flatter on a desktop, so the sweep crosses the wide sheet rather than cutting down it.)
    const float sweepAngle =
        rng.range(0.45f, 1.15f) * (rng.unit() < 0.5f ? 1.f : -1.f) * (1.f - 0.45f * scene.landscape);
    const Vec2 sweepDir{std::cos(sweepAngle), std::sin(sweepAngle)}, sweepNormal{-sweepDir.y, sweepDir.x};
    // Through the element, so the wash reads as the ground it was painted into, not a stain beside it.
    const Vec2 sweepAt = hero.centre + sweepNormal * (hero.radius * rng.range(-0.55f, 0.55f));
    const float sweepWidth = scene.shortSide() * rng.range(0.2f, 0.32f), bend = rng.range(-0.6f, 0.6f);
    // On a desktop the sweep runs further, so the wide sheet is composed end to end.
    const float reachScale = 1.f + 0.8f * scene.landscape;
    const float sweepStart = -rng.range(0.5f, 1.1f) * reachScale,
                sweepEnd = rng.range(0.5f, 1.1f) * reachScale;
    // The glazes: a cluster of loose washes about the focus, each a different size.
    struct Blob {
        Vec2 at;
        float radius;
    };
    std::vector<Blob> blobs;
    // One or two, so the element is not lost in a crowd of blots; a third is drawn for the seed's sequence.
    for (int i = 0, count = 2 + rng.below(2); i < count; ++i) {
        const float a = rng.range(0, kTau);
        const Blob blob{hero.centre + Vec2{std::cos(a), std::sin(a)} * (hero.radius * rng.range(0.6f, 1.4f)),
                        hero.radius * rng.range(0.55f, 1.f)};
        // (No glazes about the element any more: beside it they read as a muddy ghost of its shape.)
        (void)blob;
    }
    // Each glaze lies whole on the sheet, its ragged rim clear of the edges, so none is cut off by the frame.
    for (Blob& b : blobs) {
        const float margin = 0.06f + 0.12f * b.radius;
        b.radius = std::min({b.radius, 0.5f * e.x - margin, 0.5f * e.y - margin});
        b.at.x = std::clamp(b.at.x, b.radius + margin, e.x - b.radius - margin);
        b.at.y = std::clamp(b.at.y, b.radius + margin, e.y - b.radius - margin);
    }
    const Vec2 off{rng.range(0, 40), rng.range(0, 40)};
    const float bandTop = std::max(hero.centre.y + hero.radius * rng.range(0.4f, 0.8f), e.y * 0.74f);
    const float bandSwell = scene.shortSide() * rng.range(0.25f, 0.4f);
    struct Slow {
        float sweep, glaze, blend, bloom, hard, wx, wy;
    };
    // Everything that changes slowly, on a coarse grid: the washes' extents (positive inside, in layout
    // units), how their pigments mix, where blooms spread, where an edge dried hard, and the wobble of
    // the element's outline.
    const auto slow = makeField<Slow>(canvas, 6, [&](Vec2 p) {
        const Vec2 w{fbm(p * 2.5f + off, 3, ns) - 0.5f, fbm(p * 2.5f + off + Vec2{7, 3}, 3, ns) - 0.5f};
        const Vec2 q = p + w * 0.18f - sweepAt;
        const float t = dot(q, sweepDir), sn = dot(q, sweepNormal) - bend * t * t;
        const float width = sweepWidth * (0.55f + 0.8f * fbm(Vec2{t * 2.2f, 3.f} + off, 2, ns + 4)) *
                            smoothstep(sweepStart, sweepStart + 0.45f, t) *
                            smoothstep(sweepEnd, sweepEnd - 0.45f, t);
        // The sweep stops short of the sheet's edges, as on paper taped down to be painted: its own dried
        // rim turns along the margin rather than the frame cutting it.
        const float margin = std::min({p.x, e.x - p.x, p.y, e.y - p.y}) - 0.07f;
        const float sweep = std::min(width - std::abs(sn),
                                     margin + 0.1f * w.x + 0.08f * (fbm(p * 9.f + off, 2, ns + 14) - 0.5f));
        // A far wash laid low across the sheet, like a line of hills under the sky: a ragged top edge
        // that dried hard, running off the bottom of the sheet.
        const float ridgeLine =
            bandTop + bandSwell * (fbm(Vec2{p.x * 1.5f, 7.f} + off, 3, ns + 31) - 0.5f) + 0.03f * w.y;
        float glaze = p.y - ridgeLine;
        for (const Blob& b : blobs)
            glaze = std::max(glaze, b.radius - length(p + w * 0.12f - b.at));
        const Vec2 fw{fbm(p * 7.f + off, 2, ns + 9) - 0.5f,
                      fbm(p * 7.f + off + Vec2{3, 9}, 2, ns + 9) - 0.5f};
        return Slow{sweep,
                    glaze,
                    smoothstep(0.3f, 0.7f, fbm(p * 1.6f + off * 0.5f, 3, ns + 2)),
                    fbm(p * 4.f + off, 3, ns + 3),
                    smoothstep(0.45f, 0.6f, fbm(p * 1.3f + off, 2, ns + 6)),
                    fw.x,
                    fw.y};
    });
    // The element's wash follows its shape with the outline wobbled as wet paint spreads.
    const float wobble = hero.radius * 0.05f;
    // (Dots and particles keep their under wash in place: each drop with an offset copy read as a spot of
    // mould beside its shadow.)
    const bool drops = scene.params.element == choices::indexOf(choices::kElements, "Dots") ||
                       scene.params.element == choices::indexOf(choices::kElements, "Particles");
    const Vec2 underShift =
        Vec2{rng.range(-1.f, 1.f), rng.range(-1.f, 1.f)} * (hero.radius * (drops ? 0.f : 0.025f));
    auto lay = [&](Rgb c, Rgb pigment, float amount) {
        if (dark)
            return mix(c, pigment, clamp01(amount));
        // Glazing multiplies, as transparent pigment does.
        return Rgb{c.r * mixf(1.f, pigment.r, amount), c.g * mixf(1.f, pigment.g, amount),
                   c.b * mixf(1.f, pigment.b, amount)};
    };
    // One wash: v is how far inside its edge a point lies; soft where the paper was wet, and where it dried
    // hard the pigment gathered at the edge in a darker line.
    const float px = 1.f / canvas.unitPx;
    struct Laid {
        float body, edge;
    };
    auto wash = [&](float v, float hard, float softness) {
        const float soft = mixf(softness, 1.2f * px, hard);
        const float body = smoothstep(-soft, soft, v);
        // The dark edge fades within a few hundredths inside; beyond that it is below an 8-bit step.
        const float reach = 0.006f + 3.f * px;
        const float edge = body > 0.f && hard > 0.f && v < 6.f * reach
                               ? hard * body * std::exp(-std::max(0.f, v) / reach)
                               : 0.f;
        return Laid{body, edge};
    };
    // Cold-pressed paper: a tooth of irregular bumps lit from the upper left, the ragged, mid-scale
    // unevenness of every edge, so no outline is a clean curve, and the element's wobbled distance (smooth
    // enough to sample for edges): fine fields, worked out once on one grid.
    const std::uint32_t paperSeed = ns + 21;
    // These fine noises are read at every cell of a fine grid, so their lattices are worked out once.
    const Vec2 margin = Vec2{4.f, 4.f} * (1.f / canvas.unitPx);
    const Vec2 sheet = scene.extent() + margin * 2.f;
    auto onSheet = [&](auto map) { return [=](Vec2 p) { return map(p - margin); }; };
    const TwoOctaves toothNoise(sheet, onSheet([](Vec2 p) { return rotate(p, 0.6f) * 75.f; }), paperSeed,
                                canvas.threads);
    const TwoOctaves raggedNoise(sheet, onSheet([&](Vec2 p) { return p * 30.f + off; }), ns + 12,
                                 canvas.threads);
    const auto toothBox = latticeBox(sheet, onSheet([](Vec2 p) { return p * 18.f; }));
    const NoiseLattice toothBroad(toothBox.first, toothBox.second, paperSeed + 1, canvas.threads);
    const auto grainBox = latticeBox(sheet, onSheet([](Vec2 p) { return rotate(p, 0.3f) * 380.f; }));
    const NoiseLattice grainNoise(grainBox.first, grainBox.second, paperSeed + 2, canvas.threads);
    auto toothAt = [&](Vec2 p) {
        return 0.7f * toothNoise.at(rotate(p, 0.6f) * 75.f) + 0.3f * toothBroad.at(p * 18.f);
    };
    struct Fine {
        float tooth, slope, ragged, hero, grains;
    };
    auto fine = makeField<Fine>(canvas, 2, [&](Vec2 p) {
        const Slow s = slow.sample(p);
        return Fine{toothAt(p), 0.f, raggedNoise.at(p * 30.f + off) - 0.5f,
                    hero.at(p + Vec2{s.wx, s.wy} * wobble).distance, grainNoise.at(rotate(p, 0.3f) * 380.f)};
    });
    // The tooth's slope towards the upper left, from the neighbouring cell on the diagonal.
    {
        const float cell = 1.f / fine.unitPx;
        for (int y = fine.height - 1; y >= 0; --y)
            for (int x = fine.width - 1; x >= 0; --x) {
                Fine& f = fine.values[std::size_t(y) * fine.width + x];
                const float before = x > 0 && y > 0
                                         ? fine.values[std::size_t(y - 1) * fine.width + x - 1].tooth
                                         : toothAt(Vec2{float(x) - 0.5f, float(y) - 0.5f} * cell);
                f.slope = (before - f.tooth) / cell;
            }
    }
    const float paperLuma = luma(paper);
    // A graded wash laid first over the whole sheet: deepest at one end and thinning to bare paper at the
    // other (the top, on a phone, where the clock sits), two pigments mingling in it as it dried.
    const float gradeAngle = kPi * 0.5f + rng.range(-0.5f, 0.5f) * (1.f - 0.5f * scene.landscape) +
                             (scene.landscape > 0.5f && rng.unit() < 0.5f ? kPi * 0.5f : 0.f);
    const Vec2 gradeDir{std::cos(gradeAngle), std::sin(gradeAngle)};
    float gradeLow = 1e9f, gradeHigh = -1e9f;
    for (const Vec2 c : {Vec2{0, 0}, Vec2{e.x, 0}, Vec2{0, e.y}, e})
        gradeLow = std::min(gradeLow, dot(c, gradeDir)), gradeHigh = std::max(gradeHigh, dot(c, gradeDir));
    const float gradeStrength = lightGround ? 0.22f : dark ? 0.12f : 0.45f;
    auto graded = [&](Vec2 p, const Slow& s, const Fine& f, float& pigment) {
        const float t = (dot(p, gradeDir) - gradeLow) / (gradeHigh - gradeLow) + 0.12f * (s.bloom - 0.5f) +
                        0.02f * f.ragged;
        const float amount = gradeStrength * smoothstep(0.15f, 1.f, t);
        pigment = amount;
        return lay(paper, mix(pigA, pigB, 0.35f + 0.5f * s.blend), amount);
    };
    // Drops flicked from the brush were once scattered about the element; they read as stray dots, so
    // none is laid, though they are still drawn for the seed's sequence.
    struct Drop {
        Vec2 at;
        float radius;
    };
    std::vector<Drop> splatter;
    {
        const float a0 = rng.range(0, kTau);
        for (int i = 0, n = 10 + rng.below(14); i < n; ++i) {
            const float a = a0 + rng.range(-0.7f, 0.7f);
            const float r = hero.radius * rng.range(1.05f, 1.6f);
            const float size = scene.shortSide() * 0.0025f * (1.f + 3.f * std::pow(rng.unit(), 3.f));
            const Vec2 at = hero.centre + Vec2{std::cos(a), std::sin(a)} * r;
            (void)at, (void)size;
        }
    }
    Vec2 dropLow{1e9f, 1e9f}, dropHigh{-1e9f, -1e9f};
    for (const Drop& d : splatter) {
        dropLow = {std::min(dropLow.x, d.at.x - 2.f * d.radius),
                   std::min(dropLow.y, d.at.y - 2.f * d.radius)};
        dropHigh = {std::max(dropHigh.x, d.at.x + 2.f * d.radius),
                    std::max(dropHigh.y, d.at.y + 2.f * d.radius)};
    }
    auto splashed = [&](Vec2 p, Rgb c, const Fine& f) {
        if (p.x < dropLow.x || p.y < dropLow.y || p.x > dropHigh.x || p.y > dropHigh.y)
            return c;
        for (const Drop& d : splatter) {
            const float v = d.radius * (1.f + 0.25f * f.ragged) - length(p - d.at);
            if (v > -2.f * px) {
                const Laid l = wash(v, 1.f, px);
                c = lay(c, heroPig, std::min(1.f, 0.75f * l.body * heroStrength + 0.5f * l.edge));
            }
        }
        return c;
    };
    auto shade = [&](Vec2 p, const Slow& s, const Fine& f, float calm) {
        const float rag = f.ragged;
        const float fade = 0.3f + 0.7f * calm;
        float pigment = 0;
        Rgb c = graded(p, s, f, pigment);
        // Paper is kept a little lighter about the element, as a painter reserves it, so its wash stands
        // clear; only a little, and close, or the pale ring reads as a glow about a pasted shape.
        const float dHero = f.hero;
        // (Not about dots and particles: a pale ring about each drop read as a halo round a spot.)
        const float reserve = drops ? 1.f : 0.4f + 0.6f * smoothstep(-0.01f, 0.04f, dHero);
        // The sweep: two pigments wet-in-wet, blooms where water crept back into the drying wash.
        {
            // Laid wet, its edge mostly soft: a backdrop to the element, not a stain beside it.
            const Laid l = wash(s.sweep + 0.02f * rag, 0.35f * s.hard, 0.05f);
            if (l.body > 0.002f) {
                const float fromBloom = std::abs(s.bloom + 0.03f * rag - 0.6f);
                const float bloomLine = fromBloom < 0.05f ? std::exp(-fromBloom / 0.006f) : 0.f;
                const float bloomed = smoothstep(0.6f, 0.64f, s.bloom + 0.03f * rag);
                const float amount = l.body * (0.45f + 0.55f * smoothstep(-0.05f, 0.15f, s.sweep)) *
                                     (1.f - 0.5f * bloomed) * sweepStrength * fade * reserve;
                const Rgb pig = mix(pigA, pigB, s.blend);
                c = lay(c, pig, amount);
                c = lay(c, pig,
                        (0.6f * l.edge + 0.45f * bloomLine * l.body) * sweepStrength * fade * edgeGain);
                pigment = amount;
            }
        }
        // The glaze about the focus, a deeper pigment over the first, so where they overlap they darken.
        {
            const Laid l = wash(s.glaze + 0.015f * rag, 1.f - s.hard * 0.6f, 0.03f);
            if (l.body > 0.002f) {
                const float amount = l.body * (0.55f + 0.3f * s.blend) * glazeStrength * fade * reserve;
                c = lay(c, pigC, amount);
                c = lay(c, pigC, 0.7f * l.edge * glazeStrength * fade * edgeGain);
                pigment = std::max(pigment, amount);
            }
        }
        // The element in two confident washes: a lighter, looser one under, a little out of place, then
        // the strong one, pooled low and with its own dark drying edge.
        if (dHero < 0.06f) {
            const float under = fine.sample(p - underShift).hero;
            const Laid u = wash(-(under - 0.008f) + 0.004f * rag, 0.3f, 0.012f);
            c = lay(c, heroPig2, u.body * 0.45f * heroStrength * fade);
            c = lay(c, heroPig2, 0.4f * u.edge * heroStrength * fade);
            // Where the paper was still wet the element's edge feathers out into it; where it had dried the
            // edge is crisp and the pigment gathers there in a dark line.
            const float heroHard = mixf(0.75f, 1.f, smoothstep(0.2f, 0.8f, s.hard + 0.6f * (s.blend - 0.5f)));
            // A feathered edge wanders further than a dried one, in the paper's own ragged pattern.
            const Laid l = wash(-dHero + (0.008f + 0.03f * (1.f - heroHard)) * rag, heroHard, 0.011f);
            if (l.body > 0.f) {
                const float low = clamp01((p.y - hero.centre.y) / hero.radius + 0.5f);
                const float bloomed = smoothstep(0.58f, 0.6f, s.bloom + 0.03f * rag);
                const float fromBloom = std::abs(s.bloom + 0.03f * rag - 0.59f);
                const float bloomLine = fromBloom < 0.04f ? std::exp(-fromBloom / 0.005f) : 0.f;
                // The wash is uneven as a real one: denser where the pigment settled and pooled low, thin
                // where the brush ran dry, never a flat fill.
                const float settle = smoothstep(0.25f, 0.75f, s.bloom);
                const float amount = l.body * (0.66f + 0.3f * low + 0.15f * settle) * (1.f - 0.2f * bloomed) *
                                     heroStrength * fade;
                // Two pigments dropped in wet and left to mingle, not stirred into one colour.
                const Rgb pig = mix(heroPig, heroPig2, 0.7f * (1.f - s.blend) * (1.f - 0.6f * low));
                c = lay(c, pig, std::min(1.f, amount));
                // A second glaze only where the first had settled, deepening it in patches.
                if (!dark)
                    c = lay(c, pig, std::min(1.f, amount * (0.12f + 0.2f * settle)));
                c = lay(c, pig,
                        std::min(1.f, (0.9f * l.edge + 0.5f * bloomLine * l.body) * heroStrength * fade));
                // Pigment granulates most in the element's heavy wash.
                pigment = std::max(pigment, std::min(1.f, (dark ? 0.7f : 1.3f) * amount));
            }
        }
        // Cold-pressed paper: a tooth of irregular bumps lit from the upper left; pigment granulates in its
        // hollows.
        const float h = f.tooth, slope = f.slope;
        const float hollow = clamp01((0.5f - h) * 3.f + 0.5f);
        const float granulate = pigment * (0.6f * (hollow - 0.5f) + 0.45f * (f.grains - 0.5f));
        c = dark ? c * (1.f + 0.5f * granulate) : lay(c, c, 0.35f * granulate);
        const float bare = 1.f - clamp01(std::abs(paperLuma - luma(c)) * 2.f);
        const float relief = std::clamp(slope * 0.004f, -1.f, 1.f) * (dark ? 0.04f : 0.05f + 0.03f * bare);
        return c * (1.f + relief);
    };
    // Bare paper, far from every wash and the element, takes only the paper's relief: the same colour the
    // full shading gives there, without its work.
    const float bareRelief = dark ? 0.04f : 0.08f;
    std::vector<Field<Slow>::Step> slowColumns(std::size_t(canvas.width));
    std::vector<Field<Fine>::Step> fineColumns(std::size_t(canvas.width));
    for (int x = 0; x < canvas.width; ++x) {
        slowColumns[std::size_t(x)] = slow.step(canvas.columnX[std::size_t(x)], slow.width);
        fineColumns[std::size_t(x)] = fine.step(canvas.columnX[std::size_t(x)], fine.width);
    }
    parallelRows(canvas.threads, canvas.height, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const float py = canvas.rowY(y);
            const float calm = scene.calm({0.f, py});
            const auto slowRow = slow.step(py, slow.height);
            const auto fineRow = fine.step(py, fine.height);
            Rgb* out = &canvas.at(0, y);
            for (int x = 0; x < canvas.width; ++x) {
                const Vec2 p{canvas.columnX[std::size_t(x)], py};
                const Slow s = slow.blend(slowColumns[std::size_t(x)], slowRow);
                const Fine f = fine.blend(fineColumns[std::size_t(x)], fineRow);
                const bool bare = s.sweep < -0.066f && s.glaze < -0.04f && f.hero > (dark ? 0.2f : 0.061f);
                Rgb c;
                if (bare) {
                    // The graded wash alone, granulating a little in the paper's hollows.
                    float pigment = 0;
                    c = graded(p, s, f, pigment);
                    const float hollow = clamp01((0.5f - f.tooth) * 3.f + 0.5f);
                    const float granulate = pigment * (0.6f * (hollow - 0.5f) + 0.45f * (f.grains - 0.5f));
                    c = dark ? c * (1.f + 0.5f * granulate) : lay(c, c, 0.35f * granulate);
                    c = c * (1.f + std::clamp(f.slope * 0.004f, -1.f, 1.f) * bareRelief);
                } else {
                    c = shade(p, s, f, calm);
                }
                out[x] = splashed(p, c, f);
            }
        }
    });
}

void hologram(Scene& scene) {
    const Palette& pal = scene.palette;
    Canvas& canvas = scene.canvas;
    Rng& rng = scene.rng;
    const std::uint32_t ns = scene.noiseSeed;
    const Vec2 e = scene.extent();
    const Motif hero = scene.hero(0.45f);
    const Lch anchor = toOklch(pal.tone(0.6f));
    // Holographic foil, as on premium packaging: a gently creased sheet of metallised film in the
    // palette's own colour, whose thin-film sheen turns the hue as the surface turns, in a few broad soft
    // bands that brighten where the sheet mirrors the studio's soft box. The element is embossed in the
    // foil: its raised face, pressed at another tilt, catches another part of the spectrum, and a fine
    // sharp highlight runs along its raised edge where that faces the light.
    const bool neutral = pal.isNeutral(), rainbow = pal.isRainbow();
    const bool lightGround = pal.isLightGround(), darkGround = pal.isDarkGround();
    // Orange to green foil keeps light, and its sheen turns towards the cool side: dimmed, or turned
    // towards yellow, those hues go mustard and olive.
    const bool warmFoil = !neutral && !rainbow && anchor.h > 50.f && anchor.h < 175.f;
    const bool goldFoil = warmFoil && anchor.h > 80.f && anchor.h < 125.f;
    const float baseL = darkGround    ? 0.19f
                        : lightGround ? 0.9f
                        : neutral     ? 0.5f
                                  : std::clamp(toOklch(pal.tone(0.65f)).L, 0.5f, warmFoil ? 0.72f : 0.62f) -
                                        (goldFoil ? -0.03f : 0.f);
    // (Gray runs from graphite to silver, never a flat mid grey.)
    const float swing = darkGround ? 0.3f : lightGround ? 0.08f : neutral ? 0.36f : warmFoil ? 0.3f : 0.26f;
    const float chroma = neutral   ? (lightGround  ? 0.018f
                                      : darkGround ? 0.012f
                                                   : 0.008f)
                         : rainbow ? 0.115f // pearlescent rather than a full-strength hue wheel
                                   : std::max(0.1f, std::min(0.16f, anchor.C * 1.1f));
    // How far the film turns the hue about the palette's: a sheen over the colour, not a rainbow, except
    // where the soft box is mirrored, where the spectrum shows more fully in pale light.
    const float spread = rainbow ? 100.f : neutral ? 180.f : 22.f;
    const float highlightSpread = rainbow ? 90.f : neutral ? 180.f : 40.f;
    const float fringeSpread = neutral ? 0.f : 40.f, fringeChroma = neutral ? 0.01f : 0.02f;
    // (Gray's mirrored light is a pearl, barely tinted: a fuller spectrum there read as a light leak.)
    const float highlightChroma = neutral ? (lightGround  ? 0.035f
                                             : darkGround ? 0.05f
                                                          : 0.018f)
                                          : chroma * 0.8f;
    // The cool side of the wheel for warm foil.
    const float turnSign = warmFoil ? (anchor.h < 120.f ? -1.f : 1.f) : 1.f;

    // The sheet: a few soft creases, each a fold line across which the foil changes its tilt, over a
    // slow swell; so it lies in broad facets that each take their own colour.
    struct Crease {
        Vec2 at, across;
        float tilt, knee;
    };
    std::vector<Crease> creases;
    const int creaseCount = 3 + rng.below(3);
    for (int i = 0; i < creaseCount; ++i) {
        const float a = rng.range(0, kPi);
        creases.push_back({{rng.range(0.1f, 0.9f) * e.x, rng.range(0.15f, 0.95f) * e.y},
                           {std::cos(a), std::sin(a)},
                           rng.range(0.05f, 0.13f) * (rng.unit() < 0.5f ? -1.f : 1.f),
                           rng.range(0.018f, 0.024f)});
    }
    const Vec2 swellAt{rng.range(0, 50), rng.range(0, 50)};
    const float swellScale = rng.range(1.2f, 2.f) / scene.shortSide();
    // The studio: a soft box mirrored where the sheet tilts towards it, and the room's light falling from
    // one side across the sheet.
    const float keyAngle = rng.range(0, kTau);
    const Vec2 keyAt = Vec2{std::cos(keyAngle), std::sin(keyAngle)} * rng.range(0.05f, 0.15f);
    const float keyWidth = rng.range(0.14f, 0.2f);
    const float roomAngle = rng.range(0, kTau);
    const Vec2 roomDir{std::cos(roomAngle), std::sin(roomAngle)};
    const float irisAngle = rng.range(0, kTau);
    const Vec2 iris = Vec2{std::cos(irisAngle), std::sin(irisAngle)} * rng.range(3.5f, 6.f);
    // The embossed face is pressed at a tilt of its own.
    const float faceAngle = rng.range(0, kTau);
    const Vec2 faceTilt = Vec2{std::cos(faceAngle), std::sin(faceAngle)} * rng.range(0.16f, 0.24f);

    // The sheet's tilt at p (its surface's downhill slope).
    auto sheetTilt = [&](Vec2 p) {
        Vec2 t{0, 0};
        for (const Crease& c : creases) {
            const float s = dot(p - c.at, c.across);
            t = t + c.across * (c.tilt * s / std::sqrt(s * s + c.knee * c.knee));
        }
        const Vec2 q = p * swellScale + swellAt;
        const float h = fbm(q, 2, ns);
        const float eps = 0.05f;
        t = t + Vec2{fbm(q + Vec2{eps, 0}, 2, ns) - h, fbm(q + Vec2{0, eps}, 2, ns) - h} * (0.012f / eps);
        return t;
    };
    static constexpr float kFacePhase = 2.6f;
    const float faceLift = darkGround ? 0.1f : lightGround ? 0.01f : 0.04f;
    // The foil's colour for a surface tilt at p; phase turns the film's colour further (the embossed face).
    auto foil = [&](Vec2 tilt, Vec2 p, float phase, bool exact = true) {
        const Vec2 r = tilt * 2.f; // where the mirrored ray points
        const Vec2 dk = r - keyAt;
        // A soft box: bright with a soft but definite edge, as a mirrored light is.
        const float key = smoothstep(1.f, 0.2f, length(dk) / keyWidth);
        const float room = clamp01(0.5f + 1.4f * dot(r, roomDir) +
                                   0.35f * dot(p - hero.centre, roomDir) / scene.shortSide());
        // Warm foil turns one way only, towards orange, never into olive.
        const float wave = std::sin(dot(r, iris) + phase);
        const float film = warmFoil ? 0.5f + 0.5f * wave : wave;
        // The embossed face is pressed smoother, so it mirrors a little more light.
        float lightness = std::min(0.93f, baseL + faceLift * clamp01(phase / kFacePhase) +
                                              swing * (room - (warmFoil ? 0.35f : 0.55f)) +
                                              (lightGround ? 0.06f
                                               : goldFoil  ? 0.2f
                                                           : 0.32f) *
                                                  key);
        // About the mirrored light's edge the film splits it into a narrow fringe of spectrum.
        const float fringe = 4.f * key * (1.f - key) * (0.3f + 0.7f * scene.calm(p));
        // Gold deepens towards amber in its shade rather than dimming into olive.
        if (goldFoil)
            lightness = std::max(lightness, baseL - 0.06f);
        const float amber = goldFoil ? 20.f * clamp01((baseL + 0.04f - lightness) / 0.2f) : 0.f;
        const float hue =
            anchor.h - amber +
            turnSign * (spread * film + highlightSpread * key * std::sin(dot(r, iris) * 0.7f + phase + 1.f)) +
            fringeSpread * fringe * (key - 0.5f);
        // (On Black the mirrored light keeps only a pale tint of the spectrum: fuller, it read as a coloured
        // fringe along the fold.)
        const float c = mixf(chroma, highlightChroma, key) * (darkGround ? 0.4f + 1.2f * key : 1.f) +
                        fringeChroma * fringe;
        if (exact)
            return fromOklch({lightness, c, hue});
        // (On the narrow bevel, read at every pixel, the colour is clipped to the screen instead of
        // brought into it: the exact way costs more than all the rest of the foil.)
        const float radians = hue * (kPi / 180.f);
        const Rgb raw = fromOklab({lightness, c * std::cos(radians), c * std::sin(radians)});
        return Rgb{clamp01(raw.r), clamp01(raw.g), clamp01(raw.b)};
    };
    struct Cell {
        Vec2 tilt;
        Rgb sheet, face;
    };
    // (Cells of six pixels: the sheet bends over tens of pixels even at its creases.)
    const auto field = makeField<Cell>(canvas, 6, [&](Vec2 p) {
        // The sheet lies flatter under the clock, so its facets stay broad and quiet there.
        const Vec2 t = sheetTilt(p) * (0.35f + 0.65f * scene.calm(p));
        return Cell{t, foil(t, p, 0.f), foil(t + faceTilt, p, kFacePhase)};
    });
    // The emboss: the face rises over a narrow pressed edge inside the outline.
    const float bevel = 0.006f * scene.shortSide();
    const float rise = 0.55f; // the bevel's tilt at its steepest
    const float px = 1.f / canvas.unitPx;
    const Rgb edgeLight = lightGround ? Rgb{1, 1, 1} : mix(Rgb{1, 1, 1}, pal.glow(0.3f), 0.25f);
    const Vec2 grating = rotate(Vec2{1, 0}, faceAngle + 0.7f);
    const float gratingFreq = canvas.detailUnitPx() / 5.f, gratingDepth = lightGround ? 0.015f : 0.035f;
    const Vec2 lightSide = keyAt * (1.f / std::max(1e-4f, length(keyAt)));
    // The element's distance on a coarse grid first: a distance changes by no more than the way travelled,
    // so wherever the coarse value lies clear of the outline and the bevel by more than a cell's reach, the
    // pixel is plain sheet or plain face without asking the shape itself.
    const auto coarse = makeField<float>(canvas, 8, [&](Vec2 p) { return hero.at(p).distance; });
    const float coarseReach = 1.5f * float(fieldFactor(canvas, 8)) / canvas.unitPx + 2.f * px;
    // The sheet's and the face's colours apart, so a pixel of either reads only its own.
    Field<Rgb> sheetField{field.width, field.height, field.unitPx, {}}, faceField = sheetField;
    for (const Cell& cell : field.values)
        sheetField.values.push_back(cell.sheet), faceField.values.push_back(cell.face);
    const auto fieldColumns = field.columnSteps(canvas);
    const auto coarseColumns = coarse.columnSteps(canvas);
    const auto colourColumns = sheetField.columnSteps(canvas);
    auto shadePixel = [&](Vec2 p, int x, const Field<Cell>::Step& row, const Field<Rgb>::Step& colourRow,
                          float bound) {
        if (bound > coarseReach)
            return sheetField.blend(colourColumns[std::size_t(x)], colourRow);
        const float ruling = 1.f - 4.f * std::abs(fract(dot(p, grating) * gratingFreq) - 0.5f);
        if (bound < -bevel - coarseReach)
            return faceField.blend(colourColumns[std::size_t(x)], colourRow) * (1.f + gratingDepth * ruling);
        const Cell cell = field.blend(fieldColumns[std::size_t(x)], row);
        const float d = hero.at(p).distance;
        if (d > 2.f * px)
            return cell.sheet;
        // The face is ruled with a fine diffraction grating, a shimmer over its colour.
        if (d < -bevel - 2.f * px)
            return cell.face * (1.f + gratingDepth * ruling);
        // On the bevel the surface tilts outwards, down towards the outline.
        const Vec2 grad{hero.at(p + Vec2{px, 0}).distance - d, hero.at(p + Vec2{0, px}).distance - d};
        const Vec2 outward = grad * (1.f / std::max(1e-9f, length(grad)));
        const float u = clamp01(-d / bevel); // 0 at the outline, 1 at the face
        const float slope = rise * std::sin(kPi * std::min(1.f, u * 1.05f));
        // At the foot the bevel leaves the sheet at the sheet's own tilt, so it starts from the sheet's
        // colour: the screen-clipped foil differs from the exact one there and dotted the outline's steps
        // with light.
        Rgb c =
            mix(cell.sheet, foil(cell.tilt + outward * slope + faceTilt * (u * u), p, kFacePhase * u, false),
                smoothstep(0.f, 0.25f, u));
        c = mix(c, cell.face * (1.f + gratingDepth * ruling), smoothstep(0.85f, 1.05f, u));
        // The raised edge: a fine sharp line of light where the face's rim turns to the light, and a faint
        // dark crease at the foot of the bevel.
        const float facing = clamp01(0.35f + 0.65f * dot(outward, lightSide));
        const float rimAt = (d + bevel) / (1.2f * px + 0.0008f);
        const float rim = std::exp(-rimAt * rimAt);
        c = pal.shine(c, edgeLight, 0.8f * rim * facing);
        const float footAt = d / (1.5f * px + 0.001f);
        const float foot = std::exp(-footAt * footAt);
        c = c * (1.f - (lightGround ? 0.12f : 0.25f) * foot);
        return mix(cell.sheet, c, coverage(d, canvas));
    };
    // The folds' crests, a line each: how much a crest lights or darkens the foil as it faces the light or
    // away from it (a crease bends the sheet up or down, so one side or the other meets the light).
    struct Fold {
        Vec2 across;
        float offset, light;
    };
    std::vector<Fold> folds;
    for (const Crease& c : creases) {
        const float facing = (c.tilt > 0.f ? 1.f : -1.f) * dot(c.across, lightSide);
        folds.push_back({c.across, dot(c.at, c.across), (lightGround ? 0.05f : 0.12f) * facing});
    }
    const float foldSharp = canvas.unitPx / 1.1f;
    parallelRows(canvas.threads, canvas.height, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const float py = canvas.rowY(y);
            const auto fieldRow = field.rowStep(canvas, y);
            const auto coarseRow = coarse.rowStep(canvas, y);
            const auto colourRow = sheetField.rowStep(canvas, y);
            Rgb* out = &canvas.at(0, y);
            for (int x = 0; x < canvas.width; ++x) {
                const Vec2 p{canvas.columnX[std::size_t(x)], py};
                out[x] = shadePixel(p, x, fieldRow, colourRow,
                                    coarse.blend(coarseColumns[std::size_t(x)], coarseRow));
                // Each fold's crest is a fine crisp line: lit where it turns to the light, dark where away.
                for (const Fold& f : folds) {
                    const float s = (dot(p, f.across) - f.offset) * foldSharp;
                    if (s * s < 9.f && hero.at(p).distance > 0.f)
                        out[x] = out[x] * (1.f + f.light * std::exp(-s * s) * scene.calm(p));
                }
            }
        }
    });
}

void digital(Scene& scene) {
    const Palette& pal = scene.palette;
    Canvas& canvas = scene.canvas;
    Rng& rng = scene.rng;
    const std::uint32_t ns = scene.noiseSeed;
    const Vec2 e = scene.extent();
    const Motif hero = scene.hero(0.34f);
    const bool lightGround = pal.isLightGround();
    // A macro photograph of a circuit board: buses of fine traces routed at 0, 45 and 90 degrees over a
    // lacquered board, with vias and a few traces carrying pulses of light. The element is etched into the
    // board as a copper pour inside a traced outline, and the buses that run into it bring it their pulses.
    // The lens holds a band across the element sharp and lets the rest fall soft.
    const float pitch = rng.range(0.017f, 0.023f);
    const float halfWidth = pitch * rng.range(0.2f, 0.25f);
    const float ringAt = 0.85f * pitch;       // the element's outline trace, outside its pour
    const float keep = ringAt + 1.1f * pitch; // routed buses stop this far from the element
    const float viaOuter = 0.36f * pitch, viaHole = 0.15f * pitch;
    const float pourAt = -float(3 + rng.below(3)) * pitch; // the pour's edge, inside the element's coil

    // The mask: a deep lacquer of the palette's hue, lighter and richer where it lies over copper. Orange
    // leans towards red and yellow's board is a warm near-black, where a dark yellow would turn olive.
    const Rgb mask = [&] {
        if (pal.isRainbow())
            return mix(pal.night(), pal.tone(0.3f), 0.4f) * 0.75f;
        if (pal.isNeutral())
            return lightGround          ? pal.tone(0.f) * 0.96f
                   : pal.isDarkGround() ? pal.night() * 0.7f
                                        : mix(pal.night(), pal.tone(0.2f), 0.5f);
        Lch g = toOklch(mix(pal.night(), pal.tone(0.3f), 0.4f));
        const float warm = smoothstep(40.f, 60.f, g.h) * smoothstep(85.f, 70.f, g.h);
        const float yellow = smoothstep(75.f, 90.f, g.h) * smoothstep(125.f, 110.f, g.h);
        g.h -= 14.f * warm;
        g.L = std::min(g.L, mixf(g.L, 0.2f, warm));
        g.L = std::clamp(g.L, 0.24f, 0.32f);
        g.C = std::max(g.C, mixf(0.13f, 0.16f, warm));
        g.L = mixf(g.L, 0.33f, yellow);
        g.h = mixf(g.h, 84.f, yellow);
        g.C = mixf(g.C, 0.1f, yellow);
        return fromOklch(g);
    }();
    const float anchorHue = toOklch(pal.tone(0.6f)).h;
    const bool yellowish = !pal.isNeutral() && !pal.isRainbow() && anchorHue > 75.f && anchorHue < 125.f;
    const Rgb copper = [&] {
        if (lightGround)
            return pal.tone(0.f);
        Lch c = toOklch(mask);
        c.L += pal.isDarkGround() ? 0.07f : 0.11f;
        c.C *= yellowish ? 1.7f : 1.35f;
        return fromOklch(c);
    }();
    // Tinned metal of the vias and pads: silver, taking a little of the board's light.
    const Rgb metal =
        lightGround ? Rgb{0.72f, 0.73f, 0.75f} : mix(Rgb{0.78f, 0.79f, 0.8f}, pal.glow(0.7f), 0.2f);
    const Rgb pulseColor = lightGround ? pal.tone(1.f) * 0.6f : pal.glow(yellowish ? 0.65f : 0.55f);
    const Rgb pulseAccent = lightGround       ? pal.tone(1.f) * 0.5f
                            : pal.isNeutral() ? pal.glow(1.f)
                                              : pal.accent();

    // Routing on a grid of half the pitch: each cell remembers the bus that took it, and a cell and its
    // four neighbours are taken about each lane, so lanes of different buses keep a pitch apart.
    const float cell = 0.5f * pitch;
    const int margin = 4;
    const int gw = int(e.x / cell) + 2 * margin + 1, gh = int(e.y / cell) + 2 * margin + 1;
    std::vector<int> owner(std::size_t(gw) * std::size_t(gh), -1);
    std::vector<float> heroCell(owner.size());
    parallelRows(canvas.threads, gh, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < gw; ++x)
                heroCell[std::size_t(y) * gw + x] =
                    hero.at({(float(x - margin) + 0.5f) * cell, (float(y - margin) + 0.5f) * cell}).distance;
    });
    auto cellIndex = [&](Vec2 p) -> long {
        const int cx = int(floorOf(p.x / cell)) + margin, cy = int(floorOf(p.y / cell)) + margin;
        if (cx < 0 || cy < 0 || cx >= gw || cy >= gh)
            return -1;
        return long(cy) * gw + cx;
    };
    auto take = [&](Vec2 p, int id) {
        const long c = cellIndex(p);
        if (c < 0)
            return;
        const int cx = int(c % gw), cy = int(c / gw);
        for (const auto& [dx, dy] : {std::pair{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
            const int x = cx + dx, y = cy + dy;
            if (x >= 0 && y >= 0 && x < gw && y < gh && owner[std::size_t(y) * gw + x] < 0)
                owner[std::size_t(y) * gw + x] = id;
        }
    };

    struct Trace {
        std::vector<Vec2> points;
        float head = -1.f, tail = 0.f; // a pulse's head along the trace and its tail's length
        bool accent = false;
    };
    std::vector<Trace> traces;
    struct Via {
        Vec2 centre;
        float lit; // light from a pulse arriving at it
    };
    std::vector<Via> vias;
    // A via where none lies already: where buses end side by side, drills that overlap read as a fault.
    auto addVia = [&](Vec2 at, float lit) {
        for (const Via& v : vias)
            if (length(v.centre - at) < 2.2f * viaOuter)
                return;
        vias.push_back({at, lit});
    };
    static constexpr Vec2 kDirs[8] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    auto unitDir = [](int d) {
        const Vec2 v = kDirs[d & 7];
        return v * (1.f / length(v));
    };
    auto normalOf = [&](int d) {
        const Vec2 u = unitDir(d);
        return Vec2{-u.y, u.x};
    };
    // A lane's corner where the bus turns from dIn to dOut, its offset o across the bus kept on both legs.
    auto laneCorner = [&](Vec2 c, int dIn, int dOut, float o) {
        const Vec2 a = normalOf(dIn), b = normalOf(dOut);
        return c + (a + b) * (o / (1.f + dot(a, b)));
    };
    const int cellsTotal = gw * gh;
    int taken = 0;
    const Vec2 heroAt = hero.centre;
    for (int attempt = 0; attempt < 700 && taken < cellsTotal * 0.62f; ++attempt) {
        const float widthRoll = rng.unit();
        const int lanes = widthRoll < 0.25f ? 1 : widthRoll < 0.5f ? 2 + rng.below(2) : 4 + rng.below(5);
        Vec2 start;
        int dir;
        const bool fromEdge = rng.unit() < 0.4f;
        if (fromEdge) {
            const int side = rng.below(4);
            const float along = rng.unit();
            start = side == 0   ? Vec2{-pitch, along * e.y}
                    : side == 1 ? Vec2{e.x + pitch, along * e.y}
                    : side == 2 ? Vec2{along * e.x, -pitch}
                                : Vec2{along * e.x, e.y + pitch};
            dir = side == 0 ? 0 : side == 1 ? 4 : side == 2 ? 2 : 6;
            if (rng.unit() < 0.3f)
                dir = (dir + (rng.unit() < 0.5f ? 1 : 7)) & 7;
        } else {
            start = {rng.range(0.f, e.x), rng.range(0.f, e.y)};
            dir = rng.unit() < 0.7f ? 2 * rng.below(4) : 2 * rng.below(4) + 1;
        }
        start = {std::round(start.x / pitch) * pitch, std::round(start.y / pitch) * pitch};
        const bool seeking = rng.unit() < 0.5f;
        const int id = attempt;
        auto offsetOf = [&](int i) { return (float(i) - 0.5f * float(lanes - 1)) * pitch; };
        bool clear = true;
        for (int i = 0; i < lanes && clear; ++i) {
            const Vec2 p = start + normalOf(dir) * offsetOf(i);
            const long c = cellIndex(p);
            clear = c < 0 ? fromEdge : owner[std::size_t(c)] < 0 && heroCell[std::size_t(c)] > keep;
        }
        if (!clear)
            continue;
        std::vector<Vec2> centre{start};
        std::vector<int> dirs{dir};
        const int firstDir = dir;
        Vec2 cur = start;
        int run = 0, runLength = lanes + 3 + rng.below(14);
        bool reached = false;
        for (int step = 0; step < 160; ++step) {
            // At the end of a run the bus may turn by 45 degrees, towards the element when it seeks it.
            int options[3] = {dir, dir, dir};
            if (run >= runLength) {
                const int left = (dir + 7) & 7, right = (dir + 1) & 7;
                if (seeking) {
                    const Vec2 to = heroAt - cur;
                    const float l = dot(unitDir(left), to), s = dot(unitDir(dir), to),
                                r = dot(unitDir(right), to);
                    options[0] = l > s && l >= r ? left : r > s ? right : dir;
                } else {
                    const float roll = rng.unit();
                    options[0] = roll < 0.4f ? dir : roll < 0.7f ? left : right;
                }
                options[1] = options[0] == dir ? left : dir;
                options[2] = options[0] == right || options[1] == right ? left : right;
            }
            bool moved = false, blocked = false;
            for (int o = 0; o < 3 && !moved; ++o) {
                const int nd = options[o];
                const int turned = ((nd - firstDir + 12) & 7) - 4; // -4..3 from the first heading
                if (std::abs(turned) > 2)                          // a bus never turns back on itself
                    continue;
                const Vec2 next = cur + kDirs[nd] * pitch;
                bool ok = true, atHero = false;
                std::vector<Vec2> samples;
                for (int i = 0; i < lanes && ok; ++i) {
                    const float off = offsetOf(i);
                    const Vec2 a = laneCorner(cur, dir, nd, off), b = next + normalOf(nd) * off;
                    for (int k = 1; k <= 4; ++k) {
                        const Vec2 p = a + (b - a) * (0.25f * float(k));
                        const long c = cellIndex(p);
                        if (c < 0) {
                            if (p.x < -2.f * pitch || p.y < -2.f * pitch || p.x > e.x + 2.f * pitch ||
                                p.y > e.y + 2.f * pitch)
                                ok = false;
                            continue;
                        }
                        if (heroCell[std::size_t(c)] < keep)
                            atHero = true, ok = false;
                        else if (owner[std::size_t(c)] >= 0 && owner[std::size_t(c)] != id)
                            ok = false;
                        samples.push_back(p);
                    }
                }
                if (atHero) {
                    reached = true;
                    break;
                }
                if (!ok) {
                    blocked = true;
                    continue;
                }
                for (const Vec2& p : samples)
                    take(p, id);
                if (nd != dir) {
                    centre.push_back(cur);
                    dirs.push_back(nd);
                    dir = nd;
                    run = 0;
                    runLength = lanes + 3 + rng.below(14);
                }
                cur = next;
                ++run;
                moved = true;
            }
            if (!moved || reached)
                break;
            (void)blocked;
        }
        centre.push_back(cur);
        if (centre.size() < 2 || length(cur - start) < 2.f * pitch)
            continue;
        // Each lane follows the bus's centre at its offset, with mitred corners; one that reaches the
        // element runs on straight to its outline.
        for (int i = 0; i < lanes; ++i) {
            const float off = offsetOf(i);
            Trace t;
            t.points.push_back(centre[0] + normalOf(dirs[0]) * off);
            for (std::size_t v = 1; v + 1 < centre.size(); ++v)
                t.points.push_back(laneCorner(centre[v], dirs[v - 1], dirs[v], off));
            Vec2 end = centre.back() + normalOf(dirs.back()) * off;
            bool joined = false;
            if (reached) {
                const Vec2 u = unitDir(dirs.back());
                for (int k = 0; k < 40; ++k) {
                    const float d = hero.at(end).distance;
                    if (d <= ringAt + 0.1f * halfWidth) {
                        joined = d > ringAt - 2.f * halfWidth;
                        break;
                    }
                    const Vec2 next = end + u * std::min(0.25f * pitch, d - ringAt);
                    const long c = cellIndex(next);
                    if (c >= 0 && owner[std::size_t(c)] >= 0 && owner[std::size_t(c)] != id &&
                        heroCell[std::size_t(c)] > keep)
                        break;
                    end = next;
                }
            }
            t.points.push_back(end);
            float total = 0.f;
            for (std::size_t v = 1; v < t.points.size(); ++v)
                total += length(t.points[v] - t.points[v - 1]);
            if (rng.unit() < (joined ? 0.65f : 0.12f)) {
                t.tail = pitch * rng.range(2.f, 7.f);
                t.head = joined ? total - rng.range(0.f, 0.45f) * total : rng.range(0.2f, 1.f) * total;
                t.accent = rng.unit() < 0.12f;
            }
            if (!joined && rng.unit() < 0.75f && end.x > 0 && end.y > 0 && end.x < e.x && end.y < e.y)
                addVia(end, t.head > 0 && t.head > total - 3.f * pitch ? 1.f : 0.f);
            if (!fromEdge && rng.unit() < 0.8f)
                addVia(t.points.front(), 0.f);
            traces.push_back(std::move(t));
        }
        taken = 0;
        for (const int o : owner)
            taken += o >= 0;
    }
    // Stitching vias through the pour, on a lattice.
    {
        const float stitch = pitch * 2.f;
        const int reachCells = int(hero.radius * 1.1f / stitch) + 1;
        const int ci = int(std::round(hero.centre.x / stitch)), cj = int(std::round(hero.centre.y / stitch));
        for (int j = cj - reachCells; j <= cj + reachCells; ++j)
            for (int i = ci - reachCells; i <= ci + reachCells; ++i) {
                const Vec2 p{float(i) * stitch, float(j) * stitch};
                if (hero.at(p).distance < pourAt - 0.9f * pitch)
                    vias.push_back({p, 0.f});
            }
    }

    // The traces drawn once as their distance and the light of their pulses, segment by segment, each
    // over the few pixels about it.
    struct Segment {
        Vec2 a, b;
        float from; // length along the trace at a
        int trace;
    };
    std::vector<Segment> segments;
    for (std::size_t t = 0; t < traces.size(); ++t) {
        float along = 0.f;
        for (std::size_t v = 1; v < traces[t].points.size(); ++v) {
            segments.push_back({traces[t].points[v - 1], traces[t].points[v], along, int(t)});
            along += length(traces[t].points[v] - traces[t].points[v - 1]);
        }
    }
    const float px = 1.f / canvas.unitPx;
    const float shoulder = std::max(0.3f * halfWidth, 1.1f * px);
    const float reach = halfWidth + shoulder + 2.f * px;
    const float inverseRidge = 1.f / (2.f * shoulder);
    auto ridge = [&](float d, float half) { return 1.f - smoothRise(half - shoulder, inverseRidge, d); };
    // The slope of ridge at d.
    auto ridgeSlope = [&](float d, float half) {
        const float t = clamp01((d - half + shoulder) * inverseRidge);
        return -6.f * t * (1.f - t) / (2.f * shoulder);
    };
    const std::size_t frame = std::size_t(canvas.width) * std::size_t(canvas.height);
    // Kept in 16 bits a pixel each, the distance in 256ths of a pixel and the light signed: on a large
    // frame these buffers are read and written as often as the frame itself.
    const float nearScale = canvas.unitPx * 256.f, nearUnscale = 1.f / nearScale;
    const std::uint16_t nearFar = std::uint16_t(std::min(65535.f, std::ceil(reach * nearScale)));
    constexpr float kEmissionScale = 32767.f;
    std::vector<std::uint16_t> near(frame, nearFar);
    std::vector<std::int16_t> emission(frame, 0);
    auto pulseAt = [&](const Trace& t, float s) {
        if (t.head < 0.f)
            return 0.f;
        const float behind = t.head - s;
        return behind < 0.f ? std::exp(behind / (0.3f * pitch)) : std::exp(-behind / t.tail);
    };
    parallelRows(canvas.threads, canvas.height, [&](int y0, int y1) {
        for (const Segment& sg : segments) {
            const float top = std::min(sg.a.y, sg.b.y) - reach, bottom = std::max(sg.a.y, sg.b.y) + reach;
            const int ya = std::max(y0, int(top * canvas.unitPx)),
                      yb = std::min(y1, int(bottom * canvas.unitPx) + 1);
            if (ya >= yb)
                continue;
            const Vec2 ab = sg.b - sg.a;
            const float len2 = std::max(1e-12f, dot(ab, ab)), len = std::sqrt(len2), inverseLen2 = 1.f / len2;
            const Trace& tr = traces[std::size_t(sg.trace)];
            const bool pulsed = tr.head >= 0.f;
            for (int y = ya; y < yb; ++y) {
                const float py = canvas.rowY(y);
                float xl, xr;
                if (std::abs(ab.y) < 1e-6f) {
                    xl = std::min(sg.a.x, sg.b.x), xr = std::max(sg.a.x, sg.b.x);
                } else {
                    const float t1 = clamp01((py - reach - sg.a.y) / ab.y),
                                t2 = clamp01((py + reach - sg.a.y) / ab.y);
                    xl = sg.a.x + ab.x * std::min(t1, t2), xr = sg.a.x + ab.x * std::max(t1, t2);
                    if (xl > xr)
                        std::swap(xl, xr);
                }
                const int xa = std::max(0, int((xl - reach) * canvas.unitPx)),
                          xb = std::min(canvas.width, int((xr + reach) * canvas.unitPx) + 1);
                std::uint16_t* nrow = &near[std::size_t(y) * canvas.width];
                std::int16_t* erow = &emission[std::size_t(y) * canvas.width];
                for (int x = xa; x < xb; ++x) {
                    const Vec2 p{canvas.columnX[std::size_t(x)], py};
                    const float t = clamp01(dot(p - sg.a, ab) * inverseLen2);
                    const Vec2 off = p - (sg.a + ab * t);
                    const float d2 = dot(off, off);
                    const float was = float(nrow[x]) * nearUnscale;
                    // The light is the strongest any trace sends to the pixel, not the nearest trace's:
                    // where a lit and an unlit trace run together, whichever lay a hair nearer took the
                    // pixel, and the pulse broke into beads.
                    if (d2 < was * was || pulsed) {
                        const float d = std::sqrt(d2);
                        if (d2 < was * was)
                            nrow[x] = std::uint16_t(std::min(65535.f, d * nearScale + 0.5f));
                        if (pulsed) {
                            const std::int16_t em =
                                std::int16_t(std::lround(kEmissionScale * pulseAt(tr, sg.from + t * len) *
                                                         ridge(d, halfWidth) * (tr.accent ? -1.f : 1.f)));
                            if (std::abs(int(em)) > std::abs(int(erow[x])))
                                erow[x] = em;
                        }
                    }
                }
            }
        }
    });

    // The element's distance over its box, read with its neighbours for the relief.
    const float heroReach = hero.radius * 1.35f;
    const int hx0 = std::max(0, int((hero.centre.x - heroReach) * canvas.unitPx)),
              hx1 = std::min(canvas.width, int((hero.centre.x + heroReach) * canvas.unitPx) + 1),
              hy0 = std::max(0, int((hero.centre.y - heroReach) * canvas.unitPx)),
              hy1 = std::min(canvas.height, int((hero.centre.y + heroReach) * canvas.unitPx) + 1);
    const int hw = std::max(0, hx1 - hx0), hh = std::max(0, hy1 - hy0);
    // (Above the reference size worked out at every other pixel each way and interpolated between: a
    // distance is smooth enough that its edges stay as crisp.)
    std::vector<float> heroD(std::size_t(hw) * std::size_t(hh));
    const int heroStep = canvas.unitPx > 1.25f * kReferenceUnitPx ? 2 : 1;
    parallelRows(canvas.threads, hh, [&](int r0, int r1) {
        for (int y = r0; y < r1; ++y)
            if (y % heroStep == 0)
                for (int x = 0; x < hw; ++x)
                    if (x % heroStep == 0 || x == hw - 1)
                        heroD[std::size_t(y) * hw + x] = hero.at(canvas.point(hx0 + x, hy0 + y)).distance;
    });
    if (heroStep == 2) {
        // Odd columns of the even rows, then the odd rows from the rows about them.
        parallelRows(canvas.threads, hh, [&](int r0, int r1) {
            for (int y = r0; y < r1; ++y)
                if (y % 2 == 0)
                    for (int x = 1; x < hw - 1; x += 2)
                        heroD[std::size_t(y) * hw + x] =
                            0.5f * (heroD[std::size_t(y) * hw + x - 1] + heroD[std::size_t(y) * hw + x + 1]);
        });
        parallelRows(canvas.threads, hh, [&](int r0, int r1) {
            for (int y = r0; y < r1; ++y)
                if (y % 2 == 1)
                    for (int x = 0; x < hw; ++x)
                        heroD[std::size_t(y) * hw + x] =
                            y + 1 < hh ? 0.5f * (heroD[std::size_t(y - 1) * hw + x] +
                                                 heroD[std::size_t(y + 1) * hw + x])
                                       : hero.at(canvas.point(hx0 + x, hy0 + y)).distance;
        });
    }
    auto heroAtPx = [&](int x, int y) {
        x = std::clamp(x - hx0, 0, hw - 1), y = std::clamp(y - hy0, 0, hh - 1);
        return heroD[std::size_t(y) * hw + x];
    };

    // Vias by bucket, each listed in every bucket its disc reaches.
    const float bucket = pitch;
    const int bw = int(e.x / bucket) + 2, bh = int(e.y / bucket) + 2;
    std::vector<std::vector<int>> buckets(std::size_t(bw) * std::size_t(bh));
    for (std::size_t v = 0; v < vias.size(); ++v) {
        const Vec2 c = vias[v].centre;
        const float r = viaOuter + 2.f * px;
        for (int by = std::max(0, int((c.y - r) / bucket)); by <= std::min(bh - 1, int((c.y + r) / bucket));
             ++by)
            for (int bx = std::max(0, int((c.x - r) / bucket));
                 bx <= std::min(bw - 1, int((c.x + r) / bucket)); ++bx)
                buckets[std::size_t(by) * bw + bx].push_back(int(v));
    }

    // Bloom: the pulses' light and the element's outline spread over the board at two reaches.
    const int bloomFactor = fieldFactor(canvas, 4);
    const float bloomCell = float(bloomFactor) / canvas.unitPx;
    auto bloomNear = makeField<float>(canvas, 4, [&](Vec2 p) {
        const int x0 = int(p.x * canvas.unitPx) - bloomFactor / 2,
                  y0 = int(p.y * canvas.unitPx) - bloomFactor / 2;
        float sum = 0.f;
        int count = 0;
        for (int y = std::max(0, y0); y < std::min(canvas.height, y0 + bloomFactor); ++y)
            for (int x = std::max(0, x0); x < std::min(canvas.width, x0 + bloomFactor); ++x, ++count)
                sum += std::abs(float(emission[std::size_t(y) * canvas.width + x])) * (1.f / kEmissionScale);
        const float ring = std::exp(-std::abs(hero.at(p).distance - ringAt) / (0.4f * pitch));
        return (count ? sum / float(count) : 0.f) + 0.25f * ring;
    });
    // The two reaches of the glow blurred (three boxes each, close to a Gaussian) and summed.
    auto boxFor = [](float sigma) {
        return std::max(1, int(std::lround((std::sqrt(4.f * sigma * sigma + 1.f) - 1.f) / 2.f)));
    };
    auto bloomFar = bloomNear;
    boxBlur(bloomNear.values, bloomNear.width, bloomNear.height, boxFor(0.012f / bloomCell), canvas.threads);
    boxBlur(bloomFar.values, bloomFar.width, bloomFar.height, boxFor(0.06f / bloomCell), canvas.threads);
    Field<float>& bloom = bloomNear;
    for (std::size_t i = 0; i < bloom.values.size(); ++i)
        bloom.values[i] = 1.2f * bloomNear.values[i] + 1.8f * bloomFar.values[i];
    const float bloomGain = lightGround ? 0.f : pal.isDarkGround() ? 0.6f : pal.isNeutral() ? 1.f : 1.15f;

    // The light: a key light low over the board from one side, whose relief it picks out, the room's
    // uneven light across the board, and a broad reflection of a soft box on the lacquer.
    const float keyAngle = rng.range(-2.4f, -0.75f);
    const float lx = std::cos(keyAngle), ly = std::sin(keyAngle);
    const float lz = 0.75f, ln = 1.f / std::sqrt(lx * lx * 0.6f + ly * ly * 0.6f + lz * lz);
    const float Lx = lx * 0.775f * ln, Ly = ly * 0.775f * ln, Lz = lz * ln;
    const float hn = 1.f / std::sqrt(Lx * Lx + Ly * Ly + (Lz + 1.f) * (Lz + 1.f));
    const float Hx = Lx * hn, Hy = Ly * hn, Hz = (Lz + 1.f) * hn;
    const Scene::Light room = scene.light();
    const float sheenAngle = rng.range(0.5f, 1.1f) * (rng.unit() < 0.5f ? -1.f : 1.f);
    const Vec2 sheenAxis{std::cos(sheenAngle), std::sin(sheenAngle)};
    const float sheenOffset = rng.range(-0.3f, 0.3f) * hero.radius, sheenWidth = rng.range(0.25f, 0.4f);
    const Rgb specColor = lightGround ? Rgb{1, 1, 1} : mix(Rgb{1, 1, 1}, pal.glow(0.5f), 0.35f);
    const Rgb sheenColor = lightGround ? Rgb{1, 1, 1} : mix(pal.glow(0.4f), Rgb{0.8f, 0.82f, 0.85f}, 0.5f);
    const Rgb holeColor = lightGround ? Rgb{0.35f, 0.35f, 0.37f} : mask * 0.25f;
    const float bumpHeight = shoulder * 1.1f;
    // The room's light and the soft box's reflection change slowly: worked out on a coarse grid.
    // The glow of the pulses rides on the same grid (the bloom's), so each pixel reads one field.
    struct Lighting {
        float lit, sheen, glow;
    };
    auto lighting = makeField<Lighting>(canvas, 4, [&](Vec2 p) {
        const float across = dot(p - hero.centre, sheenAxis) - sheenOffset;
        return Lighting{room.at(p), std::exp(-across * across / (sheenWidth * sheenWidth)), 0.f};
    });
    assert(lighting.values.size() == bloom.values.size());
    for (std::size_t i = 0; i < lighting.values.size(); ++i)
        lighting.values[i].glow = bloomGain * bloom.values[i];
    const auto columns = lighting.columnSteps(canvas);

    // The lens: a band across the element in focus, the board falling softer above and below it.
    // (On a desktop the focal plane lies at more of a slant, so the board also falls soft to the sides.)
    const float tilt = rng.range(0.1f, mixf(0.2f, 0.5f, scene.landscape)) * (rng.unit() < 0.5f ? -1.f : 1.f);
    const Vec2 across{-std::sin(tilt), std::cos(tilt)};
    const float sharpHalf = hero.radius * mixf(1.05f, 0.85f, scene.landscape),
                ramp = mixf(0.35f, 0.25f, scene.landscape) * scene.shortSide();
    // The glow of the pulses, screened over the board.
    auto glowing = [&](Rgb c, float glow) {
        return glow > 1e-4f ? screen(c, pulseColor * std::min(1.f, glow)) : c;
    };
    const float innerFall = 1.f / (8.f * 0.18f * hero.radius);
    std::vector<int> bucketColumn(std::size_t(canvas.width));
    for (int x = 0; x < canvas.width; ++x)
        bucketColumn[std::size_t(x)] = std::min(bw - 1, int(canvas.columnX[std::size_t(x)] / bucket));
    // Where the lens blurs the board wholly, only the blurred copies read it, so there the board is
    // worked out at every other pixel of every other row and the rest copied: the blur cannot tell.
    const float blurredFrom = sharpHalf + 0.45f * ramp;
    auto blurred = [&](float x, float y) {
        return std::abs((x - hero.centre.x) * across.x + (y - hero.centre.y) * across.y) > blurredFrom;
    };
    parallelRows(canvas.threads, canvas.height, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const float py = canvas.rowY(y);
            const bool oddRow = y % 2 == 1;
            const int bucketRow = std::min(bh - 1, int(py / bucket));
            const auto rowStep = lighting.rowStep(canvas, y);
            const std::uint16_t* nrow = &near[std::size_t(y) * canvas.width];
            const std::uint16_t* up = &near[std::size_t(std::max(0, y - 1)) * canvas.width];
            const std::uint16_t* down = &near[std::size_t(std::min(canvas.height - 1, y + 1)) * canvas.width];
            const std::int16_t* erow = &emission[std::size_t(y) * canvas.width];
            const bool heroRow = y >= hy0 && y < hy1;
            Rgb* out = &canvas.at(0, y);
            for (int x = 0; x < canvas.width; ++x) {
                const Vec2 p{canvas.columnX[std::size_t(x)], py};
                if ((oddRow || x % 2 == 1) && blurred(p.x, py)) {
                    if (!oddRow)
                        out[x] = out[x - 1];
                    continue;
                }
                const Lighting lighted = lighting.blend(columns[std::size_t(x)], rowStep);
                const float lit = lighted.lit, sheen = lighted.sheen;
                const float illum = lightGround ? 0.84f + 0.18f * lit : 0.5f + 0.8f * lit;
                const float sheenAmount = (lightGround ? 0.02f : 0.16f) * sheen * (0.6f + 0.4f * lit);
                const float d = float(nrow[x]) * nearUnscale;
                const bool inHero = heroRow && x >= hx0 && x < hx1;
                const float D = inHero ? heroAtPx(x, y) : 1.f;
                const int bx = bucketColumn[std::size_t(x)], by = bucketRow;
                const std::vector<int>& near_vias = buckets[std::size_t(by) * bw + bx];
                // Bare lacquer, flat and unlit by any pulse, takes only the room's light and the sheen.
                if (nrow[x] >= nearFar && D > ringAt + reach && near_vias.empty()) {
                    out[x] = glowing(pal.shine(mask * illum, sheenColor, sheenAmount), lighted.glow);
                    continue;
                }
                // The relief: the highest of the trace, the pour and the outline here, and its slope.
                float h = 0.f, gx = 0.f, gy = 0.f, pour = 0.f, heroDistance = 1.f;
                if (nrow[x] < nearFar) {
                    h = ridge(d, halfWidth);
                    const float s = ridgeSlope(d, halfWidth) * 0.5f * canvas.unitPx * nearUnscale;
                    gx = s *
                         (float(nrow[std::min(canvas.width - 1, x + 1)]) - float(nrow[std::max(0, x - 1)]));
                    gy = s * (float(down[x]) - float(up[x]));
                }
                if (inHero) {
                    heroDistance = D;
                    const float dDx = (heroAtPx(x + 1, y) - heroAtPx(x - 1, y)) * 0.5f * canvas.unitPx;
                    const float dDy = (heroAtPx(x, y + 1) - heroAtPx(x, y - 1)) * 0.5f * canvas.unitPx;
                    // Inside its outline, traces follow the contour inwards, as on a coil, about a pour.
                    pour = ridge(D, pourAt);
                    if (pour > h)
                        h = pour, gx = ridgeSlope(D, pourAt) * dDx, gy = ridgeSlope(D, pourAt) * dDy;
                    if (D < 0.f && D > pourAt) {
                        const float k = std::round(-D / pitch - 0.5f) + 0.5f;
                        const float dc = std::abs(D + k * pitch);
                        const float coil = ridge(dc, halfWidth);
                        if (coil > h) {
                            const float s = ridgeSlope(dc, halfWidth) * (D + k * pitch > 0.f ? 1.f : -1.f);
                            h = coil, gx = s * dDx, gy = s * dDy;
                        }
                    }
                    const float ring = ridge(std::abs(D - ringAt), halfWidth);
                    if (ring > h) {
                        const float s =
                            ridgeSlope(std::abs(D - ringAt), halfWidth) * (D > ringAt ? 1.f : -1.f);
                        h = ring, gx = s * dDx, gy = s * dDy;
                    }
                }
                // Lit as a glossy lacquer over a raised relief.
                const float nx = -gx * bumpHeight, ny = -gy * bumpHeight;
                const float nn = 1.f / std::sqrt(nx * nx + ny * ny + 1.f);
                const float diffuse = std::max(0.f, (nx * Lx + ny * Ly + Lz) * nn) / Lz;
                const float facing = (nx * Hx + ny * Hy + Hz) * nn;
                float glint = clamp01((facing - Hz) / (1.f - Hz));
                glint *= glint;
                Rgb c = mix(mask, copper, h) * (illum * (0.5f + 0.5f * diffuse));
                c = pal.shine(c, sheenColor, sheenAmount);
                c = pal.shine(c, specColor, (lightGround ? 0.25f : 0.55f) * glint * (0.5f + 0.7f * lit));
                // The pulses and the element's own light: its outline lit through, its pour glowing
                // towards its edge.
                const float em = float(erow[x]) * (1.f / kEmissionScale);
                if (em != 0.f) {
                    const float a = std::abs(em);
                    c = pal.shine(c, em < 0.f ? pulseAccent : pulseColor, std::min(1.f, 1.3f * a));
                    if (!lightGround)
                        c = screen(c, Rgb{1, 1, 1} * (0.45f * a * a));
                }
                if (heroDistance < ringAt + reach) {
                    const float ringLight = ridge(std::abs(heroDistance - ringAt), halfWidth);
                    // (An exponential's fall, as (1 + x/8)^8: close enough for a glow, and cheap.)
                    float inner = heroDistance < 0.f ? std::max(0.f, 1.f + heroDistance * innerFall) : 0.f;
                    inner *= inner, inner *= inner, inner *= inner;
                    c = pal.shine(c, pulseColor, 0.55f * ringLight + 0.3f * inner * h);
                }
                // The vias: tinned rings about a dark drill hole.
                for (const int v : near_vias) {
                    const Via& via = vias[std::size_t(v)];
                    const Vec2 off = p - via.centre;
                    const float rho = length(off);
                    if (rho > viaOuter + 1.5f * px)
                        continue;
                    const float mid = 0.5f * (viaOuter + viaHole), halfRing = 0.5f * (viaOuter - viaHole);
                    const float u = std::clamp((rho - mid) / halfRing, -1.f, 1.f);
                    const Vec2 radial = off * (1.f / std::max(rho, 1e-6f));
                    const float mx = radial.x * u * 0.75f, my = radial.y * u * 0.75f;
                    const float mz = std::sqrt(std::max(0.f, 1.f - mx * mx - my * my));
                    const float md = std::max(0.f, mx * Lx + my * Ly + mz * Lz);
                    float ms = clamp01((mx * Hx + my * Hy + mz * Hz - 0.9f) * 10.f);
                    ms *= ms;
                    Rgb m = metal * (illum * (0.25f + 0.6f * md));
                    m = pal.shine(m, specColor, 0.8f * ms);
                    if (via.lit > 0.f)
                        m = pal.shine(m, pulseColor, 0.6f * via.lit);
                    c = mix(c, m, coverage(rho - viaOuter, canvas));
                    c = mix(c, holeColor * illum, coverage(rho - viaHole, canvas));
                }
                out[x] = glowing(c, lighted.glow);
            }
        }
    });
    // The blurred rows left out, copied from the row above.
    parallelRows(canvas.threads, canvas.height / 2, [&](int r0, int r1) {
        for (int r = r0; r < r1; ++r) {
            const int y = 2 * r + 1;
            const float py = canvas.rowY(y);
            for (int x = 0; x < canvas.width; ++x)
                if (blurred(canvas.columnX[std::size_t(x)], py))
                    canvas.at(x, y) = canvas.at(x, y - 1);
        }
    });
    near.clear();
    near.shrink_to_fit();
    emission.clear();
    emission.shrink_to_fit();

    const int softFactor = fieldFactor(canvas, 2), softerFactor = 4 * softFactor;
    // The means of factor x factor cells of a width x height grid read through `at`: a field that much
    // coarser.
    auto boxMeans = [&](int width, int height, float unitPx, int factor, auto&& at) {
        Field<Rgb> f;
        f.width = (width + factor - 1) / factor, f.height = (height + factor - 1) / factor;
        f.unitPx = unitPx / float(factor);
        f.values.resize(std::size_t(f.width) * std::size_t(f.height));
        parallelRows(canvas.threads, f.height, [&](int r0, int r1) {
            for (int y = r0; y < r1; ++y)
                for (int x = 0; x < f.width; ++x) {
                    Rgb sum{};
                    int count = 0;
                    for (int dy = 0; dy < factor && y * factor + dy < height; ++dy)
                        for (int dx = 0; dx < factor && x * factor + dx < width; ++dx, ++count)
                            sum = sum + at(x * factor + dx, y * factor + dy);
                    f.values[std::size_t(y) * f.width + x] = sum * (1.f / float(count));
                }
        });
        return f;
    };
    Field<Rgb> soft = boxMeans(canvas.width, canvas.height, canvas.unitPx, softFactor,
                               [&](int x, int y) { return canvas.at(x, y); });
    // The softer copy from the soft one, four cells to one, rather than from the frame again.
    Field<Rgb> softer = boxMeans(soft.width, soft.height, soft.unitPx, 4, [&](int x, int y) {
        return soft.values[std::size_t(y) * soft.width + std::size_t(x)];
    });
    const float designPx = canvas.unitPx / kReferenceUnitPx;
    blur(soft.values, soft.width, soft.height, 2.5f * designPx / float(softFactor), canvas.threads);
    blur(softer.values, softer.width, softer.height, 14.f * designPx / float(softerFactor), canvas.threads);
    // One pass for the lens and the glow, each field's column steps worked out once.
    const auto softColumns = soft.columnSteps(canvas), softerColumns = softer.columnSteps(canvas);
    parallelRows(canvas.threads, canvas.height, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const float py = canvas.rowY(y);
            const auto softRow = soft.rowStep(canvas, y), softerRow = softer.rowStep(canvas, y);
            const float rowOff = (py - hero.centre.y) * across.y;
            Rgb* out = &canvas.at(0, y);
            for (int x = 0; x < canvas.width; ++x) {
                Rgb c = out[x];
                const float off =
                    std::abs((canvas.columnX[std::size_t(x)] - hero.centre.x) * across.x + rowOff);
                if (off > sharpHalf) {
                    const float t = smoothstep(sharpHalf, sharpHalf + ramp, off);
                    const Rgb a = soft.blend(softColumns[std::size_t(x)], softRow);
                    c = t < 0.35f ? mix(c, a, t / 0.35f)
                                  : mix(a, softer.blend(softerColumns[std::size_t(x)], softerRow),
                                        (t - 0.35f) / 0.65f);
                }
                out[x] = c;
            }
        }
    });
    (void)ns;
}

void metallic(Scene& scene) {
    const Palette& pal = scene.palette;
    Canvas& canvas = scene.canvas;
    Rng& rng = scene.rng;
    const std::uint32_t ns = scene.noiseSeed;
    const bool dark = pal.isDarkGround(), lightGround = pal.isLightGround(), neutral = pal.isNeutral();
    // A product shot: the element as a solid piece of polished or anodised metal, its edges rounded and its
    // face gently domed, standing on a glossy floor before a deep studio backdrop. It mirrors a plain
    // studio (a soft box overhead, a dark horizon, the floor), so its reflections are broad smooth sweeps,
    // and the floor mirrors it softly.
    // The piece stands a little to one side, with room beside it for the light on the backdrop.
    const Vec2 focus = scene.focus();
    const float pieceSide = rng.unit() < 0.5f ? -1.f : 1.f;
    // On a desktop it keeps to the focus, centre-left.
    const Vec2 placed{
        mixf(scene.extent().x * (0.5f + pieceSide * rng.range(0.08f, 0.24f)), focus.x, scene.landscape),
        focus.y + scene.shortSide() * rng.range(-0.1f, 0.14f) * (1.f - scene.landscape)};
    const Motif piece = scene.precomputed(
        scene.keepInFrame({scene.params.element, placed,
                           rng.range(0.24f, 0.36f) * scene.shortSide() * mixf(1.f, 0.85f, scene.landscape),
                           rng.range(-0.45f, 0.45f)}));
    const Vec2 e = scene.extent();
    const float R = piece.radius;
    // The distance to the outline on a grid.
    const auto distance = makeField<float>(canvas, 2, [&](Vec2 p) { return piece.at(p).distance; });
    // The floor meets the backdrop at the piece's foot: its lowest point.
    float foot = piece.centre.y;
    for (int y = 0; y < distance.height; ++y)
        for (int x = 0; x < distance.width; ++x)
            if (distance.values[std::size_t(y) * distance.width + x] < 0.f)
                foot = std::max(foot, (float(y) + 0.5f) / distance.unitPx);
    foot = std::min(foot, e.y - 0.02f);
    const float horizonY =
        std::max(0.28f * e.y, foot - R * (rng.unit() < 0.25f ? 0.f : rng.range(0.3f, 1.9f)));
    const float cellStep = 1.f / distance.unitPx;

    // The piece's relief: a rounded edge (a quarter round of the bevel's width) rising to a face that is
    // flat or gently domed, smoothed a little so that where a thin limb's two bevels meet they join in a
    // soft ridge rather than a crease. Its slope gives the surface's normal.
    const float bevel = rng.range(0.1f, 0.15f) * R, dome = rng.range(0.15f, 0.9f) * bevel;
    Field<float> height = distance;
    const float reach = 1.25f * R;
    const CellWindow window{
        std::max(0, int((piece.centre.x - reach) * height.unitPx)),
        std::min(height.width - 1, int((piece.centre.x + reach) * height.unitPx) + 1),
        std::max(0, int((piece.centre.y - reach) * height.unitPx)),
        std::min(height.height - 1, int((piece.centre.y + reach) * height.unitPx) + 1),
    };
    // (The dome rises with the bevel's smooth step, level at its top, so a small part's crown is not a
    // cone's point.)
    // How thick the part about each cell is: the deepest inset within a bevel's width. A part thinner than
    // the bevel (a dot, a bead, a thin stroke) is rounded whole, as a bead or a rod, where a full bevel
    // would meet itself in a point, a cone creased down its crown.
    Field<float> thick = distance;
    {
        const int r = std::max(1, int(bevel * height.unitPx));
        const int w = height.width;
        std::vector<float> pass(thick.values.size(), 0.f);
        parallelRows(canvas.threads, window.y1 - window.y0 + 1, [&](int r0, int r1) {
            for (int y = window.y0 + r0; y < window.y0 + r1; ++y)
                for (int x = window.x0; x <= window.x1; ++x) {
                    float m = 0.f;
                    for (int i = std::max(0, x - r); i <= std::min(w - 1, x + r); ++i)
                        m = std::max(m, -distance.values[std::size_t(y) * w + i]);
                    pass[std::size_t(y) * w + x] = m;
                }
        });
        parallelRows(canvas.threads, window.y1 - window.y0 + 1, [&](int r0, int r1) {
            for (int y = window.y0 + r0; y < window.y0 + r1; ++y)
                for (int x = window.x0; x <= window.x1; ++x) {
                    float m = 0.f;
                    for (int j = std::max(window.y0, y - r); j <= std::min(window.y1, y + r); ++j)
                        m = std::max(m, pass[std::size_t(j) * w + x]);
                    thick.values[std::size_t(y) * w + x] = m;
                }
        });
    }
    parallelRows(canvas.threads, height.height, [&](int r0, int r1) {
        for (int y = r0; y < r1; ++y)
            for (int x = 0; x < height.width; ++x) {
                const std::size_t at = std::size_t(y) * height.width + x;
                float& h = height.values[at];
                const float s = std::max(0.f, -h);
                const bool inWindow = x >= window.x0 && x <= window.x1 && y >= window.y0 && y <= window.y1;
                const float round =
                    inWindow ? std::max(1e-4f, std::min(bevel, 0.97f * thick.values[at])) : bevel;
                const float t = std::min(1.f, s / round);
                const Vec2 c = Vec2{(float(x) + 0.5f), (float(y) + 0.5f)} * cellStep - piece.centre;
                h = round * std::sqrt(1.f - (1.f - t) * (1.f - t)) +
                    (s > 0.f ? dome * t * t * (3.f - 2.f * t) * std::max(0.f, 1.f - dot(c, c) / (R * R))
                             : 0.f);
            }
    });
    blurField(height, std::max(1.f, 0.22f * bevel * height.unitPx), 2.5f, window, canvas.threads);

    // The studio seen in the metal, by the direction a ray leaves the surface (y down, z towards the
    // viewer): a broad soft box overhead to one side, its light fading towards the horizon; a dark line
    // where the floor turns away; the floor below, lit nearest the piece; the camera's side of the room
    // dim. Every feature is broad and soft, so a dome mirrors it in smooth sweeps and never in loops.
    const float side = rng.unit() < 0.5f ? -1.f : 1.f;
    const float boxX = side * rng.range(0.15f, 0.4f);
    // The camera looks a little down on the piece, so the horizon it mirrors lies below the middle of a
    // dome, and the middle mirrors the backdrop; the soft box sits high, a window in a dome's upper part.
    const float horizonTilt = rng.range(-0.12f, 0.12f), lift = rng.range(0.2f, 0.4f);
    const float stripUp = rng.range(0.3f, 0.45f);
    // Some sets light the floor about the piece, others leave it to the backdrop's glow.
    const float floorPoolGain = rng.unit() < 0.5f ? 0.f : rng.range(0.5f, 1.f);
    auto studio = [&](float rx, float ry, float rz) {
        const float up = lift - ry - horizonTilt * rx;
        // The backdrop is dark low down and brightens steeply upwards, so the metal runs from near black
        // to near white, as polished metal does, rather than the even sheen of plastic.
        const float rise = smoothRise(0.f, 1.f / 0.85f, up);
        const float sky = 0.04f + 0.62f * rise * rise;
        // The lights: a key soft box high to one side and a dimmer fill low on the other, their edges soft
        // but defined, and a long strip light across the top; the black cards between them keep the metal's
        // darks deep, so its reflections read as polished metal rather than the even sheen of plastic.
        const float box = smoothRise(0.f, 1.f / 0.12f, 1.f - std::abs(rx - boxX) / 0.45f) *
                          smoothRise(0.55f, 1.f / 0.12f, up);
        const float fill = smoothRise(0.f, 1.f / 0.15f, 1.f - std::abs(rx + 1.4f * boxX) / 0.3f) *
                           smoothRise(0.2f, 1.f / 0.12f, up) * smoothRise(0.f, 1.f / 0.12f, 0.75f - up);
        const float fromStrip = (up - stripUp) / 0.035f;
        const float strip =
            std::exp(-fromStrip * fromStrip) * smoothRise(0.f, 1.f / 0.2f, 1.f - std::abs(rx) / 1.1f);
        const float above =
            std::max({sky * (0.85f - 0.3f * std::max(0.f, rz)), 1.2f * box, 0.7f * fill, 0.95f * strip});
        const float below = 0.3f + 0.2f * smoothRise(0.f, 1.f / 0.8f, -up);
        // (Backdrop and floor meet over a narrow blend inside the horizon's dark line: switched at a
        // hard line, a rod's underside, which sweeps through the horizon within a pixel, mirrored it as
        // a stair of light and dark dots.)
        const float v = mixf(below, above, smoothRise(-0.04f, 1.f / 0.08f, up));
        return v * (1.f - 0.85f * std::exp(-std::abs(up) * 16.f));
    };
    // The metal's colours from shadow to light: anodised in the palette's hue, its shadows a deeper,
    // slightly turned hue and its highlights paler towards white; silver on Gray and White, smoked
    // chrome on Black. Yellow's shadows turn towards amber, as dimmed yellow goes olive.
    const Lch anchor = toOklch(pal.tone(0.6f));
    const float hue = anchor.h, C = std::max(0.12f, anchor.C * 1.1f);
    const bool yellow = !neutral && !pal.isRainbow() && hue > 70.f && hue < 118.f;
    Rgb shadowMetal, bodyMetal, lightMetal;
    if (neutral) {
        const Rgb tint = pal.glow(0.7f);
        shadowMetal = dark          ? Rgb{0.05f, 0.05f, 0.06f}
                      : lightGround ? Rgb{0.3f, 0.31f, 0.33f}
                                    : Rgb{0.12f, 0.12f, 0.13f};
        bodyMetal = mix(dark ? Rgb{0.42f, 0.43f, 0.45f} : Rgb{0.64f, 0.65f, 0.67f}, tint, 0.15f);
        lightMetal = Rgb{0.93f, 0.94f, 0.96f};
    } else if (pal.isRainbow()) {
        shadowMetal = pal.tone(0.9f) * 0.25f;
        bodyMetal = pal.tone(0.7f);
        lightMetal = mix(pal.glow(0.8f), Rgb{1, 1, 1}, 0.3f);
    } else {
        shadowMetal =
            yellow ? fromOklch({0.4f, 0.09f, hue - 32.f}) : fromOklch({0.22f, C * 0.9f, hue - 18.f});
        bodyMetal = fromOklch({yellow ? 0.78f : 0.62f, C, hue});
        lightMetal = fromOklch({0.9f, C * 0.5f, hue + 16.f});
    }
    const Rgb rimLight = dark ? pal.glow(0.85f) : lightGround ? Rgb{1, 1, 1} : pal.glow(0.9f);
    auto metalColor = [&](float v) {
        const Rgb body = v < 0.5f ? mix(shadowMetal, bodyMetal, smoothstep(0.1f, 0.5f, v))
                                  : mix(bodyMetal, lightMetal, smoothstep(0.5f, 0.95f, v));
        return mix(body, Rgb{1.f, 1.f, 1.f}, 0.85f * smoothRise(0.98f, 1.f / 0.27f, v));
    };

    // The backdrop: deep in the hue at the top, a pool of the key light behind the piece; the floor
    // glossy, deepening towards the viewer.
    // Rainbow's studio is deep, its colour in the light, or the hues swept across it read as foil.
    // White's backdrop falls to a soft pearl grey, so the light on it gives the set its shape.
    const Rgb deep = lightGround       ? pal.tone(0.3f)
                     : dark            ? pal.tone(0.04f)
                     : pal.isRainbow() ? pal.tone(0.f) * 0.55f
                                       : pal.tone(0.12f);
    const Rgb pool = lightGround       ? pal.tone(0.f)
                     : dark            ? pal.tone(0.45f)
                     : pal.isRainbow() ? pal.tone(0.3f)
                                       : pal.tone(0.55f);
    const Rgb floorTone = lightGround ? pal.tone(0.1f) : dark ? pal.tone(0.06f) : pal.tone(0.16f);
    // The key light's pool falls on the backdrop somewhere behind the piece, and the backdrop darkens away
    // from the key's side.
    const Vec2 poolAt{e.x * rng.range(0.f, 1.f), piece.centre.y - R * rng.range(-0.3f, 1.6f)};
    const float poolRadius = R * rng.range(1.5f, 2.4f);
    const float falloff = (rng.unit() < 0.5f ? -1.f : 1.f) * rng.range(0.3f, 0.6f);
    const Vec2 shaftAt{e.x * rng.range(0.1f, 0.9f), 0.f};
    const float shaftAngle = rng.range(0.25f, 0.6f) * (rng.unit() < 0.5f ? -1.f : 1.f);
    const Vec2 shaftAcross{std::cos(shaftAngle), std::sin(shaftAngle)};
    const float shaftWidth = rng.range(0.08f, 0.2f) * e.x, shaftStrength = rng.range(0.5f, 0.9f);
    auto sq = [](float v) { return v * v; };
    // Some sets are lit from the top, their backdrop brightest overhead and deepening towards the floor.
    const bool topLit = rng.unit() < 0.35f;
    // A faint mottle of the painted backdrop, the same grain both ways.
    const NoiseTable mottleNoise(-1.f, e.x * 9.f + 1.f, -1.f, e.y * 9.f + 1.f, ns + 4, canvas.threads);
    const Scene::Light room = scene.light();
    // The room's uneven light falls on the backdrop in broad soft patches; White's stays fainter, so the
    // sheet stays white.
    const float roomBase = lightGround ? 0.82f : 0.7f;
    auto ground = [&](Vec2 p) {
        const Vec2 d = p - poolAt;
        const float glow = std::exp(-dot(d, d) / (poolRadius * poolRadius));
        // The backdrop sweeps down into the floor without a seam, as a studio's curved cyclorama does.
        const float up = std::max(0.f, horizonY - p.y) / horizonY;
        // A soft shaft of light slants across the backdrop from above.
        const float shaft =
            std::exp(-sq(dot(p - shaftAt, shaftAcross) / shaftWidth)) * shaftStrength * (1.f - 0.5f * up);
        const float mottle = 0.03f * (mottleNoise.at(p.x * 9.f, p.y * 9.f) - 0.5f);
        const float fall = smoothRise(0.f, 1.6f, up);
        const Rgb wall = mix(mix(pool, deep, topLit ? 0.75f * (1.f - fall) : fall), pool,
                             std::min(1.f, 0.85f * glow + shaft)) *
                         ((roomBase + (1.f - roomBase) * 2.f * room.at(p)) *
                              (1.f + falloff * (p.x - piece.centre.x) / e.x) +
                          mottle);
        if (p.y < horizonY)
            return Rgb{std::min(wall.r, 0.95f), std::min(wall.g, 0.95f), std::min(wall.b, 0.95f)};
        // The floor: glossy, lit brightest near the horizon under the light, falling away towards the
        // viewer. White's floor falls away only a little, or the sheet turns grey.
        const float nearer = clamp01((p.y - horizonY) / std::max(0.05f, e.y - horizonY));
        // A pool of the key light on the floor about the piece's foot.
        const float px0 = (p.x - piece.centre.x - 0.3f * R * side) / (1.5f * R),
                    py0 = (p.y - foot - 0.1f * R) / (0.4f * R);
        const float floorPool = std::exp(-(px0 * px0 + py0 * py0));
        const float lit = (1.f - (lightGround ? 0.18f : 0.5f) * smoothRise(0.f, 1.f / 0.8f, nearer)) *
                          (1.f + (lightGround ? 0.05f : 0.25f) * floorPool * floorPoolGain);
        const Rgb floorLit = mix(wall, floorTone, smoothRise(0.f, 1.f / 0.4f, nearer)) * lit;
        return Rgb{std::min(floorLit.r, 0.95f), std::min(floorLit.g, 0.95f), std::min(floorLit.b, 0.95f)};
    };

    const float eyeSpread = 0.9f / R;
    // The piece turns a little towards the soft box, so the light sweeps across its face on a diagonal.
    const float tiltX = side * rng.range(0.08f, 0.2f), tiltY = -rng.range(0.04f, 0.14f);
    const float slopeScale = 0.5f / cellStep;
    // Solids (cubes, prisms, crystals) are cut in flat faces, each turned its own way: one takes the light,
    // one falls into shade, and each mirrors its own part of the studio, so the piece reads as a solid
    // rather than a folded sheet. The face a point lies on is the shape's shade.
    static const int kCubes = choices::indexOf(choices::kElements, "Cubes"),
                     kPrisms = choices::indexOf(choices::kElements, "Prisms"),
                     kCrystals = choices::indexOf(choices::kElements, "Crystals");
    const bool faceted = piece.element == kCubes || piece.element == kPrisms || piece.element == kCrystals;
    const float faceTurn = rng.range(0.f, kTau);
    const float subPx = 0.25f / canvas.unitPx;
    // How steep (the squared slope) the surface must be before a pixel takes more than one look.
    constexpr float kSteep = 1.f;
    parallelRows(canvas.threads, canvas.height, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const float py = canvas.rowY(y);
            Rgb* out = &canvas.at(0, y);
            const bool near = std::abs(py - piece.centre.y) < reach;
            float lastLuma = -1.f; // the metal's luma at the pixel before, in this row
            for (int x = 0; x < canvas.width; ++x) {
                const Vec2 p{canvas.columnX[std::size_t(x)], py};
                Rgb c = ground(p);
                if (p.y > foot - 0.1f * R) {
                    // The piece's foot in shadow on the floor.
                    const float dx = (p.x - piece.centre.x) / (0.75f * R), dy = (p.y - foot) / (0.06f * R);
                    c = c * (1.f - 0.55f * std::exp(-(dx * dx + dy * dy)));
                }
                if (!near || std::abs(p.x - piece.centre.x) > reach) {
                    out[x] = c;
                    continue;
                }
                const float d = piece.at(p).distance;
                const float inside = coverage(d, canvas);
                if (inside <= 0.f) {
                    out[x] = c;
                    continue;
                }
                const float rimIn = smoothRise(0.f, 0.5f * canvas.unitPx, -d);
                // The metal seen at q: its normal from the relief's slope, mirroring the studio.
                auto shadeAt = [&](Vec2 q, float& steep) {
                    const float gx = (height.sample(q + Vec2{cellStep, 0}) -
                                      height.sample(q - Vec2{cellStep, 0})) *
                                     slopeScale,
                                gy = (height.sample(q + Vec2{0, cellStep}) -
                                      height.sample(q - Vec2{0, cellStep})) *
                                     slopeScale;
                    steep = gx * gx + gy * gy;
                    // The eye sees the piece in perspective, so a flat face mirrors a sweep of the studio.
                    float ex = -(q.x - piece.centre.x) * eyeSpread * 0.5f,
                          ey = -(q.y - piece.centre.y) * eyeSpread * 0.5f;
                    const float en = 1.f / std::sqrt(ex * ex + ey * ey + 1.f);
                    ex *= en, ey *= en;
                    const float ez = en;
                    auto metalAt = [&](float face) {
                        float nx = -gx + tiltX, ny = -gy + tiltY, nz = 1.f;
                        if (face >= 0.f) {
                            const float a = faceTurn + face * 7.f;
                            nx += 0.34f * std::cos(a), ny += 0.34f * std::sin(a);
                        }
                        const float nn = 1.f / std::sqrt(nx * nx + ny * ny + nz * nz);
                        nx *= nn, ny *= nn, nz *= nn;
                        const float ne = nx * ex + ny * ey + nz * ez;
                        const float rx = 2.f * ne * nx - ex, ry = 2.f * ne * ny - ey, rz = 2.f * ne * nz - ez;
                        Rgb m = metalColor(studio(rx, ry, rz));
                        // A face turned from the light is darker, whatever it mirrors.
                        if (face >= 0.f)
                            m = m * (0.5f + 0.62f * face);
                        // Fresnel: at grazing angles the metal mirrors more, a bright rim round the piece.
                        const float graze = 1.f - std::max(0.f, ne);
                        // (It comes in over the outermost two pixels: at full strength on the outline, where
                        // the surface is sheer, it lit only the pixels whose centres fell on it, in dots.)
                        return mix(m, rimLight, 0.5f * graze * graze * graze * rimIn);
                    };
                    if (!faceted)
                        return metalAt(-1.f);
                    // Four looks within the pixel, so the edges between faces are smooth.
                    float faces[4];
                    for (int k = 0; k < 4; ++k)
                        faces[k] = piece.at(q + Vec2{k & 1 ? subPx : -subPx, k & 2 ? subPx : -subPx}).shade;
                    if (faces[0] == faces[1] && faces[0] == faces[2] && faces[0] == faces[3])
                        return metalAt(faces[0]);
                    Rgb sum{0, 0, 0};
                    for (float f : faces)
                        sum = sum + metalAt(f) * 0.25f;
                    return sum;
                };
                // Where the surface is steep (a rod's sides, a bevel's foot) it turns fast, and the studio's
                // lines mirrored in it are thinner than a pixel: four looks within the pixel there keep them
                // from breaking into a stair of dots.
                // So are the lines where the relief creases; a sharp step from the pixel before finds them.
                float steep = 0.f, unused = 0.f;
                Rgb m = shadeAt(p, steep);
                const float stepFromLast = lastLuma < 0.f ? 0.f : std::abs(luma(m) - lastLuma);
                lastLuma = luma(m);
                if (steep > kSteep || stepFromLast > 0.12f)
                    m = (m + shadeAt(p + Vec2{-subPx, -subPx}, unused) +
                         shadeAt(p + Vec2{subPx, subPx}, unused) + shadeAt(p + Vec2{subPx, -subPx}, unused) +
                         shadeAt(p + Vec2{-subPx, subPx}, unused)) *
                        0.2f;
                out[x] = mix(c, m, inside);
            }
        }
    });
    // The floor mirrors the piece, faint and fading with the distance from its foot.
    const int footRow = std::clamp(int(foot * canvas.unitPx), 0, canvas.height - 1);
    const int depthRows = std::min(canvas.height - 1 - footRow, int(0.9f * R * canvas.unitPx));
    const int left = std::max(0, int((piece.centre.x - reach) * canvas.unitPx)),
              right = std::min(canvas.width, int((piece.centre.x + reach) * canvas.unitPx) + 1);
    parallelRows(canvas.threads, depthRows, [&](int r0, int r1) {
        for (int k = r0; k < r1; ++k) {
            const int y = footRow + 1 + k, from = footRow - k;
            if (from < 0 || y >= canvas.height)
                continue;
            const float fade = 0.32f * std::exp(-3.f * float(k) / float(std::max(1, depthRows)));
            for (int x = left; x < right; ++x) {
                const Vec2 p = canvas.point(x, from);
                const float inside = coverage(distance.sample(p), canvas, 2.f);
                if (inside > 0.f)
                    canvas.at(x, y) = mix(canvas.at(x, y), canvas.at(x, from), fade * inside);
            }
        }
    });
}

void grunge(Scene& scene) {
    const Palette& pal = scene.palette;
    Canvas& canvas = scene.canvas;
    Rng& rng = scene.rng;
    const std::uint32_t ns = scene.noiseSeed;
    const Vec2 e = scene.extent();
    const Motif stencil = scene.hero(0.38f);
    const bool dark = pal.isDarkGround(), lightGround = pal.isLightGround();
    // A screen-printed poster, worn: paper, a ground ink that fades out in a halftone, the element in a
    // second ink printed a little out of register over a third, then grit and scratches.
    // Brown prints in chocolate and a warm amber on cream, never a muddy brown on brown.
    const bool brown = scene.params.color == choices::indexOf(choices::kColors, "Brown");
    Rgb paper = dark ? pal.tone(0.32f) : lightGround ? pal.tone(0.f) : pal.tone(rng.range(0.86f, 0.94f));
    Rgb groundInk = dark          ? pal.tone(0.f)
                    : lightGround ? pal.tone(rng.range(0.3f, 0.45f))
                                  : pal.tone(rng.range(0.12f, 0.25f));
    if (brown)
        paper = fromOklch({0.88f, 0.06f, 66.f}), groundInk = fromOklch({0.3f, 0.075f, 38.f});
    // (Rainbow's figure is a warm off-white ink over the fountain: turned to a full hue of its own it
    // fought the bands behind it, magenta on acid green.)
    const Rgb figureInk = brown             ? fromOklch({0.93f, 0.045f, 72.f})
                          : pal.isRainbow() ? fromOklch({0.92f, 0.035f, 80.f})
                          : dark            ? pal.glow(0.9f)
                          : lightGround     ? pal.tone(1.f) * 0.3f
                                            : pal.tone(0.97f);
    // The offset ink is the one vivid ink of the print, the hue at its fullest, so the misregistration
    // reads as a second screen pulled a little out of line beside the figure's light ink.
    const Lch vivid = toOklch(pal.tone(0.6f));
    // (Rainbow's fountain already turns every ink through the wheel: a vivid second ink there is garish,
    // so its offset stays a deep shadow tone.)
    const Rgb offsetInk = brown             ? fromOklch({0.7f, 0.13f, 62.f})
                          : dark            ? pal.glow(0.35f)
                          : lightGround     ? pal.tone(0.6f)
                          : pal.isNeutral() ? pal.tone(0.55f)
                          : pal.isRainbow() ? pal.tone(0.08f)
                                            : fromOklch({0.62f, std::max(0.17f, vivid.C * 1.3f), vivid.h});
    // The side of the figure its printed shading falls on: away from the misregistered shadow's light.
    const Vec2 shadeDir = Vec2{0.6f, 0.8f};
    const Vec2 registration = Vec2{rng.range(-1.f, 1.f), rng.range(0.4f, 1.f)} * (0.019f * scene.shortSide());
    // The halftone fades the ground ink out towards one side; the clock's corner stays solid.
    // It fades downwards or to a side, never into the clock's corner, so the dots lie below the clock.
    const float fadeAngle = rng.range(-0.5f, kPi + 0.5f);
    const Vec2 fadeDir{std::cos(fadeAngle), std::sin(fadeAngle)};
    const float fadeAt = rng.range(0.1f, 0.35f) * scene.shortSide();
    const float cell = rng.range(0.009f, 0.014f);
    const float screenAngle = 0.785f + rng.range(-0.1f, 0.1f);
    const float screenCos = std::cos(screenAngle), screenSin = std::sin(screenAngle);
    struct Wear {
        float level, mottle, grit, dotRadius; // dotRadius: the halftone dot for the level, in cells
    };
    // The fine grit is read at every cell of the wear's grid, so its lattices are worked out once.
    const Vec2 edge = Vec2{8.f, 8.f} * (1.f / canvas.unitPx);
    const TwoOctaves gritNoise(
        e + edge * 2.f, [&](Vec2 p) { return (p - edge) * 45.f; }, ns + 12, canvas.threads);
    const auto wear = makeField<Wear>(canvas, 3, [&](Vec2 p) {
        const float calm = scene.calm(p);
        const float along = dot(p - e * 0.5f, fadeDir);
        const float level = mixf(
            1.f, smoothstep(fadeAt + 0.35f, fadeAt - 0.25f, along + 0.15f * (fbm(p * 2.f, 2, ns + 7) - 0.5f)),
            calm);
        return Wear{level, fbm(p * 3.f, 3, ns + 2), gritNoise.at(p * 45.f),
                    std::sqrt(clamp01(level)) * 0.75f};
    });
    // Scratches: long thin strokes, nearly parallel, as from a blade dragged over the wall.
    struct Scratch {
        Vec2 a, dir;
        float length, width;
        float top, bottom, left, right; // its bounds, to pass most pixels by cheaply
    };
    std::vector<Scratch> scratches;
    const float scratchAngle = rng.range(-0.5f, 0.5f) + (rng.unit() < 0.5f ? 1.5708f : 0.f);
    // Only the first few are cut: more read as stray lines. The rest are still drawn, keeping the seed's
    // sequence for the layout that follows.
    for (int i = 0, count = 5 + rng.below(7); i < count; ++i) {
        const float a = scratchAngle + rng.range(-0.12f, 0.12f);
        Scratch sc{{rng.range(0.f, e.x), rng.range(0.25f, 1.f) * e.y},
                   {std::cos(a), std::sin(a)},
                   rng.range(0.1f, 0.45f),
                   rng.range(0.0006f, 0.0014f),
                   0,
                   0,
                   0,
                   0};
        const Vec2 end = sc.a + sc.dir * sc.length;
        const float pad = 0.003f;
        sc.top = std::min(sc.a.y, end.y) - pad, sc.bottom = std::max(sc.a.y, end.y) + pad;
        sc.left = std::min(sc.a.x, end.x) - pad, sc.right = std::max(sc.a.x, end.x) + pad;
        if (i < count - 2)
            scratches.push_back(sc);
    }
    // Rainbow prints in a few flat inks: the finish turns hue across the frame, so each pixel is turned
    // back to the nearest of a few steps, with a broad blend between them as on a split-fountain print.
    const bool fountain = pal.isRainbow();
    const float inkStep = kTau / 5.f;
    // (The finish sweeps Grunge's hues only part of the way, so the print shows two or three inks of the
    // wheel rather than all of it.)
    const float sweepShare = styleTraits(scene.params.style).rainbowSweep;
    const auto sweep = [&](Vec2 p) {
        return sweepShare * (kRainbowTurnsAcross * p.x / e.x + kRainbowTurnsDown * p.y / e.y);
    };
    // The figure and its offset shadow take the ink of the band behind them, a deeper shade of it: two
    // steps round the wheel they clashed with it.
    const float flatHue = (floorOf(sweep(stencil.centre) * 5.f) + 0.5f) * inkStep;
    // The figure's distance is smooth, so a grid of it serves both of its inks.
    const auto shape = makeField<float>(canvas, 2, [&](Vec2 p) { return stencil.at(p).distance; });
    // A bold printed bar across the lower sheet: the poster's layout, placed by the seed.
    const float barAngle = rng.range(-0.8f, 0.8f);
    const Vec2 barAt{rng.range(0.15f, 0.85f) * e.x, rng.range(0.42f, 0.9f) * e.y};
    const Vec2 barNormal{-std::sin(barAngle), std::cos(barAngle)};
    const float barHalf = rng.range(0.03f, 0.1f) * scene.shortSide();
    // Some sheets carry a second, thinner bar beside the first, on one side or the other, as a printed
    // rule runs with a band. (Crossing the first, it crowded the poster.)
    const bool twoBars = rng.unit() < 0.5f;
    const float bar2Side = rng.unit() < 0.5f ? -1.f : 1.f, bar2Gap = rng.range(0.3f, 0.6f) * barHalf;
    rng.range(0.15f, 0.85f), rng.range(0.45f, 0.9f); // drawn for the seed's sequence
    const Vec2 bar2Normal = barNormal;
    const float bar2Half = rng.range(0.012f, 0.03f) * scene.shortSide();
    const Vec2 bar2At = barAt + barNormal * (bar2Side * (barHalf + bar2Gap + bar2Half));
    const Rgb barInk = dark          ? pal.glow(0.5f)
                       : lightGround ? pal.tone(rng.range(0.6f, 0.85f))
                                     : pal.tone(rng.range(0.3f, 0.7f));
    // The sheet was scraped on one side only, a side set by the seed: the wear gathers there and fades out
    // across the sheet, so it reads as a deliberate distress rather than blotches all over.
    const float scrapeAngle = rng.range(0.f, kTau);
    const Vec2 scrapeDir{std::cos(scrapeAngle), std::sin(scrapeAngle)};
    const float scrapeAt = dot(stencil.centre, scrapeDir) + rng.range(-0.15f, 0.2f) * scene.shortSide();
    const float scrapeInverseWidth = 1.f / (0.25f * scene.shortSide());
    const std::uint32_t fineSeed = ns + 9;
    const float fineScale = 0.9f * canvas.detailUnitPx() / 6.f, gritScale = canvas.detailUnitPx() / 2.2f;
    const NoiseLattice roughness({-1.f, -1.f}, e * fineScale + Vec2{1.f, 1.f}, fineSeed, canvas.threads);
    const NoiseLattice pores({-1.f, -1.f}, e * gritScale + Vec2{1.f, 1.f}, fineSeed + 3, canvas.threads);
    // Torn sheets pasted up behind the figure, as on a wall of gig posters: a large one in the poster's
    // middle ink about the figure, a smaller scrap of an older poster beside it, each with ragged torn
    // edges showing the pale core of the paper and a faint shadow where it lifts from the wall.
    struct Sheet {
        Vec2 at, axis, half;
        Rgb ink;
    };
    std::array<Sheet, 2> sheets{};
    // The big poster is printed solid in the deepest ink, so the figure stands out on it in its light ink
    // (on White the reverse: a clean sheet under a dark figure).
    const Rgb posterInk = dark          ? mix(pal.tone(0.f), pal.glow(0.2f), 0.3f)
                          : lightGround ? paper
                                        : pal.tone(0.03f) * 0.85f;
    {
        const float a0 = rng.range(-0.22f, 0.22f),
                    a1 = a0 + rng.range(0.25f, 0.6f) * (rng.unit() < 0.5f ? -1.f : 1.f);
        const float turn = rng.range(0.f, kTau);
        sheets[0] = {stencil.centre +
                         Vec2{std::cos(turn), std::sin(turn)} * (stencil.radius * rng.range(0.1f, 0.3f)),
                     {std::cos(a0), std::sin(a0)},
                     Vec2{rng.range(0.85f, 1.05f), rng.range(1.05f, 1.3f)} * stencil.radius,
                     posterInk};
        // The poster runs on up above its figure, to a printed band at its head, so the wall below the
        // clock carries the poster's layout rather than bare ground; its head stays clear of the clock.
        const float clock = mixf(0.22f * e.y, 0.04f * e.y, scene.landscape);
        const float room = sheets[0].at.y - sheets[0].half.y - clock;
        // (Not on Black and White, whose sheets are their ground's own ink.)
        const float extend = dark || lightGround ? 0.f : std::clamp(room, 0.f, 0.45f * stencil.radius);
        sheets[0].at.y -= 0.5f * extend;
        sheets[0].half.y += 0.5f * extend;
        const float side = rng.unit() < 0.5f ? -1.f : 1.f;
        // The older scrap is pasted above the poster more often than below, so the wall between the clock
        // and the poster is not left bare; never into the clock's corner.
        const float lift = rng.unit() < 0.65f ? -rng.range(0.9f, 1.3f) : rng.range(0.5f, 0.9f);
        Vec2 scrapAt = stencil.centre + Vec2{side * rng.range(0.75f, 1.05f), lift} * stencil.radius;
        scrapAt.y =
            std::max(scrapAt.y, mixf(0.27f * e.y, 0.1f * e.y, scene.landscape) + 0.6f * stencil.radius);
        sheets[1] = {scrapAt,
                     {std::cos(a1), std::sin(a1)},
                     Vec2{rng.range(0.35f, 0.55f), rng.range(0.45f, 0.7f)} * stencil.radius,
                     mix(paper, barInk, 0.55f)};
    }
    const float tearScale = 0.35f * fineScale;
    const float headBand = stencil.radius * rng.range(0.1f, 0.18f);
    // (On Black a dim band, or the sheet no longer reads black.) The band runs across the poster's head or,
    // on some sheets, its foot.
    const Rgb headInk = lightGround ? pal.tone(0.5f) : dark ? mix(posterInk, offsetInk, 0.35f) : offsetInk;
    const float headSide = rng.unit() < 0.6f ? 1.f : -1.f;
    auto sheetDistance = [&](const Sheet& sh, Vec2 p, float tear) {
        const Vec2 q = p - sh.at;
        const Vec2 local{std::abs(dot(q, sh.axis)), std::abs(q.x * sh.axis.y - q.y * sh.axis.x)};
        return std::max(local.x - sh.half.x, local.y - sh.half.y) + tear;
    };
    auto shade = [&](Vec2 p, const Wear& w, float calm, float dNear, float dOffRaw,
                     const std::vector<const Scratch*>& active) {
        // A screen prints a slightly ragged edge: fine noise on the figure's outline.
        const bool edgy = std::abs(dNear) < 0.02f;
        const float rough = edgy ? roughness.at(p * fineScale) - 0.5f : 0.f;
        const float roughEdge = 0.0012f * rough;
        const float dOff = dOffRaw + roughEdge;
        const float d = dNear + roughEdge;
        // The figure's inks held the ground ink under them to the paper.
        // Halftone dots of the ground ink, as big as the level asks.
        const Vec2 s =
            Vec2{screenCos * p.x - screenSin * p.y, screenSin * p.x + screenCos * p.y} * (1.f / cell);
        const Vec2 f{fract(s.x) - 0.5f, fract(s.y) - 0.5f};
        const float radius = w.dotRadius;
        const float dot_ = w.level > 0.97f ? 1.f : coverage((length(f) - radius) * cell, canvas);
        const float ink = dot_;
        // Ink pulled through a worn screen lies in a faint grit, heavier where the ink ran thin.
        const float grit = 1.f + (0.1f + 0.15f * (0.5f - w.mottle)) * (w.grit - 0.5f) * 2.f * calm;
        // Where the screen wore through, flecks and patches of the upper inks are missing and the paper
        // shows: the distress of a poster pasted up, weathered and scraped.
        // The edges of the worn flecks are crisp and ragged down to the pixel, like torn ink.
        const float speck = pores.at(p * gritScale);
        // Where the sheet was scraped the ink is partly worn through, in patches. (The scraped side is
        // only looked up where the ink could wear at all.)
        float worn = smoothRise(0.7f, 50.f, 0.8f * w.grit + 0.35f * w.mottle + 0.05f * (speck - 0.5f)) * calm;
        if (worn > 0.f)
            worn *= smoothRise(scrapeAt, scrapeInverseWidth, dot(p, scrapeDir) + 0.1f * (w.mottle - 0.5f));
        // On White the ink is a pale grey, where mottling would only read as dirt.
        const float unevenness = lightGround ? 0.12f : 1.f;
        Rgb c = mix(paper,
                    groundInk * (1.f + unevenness * ((0.08f * w.mottle - 0.04f) + 0.6f * (grit - 1.f))), ink);
        {
            const float barD = std::abs(dot(p - barAt, barNormal)) - barHalf + 0.5f * roughEdge;
            if (barD < 0.005f)
                c = mix(c, barInk * (1.f + 0.5f * unevenness * (grit - 1.f)),
                        coverage(barD, canvas) * 0.92f * calm * (1.f - 0.5f * worn));
            const float bar2D =
                twoBars ? std::abs(dot(p - bar2At, bar2Normal)) - bar2Half + 0.5f * roughEdge : 1.f;
            if (bar2D < 0.005f)
                c = mix(c, barInk * (1.f + 0.5f * unevenness * (grit - 1.f)),
                        coverage(bar2D, canvas) * 0.92f * calm * (1.f - 0.5f * worn));
        }
        float flatInk = 0; // how much of the pixel is a sheet's or the figure's flat ink
        {
            // The tear wanders at two scales: the long rip and the fibres along it. It moves an edge by at
            // most a hundredth, so the sheets are measured untorn first and only their edges look it up.
            float tear = 0.f;
            bool torn = false;
            for (int k = 1; k >= 0; --k) {
                const Sheet& sh = sheets[std::size_t(k)];
                const float untorn = sheetDistance(sh, p, 0.f);
                if (untorn > 0.035f)
                    continue;
                if (untorn > -0.015f && !torn) {
                    tear = 0.012f * (w.mottle - 0.5f) + 0.004f * (roughness.at(p * tearScale) - 0.5f) +
                           0.0015f * rough;
                    torn = true;
                }
                const bool edge = untorn > -0.015f;
                const float sd = untorn + (edge ? tear : 0.f);
                if (sd > 0.02f)
                    continue;
                // Its shadow on the wall below, where the paste let go.
                if (edge) {
                    const float lifted = sheetDistance(sh, p - Vec2{0.004f, 0.006f}, tear);
                    c = c * (1.f - (lightGround ? 0.06f : 0.18f) * coverage(lifted, canvas, 6.f) *
                                       (1.f - coverage(sd, canvas)));
                }
                const float laid = coverage(sd, canvas) * (1.f - 0.35f * worn);
                Rgb paperInk = sh.ink * (1.f + 0.5f * unevenness * (grit - 1.f));
                // The poster's head: a band of the vivid ink across it above the figure.
                if (k == 0) {
                    const Vec2 q = p - sh.at;
                    const float up = headSide * (q.x * sh.axis.y - q.y * sh.axis.x); // towards the band's end
                    const float head = sh.half.y - 0.1f * stencil.radius;
                    const float band = std::max(head - headBand - up, up - head);
                    paperInk = mix(paperInk, headInk, 0.9f * coverage(band, canvas));
                }
                // The older scrap still carries its own halftone.
                if (k == 1)
                    paperInk = mix(paperInk, groundInk, coverage((length(f) - 0.3f) * cell, canvas) * 0.5f);
                c = mix(c, paperInk, laid * 0.96f);
                // The torn edge shows the paper's pale core.
                if (edge) {
                    const float core =
                        coverage(sd + 0.0025f + 0.002f * (roughness.at(p * fineScale * 0.7f) - 0.5f), canvas);
                    c = mix(c, paper, (laid - core) * 0.8f);
                }
                // (On Rainbow the sheets take the fountain's bands; only the figure is one flat ink.)
            }
        }
        // The figure's ink wears where a scraper caught its edges, not in its middle.
        if (dOff < 0.01f) {
            const float laid = coverage(dOff, canvas) * 0.9f *
                               (1.f - 0.5f * worn * mixf(0.25f, 1.f, smoothRise(-0.04f, 25.f, dOff)));
            c = mix(c, offsetInk, laid);
            flatInk = std::max(flatInk, laid);
        }
        if (d < 0.01f) {
            const float laid =
                coverage(d, canvas) * (1.f - 0.6f * worn * mixf(0.25f, 1.f, smoothRise(-0.04f, 25.f, d)));
            c = mix(c, figureInk * (0.94f + 0.1f * w.mottle), laid);
            // The figure is shaded as a screen printer shades: a halftone of the deep ink over its side
            // away from the light, its dots growing into the shadow, so the flat stencil takes on a form.
            const float away = dot(p - stencil.centre, shadeDir) / stencil.radius;
            const float shadeDot = 0.46f * smoothstep(-0.1f, 0.9f, away);
            if (shadeDot > 0.02f) {
                const float dotCover = coverage((length(f) - shadeDot) * cell, canvas);
                c = mix(c, offsetInk, dotCover * laid * 0.65f);
            }
            flatInk = std::max(flatInk, laid);
        }
        // Fine grit: pores where the ink did not take, a pixel or two across, the paper showing through.
        // They gather in patches, where the screen was worn.
        const float patch = smoothRise(0.45f, 4.f, w.mottle);
        if (patch > 0.f) {
            const float pore = smoothRise(0.84f, 12.5f, speck);
            c = mix(c, paper, pore * 0.4f * patch * calm);
        }
        // Damp stains: broad blotches where the sheet darkened, and grime gathered towards its edges, so
        // the sheet is a weathered, dirty thing rather than a faded print.
        const float rim = std::min({p.x, e.x - p.x, p.y, e.y - p.y}) / scene.shortSide();
        const float grime = smoothRise(0.f, 1.f / 0.3f, 0.22f - rim + 0.12f * (w.mottle - 0.5f));
        c = c *
            (1.f - (lightGround ? 0.05f
                    : dark      ? 0.2f
                    : brown     ? 0.08f // (on Brown a damp stain read as dirt)
                                : 0.2f) *
                       smoothRise(0.55f, 1.f / 0.25f, w.mottle) * calm) *
            (1.f - (lightGround ? 0.f : 0.4f) * grime);
        // Scratches cut through every ink to the paper.
        for (const Scratch* scratch : active) {
            const Scratch& sc = *scratch;
            if (p.x < sc.left || p.x > sc.right)
                continue;
            const Vec2 q = p - sc.a;
            const float across = std::abs(q.x * sc.dir.y - q.y * sc.dir.x);
            const float t = dot(q, sc.dir);
            if (across > sc.width + 2.f / canvas.unitPx || t < 0 || t > sc.length)
                continue;
            const float taper = std::sin(kPi * t / sc.length);
            const float cut = coverage(across - sc.width * taper, canvas) *
                              mixf(0.45f, 1.f, valueNoise({t * 9.f, 0.f}, ns + 11));
            // Worn faint and unbroken, as a scuff: cut in dashes at full strength it read as a stray line.
            c = mix(c, paper, cut * 0.4f * calm);
        }
        // Sun and weather have dulled the inks a little.
        if (!pal.isNeutral()) {
            const float grey = luma(c);
            // (On Rainbow the fountain's ground inks are dulled further, so the figure's flat ink leads
            // and the wheel behind it reads as a faded print rather than a loud gradient.)
            c = mix(c, Rgb{grey, grey, grey}, fountain ? mixf(0.42f, 0.05f, flatInk) : 0.15f);
        }
        if (fountain) {
            const float angle = kTau * sweep(p), f = angle / inkStep, fl = floorOf(f);
            // The disc and the figure are printed in one flat ink each, whatever band lies behind them.
            const float turn =
                mixf((fl + smoothstep(0.55f, 1.f, f - fl)) * inkStep, flatHue, flatInk) - angle;
            c = turnHue(c, std::cos(turn), std::sin(turn));
        }
        return c;
    };
    // Row by row, each field's column steps worked out once.
    std::vector<Field<Wear>::Step> wearColumns(std::size_t(canvas.width));
    std::vector<Field<float>::Step> shapeColumns(std::size_t(canvas.width)),
        offColumns(std::size_t(canvas.width));
    for (int x = 0; x < canvas.width; ++x) {
        const float px = canvas.columnX[std::size_t(x)];
        wearColumns[std::size_t(x)] = wear.step(px, wear.width);
        shapeColumns[std::size_t(x)] = shape.step(px, shape.width);
        offColumns[std::size_t(x)] = shape.step(px - registration.x, shape.width);
    }
    parallelRows(canvas.threads, canvas.height, [&](int y0, int y1) {
        std::vector<const Scratch*> active; // the scratches that cross this row
        for (int y = y0; y < y1; ++y) {
            const float py = canvas.rowY(y);
            const float calm = scene.calm({0.f, py});
            active.clear();
            for (const Scratch& sc : scratches)
                if (py >= sc.top && py <= sc.bottom)
                    active.push_back(&sc);
            const auto wearRow = wear.step(py, wear.height);
            const auto shapeRow = shape.step(py, shape.height),
                       offRow = shape.step(py - registration.y, shape.height);
            Rgb* out = &canvas.at(0, y);
            for (int x = 0; x < canvas.width; ++x)
                out[x] = shade({canvas.columnX[std::size_t(x)], py},
                               wear.blend(wearColumns[std::size_t(x)], wearRow), calm,
                               shape.blend(shapeColumns[std::size_t(x)], shapeRow),
                               shape.blend(offColumns[std::size_t(x)], offRow), active);
        }
    });
}

void woven(Scene& scene) {
    const Palette& pal = scene.palette;
    Canvas& canvas = scene.canvas;
    Rng& rng = scene.rng;
    const std::uint32_t ns = scene.noiseSeed;
    const bool dark = pal.isDarkGround(), lightGround = pal.isLightGround();
    const Vec2 e = scene.extent();
    // A close-up of damask: yarn large enough to read as twisted thread on a phone at arm's length, never
    // finer than the pixels can draw without shimmering. A desktop is seen closer and wider, so its
    // threads take a smaller share of the short side.
    const float pitch =
        std::max(rng.range(0.0068f, 0.0082f) * mixf(1.f, 0.6f, scene.landscape), 5.f / canvas.unitPx);
    // The cloth asks the shape only once a cell and on a coarse field, far fewer times than a fine grid
    // would.
    const Motif hero = scene.placedHero(0.36f);
    // Silk damask: the element is woven into the cloth as its repeating figure, tone on tone, shown only by
    // the weave turning from warp-faced to weft-faced, so the light catches figure and ground in turn over
    // the folds. Its repeats stand on a half-drop lattice about a larger one at the focus, woven with a
    // touch of the palette's stronger shade: the one place the eye rests.
    const float repeatRadius = hero.radius * rng.range(0.38f, 0.46f);
    const Vec2 repeatStep{repeatRadius * rng.range(2.7f, 3.f), repeatRadius * rng.range(2.4f, 2.7f)};
    const float repeatTilt = rng.range(-0.15f, 0.15f);
    const int repeatColumns = int(e.x / repeatStep.x) + 4, repeatRows = int(e.y / repeatStep.y) + 4;
    const Vec2 repeatOrigin = hero.centre - Vec2{repeatStep.x * 2.f, repeatStep.y * 2.f} -
                              Vec2{repeatStep.x * std::floor(hero.centre.x / repeatStep.x),
                                   repeatStep.y * std::floor(hero.centre.y / repeatStep.y)};
    std::vector<Motif> repeats;
    std::vector<bool> repeatShown;
    {
        Motif first = scene.precomputed(Motif{hero.element, hero.centre, repeatRadius, repeatTilt});
        for (int iy = 0; iy < repeatRows; ++iy)
            for (int ix = 0; ix < repeatColumns; ++ix) {
                const Vec2 at = repeatOrigin + Vec2{float(ix) * repeatStep.x,
                                                    (float(iy) + (ix & 1 ? 0.5f : 0.f)) * repeatStep.y};
                // Alternate columns are mirrored by a half turn, as damask repeats are.
                Motif m{hero.element, at, repeatRadius, repeatTilt + (ix & 1 ? kPi : 0.f)};
                m.grid = first.grid;
                repeats.push_back(m);
                // The repeats give way about the focus's element, and keep out of the clock's calm, whole;
                // one cut by the frame's edge read as a stray fragment rather than cloth running on.
                const float reach = repeatRadius * 1.15f;
                const bool inside = at.x > reach && at.x < e.x - reach && at.y > reach && at.y < e.y - reach;
                repeatShown.push_back(inside &&
                                      length(at - hero.centre) > hero.radius * 1.05f + repeatRadius * 1.25f &&
                                      scene.calm(at - Vec2{0, repeatRadius * 1.3f}) > 0.98f);
            }
    }
    // The figure at p: the focus's element or the nearest repeat; second tells which (true: the focus's).
    auto figureAt = [&](Vec2 p) {
        ShapeSample best = hero.at(p);
        const Motif* which = &hero;
        const int ix0 = int(std::floor((p.x - repeatOrigin.x) / repeatStep.x));
        for (int ix = std::max(0, ix0); ix <= std::min(repeatColumns - 1, ix0 + 1); ++ix) {
            const float drop = ix & 1 ? 0.5f : 0.f;
            const int iy0 = int(std::floor((p.y - repeatOrigin.y) / repeatStep.y - drop));
            for (int iy = std::max(0, iy0); iy <= std::min(repeatRows - 1, iy0 + 1); ++iy) {
                const std::size_t k = std::size_t(iy) * std::size_t(repeatColumns) + std::size_t(ix);
                if (!repeatShown[k])
                    continue;
                const ShapeSample s = repeats[k].at(p);
                if (s.distance < best.distance)
                    best = s, which = &repeats[k];
            }
        }
        return std::pair<ShapeSample, const Motif*>{best, which};
    };
    // The cloth lies a little turned to the frame, as photographed, rather than squared up like a texture.
    const float clothAngle = rng.range(-0.2f, 0.2f);
    const Vec2 weftDir{std::cos(clothAngle), std::sin(clothAngle)}, warpDir{-weftDir.y, weftDir.x};

    // The drape: a few broad soft folds, seen a little obliquely, so the weave shifts and bends over them,
    // lit by a raking light. Worked out on a coarse grid with the threads' sheen, which depends only on
    // the slope of the cloth and the direction of a thread.
    struct Drape {
        float lit, warpSheen, weftSheen, dx, dy, satin;
    };
    const Scene::Light room = scene.light();
    const float foldBase = rng.range(0.f, kPi);
    struct Fold {
        Vec2 across;
        float frequency, amplitude, phase;
    };
    std::array<Fold, 3> folds{};
    for (int k = 0; k < 3; ++k) {
        const float a = foldBase + rng.range(-0.35f, 0.35f);
        const float f = rng.range(1.3f, 2.4f) * float(k + 1) * 0.8f;
        // Each fold's slope stays gentle: cloth hangs in soft rolls, not pleats.
        folds[std::size_t(k)] = {
            {std::cos(a), std::sin(a)}, f, 0.3f / (kTau * f) * (k == 0 ? 1.f : 0.45f), rng.range(0.f, kTau)};
    }
    auto height = [&](Vec2 p) {
        const float bend = 1.6f * fbm(p * 0.9f, 2, ns + 5);
        float h = 0.f;
        for (const Fold& f : folds)
            h += f.amplitude * std::sin(kTau * f.frequency * dot(p, f.across) + f.phase + bend);
        return h;
    };
    const float elevation = rng.range(0.42f, 0.62f);
    const Vec2 towards = room.direction;
    const float lx = std::cos(elevation) * towards.x, ly = std::cos(elevation) * towards.y,
                lz = std::sin(elevation);
    // The half vector between the light and a viewer straight above.
    const float hn = std::sqrt(lx * lx + ly * ly + (lz + 1.f) * (lz + 1.f));
    const float hx = lx / hn, hy = ly / hn, hz = (lz + 1.f) / hn;
    const Vec2 view{rng.range(-0.25f, 0.25f), 0.55f}; // how height shifts the weave in the picture
    auto sheen = [&](Vec2 t, float slope) {
        // Kajiya-Kay: a thread shines where it lies across the half vector.
        const float n = 1.f / std::sqrt(1.f + slope * slope);
        const float th = (t.x * hx + t.y * hy + slope * hz) * n;
        const float s = std::max(0.f, 1.f - th * th);
        const float s2 = s * s, s4 = s2 * s2;
        return s4 * s4 * s2; // sin^20
    };
    // The brocade's floats are long and smooth, a satin stitch in a lustrous thread: their sheen is a broad
    // lobe, so the figure catches the light over much of its surface, not in the ground's narrow glints.
    auto satinSheen = [&](float slope) {
        const float n = 1.f / std::sqrt(1.f + slope * slope);
        const float th = (weftDir.x * hx + weftDir.y * hy + slope * hz) * n;
        const float s = std::max(0.f, 1.f - th * th);
        return s * s * s;
    };
    const auto drape = makeField<Drape>(canvas, 8, [&](Vec2 p) {
        const float step = 0.004f;
        const float h = height(p);
        const float gx = (height(p + Vec2{step, 0}) - h) / step, gy = (height(p + Vec2{0, step}) - h) / step;
        const float nn = 1.f / std::sqrt(gx * gx + gy * gy + 1.f);
        const float diffuse = std::max(0.f, (-gx * lx - gy * ly + lz) * nn) / lz;
        const float roomLit = 0.84f + 0.3f * room.at(p);
        // The dye takes a little unevenly, in soft clouds, as on any real length of cloth. The folds' shade
        // stays open, as on silk in a bright room, never a murky dark.
        const float lit = roomLit *
                          (pal.isNeutral() ? 0.44f + 0.6f * std::min(diffuse, 1.6f)
                                           : 0.4f + 0.63f * std::min(diffuse, 1.6f)) *
                          (0.92f + 0.16f * fbm(p * 3.1f, 2, ns + 77));
        // White linen keeps its shadows shallow, or it turns grey.
        if (lightGround)
            return Drape{0.84f + 0.16f * std::min(lit, 1.3f), 0.f, 0.f, h * view.x, h * view.y, 0.f};
        return Drape{lit,
                     sheen(warpDir, dot(Vec2{gx, gy}, warpDir)),
                     sheen(weftDir, dot(Vec2{gx, gy}, weftDir)),
                     h * view.x,
                     h * view.y,
                     satinSheen(dot(Vec2{gx, gy}, weftDir))};
    });

    // The cloth's cells: the frame's corners in cloth coordinates, with room for the drape's shift.
    float iLow = 1e9f, iHigh = -1e9f, jLow = 1e9f, jHigh = -1e9f;
    for (const Vec2 c : {Vec2{0, 0}, Vec2{e.x, 0}, Vec2{0, e.y}, e}) {
        iLow = std::min(iLow, dot(c, weftDir) / pitch), iHigh = std::max(iHigh, dot(c, weftDir) / pitch);
        jLow = std::min(jLow, dot(c, warpDir) / pitch), jHigh = std::max(jHigh, dot(c, warpDir) / pitch);
    }
    const int i0 = int(floorOf(iLow)) - 8, j0 = int(floorOf(jLow)) - 8;
    const int columns = int(iHigh) - i0 + 10, rows = int(jHigh) - j0 + 10;
    auto cellCentre = [&](int i, int j) {
        return weftDir * ((float(i + i0) + 0.5f) * pitch) + warpDir * ((float(j + j0) + 0.5f) * pitch);
    };

    // The yarns. The ground is a warp-faced satin in the cloth's colour; the figure is brocaded in a weft
    // of four shades of the palette's strongest colour, picked by the light across the figure and hatched
    // row by row where one shade gives way to the next, as tapestry weavers blend.
    const float hue = toOklch(pal.tone(0.6f)).h;
    const float groundT = lightGround ? rng.range(0.f, 0.05f)
                          : dark      ? rng.range(0.05f, 0.13f)
                                      : rng.range(0.26f, 0.4f);
    // The cloth in the palette's tone, a touch richer: the damask's figure shows in sheen, not colour, so
    // the dye carries the colour.
    const Rgb groundWarp = [&] {
        Lch c = toOklch(pal.tone(groundT));
        c.C *= pal.isNeutral() || pal.isRainbow() ? 1.f : 1.05f;
        return fromOklch(c);
    }();
    const Rgb groundWeft = pal.tone(std::max(0.f, groundT - 0.12f)) * (lightGround ? 0.97f : 0.85f);
    const float groundL = toOklab(groundWarp).L;
    std::array<Rgb, 4> yarn{};
    if (dark) {
        for (int k = 0; k < 4; ++k)
            yarn[std::size_t(k)] = pal.glow(0.04f + 0.16f * float(k)) * 0.74f;
    } else if (lightGround) {
        for (int k = 0; k < 4; ++k)
            yarn[std::size_t(k)] = mix(pal.glow(0.4f), pal.tone(0.25f), float(k) / 3.f);
    } else if (pal.isNeutral()) {
        for (int k = 0; k < 4; ++k)
            yarn[std::size_t(k)] = pal.tone(0.62f + 0.12f * float(k));
    } else {
        // On a deep cloth the figure is light; on a pale one (yellow, mint) it is the deeper, richer shade
        // of the hue, so it never fades into the ground.
        // (Orange keeps a light figure: its deeper shades turn brown.)
        // On a pale cloth it is a vivid jewel shade of the hue, saturated rather than dark (orange leans to
        // red there rather than brown); on yellow a pale gold that glows out of the folds, as any deeper
        // yellow turns olive in their shade.
        const bool lighter = groundL < 0.6f || pal.isRainbow();
        const bool golden = hue > 70.f && hue < 118.f;
        const bool orange = hue > 35.f && hue < 75.f;
        const float chroma = toOklch(pal.tone(0.5f)).C;
        for (int k = 0; k < 4; ++k) {
            const float t = float(k) / 3.f;
            yarn[std::size_t(k)] =
                lighter
                    ? fromOklch({mixf(std::max(0.6f, groundL + 0.14f), 0.9f, t),
                                 std::max(0.1f, chroma * mixf(1.25f, 0.85f, t)), hue + mixf(-8.f, 6.f, t)})
                : golden ? fromOklch({mixf(0.8f, 0.94f, t), 0.13f, hue - mixf(16.f, 6.f, t)})
                : orange ? fromOklch({mixf(0.56f, 0.7f, t), 0.18f, hue - mixf(22.f, 12.f, t)})
                         : fromOklch({mixf(std::max(0.4f, groundL - 0.42f), groundL - 0.2f, t),
                                      std::max(0.12f, chroma * 1.3f), hue - mixf(14.f, 4.f, t)});
        }
    }
    const Vec2 lightFlat = towards;
    // The damask's weft: the ground's hue, turned a little warmer and lighter (darker on white, which
    // would otherwise lose it), so figure and ground differ in sheen more than in colour.
    const auto damaskShade = [&](float lift, float turn) {
        Lch c = toOklch(groundWarp);
        c.L = std::clamp(c.L + (lightGround ? -0.5f * lift : lift), 0.f, 0.97f);
        c.C *= 1.15f;
        c.h += turn;
        return fromOklch(c);
    };
    const Rgb damaskLow = damaskShade(dark ? 0.03f : 0.01f, 5.f),
              damaskHigh = damaskShade(dark ? 0.12f : 0.08f, 9.f);
    // Every cell's threads, worked out once. The ground's top thread (bit 0: the warp) and whether it
    // dives under its neighbour before and after this cell (bits 1, 2); the brocade's colour and its own
    // dives (bits 3, 4: at a tie point or where one shade gives way to the next); whether the cell lies in
    // the figure (bit 5) or so near its outline that each pixel asks the outline itself (bit 6).
    struct Cell {
        Rgb top, under, brocade;
        float jitter, brocadeJitter;
        std::uint8_t flags;
        bool focal; // in the focus's element, brocaded rather than damask
    };
    // The brocade is a satin of long floats, tied down at every eighth cell: short floats broke the figure
    // into rows of dashes that read as a printed screen at full size.
    constexpr int kFloat = 8;
    auto tie = [](int gi, int gj) { return ((gi + 3 * gj) % kFloat + kFloat) % kFloat == 0; };
    auto groundWarpUp = [](int gi, int gj) { return ((2 * gi + gj) % 5 + 5) % 5 != 0; };
    // Division rounding down, for the repeats of the weaves at negative cells too.
    auto floorDiv = [](int v, int n) { return v >= 0 ? v / n : -((n - 1 - v) / n); };
    std::vector<float> tone(std::size_t(columns) * std::size_t(rows));
    std::vector<std::uint8_t> focalCell(tone.size());
    std::vector<Cell> cells(tone.size());
    const float edgeBand = 1.6f * pitch;
    parallelRows(canvas.threads, rows, [&](int r0, int r1) {
        for (int j = r0; j < r1; ++j)
            for (int i = 0; i < columns; ++i) {
                const std::size_t at = std::size_t(j) * std::size_t(columns) + std::size_t(i);
                const Vec2 c = cellCentre(i, j);
                const auto [s, motif] = figureAt(c);
                cells[at].flags =
                    std::uint8_t((s.distance < 0.f ? 32 : 0) | (std::abs(s.distance) < edgeBand ? 64 : 0));
                focalCell[at] = motif == &hero;
                // The shade follows the light across the figure and the facets of shapes with depth, deepest
                // towards the outline.
                const float facing = dot(c - motif->centre, lightFlat) / motif->radius;
                tone[at] = clamp01(0.42f + 0.4f * facing + 0.55f * (s.shade - 0.5f) +
                                   0.3f * std::min(1.f, std::max(0.f, -s.distance) / (0.3f * motif->radius)));
            }
    });
    std::vector<Rgb> warpYarn(static_cast<std::size_t>(columns)), weftYarn(static_cast<std::size_t>(rows));
    for (int i = 0; i < columns; ++i)
        warpYarn[std::size_t(i)] = groundWarp * (lightGround ? 0.99f + 0.02f * hashUnit(i + i0, 7, ns + 3)
                                                             : 0.985f + 0.03f * hashUnit(i + i0, 7, ns + 3));
    for (int j = 0; j < rows; ++j)
        weftYarn[std::size_t(j)] = groundWeft * (0.97f + 0.06f * hashUnit(j + j0, 9, ns + 4));
    if (pal.isRainbow()) {
        // A dye a little deeper and softer than the screen's hue, so its greens and yellows glow rather
        // than glare.
        const auto jewel = [](Rgb c, float depth) {
            Lch l = toOklch(c);
            l.L *= depth;
            l.C *= 0.85f;
            return fromOklch(l);
        };
        // Rainbow cloth is dyed in a slow gradient, so neighbouring threads share a hue, deep as shot silk
        // so the hues glow out of the folds rather than shout.
        for (int i = 0; i < columns; ++i)
            warpYarn[std::size_t(i)] = jewel(pal.tone(0.4f + 0.2f * float(i) / float(columns)), 0.78f);
        for (int j = 0; j < rows; ++j)
            weftYarn[std::size_t(j)] = jewel(pal.tone(0.35f + 0.2f * float(j) / float(rows)), 0.66f);
    }
    parallelRows(canvas.threads, rows, [&](int r0, int r1) {
        for (int j = r0; j < r1; ++j)
            for (int i = 0; i < columns; ++i) {
                Cell& cell = cells[std::size_t(j) * std::size_t(columns) + std::size_t(i)];
                const int gi = i + i0, gj = j + j0;
                const bool warp = groundWarpUp(gi, gj);
                const bool low = warp ? !groundWarpUp(gi, gj - 1) : groundWarpUp(gi - 1, gj);
                const bool high = warp ? !groundWarpUp(gi, gj + 1) : groundWarpUp(gi + 1, gj);
                // The weft that ties the satin down is dyed near the warp, so its scattered crossings are
                // a faint grain in the sheen rather than a pattern of dots.
                cell.top = warp ? warpYarn[std::size_t(i)]
                                : mix(weftYarn[std::size_t(j)], warpYarn[std::size_t(i)], 0.85f);
                // Reeled silk is uneven: each thread thickens and thins along its length in slubs, so the
                // cloth shows faint streaks along the warp as a real length does, not a printed repeat.
                const float slub = warp ? valueNoise({float(gi) * 7.31f, float(gj) * 0.11f}, ns + 45)
                                        : valueNoise({float(gi) * 0.11f, float(gj) * 7.31f}, ns + 46);
                cell.top = cell.top * (lightGround ? 0.98f + 0.04f * slub : 0.95f + 0.1f * slub);
                cell.under = warp ? weftYarn[std::size_t(j)] : warpYarn[std::size_t(i)];
                // Each float of yarn a little different in weight and dye, so the satin is not printed.
                cell.jitter =
                    hashUnit(warp ? gi : gj, floorDiv(warp ? gj + 2 * gi : gi + 2 * gj, 5), ns + 41);
                cell.brocadeJitter = hashUnit(gj, floorDiv(gi + 3 * gj, kFloat), ns + 43);
                // One shade to a float of brocade, taken at the float's middle and dithered float by float,
                // so where one shade gives way to the next the floats interleave as a weaver hatches.
                const int k = floorDiv(gi + 3 * gj, kFloat);
                const int middle = std::clamp(kFloat * k - 3 * gj + kFloat / 2 - i0, 0, columns - 1);
                const float t = tone[std::size_t(j) * std::size_t(columns) + std::size_t(middle)];
                // The shade runs smoothly float by float across the figure: hatched between four shades it
                // read as noise at full size.
                const float f = clamp01(t) * 2.999f;
                const int l = int(f);
                Rgb y = mix(yarn[std::size_t(l)], yarn[std::size_t(l + 1)], f - float(l));
                cell.focal = focalCell[std::size_t(j) * std::size_t(columns) + std::size_t(i)] != 0;
                // The damask's figure is the ground's own silk turned over, a shade lighter where it
                // faces the light.
                // (On Rainbow the figure takes the hue of the silk it is woven in.)
                const Rgb damask = pal.isRainbow() ? warpYarn[std::size_t(i)] * mixf(1.3f, 1.6f, clamp01(t))
                                                   : mix(damaskLow, damaskHigh, clamp01(t));
                // The focus's figure is brocaded in the lustrous shaded yarn, the one place the eye rests.
                // (On White only a touch of it: a deep yarn there reads as a grey patch.)
                cell.brocade = cell.focal ? mix(damask, y, lightGround ? 0.2f : 0.5f) : damask;
                cell.flags |=
                    std::uint8_t((warp ? 1 : 0) | (low ? 2 : 0) | (high ? 4 : 0) | (tie(gi - 1, gj) ? 8 : 0) |
                                 (tie(gi + 1, gj) ? 16 : 0) | (tie(gi, gj) ? 128 : 0));
            }
    });

    // The figures' outlines, for the ends of their rows.
    const auto shape = makeField<float>(canvas, 3, [&](Vec2 p) { return figureAt(p).first.distance; });
    const float sheenAmount = lightGround ? 0.12f : dark ? 0.42f : 0.55f;
    const Rgb sheenTint = lightGround ? Rgb{1, 1, 1} : dark ? pal.glow(0.9f) : pal.tone(1.f);
    const Rgb figureSheen = lightGround ? Rgb{1, 1, 1} : mix(pal.glow(0.9f), Rgb{1.f, 0.97f, 0.92f}, 0.5f);
    // A thread's relief at (across, along) in its cell, as weights of its own colour, the crossing thread's
    // beneath and the sheen. A thread is a twisted cylinder: lit along its crown, shaded to its sides, its
    // plies catching the light in slanting ridges; where it dives under a neighbour (bits 1 and 2 of
    // dives, before and after) it narrows and sinks into shade, so its ends are rounded like a grain of
    // rice and the neighbouring floats close over the crossing. edge rounds a brocade float down at the
    // outline; phase turns the plies thread by thread.
    struct Weave {
        float top, under, shine;
    };
    auto relief = [&](float across, float along, int dives, float edge, float half, int phase) {
        if (dives & 2)
            half *= 0.55f + 0.45f * smoothRise(0.f, 2.5f, along);
        if (dives & 4)
            half *= 0.55f + 0.45f * smoothRise(0.f, 2.5f, 1.f - along);
        half *= 0.55f + 0.45f * edge;
        const float xa = (across - 0.5f) / half, xb = (along - 0.5f) / 0.45f;
        const float topCover = coverage((std::abs(across - 0.5f) - half) * pitch, canvas);
        const float underCover = coverage((std::abs(along - 0.5f) - 0.45f) * pitch, canvas);
        Weave w{0.55f * (1.f - underCover), underCover * (0.6f + 0.2f * std::max(0.f, 1.f - xb * xb)), 0.f};
        if (topCover > 0.f) {
            const float crown = std::max(0.f, 1.f - xa * xa);
            const float dip = std::min({dives & 2 ? smoothRise(0.f, 1.8f, along) : 1.f,
                                        dives & 4 ? smoothRise(0.f, 1.8f, 1.f - along) : 1.f, edge});
            // The plies' ridges: a smoothed triangle wave.
            const float ridge =
                std::abs(2.f * fract(2.4f * along + 0.9f * across + 0.25f * float(phase)) - 1.f);
            const float ply = ridge * ridge * (3.f - 2.f * ridge);
            const float shade = (0.7f + 0.3f * crown) * (0.8f + 0.2f * dip) * (0.9f + 0.1f * ply);
            w = {mixf(w.top, shade, topCover), w.under * (1.f - topCover),
                 topCover * crown * crown * dip * (0.7f + 0.3f * ply)};
        }
        return w;
    };
    // Away from the outline every cell is one of 32 kinds (which thread is on top, its dives, the phase of
    // its plies), so each kind's relief is worked out once on a grid finer than the pixels and read back.
    constexpr int kSub = 16;
    std::vector<Weave> table(std::size_t(32 * kSub * kSub));
    for (int kind = 0; kind < 32; ++kind)
        for (int sy = 0; sy < kSub; ++sy)
            for (int sx = 0; sx < kSub; ++sx) {
                const float u = (float(sx) + 0.5f) / float(kSub), v = (float(sy) + 0.5f) / float(kSub);
                table[std::size_t((kind * kSub + sy) * kSub + sx)] =
                    relief(kind & 1 ? u : v, kind & 1 ? v : u, kind & 6, 1.f, 0.48f, kind >> 3);
            }
    // Each kind's mean over its cell: the relief the ground is flattened towards.
    std::vector<Weave> means(32, Weave{0.f, 0.f, 0.f});
    for (int kind = 0; kind < 32; ++kind)
        for (int at = 0; at < kSub * kSub; ++at) {
            const Weave& w = table[std::size_t(kind * kSub * kSub + at)];
            Weave& m = means[std::size_t(kind)];
            const float share = 1.f / float(kSub * kSub);
            m = {m.top + w.top * share, m.under + w.under * share, m.shine + w.shine * share};
        }
    const auto drapeColumns = drape.columnSteps(canvas);
    const float inversePitch = 1.f / pitch;
    parallelRows(canvas.threads, canvas.height, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const float py = canvas.rowY(y);
            const auto drapeRow = drape.rowStep(canvas, y);
            const float calmRow = scene.calm({0.f, py});
            Rgb* out = &canvas.at(0, y);
            for (int x = 0; x < canvas.width; ++x) {
                const Drape d = drape.blend(drapeColumns[std::size_t(x)], drapeRow);
                const Vec2 q{canvas.columnX[std::size_t(x)] + d.dx, py + d.dy};
                const float ci = dot(q, weftDir) * inversePitch - float(i0),
                            cj = dot(q, warpDir) * inversePitch - float(j0);
                const int i = std::clamp(int(floorOf(ci)), 0, columns - 1),
                          j = std::clamp(int(floorOf(cj)), 0, rows - 1);
                const float u = ci - float(i), v = cj - float(j);
                const Cell& cell = cells[std::size_t(j) * std::size_t(columns) + std::size_t(i)];
                // The pixel as ground or as figure; edge rounds a brocade float down towards the outline.
                auto shade = [&](bool figure, float edge) {
                    // The tie points inside the figure are fine binding warp, dyed close to the brocade they
                    // hold.
                    const bool warp = figure ? bool(cell.flags & 128) : bool(cell.flags & 1);
                    const Rgb top =
                        figure ? (warp ? mix(cell.top, cell.brocade, 0.92f) : cell.brocade) : cell.top;
                    const Rgb under = figure ? (warp ? cell.brocade : cell.top) : cell.under;
                    const int dives = figure ? (warp ? 6 : (cell.flags >> 2) & 6) : cell.flags & 6;
                    const float jitter = figure ? (warp ? 0.5f : cell.brocadeJitter) : cell.jitter;
                    const int phase = (warp ? i : j) & 3;
                    Weave w;
                    if (cell.flags & 64) {
                        // Yarn of uneven weight, and the brocade's float rounding down into the cloth at the
                        // outline.
                        w = relief(warp ? u : v, warp ? v : u, dives, figure ? edge : 1.f,
                                   0.46f + 0.04f * jitter, phase);
                    } else {
                        w = table[std::size_t(((((warp ? 1 : 0) | dives | (phase << 3)) * kSub +
                                                std::min(kSub - 1, int(v * float(kSub)))) *
                                                   kSub +
                                               std::min(kSub - 1, int(u * float(kSub)))))];
                    }
                    // The ground's relief is kept shallow, a third of the way to its cell's mean: fine silk
                    // reads smooth, and a regular weave at full depth beats into moire when the picture is
                    // scaled down.
                    {
                        Weave m = means[std::size_t(((warp ? 1 : 0) | dives | (phase << 3)))];
                        // The tie points are drawn most of the way to a plain float's tone: at their full
                        // difference they dotted the silk like a sports mesh.
                        {
                            const Weave& plain = means[std::size_t((figure ? 0 : 1) | (phase << 3))];
                            const float hide = 0.85f;
                            m = {mixf(m.top, plain.top, hide), mixf(m.under, plain.under, hide),
                                 mixf(m.shine, plain.shine, hide)};
                        }
                        // Under the clock the silk lies smoother still, so the clock reads calmly over it.
                        const float flatten = mixf(0.95f, 0.85f, calmRow);
                        // The floats lie close and smooth, so their sheen runs on across them rather than
                        // glinting thread by thread in a regular mesh (on the figure, rows of dashes).
                        w = {mixf(w.top, m.top, flatten), mixf(w.under, m.under, flatten),
                             figure ? mixf(w.shine, m.shine * 1.4f, 0.6f) : mixf(w.shine, m.shine, flatten)};
                    }
                    // The brocade is satin stitch in a lustrous thread: it catches the light more than the
                    // ground.
                    const bool focal = figure && cell.focal;
                    const float shine = figure ? 1.6f * sheenAmount : sheenAmount;
                    Rgb c = top * (w.top * d.lit * (0.985f + 0.03f * jitter)) + under * (w.under * d.lit) +
                            (focal ? figureSheen : sheenTint) *
                                (w.shine *
                                 // (The ground's ties shine with the
                                 // warp they lie in, not as dots.)
                                 (figure ? std::max(d.weftSheen, 0.9f * d.satin) : d.warpSheen) * shine *
                                 std::min(d.lit, 1.2f));
                    // White linen is woven just as deep but reads light: its relief is kept shallow.
                    if (lightGround)
                        c = mix(top * d.lit, c, 0.3f);
                    return c;
                };
                Rgb c;
                if (cell.flags & 64) {
                    // Near the outline the figure ends on the outline itself, anti-aliased over a pixel:
                    // ended row by row, its edge stepped a thread's width at a time and read as jagged.
                    const float distance = shape.sample(q);
                    const float cover = coverage(distance, canvas);
                    const float edge = smoothRise(0.f, 1.f / (0.45f * pitch), -distance);
                    c = cover >= 1.f   ? shade(true, edge)
                        : cover <= 0.f ? shade(false, 1.f)
                                       : mix(shade(false, 1.f), shade(true, edge), cover);
                } else {
                    c = shade(bool(cell.flags & 32), 1.f);
                }
                out[x] = c;
            }
        }
    });
}

} // namespace orvanel::render::styles
