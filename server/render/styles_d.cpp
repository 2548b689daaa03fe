// Styles Pixelated to Liquid.
#include "styles.h"
#include "text.h"
#include "wallpaper_choices.h"

#include <array>
#include <cctype>
#include <limits>
#include <string>

namespace orvanel::render::styles {

namespace {

Rgb multiply(Rgb a, Rgb b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b};
}

// A hue of the Rainbow palette's turn, t in [0, 1], at a lightness and chroma every hue can show, so a
// sweep through it has no steps where the palette's own ramp meets the gamut's edge.
Rgb rainbowHue(const Palette& pal, float t, float lightness, float chroma) {
    return fromOklch({lightness, chroma, toOklch(pal.tone(0.f)).h + 360.f * t});
}

// On Yellow a light yellow-green reads as lime against the ground: such a colour is turned to a golden hue.
Rgb goldenOnYellow(const Scene& scene, Rgb c, float hue) {
    if (choices::kColors[std::size_t(scene.params.color)] != "Yellow")
        return c;
    const Lch l = toOklch(c);
    const float h = std::fmod(l.h + 360.f, 360.f);
    return h > 95.f && h < 140.f ? fromOklch({l.L, l.C, hue}) : c;
}

// atan2 to within about 1e-6 radians, for per-pixel angles where the library call is costly.
float fastAtan2(float y, float x) {
    const float ax = std::abs(x), ay = std::abs(y);
    const float a = std::min(ax, ay) / std::max(std::max(ax, ay), 1e-30f);
    const float s = a * a;
    float r = ((((-0.0040540580f * s + 0.0218612288f) * s - 0.0559098861f) * s + 0.0964200441f) * s -
               0.1390853351f) *
                  s +
              0.1994653599f;
    r = ((r * s - 0.3332985605f) * s + 0.9999993329f) * a;
    if (ay > ax)
        r = 1.57079632679f - r;
    if (x < 0)
        r = kPi - r;
    return y < 0 ? -r : r;
}

// How far from its centre, in its unit frame, the element comes within `near` (unit-frame distance) of
// any point: found on a coarse grid and widened by the grid's cells so nothing between its points is
// missed; at most the reach of its frame. Beyond it, the shape is known to be further than `near`.
float elementReach(int element, float near) {
    constexpr int kCells = 96;
    const float cell = 2.f * ShapeGrid::kReach / float(kCells);
    float reach = 0.f;
    for (int j = 0; j <= kCells; ++j)
        for (int i = 0; i <= kCells; ++i) {
            const Vec2 q{float(i) * cell - ShapeGrid::kReach, float(j) * cell - ShapeGrid::kReach};
            if (elementShape(element, q).distance < near + 1.5f * cell)
                reach = std::max(reach, length(q));
        }
    return std::min(ShapeGrid::kReach, reach + 1.5f * cell);
}

// exp(-x) for x >= 0, tabulated up to where it no longer shows: for falloffs worked out per pixel.
class Fade {
  public:
    Fade() {
        for (std::size_t i = 0; i < values_.size(); ++i)
            values_[i] = std::exp(-float(i) * (kReach / float(kSteps)));
    }
    float operator()(float x) const {
        if (x >= kReach)
            return 0.f;
        const float f = x * (float(kSteps) / kReach);
        const int i = int(f);
        return mixf(values_[std::size_t(i)], values_[std::size_t(i) + 1], f - float(i));
    }

  private:
    static constexpr int kSteps = 2048;
    static constexpr float kReach = 20.f;
    std::array<float, kSteps + 2> values_{};
};

// Squared distances along one line to the nearest zero cell (the lower envelope of parabolas).
void distanceLine(const float* f, float* out, int n, int* hull, float* cut) {
    int k = 0;
    hull[0] = 0;
    cut[0] = -1e20f;
    cut[1] = 1e20f;
    for (int q = 1; q < n; ++q) {
        float s;
        for (;;) {
            const int v = hull[k];
            s = ((f[q] + float(q * q)) - (f[v] + float(v * v))) / float(2 * (q - v));
            if (s > cut[k] || k == 0)
                break;
            --k;
        }
        if (s <= cut[k]) {
            hull[0] = q;
            cut[0] = -1e20f;
            cut[1] = 1e20f;
            k = 0;
            continue;
        }
        ++k;
        hull[k] = q;
        cut[k] = s;
        cut[k + 1] = 1e20f;
    }
    k = 0;
    for (int q = 0; q < n; ++q) {
        while (cut[k + 1] < float(q))
            ++k;
        const float d = float(q - hull[k]);
        out[q] = d * d + f[hull[k]];
    }
}

// How deep each cell of a coarse grid (one cell every `step` pixels) lies inside a mask, in pixels: an exact
// distance, so an outline cut at a fixed depth keeps its width along slants and rounds its inner corners.
struct Depth {
    int step, width, height;
    std::vector<float> depth;
    float at(float px, float py) const {
        const float gx = std::clamp(px / float(step) - 0.5f, 0.f, float(width - 1)),
                    gy = std::clamp(py / float(step) - 0.5f, 0.f, float(height - 1));
        const int x0 = std::min(int(gx), width - 2 < 0 ? 0 : width - 2),
                  y0 = std::min(int(gy), height - 2 < 0 ? 0 : height - 2);
        const int x1 = std::min(x0 + 1, width - 1), y1 = std::min(y0 + 1, height - 1);
        const float fx = gx - float(x0), fy = gy - float(y0);
        auto d = [&](int x, int y) { return depth[std::size_t(y) * width + x]; };
        return mixf(mixf(d(x0, y0), d(x1, y0), fx), mixf(d(x0, y1), d(x1, y1), fx), fy);
    }
};

Depth maskDepth(const Mask& mask, int step, int threads) {
    Depth out{step, (mask.width + step - 1) / step, (mask.height + step - 1) / step, {}};
    const int w = out.width, h = out.height;
    std::vector<float> g(std::size_t(w) * h);
    const float far = 1e12f;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            g[std::size_t(y) * w + x] = mask.at(std::min(mask.width - 1, x * step + step / 2),
                                                std::min(mask.height - 1, y * step + step / 2)) < 0.5f
                                            ? 0.f
                                            : far;
    parallelRows(threads, h, [&](int y0, int y1) {
        std::vector<float> line(static_cast<std::size_t>(w)), cut(static_cast<std::size_t>(w) + 1);
        std::vector<int> hull(static_cast<std::size_t>(w));
        for (int y = y0; y < y1; ++y) {
            float* row = &g[std::size_t(y) * w];
            std::copy(row, row + w, line.begin());
            distanceLine(line.data(), row, w, hull.data(), cut.data());
        }
    });
    parallelRows(threads, w, [&](int x0, int x1) {
        std::vector<float> line(static_cast<std::size_t>(h)), res(static_cast<std::size_t>(h)),
            cut(static_cast<std::size_t>(h) + 1);
        std::vector<int> hull(static_cast<std::size_t>(h));
        for (int x = x0; x < x1; ++x) {
            for (int y = 0; y < h; ++y)
                line[std::size_t(y)] = g[std::size_t(y) * w + x];
            distanceLine(line.data(), res.data(), h, hull.data(), cut.data());
            for (int y = 0; y < h; ++y)
                g[std::size_t(y) * w + x] = res[std::size_t(y)];
        }
    });
    // From cell centres to the edge, which lies about half a cell short of the nearest empty cell.
    for (float& v : g)
        v = std::max(0.f, (std::sqrt(v) - 0.5f) * float(step));
    out.depth = std::move(g);
    return out;
}

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

} // namespace

void pixelated(Scene& scene) {
    const Palette& pal = scene.palette;
    Canvas& canvas = scene.canvas;
    Rng& rng = scene.rng;
    const Vec2 e = scene.extent();
    // A pixel-art scene on an old screen's grid: a dithered sky, two ranges of blocky hills, sparkles,
    // and the element as a sprite with a hard outline, a lit edge, a shaded edge and a drop shadow.
    // Fine enough that the sprite is drawn in some fifty blocks across the frame, not thirty chunky ones.
    const float coarsest = rng.range(0.018f, 0.023f) * mixf(1.f, 0.8f, scene.landscape);
    // Sprites vary in size, leaving more or less sky round them.
    // On a desktop frame the sprite takes more of the height: the wide sky left it looking small.
    // The sprite is only sampled at its blocks' centres, a few thousand points: the shape is read directly,
    // not from a grid precomputed at full density (the same draws as Scene::hero, so the same sprite).
    // Never so large that the sprite fills the sky: it needs air round it to read as a scene.
    const float share = rng.range(0.26f, 0.33f) * mixf(1.f, 1.1f, scene.landscape);
    const Vec2 focus = scene.focus();
    const float size = share * scene.shortSide() * mixf(1.f, 0.85f, scene.landscape) * rng.range(0.85f, 1.1f);
    const Motif hero = scene.keepInFrame({scene.params.element, focus, size, rng.range(-0.3f, 0.3f)});
    // Elements of fine parts (dots, particles, fractals) would be all outline and edge at the coarsest
    // grid, so the grid is refined until most of the sprite's blocks are body.
    float pixel = coarsest;
    for (const float scale : {1.f, 0.75f, 0.55f}) {
        pixel = coarsest * scale;
        int body = 0, all = 0, lost = 0;
        const int reach = int(std::ceil(hero.radius / pixel));
        for (int j = -reach; j <= reach; ++j)
            for (int i = -reach; i <= reach; ++i) {
                const Vec2 q = hero.centre + Vec2{float(i), float(j)} * pixel;
                if (hero.at(q).distance >= 0)
                    continue;
                // A gap in the shape that passes between two blocks' centres is lost there and shows
                // elsewhere along its length: a broken stripe, stray dark blocks.
                for (const Vec2 step : {Vec2{pixel, 0}, Vec2{0, pixel}})
                    lost += hero.at(q + step).distance < 0 && hero.at(q + step * 0.5f).distance >= 0;
                ++all;
                body += hero.at(q + Vec2{pixel, 0}).distance < 0 &&
                        hero.at(q - Vec2{pixel, 0}).distance < 0 &&
                        hero.at(q + Vec2{0, pixel}).distance < 0 && hero.at(q - Vec2{0, pixel}).distance < 0;
            }
        if (all > 0 && float(body) >= 0.45f * float(all) && float(lost) <= 0.02f * float(all))
            break;
    }
    const std::vector<Motif> figures = {hero};
    const std::uint32_t ns = scene.noiseSeed;
    const float farHills = e.y * rng.range(0.64f, 0.82f), nearHills = e.y * rng.range(0.85f, 0.93f);
    const float hillPhase = rng.range(0.f, 40.f);
    // A blocky moon on the side of the sky away from the element, below the clock.
    const float moonRadius = std::max(rng.range(0.045f, 0.075f) * scene.shortSide(), 3.5f * pixel);
    const bool moonLeft = hero.centre.x > 0.5f * e.x;
    Vec2 moon{e.x * (moonLeft ? rng.range(0.12f, 0.3f) : rng.range(0.7f, 0.88f)),
              mixf(0.27f * e.y, 0.12f * e.y, scene.landscape) + rng.range(0.f, 0.06f) * e.y};
    // Whole inside the frame: on a short desktop frame its height could put its top over the edge.
    moon.y = std::max(moon.y, moonRadius + 2.f * pixel);
    // Too near the element on its side of the sky, it tries the far side.
    if (length(moon - hero.centre) < hero.radius * 1.2f + moonRadius * 1.5f)
        moon.x = e.x - moon.x;
    const Vec2 moonShade = Vec2{moon.x < 0.5f * e.x ? 0.45f : -0.45f, -0.25f} * moonRadius;
    const float skyTilt = rng.range(-0.45f, 0.45f);
    const bool moonShows = length(moon - hero.centre) > hero.radius * 1.2f + moonRadius * 1.5f;
    const Vec2 toLight = Vec2{rng.unit() < 0.5f ? -1.f : 1.f, -1.f} * 0.7071f;
    static constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    constexpr int kLevels = 4;
    const bool dark = pal.isDarkGround(), light = pal.isLightGround();
    // The sky's few steps: dark grounds keep to the bottom of the ramp.
    auto skyTone = [&](float level) {
        return dark    ? pal.tone(0.02f + 0.3f * level)
               : light ? pal.tone(0.35f * level)
                       : pal.tone(0.08f + 0.45f * level);
    };
    const Rgb hillFar = dark ? pal.tone(0.42f) : light ? pal.tone(0.55f) : pal.tone(0.62f);
    const Rgb hillNear = dark    ? pal.tone(0.25f)
                         : light ? pal.tone(0.8f)
                                 : mix(pal.tone(0.02f), pal.tone(0.3f), 0.4f);
    const Rgb fill = dark ? pal.glow(0.55f) : light ? pal.glow(0.15f) : pal.tone(0.88f);
    // A highlight lifted towards white, so the sprite's light reads against a light body.
    const Rgb lit = dark ? pal.glow(0.95f) : light ? pal.tone(0.4f) : mix(pal.tone(1.f), Rgb{1, 1, 1}, 0.3f);
    // Coloured grounds shade the sprite in its own fill, darkened: a mid tone of the ramp would match the
    // sky and read as a hole in the outline.
    const Rgb shade = dark ? pal.glow(0.2f) : light ? pal.glow(0.55f) : fill * 0.62f;
    const Rgb outline = dark ? pal.tone(0.f) : light ? pal.glow(1.f) : pal.tone(0.f) * 0.55f;
    const Rgb sparkle = dark ? pal.glow(0.9f) : pal.isNeutral() ? pal.tone(1.f) : pal.accent();
    const Rgb shadowTone = dark ? pal.tone(0.f) : light ? pal.tone(0.5f) : pal.tone(0.f);
    auto inside = [&](Vec2 p) { return hero.at(p).distance < 0; };
    auto isSparkle = [&](int bx, int by) { return hashUnit(bx, by, ns ^ 0x5a5au) < 0.006f; };
    // Half the scenes end in a still lake instead of the near range: it mirrors the sky, the far hills and
    // the sprite's foot, broken by ripples, so the foot of the frame is as rich as the sky.
    const bool lake = rng.unit() < 0.5f;
    const float cloudPhase = rng.range(0.f, 30.f);
    // Long, flat banks: the noise stretched across, thresholded high so only a few show.
    auto cloudNoise = [&](Vec2 p) {
        return fbm(Vec2{p.x * 1.7f + cloudPhase, p.y * 5.5f}, 3, ns ^ 0xc10du) > 0.63f;
    };
    // No bank a single block thin: such a strip read as a streak, not a cloud.
    auto cloudAt = [&](Vec2 p) {
        return cloudNoise(p) && (cloudNoise(p - Vec2{0, pixel}) || cloudNoise(p + Vec2{0, pixel}));
    };
    const Rgb cloudBody = dark ? pal.tone(0.25f) : light ? pal.tone(0.12f) : mix(skyTone(1.f), lit, 0.25f);
    const Rgb cloudLit = dark ? pal.tone(0.4f) : light ? pal.tone(0.f) : mix(skyTone(1.f), lit, 0.6f);
    const Rgb cloudShade = dark    ? pal.tone(0.12f)
                           : light ? pal.tone(0.3f)
                                   : mix(skyTone(0.67f), cloudBody, 0.4f);
    BlockGrid blocks = makeBlocks(canvas, pixel, [&](int bx, int by, Vec2 centre) {
        const float calm = scene.calm(centre);
        // The element first: outline, lit and shaded edges, then its body.
        const ShapeSample s = hero.at(centre);
        if (s.distance < 0) {
            // A gap in the shape thinner than a block that passes between this block and the next is drawn
            // on this block, as the outline it would be if it fell on a centre, so it runs unbroken.
            for (const Vec2 step : {Vec2{pixel, 0}, Vec2{0, pixel}})
                if (hero.at(centre + step * 0.5f).distance >= 0 && inside(centre + step))
                    return outline;
            if (!inside(centre + toLight * pixel))
                return lit;
            if (!inside(centre - toLight * pixel))
                return shade;
            // The body rounded in the light as a pixel artist shades it: a band inside each edge, then a
            // few steps dithered across the sprite from its lit side to its shaded one, the element's own
            // faces a step apart.
            if (!inside(centre + toLight * (2.f * pixel)))
                return mix(fill, lit, 0.55f);
            if (!inside(centre - toLight * (2.f * pixel)))
                return mix(fill, shade, 0.55f);
            const float threshold = (float(kBayer[by & 3][bx & 3]) + 0.5f) / 16.f - 0.5f;
            const float across = dot(centre - hero.centre, toLight) / hero.radius;
            const float faces = s.shade < 0.4f ? -1.f : s.shade > 0.6f ? 1.f : 0.f;
            const float step = std::clamp(floorOf(1.5f + 1.1f * across + faces + threshold * 0.8f), 0.f, 3.f);
            return step < 0.5f   ? mix(fill, shade, 0.85f)
                   : step < 1.5f ? mix(fill, shade, 0.4f)
                   : step < 2.5f ? fill
                                 : mix(fill, lit, 0.6f);
        }
        // A block mostly surrounded by the sprite, or a slit across it, is a crease in it, shaded, not a
        // dark notch of outline.
        {
            int around = 0;
            for (int j = -1; j <= 1; ++j)
                for (int i = -1; i <= 1; ++i)
                    around += (i || j) && inside(centre + Vec2{float(i), float(j)} * pixel);
            const bool across = (inside(centre + Vec2{pixel, 0}) && inside(centre - Vec2{pixel, 0})) ||
                                (inside(centre + Vec2{0, pixel}) && inside(centre - Vec2{0, pixel}));
            // A slit across the sprite is a gap line, drawn like the outline so a long gap does not turn
            // from dark to light along its length; a pocket without one is a shaded crease.
            // Inside the body such a slit is a fold in it, darker than the body but not the outline's
            // black, so fine veins stay a texture and not a tangle of dark blocks.
            if (around >= 3 && across)
                return around >= 6 ? mix(shade, outline, 0.45f) : outline;
            if (around >= 5)
                return shade;
        }
        // The outline is the blocks touching the sprite side-on: one clean block wide, with no loose blocks
        // that merely come near it.
        if (inside(centre + Vec2{pixel, 0}) || inside(centre - Vec2{pixel, 0}) ||
            inside(centre + Vec2{0, pixel}) || inside(centre - Vec2{0, pixel}))
            return outline;
        // The sprite casts its shadow on the ground only; in the sky it left dark blobs between its points.
        const bool shadow = inside(centre + toLight * (2.5f * pixel));
        // Hills: stepped ridges from a one-dimensional noise, the near range darker.
        // fBm clusters about its middle, so it is stretched for ridges that rise and fall.
        auto ridge = [&](float x, float frequency, std::uint32_t seed) {
            return clamp01(0.5f +
                           2.2f * (fbm({x * frequency + hillPhase, float(seed & 15u)}, 3, ns ^ seed) - 0.5f));
        };
        const float ridgeNear = nearHills - 0.06f * e.y * ridge(centre.x, 4.f, 7u);
        const float ridgeFar = farHills - 0.16f * e.y * ridge(centre.x, 2.2f, 11u);
        // Each range catches the light along its crest, one block deep, and deepens in dithered steps
        // towards its foot, so the ranges stand apart in depth rather than lying as flat bands.
        const float hillDither = (float(kBayer[by & 3][bx & 3]) + 0.5f) / 16.f;
        if (centre.y > ridgeNear) {
            const float down = (centre.y - ridgeNear) / std::max(pixel, e.y - ridgeNear);
            Rgb c = centre.y < ridgeNear + pixel      ? mix(hillNear, hillFar, 0.5f)
                    : down * 2.2f > hillDither + 0.5f ? mix(hillNear, outline, dark ? 0.f : 0.3f)
                                                      : hillNear;
            return shadow ? mix(c, shadowTone, 0.5f) : c;
        }
        if (centre.y > ridgeFar) {
            const float down = (centre.y - ridgeFar) / std::max(pixel, ridgeNear - ridgeFar);
            Rgb c = centre.y < ridgeFar + pixel       ? mix(hillFar, skyTone(1.f), 0.55f)
                    : down * 1.6f > hillDither + 0.4f ? mix(hillFar, hillNear, 0.35f)
                                                      : hillFar;
            return shadow ? mix(c, shadowTone, 0.5f) : c;
        }
        // A full moon, a clean disc of blocks whose rim away from the sun is one block of shade, so no
        // ragged crescent is left.
        if (moonShows && length(centre - moon) < moonRadius)
            return length(centre - moon - moonShade * (pixel / moonRadius) * 2.2f) > moonRadius
                       ? mix(sparkle, skyTone(0.2f), 0.45f)
                       : sparkle;
        // Drifting clouds below the clock and above the hills, as a pixel artist draws them: a body a step
        // lighter than the sky, a lit top edge and a shaded underside, each a block deep.
        if (calm > 0.99f && centre.y < ridgeFar - 3.f * pixel && cloudAt(centre)) {
            if (!cloudAt(centre - Vec2{0, pixel}))
                return cloudLit;
            if (!cloudAt(centre + Vec2{0, pixel}))
                return cloudShade;
            return cloudBody;
        }
        // Sparkles: a plus of five blocks, or a lone block, in the sky below the clock.
        // Kept clear of the moon, where a sparkle fused with it into a garbled shape, and of the frame's
        // top, which cut the plus.
        if (calm > 0.99f && centre.y > 2.f * pixel && centre.y < ridgeFar - 2.f * pixel &&
            (!moonShows || length(centre - moon) > moonRadius + 3.f * pixel)) {
            if (isSparkle(bx, by))
                return sparkle;
            if (isSparkle(bx - 1, by) || isSparkle(bx + 1, by) || isSparkle(bx, by - 1) ||
                isSparkle(bx, by + 1))
                return mix(sparkle, skyTone(0.5f), 0.45f);
        }
        // The sky: lighter towards the hills and towards one side, with cloud banks, ordered-dithered
        // onto a few steps; flat under the clock.
        // The dither begins where the clouds' own contours take it, not along a line: the sky is
        // dark enough under the clock that no step shows there at all.
        float t = 0.85f * smoothstep(0.1f * e.y, ridgeFar, centre.y) +
                  0.35f * (fbm(centre * 2.5f, 3, ns) - 0.5f) + skyTilt * (centre.x / e.x - 0.5f);
        // A glow in the sky round the sprite, so the eye goes to it.
        const Vec2 fromHero = (centre - hero.centre) * (1.f / (1.5f * hero.radius));
        t += 0.4f * std::exp(-dot(fromHero, fromHero));
        t = std::min(t, mixf(0.f, 1.f, calm));
        // The dither only where one step gives way to the next: spread over whole steps it read as a
        // busy, crude texture.
        const float threshold = (float(kBayer[by & 3][bx & 3]) + 0.5f) / 16.f - 0.5f;
        const float level =
            std::clamp(floorOf(t * (kLevels - 1) + 0.5f + threshold * 0.5f), 0.f, float(kLevels - 1));
        return skyTone(level / (kLevels - 1));
    });
    if (lake && farHills + 0.01f * e.y < nearHills) {
        // The water reaches up to the far range's foot, but never over the sprite.
        const int shore = int(floorOf(
            std::max(farHills + 0.01f * e.y, hero.centre.y + 1.05f * hero.radius + 2.f * pixel) / pixel));
        const Rgb deep = dark ? pal.tone(0.f) : light ? pal.tone(0.6f) : pal.tone(0.05f);
        const Rgb glint = dark ? pal.glow(0.7f) : light ? pal.tone(0.2f) : mix(skyTone(1.f), lit, 0.5f);
        for (int by = std::max(shore, 0); by < blocks.rows; ++by) {
            const int mirror = 2 * shore - by - 1;
            if (mirror < 0)
                break;
            const float depth = float(by - shore) / float(std::max(1, blocks.rows - shore));
            // Each row of the reflection slides a block or two sideways, more towards the viewer.
            const int slide =
                int(floorOf((hashUnit(by, 0, ns ^ 0x1a4eu) - 0.5f) * (0.6f + 3.f * depth) + 0.5f));
            Rgb* row = &blocks.colors[std::size_t(by) * std::size_t(blocks.columns)];
            const Rgb* from = &blocks.colors[std::size_t(mirror) * std::size_t(blocks.columns)];
            for (int bx = 0; bx < blocks.columns; ++bx) {
                const Rgb seen = from[std::clamp(bx + slide, 0, blocks.columns - 1)];
                Rgb c = mix(seen, deep, 0.3f + 0.45f * depth);
                // Short glints of light along the ripples.
                // On Black they are fewer and dimmer: bright on the dark water they read as stray flecks.
                if (hashUnit(bx / 3, by, ns ^ 0x6f1du) < (dark ? 0.025f : 0.05f))
                    c = mix(c, glint, dark ? 0.3f : 0.6f);
                row[bx] = c;
            }
        }
        // The shore: one row of the near range's dark tone where the water meets the land.
        if (shore >= 0 && shore < blocks.rows)
            for (int bx = 0; bx < blocks.columns; ++bx)
                blocks.colors[std::size_t(shore) * std::size_t(blocks.columns) + std::size_t(bx)] = hillNear;
    }
    canvas.fill([&](Vec2 p) { return blocks.at(p); });
}

void textual(Scene& scene) {
    const Palette& pal = scene.palette;
    Canvas& canvas = scene.canvas;
    Rng& rng = scene.rng;
    // Typography as the picture: the element's name set once, large and tracked, crossing the element,
    // which stands as a lit card; where a letter runs over the card it turns to the ground's colour, so
    // word and shape print as one piece. A hairline rule and a plate number at the foot give the scale
    // contrast (an alphabet set there read as a type specimen rather than a picture).
    const std::string name = upper(choices::kElements[std::size_t(scene.params.element)]);
    const int W = canvas.width, H = canvas.height;
    const bool wide = scene.landscape > 0.5f;
    const float px = canvas.unitPx;
    const Motif hero = scene.hero(wide ? 0.3f : 0.33f);
    const float heroX = hero.centre.x * px, heroY = hero.centre.y * px, heroR = hero.radius * px;

    // The name in lines, a word a line: "CLOUD" over "FORMS".
    std::vector<std::string> lines;
    for (std::size_t at = 0; at <= name.size();) {
        const std::size_t space = std::min(name.find(' ', at), name.size());
        lines.push_back(name.substr(at, space - at));
        at = space + 1;
    }
    const float track = rng.range(0.04f, 0.12f); // letter spacing, a share of the cap height
    auto trackedWidth = [&](const std::string& s, int capHeight) {
        int width = 0;
        for (char c : s)
            width += textWidth(std::string(1, c), capHeight);
        return width + int(track * float(capHeight) * float(std::max<std::size_t>(1, s.size()) - 1));
    };
    auto setTracked = [&](Mask& mask, const std::string& s, int x, int baseline, int capHeight) {
        for (char c : s) {
            const std::string glyph(1, c);
            drawText(mask, glyph, x, baseline, capHeight);
            x += textWidth(glyph, capHeight) + int(track * float(capHeight));
        }
    };
    const int margin = int(0.075f * float(std::min(W, H)));
    // On a phone the name spans the frame between the margins; on a desktop it stands right of the
    // element, starting over its right side.
    const int nameX0 = wide ? int(heroX + 0.45f * heroR) : margin;
    // Set to the full measure or, as often, to a shorter one hung from one margin.
    const float measure = wide || rng.unit() < 0.45f ? 1.f : rng.range(0.72f, 0.86f);
    const int nameWidth = int(measure * float(W - margin - nameX0));
    int widest = 1;
    for (const auto& l : lines)
        widest = std::max(widest, trackedWidth(l, 100));
    int cap = int(100.f * float(nameWidth) / float(widest));
    // Two lines on a short desktop frame would stand from its top to its foot.
    cap = std::min(cap, int((wide ? (lines.size() > 1 ? 0.15f : 0.2f) : 0.13f) * float(H)));
    const int leading = int(1.12f * float(cap));
    const int blockHeight = cap + leading * (int(lines.size()) - 1);

    // The colophon: a hairline rule over a plate number set small, anchored at the foot.
    const int small = std::max(6, int(0.017f * float(std::min(W, H))));
    const int ruleY = H - margin - 2 * small;
    const int ruleThick = std::max(1, int(0.0012f * float(std::min(W, H)) + 0.5f));

    // The name's first baseline: across the element's foot (or its head when it sits low) on a phone;
    // level with its heart on a desktop.
    int top; // the first line's cap top
    if (wide)
        top = int(heroY - 0.5f * float(blockHeight));
    else if (heroY < (rng.unit() < 0.5f ? 0.5f : 0.62f) * float(H))
        top = int(heroY + 0.5f * heroR);
    else
        top = int(heroY - 0.5f * heroR) - blockHeight;
    top = std::clamp(top, int((wide ? 0.1f : 0.3f) * float(H)), ruleY - int(0.6f * float(cap)) - blockHeight);
    const bool alignRight = !wide && rng.unit() < 0.5f;
    // The name's band of rows only, with room for its cast and the gap cut round it.
    const int pad = int(0.2f * float(cap)) + 4;
    const int bandY = std::max(0, top - pad);
    const int bandRows = std::max(1, std::min(H, top + blockHeight + int(0.3f * float(cap)) + pad) - bandY);
    Mask word(W, bandRows), fine(W, H);
    // Everything hangs on the name's measure: the colophon and its rule take the same edge and width.
    int ruleX0 = W, ruleX1 = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int width = trackedWidth(lines[i], cap);
        const int x = alignRight ? W - margin - width : nameX0;
        setTracked(word, lines[i], x, top + cap + int(i) * leading - bandY, cap);
        ruleX0 = std::min(ruleX0, x), ruleX1 = std::max(ruleX1, x + width);
    }
    auto setAligned = [&](const std::string& s, int baseline) {
        setTracked(fine, s, alignRight ? ruleX1 - trackedWidth(s, small) : ruleX0, baseline, small);
    };
    const int figure = 1 + int(scene.params.seed % 99);
    setAligned((figure < 10 ? "0" : "") + std::to_string(figure), ruleY + 2 * small);

    const bool dark = pal.isDarkGround(), light = pal.isLightGround(), rainbow = pal.isRainbow();
    const Rgb ground = dark      ? pal.tone(0.f)
                       : light   ? pal.tone(0.f)
                       : rainbow ? rainbowHue(pal, 0.f, 0.33f, 0.15f)
                                 : pal.tone(pal.isNeutral() ? 0.12f : 0.05f);
    const Rgb groundLit = dark      ? pal.tone(0.12f)
                          : light   ? pal.tone(0.06f)
                          : rainbow ? rainbowHue(pal, 0.f, 0.37f, 0.15f)
                                    : pal.tone(pal.isNeutral() ? 0.3f : 0.2f);
    const Rgb solid = dark      ? mix(pal.tone(0.f), pal.glow(0.12f), 0.3f)
                      : light   ? pal.tone(0.3f)
                      : rainbow ? rainbowHue(pal, 0.3f, 0.45f, 0.14f)
                                : pal.tone(pal.isNeutral() ? 0.42f : 0.36f);
    const Rgb overprint = dark              ? pal.glow(0.35f) * 0.5f
                          : light           ? pal.tone(0.55f)
                          : rainbow         ? rainbowHue(pal, 0.65f, 0.6f, 0.2f)
                          : pal.isNeutral() ? pal.tone(0.6f)
                                            : mix(pal.tone(0.6f), pal.accent(), 0.6f);
    Rgb shape = dark              ? pal.glow(0.3f)
                : light           ? pal.tone(1.f) * 0.66f
                : rainbow         ? rainbowHue(pal, 0.5f, 0.64f, 0.23f)
                : pal.isNeutral() ? pal.tone(0.75f)
                                  : mix(pal.tone(0.9f), pal.accent(), 0.25f);
    const auto golden = [&](Rgb c) { return goldenOnYellow(scene, c, 92.f); }; // a golden card, not lime
    shape = golden(shape);
    // The name in the card's own light, so word and shape are one ink.
    const Rgb letter = light ? pal.tone(1.f) * 0.42f : shape;
    const Rgb letterDeep = mix(shape, solid, 0.55f);
    const Rgb accent = golden(dark || light || pal.isNeutral() ? overprint : mix(pal.accent(), shape, 0.35f));
    const Scene::Light lit = scene.light();
    const Vec2 shadowOffset{0.012f * hero.radius / 0.3f, 0.02f * hero.radius / 0.3f};
    const float shadowSoft = 0.08f * hero.radius;
    const auto shadowField =
        makeField<float>(canvas, 8, [&](Vec2 p) { return hero.at(p - shadowOffset).distance; });
    const float shadowReach = shadowSoft + length(shadowOffset) + 0.01f;
    // The letters cast a short shadow of their own, a few pixels down and right.
    const int drop = std::max(1, int(0.035f * float(cap)));
    // The element gives way round every letter by a narrow gap of the ground, so the name stands whole in
    // front however fine the element's parts: distances from the letters on a grid of two-pixel cells.
    Mask around(W, bandRows);
    for (std::size_t k = 0; k < around.alpha.size(); ++k)
        around.alpha[k] = std::uint8_t(255 - word.alpha[k]);
    const Depth clearance = maskDepth(around, 2, canvas.threads);
    const float gap = std::max(2.f, 0.07f * float(cap));
    canvas.apply([&](Vec2 p, Rgb) {
        const int x = std::min(W - 1, int(p.x * px)), y = std::min(H - 1, int(p.y * px));
        Rgb c = mix(ground, groundLit, 0.7f * lit.at(p));
        const Rgb bare = c;
        const int by = y - bandY;
        const bool band = by >= 0 && by < bandRows;
        const float type = band ? word.at(x, by) : 0.f;
        const float cast = band && x >= drop && by >= drop ? word.at(x - drop, by - drop) : 0.f;
        // The colophon and its rule, quiet.
        const bool onRule = y >= ruleY && y < ruleY + ruleThick && x >= ruleX0 && x < ruleX1;
        c = mix(c, accent, onRule ? 0.8f : 0.f);
        c = mix(c, accent, 0.75f * fine.at(x, y));
        const float distance = hero.at(p).distance;
        const float whole = distance > shadowReach ? 0.f : coverage(distance, canvas);
        if (distance <= shadowReach && whole < 1.f) {
            const float shadow = 1.f - smoothstep(0.f, shadowSoft, shadowField.sample(p));
            c = mix(c, mix(bare, c, 0.4f) * 0.7f, 0.55f * shadow * (1.f - whole));
        }
        // The gap round the letters shows the bare ground, not the card's shadow.
        const float inside =
            band && whole > 0.f
                ? whole * smoothstep(gap - 0.8f, gap + 0.8f, clearance.at(float(x) + 0.5f, float(by) + 0.5f))
                : whole;
        if (inside > 0.f) {
            // The card, lit from the upper left across its breadth, with a fine rule of its deeper tone.
            const Vec2 across = (p - hero.centre) * (1.f / hero.radius);
            Rgb face =
                mix(shape * 1.04f, letterDeep, std::clamp(0.2f + 0.22f * (across.x + across.y), 0.f, 1.f));
            face = mix(face, solid, 0.6f * coverage(std::abs(distance + 0.003f) - 0.0012f, canvas));
            c = mix(c, face, inside);
        }
        if (!band)
            return c;
        // The name in front: lit across the frame like the card, over its own short cast.
        c = mix(c, c * 0.78f, 0.45f * cast * (1.f - type));
        const float rise = std::clamp((float(y) - float(top)) / float(blockHeight), 0.f, 1.f);
        return mix(c, mix(letter, letterDeep, 0.45f * rise) * (0.94f + 0.1f * lit.at(p)), type);
    });
}

void vintage(Scene& scene) {
    const Palette& pal = scene.palette;
    Canvas& canvas = scene.canvas;
    Rng& rng = scene.rng;
    const Vec2 e = scene.extent();
    const float shortSide = scene.shortSide();
    const std::uint32_t ns = scene.noiseSeed;
    // An old print that fills the sheet to its edges: three faded inks on yellowed paper, the edges worn
    // and the sheet foxed; no border or caption, which only took room from the picture. Either a travel
    // poster (a sky over ranges of hills, the element large in front of them) or a botanical plate (the
    // element large and engraved, hatched on its shaded side, over a halftone medallion). On Black the inks
    // are light on a dark stock.
    const bool dark = pal.isDarkGround(), light = pal.isLightGround(), neutral = pal.isNeutral();
    const bool plate = rng.unit() < 0.45f;
    const Rgb cream{0.93f, 0.86f, 0.7f};
    // The paper keeps the colour's hue; only a little of the cream's warmth shows through.
    const Rgb paper = dark    ? mix(pal.tone(0.02f), Rgb{0.07f, 0.06f, 0.05f}, 0.4f)
                      : light ? mix(pal.tone(0.f), cream, 0.07f)
                              : mix(pal.tone(neutral ? 0.85f : 0.9f), cream, neutral ? 0.1f : 0.15f);
    // The inks, each faded towards the paper's warmth.
    Rgb keyInk = dark    ? mix(pal.glow(0.9f), cream, 0.35f)
                 : light ? Rgb{0.4f, 0.37f, 0.34f}
                         : mix(pal.tone(0.02f) * 0.55f, Rgb{0.2f, 0.15f, 0.1f}, 0.2f);
    Rgb colorInk = dark    ? pal.glow(0.45f) * 0.75f
                   : light ? pal.tone(1.f)
                           : mix(pal.tone(neutral ? 0.45f : 0.4f), cream * 0.6f, 0.15f);
    Rgb secondInk = dark      ? mix(pal.glow(0.4f), cream, 0.2f) * 0.6f
                    : light   ? pal.tone(1.f) * 0.85f
                    : neutral ? mix(pal.tone(0.62f), cream, 0.2f)
                              : mix(pal.accent(), cream, 0.45f);
    // Dark yellow inks print olive and mustard: there they keep their lightness but little of their colour,
    // a warm sepia on the yellow sheet; a pale yellow-green second ink turns golden instead of lime.
    const auto unmuddied = [](Rgb c) {
        Lch l = toOklch(c);
        const float h = std::fmod(l.h + 360.f, 360.f);
        if (h > 65.f && h < 135.f) {
            if (l.L < 0.72f)
                l.C *= 0.35f;
            else
                l.h = 80.f;
        }
        return fromOklch(l);
    };
    if (!dark && !light && !neutral) {
        keyInk = unmuddied(keyInk);
        colorInk = unmuddied(colorInk);
        secondInk = unmuddied(secondInk);
    }
    // Densities are lighter on White (a pale print) and dimmer on Black (light ink on dark stock).
    const float groundScale = dark ? 0.3f : light ? 0.85f : 1.f;

    // The picture runs to the sheet's edges.
    const Vec2 picMin{0.f, 0.f}, picMax = e;

    // The element: large, off centre, whole inside the picture.
    // The poster's figure is larger on a desktop frame, where the wide sheet left it looking small.
    Motif hero = scene.hero((plate ? rng.range(0.34f, 0.42f) : rng.range(0.26f, 0.36f)) *
                            mixf(1.f, 1.15f, scene.landscape));
    {
        const float pad = 0.05f * shortSide;
        const Vec2 lo = picMin + Vec2{pad, std::max(pad, mixf(0.22f * e.y, pad, scene.landscape))},
                   hi = picMax - Vec2{pad, pad};
        hero.radius = std::min(hero.radius, 0.5f * std::min(hi.x - lo.x, hi.y - lo.y) / 1.05f);
        const float reach = hero.radius * 1.05f;
        hero.centre = {std::clamp(hero.centre.x, lo.x + reach, std::max(lo.x + reach, hi.x - reach)),
                       std::clamp(hero.centre.y, lo.y + reach, std::max(lo.y + reach, hi.y - reach))};
    }
    const Vec2 toLight = Vec2{rng.unit() < 0.5f ? -1.f : 1.f, -1.2f} * (1.f / std::sqrt(2.44f));

    // The poster's land: three ranges below a horizon, each a ridge per column with a key line on top.
    const float horizon =
        mixf(hero.centre.y - 0.6f * hero.radius, picMax.y - 0.1f * hero.radius, rng.range(0.f, 0.6f));
    const float hillSpan = picMax.y - horizon;
    const float phase = rng.range(0.f, 50.f);
    const float hillTilt = rng.range(-0.12f, 0.12f) * e.y;
    std::vector<float> ridges[3];
    for (int k = 0; k < 3; ++k) {
        ridges[k].resize(std::size_t(canvas.width));
        const float base = horizon + hillSpan * (0.12f + 0.3f * float(k)),
                    amplitude = (0.22f - 0.05f * float(k)) * e.y * mixf(1.f, 0.6f, scene.landscape),
                    frequency = 1.6f + 1.3f * float(k);
        for (int x = 0; x < canvas.width; ++x) {
            const float px = canvas.columnX[std::size_t(x)];
            const float n = clamp01(
                0.5f + 1.5f * (fbm({px * frequency + phase, 3.f * float(k)}, 4, ns ^ 0x4111u) - 0.5f));
            ridges[k][std::size_t(x)] = base - amplitude * smoothstep(0.f, 1.f, n) +
                                        hillTilt * (px / e.x - 0.5f) * (1.f - 0.3f * float(k));
        }
    }
    // Above the highest ridge, less a pixel, no range shows.
    float landTop = e.y;
    for (const auto& ridge : ridges)
        for (const float y : ridge)
            landTop = std::min(landTop, y - 1.f / canvas.unitPx);
    const float depthScale = 1.f / (0.25f * hillSpan + 1e-4f);
    // The plate's medallion: a halftone disc whose dots fade out towards its rim.
    Vec2 medallion = hero.centre + Vec2{rng.range(-0.4f, 0.4f), rng.range(-0.4f, 0.1f)} * hero.radius;
    // Its ring stays whole on the sheet, clear of the worn edge: a ring cut by the frame looks cropped.
    const float ringRoom = 0.5f * std::min(e.x, e.y) - 0.06f * shortSide;
    const float medallionRadius = std::min(hero.radius * rng.range(1.05f, 1.3f), ringRoom);
    {
        const float reach = medallionRadius + 0.06f * shortSide;
        medallion = {std::clamp(medallion.x, reach, e.x - reach),
                     std::clamp(medallion.y, reach, e.y - reach)};
    }
    // Or an arched panel standing on the foot of the picture, its dots fading upwards.
    const bool archWanted = rng.unit() < 0.5f;
    // The element stands inside it: its arch's round head centred on or above the element's heart and
    // wide enough, by the element's own reach, that no part of it spills over the outline or its rules.
    const float archRise = hero.radius * rng.range(0.f, 0.2f);
    const float archShift = rng.range(-0.06f, 0.06f) * hero.radius;
    const float archHalf = std::max(hero.radius * rng.range(1.12f, 1.3f),
                                    elementReach(hero.element, 0.f) * hero.radius + archRise +
                                        std::abs(archShift) + 0.03f * shortSide);
    // A panel the sheet's edge would cut is not drawn: the round medallion serves there instead.
    const float archX = hero.centre.x + archShift;
    const bool arch =
        archWanted && archX - archHalf > 0.04f * shortSide && archX + archHalf < e.x - 0.04f * shortSide;
    const float archTop = hero.centre.y - archHalf - archRise;
    // Signed distance to the medallion's or the panel's outline.
    auto panelDistance = [&](Vec2 p) {
        if (!arch)
            return length(p - medallion) - medallionRadius;
        const Vec2 c{archX, archTop + archHalf};
        if (p.y < c.y)
            return length(p - c) - archHalf;
        return std::abs(p.x - archX) - archHalf;
    };
    const Vec2 shadowOffset = Vec2{-toLight.x, 0.6f} * (0.035f * shortSide);
    const int rayCount = 2 * (9 + rng.below(5));
    const Vec2 posterSun =
        hero.centre + Vec2{rng.range(-0.35f, 0.35f), rng.range(-0.35f, 0.05f)} * hero.radius;
    const float posterSunRadius = hero.radius * rng.range(1.15f, 1.35f);
    const Vec2 misregister = Vec2{rng.range(-1.f, 1.f), rng.range(-1.f, 1.f)} * 0.0022f;
    const float hatchAngle = rng.range(0.5f, 1.1f);

    const Vec2 hatchAxis{std::cos(hatchAngle), std::sin(hatchAngle)};

    // Smooth densities away from the element's edge, on a coarse grid: the sky's wash and clouds, the
    // medallion's fade, the cast shadow, the sheet's age.
    struct Smooth {
        float color, second, key, age, land, uneven;
    };
    const auto smooth = makeField<Smooth>(canvas, 4, [&](Vec2 p) {
        Smooth s{};
        if (plate) {
            const float inside = -panelDistance(p);
            s.second = arch ? coverage(-inside, canvas, 0.004f * canvas.unitPx) *
                                      (0.25f + 0.55f * smoothstep(archTop, picMax.y, p.y)) +
                                  0.04f
                            : 0.75f * smoothstep(0.f, 0.8f * medallionRadius, inside) + 0.04f;
            s.color = 0.06f + 0.06f * fbm(p * 3.f, 3, ns ^ 0x31u);
        } else {
            // Lighter towards the top (calm under the clock), deeper towards the horizon, a pale halo
            // behind the element, streaks of cloud in the second ink.
            const float down = smoothstep(picMin.y, horizon, p.y);
            const Vec2 d = (p - hero.centre) * (1.f / (1.6f * hero.radius));
            s.color = (0.14f + 0.42f * down) * (1.f - 0.55f * std::exp(-dot(d, d)));
            const float cloud = fbm(Vec2{p.x * 1.4f, p.y * 7.f}, 4, ns ^ 0xc1u);
            s.second = 0.6f * smoothstep(0.56f, 0.72f, cloud) * scene.calm(p) * (1.f - 0.6f * down);
        }
        // The ink lies unevenly, in broad patches, as an old press leaves it.
        const float uneven = fbm(p * 1.6f + Vec2{5.f, 9.f}, 3, ns ^ 0x3e55u) - 0.5f;
        // The element's solid takes a finer mottle of its own, so it is inked like the rest of the sheet.
        s.uneven = uneven + 0.8f * (fbm(p * 6.f + Vec2{2.f, 7.f}, 3, ns ^ 0x5e1du) - 0.5f);
        s.color = clamp01(s.color + 0.6f * uneven);
        s.second = clamp01(s.second * (1.f + 1.2f * uneven));
        s.key = 0.5f * coverage(hero.at(p - shadowOffset).distance, canvas, 0.06f * canvas.unitPx) *
                (plate ? 0.6f : 1.f);
        // Foxing blooms where the noise peaks, over a slow unevenness of the sheet.
        s.age = 0.8f * smoothstep(0.66f, 0.8f, fbm(p * 7.f, 4, ns ^ 0xf0u)) + 0.6f * fbm(p * 2.f, 3, ns);
        // The land's own unevenness of tone.
        s.land = plate ? 0.5f : fbm(p * 6.f, 2, ns ^ 0x90u);
        return s;
    });

    const float period = 0.0052f; // the screens' pitch: fine, so it reads as print, not as a pattern
    // Below a few pixels a cell the dots would alias into moire, so small frames print the dots' mean.
    // On White the grey dots over the whole sheet read as a mesh laid on it: there the ink lies flatter.
    const float resolved = smoothstep(2.5f, 5.f, period * canvas.unitPx) * (light ? 0.45f : 1.f);
    struct Screen {
        float cosine, sine;
    };
    const Screen keyScreen{std::cos(kPi / 4.f), std::sin(kPi / 4.f)},
        colorScreen{std::cos(kPi / 12.f), std::sin(kPi / 12.f)},
        secondScreen{std::cos(5.f * kPi / 12.f), std::sin(5.f * kPi / 12.f)};
    auto screenDot = [&](Vec2 p, const Screen& screen, float d) {
        d = clamp01(d);
        if (d < 0.002f)
            return 0.f;
        const Vec2 r =
            Vec2{screen.cosine * p.x - screen.sine * p.y, screen.sine * p.x + screen.cosine * p.y} *
            (1.f / period);
        if (resolved <= 0.f)
            return d * 0.92f;
        const Vec2 cell{fract(r.x) - 0.5f, fract(r.y) - 0.5f};
        const float inked =
            coverage((std::sqrt(dot(cell, cell)) - std::sqrt(d * (1.f / kPi))) * period, canvas);
        // Half the ink lies flat under the dots, as a press fills in: a bare screen of full-contrast dots
        // beat against any scaled view of the sheet into moire.
        return mixf(d * 0.92f, 0.55f * d * 0.92f + 0.45f * inked, resolved);
    };
    auto lay = [&](Rgb under, Rgb ink, float amount) {
        return dark ? mix(under, ink, amount) : mix(under, multiply(under, ink) * 1.08f, amount);
    };
    const Rgb fox{0.55f, 0.36f, 0.18f};
    // Beyond this the element is further than its solid's reach (0.02 of the shorter side) and its lines.
    const float heroReach = elementReach(hero.element, 0.025f * shortSide / hero.radius) * hero.radius;
    const Vec2 heroMin = hero.centre - Vec2{1.f, 1.f} * heroReach,
               heroMax = hero.centre + Vec2{1.f, 1.f} * heroReach;
    auto shade = [&](Vec2 p, int px, const Smooth& sm, Rgb sheet) {
        // Worn edges: the sheet browns and the ink thins in a ragged band along the edge.
        const float edge = std::min(std::min(p.x, e.x - p.x), std::min(p.y, e.y - p.y));
        const float ragged = 0.012f * shortSide * (0.4f + sm.age);
        // Only a trace of it: a strong band read as a cheap rectangular frame.
        const float worn = 0.35f * smoothstep(ragged + 0.02f * shortSide, 0.f, edge);
        Rgb c = sheet;
        {
            float color = sm.color, second = sm.second, key = sm.key;
            // Outside its frame the element is far off: its bound alone says so.
            const bool nearHero = p.x > heroMin.x && p.x < heroMax.x && p.y > heroMin.y && p.y < heroMax.y;
            const ShapeSample s = nearHero ? hero.at(p) : ShapeSample{1e9f, 0.5f};
            // Rules and ridge lines stop short of the element: seen through its openings or touching its
            // edge they read as crossing it.
            const float clearOfHero = smoothstep(0.006f * shortSide, 0.018f * shortSide, s.distance);
            // The land in front of the sky, each range deeper and with a key line along its top.
            // The poster's sun: a great disc of the second ink behind the element, setting behind the
            // ranges, so the figure stands against light as a travel poster's subject does.
            const Vec2 fromSun = p - posterSun;
            if (!plate && std::abs(fromSun.x) < posterSunRadius + 0.01f &&
                std::abs(fromSun.y) < posterSunRadius + 0.01f) {
                const float disc = coverage(length(fromSun) - posterSunRadius, canvas);
                second = mixf(second, 0.62f + 0.2f * sm.uneven, disc);
                color = mixf(color, 0.05f, disc);
            }
            if (!plate && p.y > landTop) {
                for (int k = 0; k < 3; ++k) {
                    const float ridge = ridges[k][std::size_t(px)];
                    const float land = coverage(ridge - p.y, canvas);
                    if (land <= 0.f)
                        continue;
                    const float depth = clamp01((p.y - ridge) * depthScale);
                    const float tone = k == 1 ? 1.f - sm.land : sm.land;
                    const float kc = k == 0 ? 0.5f : k == 1 ? 0.2f : 0.75f;
                    const float ks = k == 1 ? 0.7f : 0.1f;
                    const float kk = 0.08f + 0.2f * float(k) + 0.2f * depth + 0.15f * (tone - 0.5f);
                    color = mixf(color, kc, land);
                    second = mixf(second, ks, land);
                    key = mixf(key, std::max(kk, key), land);
                    key =
                        std::max(key, coverage(std::abs(p.y - ridge) - 0.0011f, canvas) * 2.f * clearOfHero);
                }
            }
            color *= groundScale;
            second *= groundScale;
            key *= groundScale;
            // The element: solid colour, key shading from its facets and the light, an inner shade at the
            // rim, and on the plate engraved hatching on the shaded side; a key line round it.
            float keyLine = 0.f, hatch = 0.f;
            if (s.distance < 0.02f * shortSide) {
                const float body = coverage(s.distance, canvas);
                const float bodyColor = std::abs(s.distance) > 0.004f
                                            ? body
                                            : coverage(hero.at(p - misregister).distance, canvas);
                const float side = dot((p - hero.centre) * (1.f / hero.radius), toLight);
                const float rim = smoothstep(-0.05f * hero.radius, 0.f, s.distance);
                const float shading = clamp01(0.28f - 0.35f * side + 0.8f * (0.5f - s.shade) + 0.3f * rim) *
                                      (dark ? 0.6f : 1.f);
                // Its solid is screened and mottled like the ground, fuller towards the light, thinner in
                // its shade (on the dark stock, the light ink runs from near full to a trace).
                const float lit = clamp01(0.5f + 0.6f * side - 0.4f * (0.5f - s.shade));
                const float solid = dark ? 0.18f + 0.6f * lit : 0.74f + 0.26f * lit;
                color = mixf(color, clamp01(solid + 0.45f * sm.uneven), bodyColor);
                second = mixf(second, 0.f, body);
                if (plate) {
                    const float u = dot(p, hatchAxis) / 0.006f;
                    hatch =
                        coverage((std::abs(fract(u) - 0.5f) - 0.5f * clamp01(shading * 1.2f - 0.1f)) * 0.006f,
                                 canvas) *
                        body;
                    key = mixf(key, 0.25f * shading, body);
                } else {
                    key = mixf(key, shading, body);
                }
                keyLine = coverage(std::abs(s.distance) - 0.0018f, canvas);
            }
            // The arched panel is framed by a double rule, a firm one and a fine one inside it, as an
            // engraver frames a plate; the round medallion only fades out, as a ring round the element read
            // as an icon.
            if (plate) {
                const float panel = panelDistance(p);
                if (arch)
                    keyLine =
                        std::max({keyLine,
                                  0.85f * clearOfHero *
                                      coverage(std::abs(panel - 0.012f * shortSide) - 0.0018f, canvas),
                                  0.7f * clearOfHero *
                                      coverage(std::abs(panel - 0.003f * shortSide) - 0.0007f, canvas)});
                // Inside the round medallion the second ink lies in a sunburst of rays from behind the
                // element, alternately full and thin, so the medallion glows round it.
                if (!arch && panel < 0.f && second > 0.002f) {
                    const Vec2 d = p - medallion;
                    const float turns = (fastAtan2(d.y, d.x) * (1.f / kTau) + 0.5f) * float(rayCount);
                    const float edge = (std::abs(fract(turns) - 0.5f) - 0.25f) * kTau / float(rayCount) *
                                       std::max(length(d), 1e-4f);
                    second *= 0.5f + 0.7f * coverage(edge, canvas) *
                                         smoothstep(0.12f, 0.45f, length(d) / medallionRadius);
                }
            }
            const float colorDot = screenDot(p + misregister, colorScreen, color);
            const float secondDot = screenDot(p, secondScreen, second);
            const float keyDot = screenDot(p, keyScreen, key);
            Rgb printed = lay(c, colorInk, colorDot * 0.9f);
            printed = lay(printed, secondInk, secondDot * 0.85f);
            printed = mix(printed, keyInk, std::max({keyDot * 0.85f, hatch * 0.8f, keyLine * 0.92f}));
            c = mix(c, printed, 1.f - 0.5f * worn);
        }
        // Age: blooms, a browned edge, a little lost chroma; no specks, which read as dust on the print.
        // The age warms the print only a little: more turned every hue towards a muddy brown.
        const float ageWarm = dark || neutral ? 0.2f : 0.35f;
        c = mix(c, multiply(c, fox) * 1.5f,
                ageWarm * (0.16f * clamp01(sm.age - 0.35f) + (light ? 0.15f : 0.45f) * worn));
        const float grey = luma(c);
        c = mix(Rgb{grey, grey, grey}, c, neutral ? 0.85f : 0.93f);
        return Rgb{c.r * (1.f + 0.02f * ageWarm) + 0.015f, c.g + 0.01f,
                   c.b * (1.f - 0.05f * ageWarm) + 0.01f} *
               (light ? 0.985f + 0.015f * sm.age : 0.93f + 0.07f * sm.age);
    };
    // The smooth field's column steps worked out once, its row step once a row.
    const auto columns = smooth.columnSteps(canvas);
    parallelRows(canvas.threads, canvas.height, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const float py = canvas.rowY(y);
            const auto row = smooth.rowStep(canvas, y);
            // Rainbow paper turns down the sheet: its colour is worked out once a row.
            const Rgb sheet =
                pal.isRainbow() ? mix(rainbowHue(pal, py / e.y, 0.9f, 0.05f), cream, 0.3f) : paper;
            Rgb* out = &canvas.at(0, y);
            for (int x = 0; x < canvas.width; ++x)
                out[x] = shade({canvas.columnX[std::size_t(x)], py}, x,
                               smooth.blend(columns[std::size_t(x)], row), sheet);
        }
    });
}

void neon(Scene& scene) {
    const Palette& pal = scene.palette;
    Canvas& canvas = scene.canvas;
    Rng& rng = scene.rng;
    const Vec2 e = scene.extent();
    const Rgb night = pal.night();
    // One sign at the focus and a few small ones, each whole inside the frame and clear of the sign,
    // mounted on a brick wall the tubes light.
    // Half the signs are boxed in by a second tube in the other colour, a rounded frame; the sign is
    // smaller then, and the box is kept whole below the clock and inside the frame.
    const bool boxed = rng.unit() < 0.5f;
    Motif hero = scene.hero(boxed ? 0.25f : 0.33f);
    const Vec2 box = Vec2{1.f, 1.f} * (hero.radius * 1.12f + rng.range(0.05f, 0.08f) * scene.shortSide());
    const float boxRound = rng.range(0.03f, 0.1f) * scene.shortSide();
    if (boxed) {
        const float margin = 0.04f * scene.shortSide(), top = mixf(0.22f * e.y, margin, scene.landscape);
        hero.centre = {std::clamp(hero.centre.x, margin + box.x, e.x - margin - box.x),
                       std::clamp(hero.centre.y, top + box.y, e.y - margin - box.y)};
    }
    auto boxDistance = [&](Vec2 p) {
        const Vec2 q{std::abs(p.x - hero.centre.x) - box.x + boxRound,
                     std::abs(p.y - hero.centre.y) - box.y + boxRound};
        return std::abs(length(Vec2{std::max(q.x, 0.f), std::max(q.y, 0.f)}) +
                        std::min(std::max(q.x, q.y), 0.f) - boxRound);
    };
    std::vector<Motif> tubes = {hero};
    // Two or three: more cluttered the wall round the sign.
    const int extra = 2 + rng.below(2);
    for (int tries = 0; tries < 40 && int(tubes.size()) < 1 + extra; ++tries) {
        const float r = rng.range(0.045f, 0.09f) * scene.shortSide();
        const Motif m = scene.keepInFrame(
            {scene.params.element,
             {rng.range(0.f, 1.f) * e.x, rng.range(mixf(0.3f, 0.f, scene.landscape), 1.f) * e.y},
             r,
             rng.range(-0.5f, 0.5f)});
        bool clear = !boxed || std::abs(m.centre.x - hero.centre.x) > box.x + 1.3f * m.radius + 0.03f ||
                     std::abs(m.centre.y - hero.centre.y) > box.y + 1.3f * m.radius + 0.03f;
        for (const Motif& other : tubes)
            clear = clear && length(m.centre - other.centre) > 1.25f * (m.radius + other.radius) + 0.04f;
        if (clear)
            tubes.push_back(m);
    }
    const bool lightGround = pal.isLightGround(), dark = pal.isDarkGround();
    // On the White wall grey light would only smudge it: the signs there are daylit coloured glass in
    // neighbouring hues, muted enough that the wall stays white, their light a pale tint on it.
    const float glassHue = lightGround ? rng.range(0.f, 360.f) : 0.f;
    const Rgb colors[] = {lightGround ? fromOklch({0.56f, 0.12f, glassHue}) : pal.glow(0.45f),
                          lightGround       ? fromOklch({0.62f, 0.1f, glassHue + 35.f})
                          : pal.isNeutral() ? pal.glow(0.7f)
                                            : pal.accent(),
                          lightGround ? fromOklch({0.62f, 0.1f, glassHue + 20.f}) : pal.glow(0.75f),
                          lightGround ? fromOklch({0.62f, 0.1f, glassHue - 20.f}) : pal.glow(0.3f)};
    // Dark yellows and oranges turn olive and mustard: there the wall keeps its lightness but little of
    // its colour, a sooty brick the tubes' own light tints.
    const auto unmuddied = [](Rgb c) {
        Lch l = toOklch(c);
        const float h = std::fmod(l.h + 360.f, 360.f);
        if (h > 65.f && h < 125.f)
            l.C *= 0.45f;
        return fromOklch(l);
    };
    const Rgb brick = lightGround
                          ? pal.tone(0.f)
                          : unmuddied(mix(night, pal.tone(0.2f), dark ? 0.3f : 0.35f) * (dark ? 0.7f : 0.8f));
    const Rgb mortar = lightGround ? pal.tone(0.2f) : night * (pal.isRainbow() ? 0.25f : 0.45f);
    const float course = rng.range(0.028f, 0.038f), length_ = course * rng.range(2.6f, 3.2f), joint = 0.0018f;
    const Vec2 bond{rng.range(0.f, 1.f), rng.range(0.f, 1.f)};
    const Scene::Light ambient = scene.light();
    const float washX = e.x * (rng.unit() < 0.5f ? rng.range(-0.1f, 0.25f) : rng.range(0.75f, 1.1f));
    const float washWidth = rng.range(0.3f, 0.55f) * e.x, washStrength = rng.range(0.35f, 0.75f);
    // The light on the wall: the tubes' own, falling off with distance, and the room's; worked out coarsely.
    struct Spill {
        Rgb color;
        float amount, wall;
    };
    const auto spill = makeField<Spill>(canvas, 8, [&](Vec2 p) {
        Rgb c{0, 0, 0};
        float total = 0;
        for (std::size_t i = 0; i < tubes.size(); ++i) {
            // From the sign's middle rather than its outline: a smooth pool, whatever the shape.
            const float d = std::max(0.f, length(p - tubes[i].centre) - 0.6f * tubes[i].radius);
            const float w =
                std::exp(-d / (0.22f * tubes[i].radius / tubes[0].radius + 0.03f)) * (i == 0 ? 1.f : 0.5f);
            c = c + colors[i % 4] * w;
            total += w;
        }
        // A wash of light from above at one side of the wall, and the room's uneven light.
        const float wash = washStrength * std::exp(-std::pow((p.x - washX) / washWidth, 2.f));
        const float wall = lightGround       ? 0.96f + 0.04f * ambient.at(p)
                           : pal.isRainbow() ? 0.45f + 0.35f * ambient.at(p) + 0.3f * wash
                                             : 0.3f + 0.6f * ambient.at(p) + wash;
        return Spill{total > 0 ? c * (1.f / total) : c, std::min(1.f, total), wall};
    });
    const std::uint32_t ns = scene.noiseSeed;
    // Rainbow bricks: the finish already turns the hues down and across the frame, so each brick only
    // strays a little from its neighbours; the faces are tabulated by the brick's hash.
    std::array<Rgb, 256> rainbowFaces{};
    if (pal.isRainbow())
        for (std::size_t i = 0; i < rainbowFaces.size(); ++i)
            rainbowFaces[i] = rainbowHue(pal, 0.25f * ((float(i) + 0.5f) / 256.f - 0.5f), 0.42f, 0.11f);
    const float wallShine = pal.isRainbow() ? 0.12f : dark ? 0.3f : 0.5f;
    std::vector<Field<Spill>::Step> spillColumns(std::size_t(canvas.width));
    for (int x = 0; x < canvas.width; ++x)
        spillColumns[std::size_t(x)] = spill.step(canvas.columnX[std::size_t(x)], spill.width);
    parallelRows(canvas.threads, canvas.height, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const float py = canvas.rowY(y);
            // Running bond: each course offset by half a brick.
            const float row = floorOf(py / course + bond.y);
            const float dy = std::abs(fract(py / course + bond.y) - 0.5f) * course;
            const float rowShift = bond.x + 0.5f * float(int(row) & 1);
            const float calm = scene.calm({0.f, py});
            const auto spillRow = spill.step(py, spill.height);
            Rgb* out = &canvas.at(0, y);
            // A brick's tint and face change only from brick to brick along the row.
            int brickColumn = std::numeric_limits<int>::min();
            float tint = 0.f;
            Rgb face = brick;
            for (int x = 0; x < canvas.width; ++x) {
                const float px = canvas.columnX[std::size_t(x)];
                const float shifted = px * (1.f / length_) + rowShift;
                const float column = floorOf(shifted);
                if (int(column) != brickColumn) {
                    brickColumn = int(column);
                    tint = (lightGround ? 0.97f : 0.88f) +
                           (lightGround ? 0.03f : 0.24f) * hashUnit(brickColumn, int(row), ns);
                    if (pal.isRainbow())
                        face = rainbowFaces[hash2(brickColumn, int(row), ns ^ 0x3c3cu) >> 24];
                }
                const float dx = std::abs(fract(shifted) - 0.5f) * length_;
                const float inBrick =
                    coverage(std::max(dx - 0.5f * length_ + joint, dy - 0.5f * course + joint), canvas);
                Rgb c = mix(mortar, face * tint, mixf(1.f, inBrick, 0.4f + 0.6f * calm));
                const Spill s = spill.blend(spillColumns[std::size_t(x)], spillRow);
                c = c * s.wall;
                out[x] = lightGround ? mix(c, mix(c, s.color, 0.3f), 0.25f * s.amount)
                                     : pal.shine(c, s.color, wallShine * s.amount);
            }
        }
    });
    // The small signs' halos reach a fraction as far as the main one's, so they are drawn with a margin
    // to match: the halo's reach is what the drawing costs.
    const std::vector<Motif> main(tubes.begin(), tubes.begin() + 1), small(tubes.begin() + 1, tubes.end());
    const Fade fade;
    auto paint = [&](int i, ShapeSample s, Vec2 p, Rgb under) {
        const float scale = tubes[std::size_t(i)].radius / tubes[0].radius;
        Rgb tube = colors[i % 4];
        if (i == 0 && boxed) {
            const float frame = boxDistance(p);
            if (frame < std::abs(s.distance)) {
                s.distance = frame;
                tube = colors[1];
            }
        }
        const float core = coverage(std::abs(s.distance) - (lightGround ? 0.0048f : 0.0035f) * scale, canvas);
        // glowAround's halo, its exponentials read from a table: two per pixel over the halo's reach cost.
        const float d = std::max(0.f, std::abs(s.distance) - 0.0035f * scale);
        const float halo = 0.7f * fade(d / (0.008f * scale)) + 0.35f * fade(d / (0.05f * scale));
        if (lightGround) {
            // Daylit glass: a tinted bloom close to the tube, the tube in its colour with a pale line of
            // light along its middle.
            const Rgb lit =
                mix(under, mix(under, tube, 0.3f), std::min(1.f, halo) * (0.4f + 0.6f * scene.calm(p)));
            const float middle = coverage(std::abs(s.distance) - 0.0012f * scale, canvas);
            return mix(lit, mix(tube, Rgb{1, 1, 1}, 0.55f * middle), core);
        }
        const Rgb lit = pal.shine(under, tube, std::min(1.f, halo * 0.9f) * (0.4f + 0.6f * scene.calm(p)));
        return mix(lit, mix(tube, Rgb{1, 1, 1}, 0.65f), core);
    };
    drawMotifs(canvas, main, boxed ? 0.3f : 0.22f, paint);
    drawMotifs(canvas, small, 0.08f,
               [&](int i, ShapeSample s, Vec2 p, Rgb under) { return paint(i + 1, s, p, under); });
}

void retro(Scene& scene) {
    const Palette& pal = scene.palette;
    Canvas& canvas = scene.canvas;
    const Vec2 e = scene.extent();
    // A desktop frame is short: its horizon sits lower, so the sun above it can still be large.
    const float horizon =
        e.y * scene.rng.range(mixf(0.44f, 0.62f, scene.landscape), mixf(0.8f, 0.84f, scene.landscape));
    // The sun rises at most until its top is a margin below the clock (the frame's top on a desktop).
    const float sky = mixf(0.2f * e.y, 0.05f * scene.shortSide(), scene.landscape);
    // Small enough to stand whole between the horizon and the clock.
    const float sunRadius = std::min(scene.rng.range(mixf(0.15f, 0.26f, scene.landscape), 0.42f) *
                                         scene.shortSide() * mixf(1.f, 0.9f, scene.landscape),
                                     (horizon - sky) / 2.2f);
    // On a phone the sun keeps to one side, the planet to the other.
    const float sunX = scene.landscape > 0.5f    ? scene.rng.range(0.28f, 0.45f)
                       : scene.rng.unit() < 0.5f ? scene.rng.range(0.05f, 0.35f)
                                                 : scene.rng.range(0.65f, 0.95f);
    // The element stands whole above the horizon, its lower bands cut, not sunk: a shape cut by the horizon
    // read as clipped.
    // It sits low, just clear of the horizon, as a setting sun does: high up it read as floating.
    const float rise = std::min(1.05f + 0.7f * scene.rng.range(0.f, 1.f), (horizon - sky) / sunRadius - 1.f);
    // Whole inside the frame, sides included.
    const float sunCentreX =
        std::clamp(e.x * sunX, 1.05f * sunRadius + 0.03f * e.x, e.x - 1.05f * sunRadius - 0.03f * e.x);
    // The draw that once tilted the sun, still taken so every seed keeps the rest of its scene.
    scene.rng.range(-0.3f, 0.3f);
    // Where the element's outline ends below its centre (in radii): many stop well short of the unit
    // circle, and set by the circle they hung far above the horizon.
    float foot = 0.f;
    for (int j = 0; j < 40; ++j)
        for (int i = 0; i < 40; ++i) {
            const Vec2 q{(float(i) + 0.5f) / 20.f - 1.f, (float(j) + 0.5f) / 20.f - 1.f};
            if (elementShape(scene.params.element, q).distance < 0.f)
                foot = std::max(foot, q.y + 0.025f);
        }
    foot = std::clamp(foot, 0.3f, 1.f);
    const Motif sun = scene.precomputed({scene.params.element,
                                         {sunCentreX, horizon - sunRadius * (rise - 1.f + foot)},
                                         sunRadius,
                                         // Upright, so its bands lie square across it: on a tilted
                                         // shape the lowest band ran aslant.
                                         0.f});
    // A small planet hangs high on the other side of the sky.
    // Never a rival to the sun.
    const float planetRadius = std::min(scene.rng.range(0.04f, 0.11f) * scene.shortSide(), 0.4f * sunRadius);
    Vec2 planet{sun.centre.x < 0.5f * e.x ? e.x * scene.rng.range(0.6f, 0.88f)
                                          : e.x * scene.rng.range(0.12f, 0.4f),
                mixf(sky + 2.f * planetRadius, horizon - 0.15f * e.y, scene.rng.range(0.f, 0.6f))};
    // Clear of the sun: pushed out sideways to its own side of the sky.
    const float clearance = 1.15f * sunRadius + 2.5f * planetRadius;
    if (length(planet - sun.centre) < clearance) {
        const float side = planet.x < sun.centre.x ? -1.f : 1.f;
        planet.x = sun.centre.x + side * clearance;
        if (planet.x < 2.f * planetRadius || planet.x > e.x - 2.f * planetRadius)
            planet.x = sun.centre.x - side * clearance;
    }
    // With no room on either side the sky keeps no planet.
    const bool planetShows = planet.x > 2.f * planetRadius && planet.x < e.x - 2.f * planetRadius;
    const Vec2 planetLight = Vec2{sun.centre.x - planet.x, sun.centre.y - planet.y} *
                             (planetRadius * 0.5f / std::max(1e-3f, length(sun.centre - planet)));
    // Mountains on either side of the sun, their ridges from seeded noise.
    const float ridgeHeight = scene.rng.range(0.08f, 0.3f) * e.y;
    const std::uint32_t ridgeSeed = scene.noiseSeed + 5;
    const bool lightGround = pal.isLightGround();
    // On White the mountains stand darker than the pale sky, as a print's grey, not as snow against grey.
    const Rgb mountain = pal.tone(lightGround ? 0.75f : 0.15f);
    std::vector<float> ridgeNoise(std::size_t(canvas.width));
    for (int x = 0; x < canvas.width; ++x)
        ridgeNoise[std::size_t(x)] = fbm({(float(x) + 0.5f) / canvas.unitPx * 6.f, 0.f}, 4, ridgeSeed);
    const Rgb skyTop = pal.tone(0.04f), skyLow = pal.tone(pal.isDarkGround() ? 0.15f
                                                          : lightGround      ? 0.35f
                                                                             : 0.5f);
    const bool dark = pal.isDarkGround();
    // On White a pale grey sun would wash out: it is inked, a slate disc fading to the accent.
    Rgb sunTop = dark              ? pal.glow(0.8f)
                 : lightGround     ? mix(pal.tone(1.f), pal.accent(), 0.45f)
                 : pal.isNeutral() ? pal.tone(1.f)
                                   : pal.glow(0.95f),
        sunLow = dark              ? pal.glow(0.2f)
                 : lightGround     ? pal.accent() * 0.8f
                 : pal.isNeutral() ? pal.tone(0.7f)
                                   : pal.accent();
    // The sun burns golden rather than lime against the yellow sky.
    sunTop = goldenOnYellow(scene, sunTop, 90.f);
    sunLow = goldenOnYellow(scene, sunLow, 90.f);
    const Rgb floorTone = pal.tone(0.08f), gridTone = pal.glow(0.6f);
    const float vanishX = sun.centre.x;
    const bool water = scene.rng.unit() < 0.4f; // a sea instead of the grid floor
    const Scene::Light afterglow = scene.light();
    const bool massifRight = scene.rng.unit() < 0.5f; // the mountains rise towards one side
    // Half the skies carry a sunburst of crisp, pale rays fading out from the sun; the others are banded
    // in flat steps, as a screen print lays a sunset.
    const bool rays = scene.rng.unit() < 0.5f;
    const float skyTilt = scene.rng.range(-0.5f, 0.5f);
    const float rayCount = float(10 + 2 * scene.rng.below(6)), rayTurn = scene.rng.unit();
    const int steps = 5 + scene.rng.below(4);
    const Rgb rayTone = lightGround ? skyLow : mix(sunTop, skyLow, 0.35f);
    // 1 below the sun, falling off across the frame.
    auto sunSide = [&](Vec2 p) {
        const float off = clamp01(1.f - std::abs(p.x - sun.centre.x) / (0.7f * e.x));
        return off * off;
    };
    // The sky with its sun, clouds and mountains, for a point above the horizon.
    // The sky's smooth light: deep overhead, warming towards the horizon, brightest round the sun.
    auto skyLight = [&](Vec2 p) {
        // The light falls a little aslant, deeper on one side of the sky.
        const float height = clamp01((p.y + skyTilt * (p.x - 0.5f * e.x)) / horizon);
        Rgb c = mix(skyTop, skyLow, height * height);
        const Vec2 fromSun = p - sun.centre;
        // The sun lights its side of the sky.
        c = mix(c, lightGround ? skyLow : sunLow,
                (dark ? 0.28f : 0.55f) * std::exp(-dot(fromSun, fromSun) / (sunRadius * sunRadius * 9.f)));
        c = mix(c, skyLow, 0.25f * sunSide(p) + (dark ? 0.55f : 0.75f) * afterglow.at(p));
        // A band of afterglow just above the horizon, in the sun's lower colour.
        const float glow = std::exp(-std::abs(horizon - p.y) / (0.06f * e.y));
        c = mix(c, lightGround ? skyLow : sunLow, (dark ? 0.2f : 0.35f) * glow * sunSide(p));
        // A close halo round the sun's own outline, so it burns in the sky rather than lying on it as a
        // cut-out; the floor mirrors it too.
        const float off = std::max(0.f, sun.at(p).distance);
        return mix(c, lightGround ? sunLow : sunTop,
                   (dark ? 0.12f : 0.42f) * std::exp(-off / ((dark ? 0.12f : 0.22f) * sunRadius)));
    };
    const auto skyField = makeField<Rgb>(canvas, 4, skyLight);
    // Beyond this the sun's shape is more than a pixel away.
    const float sunReach = elementReach(sun.element, 0.01f / sun.radius) * sun.radius;
    const Fade fade;
    // The mountains' ridge above column x.
    auto ridgeAt = [&](float x) {
        const float away = clamp01(std::abs(x - sun.centre.x) / (sunRadius * 1.6f));
        const float noise = ridgeNoise[std::size_t(std::min(canvas.width - 1, int(x * canvas.unitPx)))];
        const float massif = massifRight ? x / e.x : 1.f - x / e.x;
        return horizon - ridgeHeight * (0.3f + 0.7f * away) * (0.2f + 1.4f * massif) * noise * noise;
    };
    // The sky at a point above the horizon; without its figures (the sun, the planet, the mountains) for the
    // floor's coarse mirror, whose blocky cells would stair-step their crisp edges.
    auto skyAt = [&](Vec2 p, Rgb c, bool figures) {
        const Vec2 fromSun = p - sun.centre;
        if (rays) {
            const float turn = fastAtan2(fromSun.y, fromSun.x) * (rayCount / kTau) + rayTurn;
            const float distance = length(fromSun);
            // Edges a pixel wide at any distance from the sun; the rays fade out over the sky.
            const float ray =
                coverage((std::abs(fract(turn) - 0.5f) - 0.22f) * distance * (kTau / rayCount), canvas);
            c = mix(c, rayTone, ray * (dark ? 0.12f : 0.2f) * fade(distance / (2.5f * sunRadius)));
        } else {
            // Flat steps of the sky's own ramp, darker with height, their edges a pixel wide.
            const float h = clamp01((horizon - p.y) / (horizon - 0.5f * sky));
            const float f = h * float(steps);
            const float edge =
                clamp01((fract(f) - 1.f) * (horizon - 0.5f * sky) * canvas.unitPx / float(steps) + 1.f);
            const float step = (floorOf(f) + edge) / float(steps);
            c = mix(c, skyTop, 0.22f * step);
        }
        if (!figures)
            return c;
        // Outside the sun's frame its shape is far off.
        const Vec2 fromCentre = p - sun.centre;
        const ShapeSample s = std::abs(fromCentre.x) < sunReach && std::abs(fromCentre.y) < sunReach
                                  ? sun.at(p)
                                  : ShapeSample{1e9f, 0.5f};
        const float v = clamp01((p.y - (sun.centre.y - sun.radius)) / (2.f * sun.radius));
        // The sun stands whole: bands cut out of it left its fragments floating in the sky. Its lower half
        // carries opaque stripes of a deeper tone instead, widening towards the horizon, so the screen
        // print's bands read as laid on, never as slices.
        // At most about half of a band is stripe, so the foot of the shape stays its own colour and does
        // not read as cut off flat.
        // On Black the stripes stay as wide as before, so the frame still reads black.
        const float stripe = v > 0.5f ? 0.9f - (v - 0.5f) * (dark ? 1.1f : 0.8f) : 2.f;
        const float band =
            v > 0.5f ? coverage((fract((v - 0.5f) * 7.f) - stripe) * (2.f * sun.radius / 7.f), canvas) : 1.f;
        const Rgb face = mix(sunTop, sunLow, v);
        const Rgb stripeTone = dark ? mix(face, sunLow, 0.55f) * 0.82f : mix(face, sunLow, 0.45f) * 0.88f;
        c = mix(c, mix(stripeTone, face, band), coverage(s.distance, canvas));
        // The planet is lit on the side facing the sun: a bright disc less a shadowed one.
        const Vec2 fromPlanet = p - planet;
        if (planetShows && std::abs(fromPlanet.x) < 2.f * planetRadius &&
            std::abs(fromPlanet.y) < 2.f * planetRadius) {
            // One sphere lit from the sun's side, its terminator soft: a bright disc less a dark one read
            // as two discs overlapping.
            const float disc = coverage(length(fromPlanet) - planetRadius, canvas);
            if (disc > 0.f) {
                const Vec2 q = fromPlanet * (1.f / planetRadius);
                const float z = std::sqrt(std::max(0.f, 1.f - dot(q, q)));
                const Vec2 l = planetLight * (1.f / (0.5f * planetRadius));
                const float lit = smoothstep(-0.15f, 0.45f, 0.85f * dot(q, l) + 0.5f * z);
                c = mix(c, mix(mix(c, skyTop, 0.5f), sunTop, lit), disc * 0.92f);
            }
        }
        return mix(c, mountain, coverage(ridgeAt(p.x) - p.y, canvas));
    };
    // The floor is glossy: it mirrors the whole sky, squeezed into its depth, softly enough to be worked
    // out on a coarse grid; all but the mountains, whose crisp edge is mirrored per pixel.
    const float squeeze = horizon / (e.y - horizon + 0.001f);
    auto mirrored = [&](Vec2 p) {
        return Vec2{p.x, std::max(0.f, horizon - std::max(0.f, p.y - horizon) * squeeze - 1e-4f)};
    };
    const auto reflection = makeField<Rgb>(canvas, 4, [&](Vec2 p) {
        const Vec2 m = mirrored(p);
        return skyAt(m, skyLight(m), false);
    });
    // Both coarse fields share their cells: each column's and row's step is worked out once.
    auto shade = [&](Vec2 p, Rgb light, Rgb reflected) {
        if (p.y < horizon)
            return skyAt(p, light, true);
        // The mirrored ridge, its edge a pixel wide on the floor, where the sky is squeezed.
        const Rgb mirror =
            mix(reflected, mountain, coverage((ridgeAt(p.x) - mirrored(p).y) / squeeze, canvas));
        const float depth = (p.y - horizon) / (e.y - horizon + 0.001f);
        // The floor catches the sky's light as well as the sun's.
        const Rgb lit = mix(floorTone, skyLow, 0.15f * sunSide(p) + (dark ? 0.45f : 0.6f) * afterglow.at(p));
        if (water) {
            // Still water: the sun mirrored in broken horizontal streaks.
            // Mirrored straight down: a sideways ripple per row left stair-steps along its edge.
            const Vec2 mirrored{p.x, 2.f * horizon - p.y};
            const float streak = smoothstep(-0.3f, 0.6f, std::sin(p.y * 260.f * (1.f + depth)));
            const Rgb sea = mix(mirror * (lightGround ? 0.94f : 0.7f), lit, 0.3f + 0.5f * std::sqrt(depth));
            // The mirrored sun is soft-edged and its streaks only dim it, so it reads as a reflection
            // broken by ripples rather than as hard-edged bars.
            const float soft = 1.f + 0.006f * canvas.unitPx;
            return mix(sea, sunLow,
                       coverage(sun.at(mirrored).distance, canvas, soft) * (0.55f + 0.45f * streak) *
                           (0.8f - 0.5f * depth));
        }
        const float z = 1.f / (depth + 0.04f);
        const float gx = (p.x - vanishX) * z * 2.f;
        // The distance to a converging line across it, not along the row: near the horizon the outer lines
        // lie almost flat, and measured along the row they thinned into stair-steps.
        const float slope = (p.x - vanishX) * 2.f * z * z / (e.y - horizon + 0.001f);
        const float lineX = std::abs(fract(gx) - 0.5f) / std::sqrt(4.f * z * z + slope * slope);
        const float lineZ = std::abs(fract(z * 0.5f) - 0.5f) / (z * z * 0.5f) * (e.y - horizon);
        // Near the horizon the converging lines would crowd into moiré: they fade in from it.
        const float grid = std::max(coverage(lineX - 0.0012f, canvas) * smoothstep(0.f, 0.06f, depth),
                                    coverage(lineZ - 0.0012f, canvas) * smoothstep(0.f, 0.1f, depth));
        // The sun's light runs down the floor towards the viewer.
        const float across = (p.x - sun.centre.x) / (sunRadius * (1.f + 2.f * depth));
        const float path = fade(across * across);
        const Rgb gloss = mix(lit, mirror, (dark ? 0.15f : 0.3f) * (1.f - 0.6f * depth));
        // On Black the lines, now their full width to the horizon, are a little dimmer, so the frame
        // still reads black.
        return mix(mix(gloss, sunLow, 0.3f * path), gridTone,
                   grid * (0.4f + 0.6f * depth) * (dark ? 0.75f : 1.f));
    };
    const auto columns = skyField.columnSteps(canvas);
    parallelRows(canvas.threads, canvas.height, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const float py = canvas.rowY(y);
            const auto row = skyField.rowStep(canvas, y);
            const bool sky = py < horizon;
            Rgb* out = &canvas.at(0, y);
            for (int x = 0; x < canvas.width; ++x) {
                const auto& column = columns[std::size_t(x)];
                out[x] =
                    shade({canvas.columnX[std::size_t(x)], py}, sky ? skyField.blend(column, row) : Rgb{},
                          sky ? Rgb{} : reflection.blend(column, row));
            }
        }
    });
}

void cubist(Scene& scene) {
    const Palette& pal = scene.palette;
    Canvas& canvas = scene.canvas;
    Rng& rng = scene.rng;
    const Vec2 e = scene.extent();
    const float S = scene.shortSide();
    // A cubist canvas: overlapping translucent planes, each brushed from a lit edge to a shaded one, massed
    // round the element, which is seen from several viewpoints at once: one view painted solid in the
    // planes' own light, the others laid over it as veils and broken outlines. Contours are drawn in a
    // dark line that breaks off, and some plane edges dissolve into their neighbours, as a painter's do.
    const Motif first = scene.hero(0.3f);
    const float R = first.radius;
    const float baseAngle = rng.range(-0.3f, 0.3f);
    std::vector<Motif> views = {scene.precomputed(Motif(first.element, first.centre, R, baseAngle))};
    for (int k = 1; k < 3; ++k) {
        const float turn = (k == 1 ? 1.f : -1.f) * rng.range(0.35f, 0.6f);
        const float away = rng.range(0.f, kTau);
        const Vec2 shift = Vec2{std::cos(away), std::sin(away)} * (R * rng.range(0.14f, 0.24f));
        // The same shape turned and scaled: the first view's precomputed grid serves it too.
        Motif view = scene.keepInFrame(
            Motif(first.element, first.centre + shift, R * rng.range(0.86f, 1.f), baseAngle + turn));
        view.grid = views[0].grid;
        views.push_back(view);
    }
    const Vec2 focus = first.centre;
    // The other views show only on one side of a line through the element, as facets of it turned to
    // another angle, so they read as a second look rather than a misprint.
    const float splitAngle = rng.range(0.f, kPi);
    const Vec2 split{std::cos(splitAngle), std::sin(splitAngle)};
    const bool dark = pal.isDarkGround(), lightGround = pal.isLightGround();
    const std::uint32_t ns = scene.noiseSeed;

    // The planes: rectangles, wedges and cut discs at a few related angles, as a painter squares up a
    // motif; the large ones behind fill the frame, the smaller ones cluster round the element.
    struct Plane {
        Vec2 centre, axis; // axis: the plane's long direction
        float halfLong, halfShort, radius;
        Vec2 cutNormal;
        float cutOffset;
        bool disc, cut;
        std::uint8_t softEdges; // bit i: edge i dissolves into its neighbour instead of ending hard
        int inkEdge;            // the edge drawn with a contour line, or -1
        float tone, opacity, spread;
        Vec2 gradient; // towards the plane's lit edge, per its size
        Vec2 stroke;   // the brush's direction across it
        bool accent, cluster;
        Vec2 lo, hi; // where it can show
    };
    const float squareAngle = rng.range(-0.12f, 0.12f);
    const float angles[] = {0.f, kPi / 2, 0.42f, -0.42f, 1.05f, -1.05f, 0.2f, -0.75f};
    std::vector<Plane> planes;
    const Vec2 toLight = [&] {
        const float a = rng.range(-2.4f, -0.7f);
        return Vec2{std::cos(a), std::sin(a)};
    }();
    auto makePlane = [&](Vec2 centre, float halfLong, float halfShort, bool cluster) {
        Plane pl{};
        const float a = squareAngle + angles[std::size_t(rng.below(cluster ? 8 : 4))];
        pl.centre = centre;
        pl.axis = {std::cos(a), std::sin(a)};
        pl.halfLong = halfLong;
        pl.halfShort = halfShort;
        pl.disc = cluster && rng.unit() < 0.18f;
        pl.radius = halfLong * 0.8f;
        pl.cut = pl.disc || rng.unit() < 0.45f;
        const float ca =
            a + (pl.disc ? rng.range(0.f, kTau) : rng.range(0.5f, 1.1f) * (rng.unit() < 0.5f ? 1 : -1));
        pl.cutNormal = {std::cos(ca), std::sin(ca)};
        pl.cutOffset = pl.disc ? rng.range(-0.2f, 0.3f) * pl.radius : rng.range(0.f, 0.6f) * halfShort;
        pl.softEdges = std::uint8_t(rng.below(32));
        pl.softEdges &= std::uint8_t(rng.below(32)); // about one edge in four dissolves
        // Only the planes round the element are drawn: a lone line out on the ground read as a stray mark.
        pl.inkEdge = rng.unit() < (cluster ? 0.6f : 0.f) ? rng.below(pl.cut ? 5 : 4) : -1;
        if (pl.disc && pl.inkEdge > 0)
            pl.inkEdge = 0;
        if (pl.inkEdge >= 0)
            pl.softEdges &= std::uint8_t(~(1u << pl.inkEdge));
        pl.tone = cluster ? rng.range(0.25f, 0.7f) : rng.range(0.1f, 0.45f);
        pl.opacity = cluster ? rng.range(0.45f, 0.8f) : rng.range(0.35f, 0.6f);
        // Each plane turns to the light at its own angle: lit along one edge, shaded towards the other.
        const float ga = std::atan2(toLight.y, toLight.x) + rng.range(-1.3f, 1.3f);
        pl.gradient = Vec2{std::cos(ga), std::sin(ga)} * (1.f / std::max(halfLong, 1e-3f));
        pl.spread = rng.range(0.12f, 0.26f);
        const float sa = a + rng.range(-0.5f, 0.5f);
        pl.stroke = {std::cos(sa), std::sin(sa)};
        pl.cluster = cluster;
        const float reach = (pl.disc ? pl.radius : std::hypot(halfLong, halfShort)) + 0.06f * S;
        pl.lo = centre - Vec2{reach, reach};
        pl.hi = centre + Vec2{reach, reach};
        return pl;
    };
    // A wide frame gets more of them, so its far side is painted too and not left an empty ground.
    const int background = 5 + rng.below(3) + int(std::lround(4.f * scene.landscape));
    for (int i = 0; i < background; ++i)
        planes.push_back(makePlane({e.x * rng.range(-0.05f, 1.05f), e.y * rng.range(0.05f, 1.05f)},
                                   S * rng.range(0.3f, 0.75f), S * rng.range(0.14f, 0.4f), false));
    const int cluster = 9 + rng.below(4);
    for (int i = 0; i < cluster; ++i) {
        const float a = rng.range(0.f, kTau), r = R * 1.25f * std::sqrt(rng.unit());
        const Vec2 spread{1.f + 0.8f * scene.landscape, 1.f};
        const Vec2 at = focus + Vec2{std::cos(a) * spread.x, std::sin(a) * spread.y} * r;
        planes.push_back(makePlane(at, R * rng.range(0.35f, 1.05f), R * rng.range(0.14f, 0.5f), true));
    }
    // One plane or two in the accent, the painting's single note of another hue.
    for (int k = 0, n = 1 + rng.below(2); k < n && !pal.isNeutral(); ++k)
        planes[std::size_t(background + rng.below(cluster))].accent = true;

    // Tones. The ground and planes from the lower ramp, the element in its upper light; on Black the
    // light is the glow.
    const Rgb ink = lightGround ? pal.tone(1.f) * 0.55f : mix(pal.tone(0.f), pal.night(), 0.5f) * 0.6f;
    const Rgb figureLight = dark ? pal.glow(0.62f) : lightGround ? pal.tone(1.f) * 0.8f : pal.tone(0.92f);
    // The accent is the painting's one note of another hue; a yellow-green one, dimmed on a plane, turns
    // olive, so there it is an amber instead.
    const Rgb accent = [&] {
        Lch l = toOklch(pal.accent());
        const float h = std::fmod(l.h + 360.f, 360.f);
        if (h > 85.f && h < 140.f)
            l.h = 62.f;
        return fromOklch(l);
    }();
    // On White the ground is a warm primed canvas, so the grey planes are not all one cold grey.
    const Rgb paper{1.f, 0.985f, 0.95f};
    const float surround = lightGround ? 0.12f : 0.3f;
    const float brushDepth = lightGround ? 0.03f : 0.06f;
    auto planeTone = [&](float t) {
        // White's ramp ends in a pale grey: its planes go a step deeper, graphite on the primed canvas.
        return dark          ? mix(pal.tone(t * 0.6f), pal.glow(t * 0.45f), 0.35f * t)
               : lightGround ? multiply(pal.tone(t), paper) * (1.f - 0.32f * t)
                             : pal.tone(t);
    };
    const Scene::Light room = scene.light();

    // Where lines break off and where edges dissolve: slow noise along the frame.
    const auto breaks = makeField<float>(canvas, 4, [&](Vec2 p) { return fbm(p * 7.f, 3, ns ^ 0x51c3u); });
    const auto pressure = makeField<float>(canvas, 4, [&](Vec2 p) { return fbm(p * 11.f, 2, ns ^ 0xc0b1u); });
    const auto passage = makeField<float>(canvas, 8, [&](Vec2 p) { return fbm(p * 3.f, 2, ns ^ 0x9a55u); });
    // The element throws a soft shade onto the planes behind it, away from the light.
    const Vec2 shadowOffset = toLight * (-0.05f * R);
    const auto shadowField =
        makeField<float>(canvas, 6, [&](Vec2 p) { return views[0].at(p - shadowOffset).distance; });
    Vec2 figureLo = focus, figureHi = focus;
    for (const Motif& v : views) {
        const float reach = elementReach(v.element, 0.03f / v.radius) * v.radius + 0.02f;
        figureLo = {std::min(figureLo.x, v.centre.x - reach), std::min(figureLo.y, v.centre.y - reach)};
        figureHi = {std::max(figureHi.x, v.centre.x + reach), std::max(figureHi.y, v.centre.y + reach)};
    }
    figureLo = figureLo - Vec2{0.02f, 0.02f};
    figureHi = figureHi + Vec2{0.02f, 0.02f};
    // Further out the element's light on the planes round it needs only its distance, from a coarse grid.
    const Vec2 glowLo = figureLo - Vec2{0.5f, 0.5f} * R, glowHi = figureHi + Vec2{0.5f, 0.5f} * R;
    const auto nearField = makeField<float>(canvas, 6, [&](Vec2 p) {
        return p.x > glowLo.x && p.x < glowHi.x && p.y > glowLo.y && p.y < glowHi.y ? views[0].at(p).distance
                                                                                    : 1.f;
    });

    // The canvas's weave, a cosine per column and per row.
    const float weaveFrequency = kTau * kReferenceUnitPx / 3.2f;
    std::vector<float> weaveColumn(std::size_t(canvas.width));
    for (std::size_t x = 0; x < weaveColumn.size(); ++x)
        weaveColumn[x] = std::cos(canvas.columnX[x] * weaveFrequency);
    const float softWidth = 0.014f * S;

    // The planes are worked out on a grid of the reference frame's density and sampled smoothly: on larger
    // frames their edges keep the softness they have on a phone at a quarter of the cost.
    struct Cell {
        Rgb color;
        float top;
    };
    const int factor = fieldFactor(canvas, 1);
    Field<Cell> layer;
    layer.width = (canvas.width + factor - 1) / factor + 1;
    layer.height = (canvas.height + factor - 1) / factor + 1;
    layer.unitPx = canvas.unitPx / float(factor);
    layer.values.resize(std::size_t(layer.width) * layer.height);
    std::vector<float> cellX(std::size_t(layer.width));
    for (std::size_t x = 0; x < cellX.size(); ++x)
        cellX[x] = (float(x) + 0.5f) / layer.unitPx;
    const int cells = layer.width;
    const float cellPx = layer.unitPx;
    parallelRows(canvas.threads, layer.height, [&](int y0, int y1) {
        std::vector<Rgb> row(static_cast<std::size_t>(cells));
        std::vector<float> shadeSum(static_cast<std::size_t>(cells));
        std::vector<int> top(static_cast<std::size_t>(cells));
        std::vector<float> inkCover(static_cast<std::size_t>(cells));
        for (int y = y0; y < y1; ++y) {
            const float py = (float(y) + 0.5f) / cellPx;
            // The ground: the ramp's low tones under the room's light.
            for (int x = 0; x < cells; ++x) {
                const float l = room.at({cellX[std::size_t(x)], py});
                row[std::size_t(x)] = dark          ? pal.tone(0.04f + 0.16f * l)
                                      : lightGround ? multiply(pal.tone(0.02f + 0.2f * l), paper)
                                                    : pal.tone(0.06f + 0.26f * l);
                shadeSum[std::size_t(x)] = 0.f;
                top[std::size_t(x)] = -1;
                inkCover[std::size_t(x)] = 0.f;
            }
            const float calmRow = scene.calm({0.f, py});
            for (std::size_t i = 0; i < planes.size(); ++i) {
                const Plane& pl = planes[i];
                if (py < pl.lo.y || py > pl.hi.y)
                    continue;
                // The columns the plane, its soft edges and its line can reach on this row.
                const float margin = (pl.inkEdge >= 0 ? 0.025f * S + 0.012f : 0.f) + softWidth + 2.f / cellPx;
                const float dy = py - pl.centre.y;
                float left = pl.lo.x, right = pl.hi.x;
                auto slab = [&](Vec2 n, float half) { // |dot(d, n)| <= half
                    if (std::abs(n.x) < 1e-4f) {
                        if (std::abs(dy * n.y) > half)
                            left = right + 1.f;
                        return;
                    }
                    const float x0 = (-half - dy * n.y) / n.x, x1 = (half - dy * n.y) / n.x;
                    left = std::max(left, pl.centre.x + std::min(x0, x1));
                    right = std::min(right, pl.centre.x + std::max(x0, x1));
                };
                if (pl.disc) {
                    const float r = pl.radius + margin;
                    if (std::abs(dy) > r)
                        continue;
                    const float w = std::sqrt(r * r - dy * dy);
                    left = std::max(left, pl.centre.x - w);
                    right = std::min(right, pl.centre.x + w);
                } else {
                    slab(pl.axis, pl.halfLong + margin);
                    slab({-pl.axis.y, pl.axis.x}, pl.halfShort + margin);
                }
                if (left >= right)
                    continue;
                const int xa = std::max(0, int(left * cellPx)), xb = std::min(cells, int(right * cellPx) + 1);
                const Vec2 across{-pl.axis.y, pl.axis.x};
                const std::uint32_t softMask = pl.softEdges;
                const float sharp = cellPx, blurred = 1.f / softWidth;
                auto edgeCover = [&](float d, std::uint32_t bit) {
                    if (softMask & bit) {
                        const float t = clamp01(0.5f - d * blurred);
                        return t * t * (3.f - 2.f * t);
                    }
                    return clamp01(0.5f - d * sharp);
                };
                const float planeCalm = pl.cluster ? calmRow : 0.4f + 0.6f * calmRow;
                const float opacity = pl.opacity * planeCalm;
                // The plane's tone from its shaded to its lit edge, through the ramp's middle on the way.
                const Rgb dim = planeTone(pl.tone - pl.spread), mid = planeTone(pl.tone),
                          bright = planeTone(pl.tone + pl.spread);
                const int shadedEdge = pl.inkEdge >= 0 ? pl.inkEdge : 0;
                const float hugScale = 1.f / (0.06f * S);
                for (int x = xa; x < xb; ++x) {
                    const Vec2 d = Vec2{cellX[std::size_t(x)], py} - pl.centre;
                    float edges[5];
                    float cover;
                    if (pl.disc) {
                        edges[0] = length(d) - pl.radius;
                        edges[4] = dot(d, pl.cutNormal) - pl.cutOffset;
                        cover = edgeCover(edges[0], 1u) * edgeCover(edges[4], 16u);
                        edges[1] = edges[2] = edges[3] = -1e9f;
                    } else {
                        const float u = dot(d, pl.axis), v = dot(d, across);
                        edges[0] = u - pl.halfLong;
                        edges[1] = -u - pl.halfLong;
                        edges[2] = v - pl.halfShort;
                        edges[3] = -v - pl.halfShort;
                        edges[4] = pl.cut ? dot(d, pl.cutNormal) - pl.cutOffset : -1e9f;
                        cover = edgeCover(edges[0], 1u) * edgeCover(edges[1], 2u) * edgeCover(edges[2], 4u) *
                                edgeCover(edges[3], 8u) * (pl.cut ? edgeCover(edges[4], 16u) : 1.f);
                    }
                    // An inked edge: a dark line along it, running a little past the corners and breaking
                    // off.
                    if (pl.inkEdge >= 0) {
                        const float line = std::abs(edges[pl.inkEdge]);
                        if (line < 0.012f) {
                            float others = -1e9f;
                            for (int k = 0; k < 5; ++k)
                                if (k != pl.inkEdge)
                                    others = std::max(others, edges[k]);
                            if (others < 0.025f * S) {
                                const Vec2 p = pl.centre + d;
                                inkCover[std::size_t(x)] = std::max(
                                    inkCover[std::size_t(x)],
                                    clamp01(0.5f - (line - 0.0012f - 0.0036f * pressure.sample(p)) * sharp) *
                                        smoothstep(0.025f * S, 0.f, others) * calmRow *
                                        smoothstep(0.38f, 0.46f, breaks.sample(p)));
                            }
                        }
                    }
                    if (cover <= 0.f)
                        continue;
                    const float lit = clamp01(0.5f + 0.5f * dot(d, pl.gradient));
                    // Shaded hard along its drawn edge, as a painter models a plane against its neighbour.
                    const float hug = clamp01(1.f + edges[shadedEdge] * hugScale);
                    Rgb c = (lit < 0.5f ? mix(dim, mid, 2.f * lit) : mix(mid, bright, 2.f * lit - 1.f)) *
                            (1.f - 0.32f * hug * hug);
                    if (pl.accent)
                        c = mix(c, accent * (0.7f + 0.45f * lit), 0.8f);
                    const float a = cover * opacity;
                    row[std::size_t(x)] = mix(row[std::size_t(x)], c, a);
                    shadeSum[std::size_t(x)] += a * (lit - 0.5f);
                    if (a > 0.2f)
                        top[std::size_t(x)] = int(i);
                }
            }
            // The element, its views and the lines, and the brush's dabs along the top plane's direction.
            Cell* out = &layer.values[std::size_t(y) * cells];
            for (int x = 0; x < cells; ++x) {
                const std::size_t xi = std::size_t(x);
                const Vec2 p{cellX[xi], py};
                Rgb c = row[xi];
                float inkLine = inkCover[xi];
                const bool nearFigure =
                    p.x > figureLo.x && p.x < figureHi.x && p.y > figureLo.y && p.y < figureHi.y;
                // The planes darken towards the element, so its light stands clear of them, as a painter
                // sets a lit form against its shade.
                if (!nearFigure && p.x > glowLo.x && p.x < glowHi.x && p.y > glowLo.y && p.y < glowHi.y)
                    c = c * (1.f - surround * std::exp(-std::max(0.f, nearField.sample(p)) / (0.3f * R)));
                if (nearFigure) {
                    const float br = breaks.sample(p), pr = pressure.sample(p);
                    const float shadow = clamp01(0.5f - shadowField.sample(p) / (0.04f * R));
                    const ShapeSample s0 = views[0].at(p);
                    // Each other view shows on its own side of the split only (and along it, the joint).
                    const float side = dot(p - focus, split);
                    const float d1 = side > -0.01f ? views[1].at(p).distance : 1.f;
                    c = c * (1.f -
                             (lightGround ? 0.18f : 0.35f) * shadow * smoothstep(-0.01f, 0.01f, s0.distance));
                    // The second view as a veil of the figure's light.
                    const float half = clamp01(0.5f + side * cellPx);
                    const float veil = clamp01(0.5f - d1 * cellPx) * 0.3f * half;
                    c = mix(c, figureLight, veil);
                    // The first view painted solid: the planes' light carries on through it, lifted to the
                    // figure's tone, so it is made of the same facets; here and there its outline gives way
                    // (passage).
                    const float dissolve = smoothstep(0.5f, 0.62f, passage.sample(p));
                    const float inside = clamp01(0.5f - s0.distance * cellPx);
                    if (s0.distance > 0.f)
                        c = c * (1.f - surround * std::exp(-std::max(0.f, nearField.sample(p)) / (0.3f * R)));
                    if (inside > 0.f) {
                        const float form = 0.5f + 0.5f * dot(p - focus, toLight) / R;
                        Rgb f = mix(c, figureLight, 0.8f);
                        f = f *
                            std::clamp(0.84f + 0.22f * form + 0.3f * (s0.shade - 0.5f) + 1.8f * shadeSum[xi],
                                       0.55f, 1.15f);
                        if (dark)
                            f = mix(f, pal.glow(0.3f + 0.5f * form), 0.25f);
                        c = mix(c, f, inside);
                    }
                    // Outlines: the first view's nearly whole and firm, the second's in broken pieces.
                    const float w = 0.0022f + 0.0042f * pr;
                    const float l0 = clamp01(0.5f - (std::abs(s0.distance) - w) * cellPx) *
                                     smoothstep(0.2f, 0.28f, br) * (1.f - 0.7f * dissolve);
                    const float l1 = clamp01(0.5f - (std::abs(d1) - 0.6f * w) * cellPx) *
                                     smoothstep(0.45f, 0.52f, br) * 0.85f * half;
                    // The line that joins the views, drawn along the split within the element.
                    const float joint = clamp01(0.5f - (std::abs(side) - 0.5f * w) * cellPx) *
                                        clamp01(0.5f - std::min(s0.distance, d1) * cellPx) * 0.8f;
                    inkLine = std::max({inkLine, l0, l1, joint});
                }
                c = mix(c, ink, inkLine * 0.9f);
                out[x] = {c, float(top[xi])};
            }
        }
    });
    const auto layerColumns = layer.columnSteps(canvas);
    // The brush's dabs along the top plane's direction, smooth across a few pixels: a coarser grid serves.
    const auto dabs = makeField<float>(canvas, 2, [&](Vec2 p) {
        const int x = std::min(cells - 1, int(p.x * cellPx)),
                  y = std::min(layer.height - 1, int(p.y * cellPx));
        const int topPlane = int(layer.values[std::size_t(y) * cells + x].top);
        const Vec2 dir = topPlane >= 0 ? planes[std::size_t(topPlane)].stroke : Vec2{0.8f, -0.6f};
        return valueNoise({dot(p, dir) * 18.f, (p.x * dir.y - p.y * dir.x) * 45.f},
                          ns + std::uint32_t(topPlane + 7));
    });
    // Each dab of the brush combed by its bristles, laid into the grid's colours: on larger frames the
    // bristles keep their size in the design, so the grid resolves them.
    parallelRows(canvas.threads, layer.height, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const float py = (float(y) + 0.5f) / cellPx;
            Cell* row = &layer.values[std::size_t(y) * cells];
            for (int x = 0; x < cells; ++x) {
                const Vec2 p{cellX[std::size_t(x)], py};
                const int topPlane = int(row[x].top);
                const Vec2 dir = topPlane >= 0 ? planes[std::size_t(topPlane)].stroke : Vec2{0.8f, -0.6f};
                const float acrossStroke = p.x * dir.y - p.y * dir.x;
                const std::uint32_t strokeSeed = ns + std::uint32_t(topPlane + 7);
                const float dab = dabs.sample(p);
                // Bristle tracks: a value per track across the stroke, blended between neighbours. Each track
                // breaks off after a dab's length, at its own place, so they read as strokes and not as a
                // brushed sheen.
                const float track = acrossStroke * 420.f, trackFloor = floorOf(track);
                const float along = dot(p, dir) * 16.f;
                const int t0 = int(trackFloor);
                const float bristle =
                    mixf(hashUnit(t0, int(floorOf(along + 0.618f * float(t0 & 7))), strokeSeed),
                         hashUnit(t0 + 1, int(floorOf(along + 0.618f * float((t0 + 1) & 7))), strokeSeed),
                         track - trackFloor);
                // On the pale ground every stroke shows: the brush is lighter there.
                row[x].color = row[x].color * (1.f + brushDepth * ((dab - 0.5f) + (bristle - 0.5f) * dab));
            }
        }
    });
    parallelRows(canvas.threads, canvas.height, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const float weaveRow = std::cos(canvas.rowY(y) * weaveFrequency);
            const auto layerRow = layer.rowStep(canvas, y);
            Rgb* out = &canvas.at(0, y);
            for (int x = 0; x < canvas.width; ++x) {
                const std::size_t xi = std::size_t(x);
                // The canvas's tooth.
                out[x] = layer.blend(layerColumns[xi], layerRow).color *
                         (1.f + 0.035f * weaveColumn[xi] * weaveRow);
            }
        }
    });
}

void pinstripe(Scene& scene) {
    const Palette& pal = scene.palette;
    Canvas& canvas = scene.canvas;
    Rng& rng = scene.rng;
    // Line relief: the whole frame is fine, evenly spaced parallel lines, and the element rises out of
    // them. Each line is drawn where the surface's height puts it, so over the element the lines lift
    // and crowd, at its edge they step, and round it they bend in slow rings; the light on that relief
    // is told only by the lines' weight and brightness, as on an engraved plate.
    const Motif hero = scene.hero(0.32f);
    const float R = hero.radius;
    const float pitch = rng.range(0.012f, 0.015f);
    // Mostly upright, as pinstripes run; some plates are ruled across or on the bias.
    const float pick = rng.unit();
    const float lineAngle = pick < 0.55f   ? rng.range(-0.12f, 0.12f)
                            : pick < 0.85f ? kPi / 2 + rng.range(-0.12f, 0.12f)
                                           : rng.range(0.5f, 1.f) * (rng.unit() < 0.5f ? 1.f : -1.f);
    const Vec2 across{std::cos(lineAngle), std::sin(lineAngle)}; // lines run across this direction
    const float lightAngle = rng.range(-2.5f, -0.6f);
    const Vec2 toLight{std::cos(lightAngle), std::sin(lightAngle)};
    const std::uint32_t ns = scene.noiseSeed;
    const Vec2 waveShift{rng.range(0.f, 40.f), rng.range(0.f, 40.f)};
    const float rise = pitch * rng.range(2.6f, 3.6f), ringLength = rng.range(0.075f, 0.1f);
    // Rings spreading from the element: they follow its outline near it and turn round further out, where
    // the distance is only known roughly (its round bound). Worked out on a coarse grid and blurred, so the
    // corners a distance field has along its ridges round off instead of kinking the lines.
    Field<float> rings = makeField<float>(canvas, 6, [&](Vec2 p) {
        const float d = hero.at(p).distance, far = length(p - hero.centre);
        const float ring = mixf(d, far - 1.05f * R, smoothstep(1.1f * R, 1.55f * R, far));
        return ring > 0.f ? 0.9f * pitch * std::sin(ring * (kTau / ringLength)) *
                                std::exp(-ring / (1.3f * R)) * smoothstep(0.f, 0.03f, ring)
                          : 0.f;
    });
    {
        const int w = rings.width, h = rings.height;
        const int radius = std::max(1, int(std::lround(0.012f * rings.unitPx)));
        std::vector<float> line;
        auto boxPass = [&](float* v, int n, int stride) {
            line.assign(std::size_t(n), 0.f);
            for (int i = 0; i < n; ++i)
                line[std::size_t(i)] = v[std::ptrdiff_t(i) * stride];
            float sum = 0.f;
            for (int i = -radius; i <= radius; ++i)
                sum += line[std::size_t(std::clamp(i, 0, n - 1))];
            for (int i = 0; i < n; ++i) {
                v[std::ptrdiff_t(i) * stride] = sum / float(2 * radius + 1);
                sum += line[std::size_t(std::min(i + radius + 1, n - 1))] -
                       line[std::size_t(std::max(i - radius, 0))];
            }
        };
        for (int pass = 0; pass < 3; ++pass) {
            for (int y = 0; y < h; ++y)
                boxPass(&rings.values[std::size_t(y) * w], w, 1);
            for (int x = 0; x < w; ++x)
                boxPass(&rings.values[std::size_t(x)], h, w);
        }
    }
    // The surface's height, in layout units along `across`: a step and a dome where the element is,
    // slow rings spreading from it, a gentle swell over the whole plate; flat above the clock.
    auto height = [&](Vec2 p, float d) {
        float h = rise * (0.42f * smoothstep(0.005f, -0.005f, d) + 0.58f * smoothstep(0.f, -0.3f * R, d));
        h += rings.sample(p);
        h += 3.f * pitch * (fbm(p * 0.9f + waveShift, 2, ns ^ 0x7a11u) - 0.5f);
        return h * scene.calm(p);
    };
    struct Relief {
        float h, gx, gy, d;
    };
    // Worked out on a grid, its slope by differences across the grid: the relief is smooth at its scale.
    Field<Relief> relief = makeField<Relief>(canvas, 2, [&](Vec2 p) {
        const float d = hero.at(p).distance;
        return Relief{height(p, d), 0.f, 0.f, d};
    });
    {
        const int w = relief.width, h = relief.height;
        std::vector<float> heights(relief.values.size());
        for (std::size_t i = 0; i < heights.size(); ++i)
            heights[i] = relief.values[i].h;
        const float scale = relief.unitPx * 0.5f;
        parallelRows(canvas.threads, h, [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y)
                for (int x = 0; x < w; ++x) {
                    auto at = [&](int i, int j) {
                        return heights[std::size_t(std::clamp(j, 0, h - 1)) * w +
                                       std::size_t(std::clamp(i, 0, w - 1))];
                    };
                    Relief& r = relief.values[std::size_t(y) * w + x];
                    r.gx = (at(x + 1, y) - at(x - 1, y)) * scale;
                    r.gy = (at(x, y + 1) - at(x, y - 1)) * scale;
                }
        });
    }
    const bool dark = pal.isDarkGround(), light = pal.isLightGround();
    // Light lines on a deep ground; on White, dark lines on the paper.
    const Rgb groundDeep = light  ? pal.tone(0.f)
                           : dark ? pal.night() * 0.4f
                                  : mix(pal.night(), pal.tone(0.f), 0.7f);
    const Rgb groundLit = light ? pal.tone(0.04f) : dark ? pal.tone(0.04f) : pal.tone(0.22f);
    const Rgb lineShade = light ? pal.tone(0.55f) : dark ? pal.glow(0.2f) * 0.5f : pal.tone(0.5f);
    const Rgb lineLit = light  ? pal.tone(1.f) * 0.75f
                        : dark ? pal.glow(0.55f) * 0.85f
                               : mix(pal.tone(0.95f), pal.glow(0.7f), 0.5f);
    // Over the element the plate is inverted: a lit face ruled in dark lines, so the figure is drawn by the
    // same lines in the opposite ink and holds the eye.
    const Rgb faceShade = light  ? pal.tone(1.f) * 0.62f
                          : dark ? pal.glow(0.25f) * 0.55f
                                 : mix(pal.tone(0.6f), pal.accent(), pal.isNeutral() ? 0.f : 0.3f);
    const Rgb faceLit = light  ? pal.tone(1.f) * 0.85f
                        : dark ? pal.glow(0.55f) * 0.8f
                               : mix(pal.tone(1.f), pal.glow(0.9f), 0.4f);
    const Rgb faceInk = light  ? pal.tone(0.f)
                        : dark ? pal.night() * 0.5f
                               : mix(pal.night(), pal.tone(0.f), 0.4f) * 0.8f;
    const Scene::Light room = scene.light();
    const auto roomColumns = room.field.columnSteps(canvas);
    const auto reliefColumns = relief.columnSteps(canvas);
    const float halfWidth = 0.0012f * std::min(1.f, 2.f * kReferenceUnitPx / canvas.unitPx);
    parallelRows(canvas.threads, canvas.height, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const float py = canvas.rowY(y);
            const auto reliefRow = relief.rowStep(canvas, y);
            const auto roomRow = room.field.rowStep(canvas, y);
            Rgb* out = &canvas.at(0, y);
            for (int x = 0; x < canvas.width; ++x) {
                const Vec2 p{canvas.columnX[std::size_t(x)], py};
                const Relief r = relief.blend(reliefColumns[std::size_t(x)], reliefRow);
                const float l = room.field.blend(roomColumns[std::size_t(x)], roomRow);
                // The slope turned to the light: lit faces bright and their lines heavy, the far faces dim.
                const float slope = r.gx * toLight.x + r.gy * toLight.y;
                const float lit = clamp01(0.45f + 0.45f * l - 0.9f * slope);
                // Where the lines lie: the height moves each along `across`; the distance to the nearest is
                // divided by how fast the phase changes, so a crowded line keeps its width.
                const float phase = (dot(p, across) + r.h) / pitch;
                const Vec2 grad{across.x + r.gx, across.y + r.gy};
                const float spread = std::max(0.2f, length(grad));
                const float off = std::abs(fract(phase) - 0.5f) * pitch / spread;
                const float weight = halfWidth * (light ? 1.5f - 0.8f * lit : 0.55f + 0.95f * lit);
                // Above the clock the lines are quieter as well as straight.
                const float line = clamp01(0.5f - (off - weight) * canvas.unitPx) *
                                   (0.4f + 0.6f * scene.calm(p)) * (dark ? 0.75f : 1.f);
                const float inside = coverage(r.d, canvas);
                const Rgb ink = mix(lineShade, lineLit, lit);
                Rgb ground = mix(groundDeep, groundLit, clamp01(0.2f + 0.8f * l) * (0.75f + 0.5f * lit));
                // A soft light round the element, so it stands forward of the plate.
                if (!light && r.d > 0.f)
                    ground = screen(ground, pal.glow(0.3f) * (0.16f * std::exp(-r.d / (0.5f * R))));
                Rgb c = mix(ground, ink, line);
                if (inside > 0.f) {
                    const Rgb face = mix(faceShade, faceLit, clamp01(0.15f + 0.85f * lit));
                    c = mix(c, mix(face, faceInk, line * 0.85f), inside);
                }
                out[x] = c;
            }
        }
    });
}

void liquid(Scene& scene) {
    const Palette& pal = scene.palette;
    Canvas& canvas = scene.canvas;
    Rng& rng = scene.rng;
    // A macro photograph of shallow clear liquid over a floor: caustics web the floor, the surface's
    // ripples bend them, and the element is a drop of the liquid standing on the floor in its shape. The
    // drop is seen through: it magnifies the floor under it, darkens at its rim where the light turns
    // away, glints where it faces the light and throws a shadow with a bright focus onto the floor.
    const Motif hero = scene.hero(0.3f);
    const float R = hero.radius;
    const bool dark = pal.isDarkGround(), light = pal.isLightGround();
    const std::uint32_t ns = scene.noiseSeed;
    const float lightAngle = rng.range(-2.5f, -0.65f);
    const Vec2 toLight{std::cos(lightAngle), std::sin(lightAngle)};
    const float cell = rng.range(0.1f, 0.135f);
    const Vec2 warpShift{rng.range(0.f, 50.f), rng.range(0.f, 50.f)};
    // Caustics: light focused by a wavy surface into bright threads that loop round rounded cells. The gap
    // between the nearest and second-nearest of jittered points is zero along the cells' borders; a slow,
    // smooth warp bends the borders into curves.
    auto cellGap = [](Vec2 q, std::uint32_t seed) {
        const float fx = floorOf(q.x), fy = floorOf(q.y);
        float f1 = 1e9f, f2 = 1e9f;
        for (int j = -1; j <= 1; ++j)
            for (int i = -1; i <= 1; ++i) {
                const int cx = int(fx) + i, cy = int(fy) + j;
                const Vec2 at{float(cx) + 0.2f + 0.6f * hashUnit(cx, cy, seed),
                              float(cy) + 0.2f + 0.6f * hashUnit(cx, cy, seed ^ 0x5bd1e995u)};
                const float d = dot(q - at, q - at);
                if (d < f1) {
                    f2 = f1;
                    f1 = d;
                } else if (d < f2) {
                    f2 = d;
                }
            }
        return std::sqrt(f2) - std::sqrt(f1);
    };
    // The floor: a mottled bed in the ramp's middle tones under the caustics' light.
    const Rgb bedLow = dark ? pal.tone(0.02f) : light ? pal.tone(0.3f) : pal.tone(0.2f);
    const Rgb bedHigh = dark ? pal.tone(0.16f) : light ? pal.tone(0.f) : pal.tone(0.5f);
    const Rgb causticLight = dark    ? pal.glow(0.7f)
                             : light ? pal.tone(0.45f)
                                     : mix(pal.tone(1.f), pal.glow(0.9f), 0.5f);
    const Scene::Light room = scene.light();
    const auto floorField = makeField<Rgb>(canvas, 2, [&](Vec2 p) {
        const float mottle = fbm(p * 2.2f + warpShift, 2, ns ^ 0x3c6eu);
        const Vec2 q = p * (1.f / cell);
        const Vec2 warp{valueNoise(q * 0.55f + warpShift, ns ^ 0x11u) - 0.5f,
                        valueNoise(q * 0.55f - warpShift, ns ^ 0x22u) - 0.5f};
        // Two webs a little apart, as the light's colours part: the threads braid and glow.
        const float g1 = cellGap(q + warp * 1.1f, ns ^ 0xca05u);
        const float g2 = cellGap(q + warp * 1.1f + Vec2{0.035f, 0.02f}, ns ^ 0xca05u);
        const float strength = smoothstep(0.2f, 0.75f, valueNoise(p * 2.2f - warpShift, ns ^ 0x55u));
        auto thread = [&](float g) {
            const float core = smoothstep(0.06f + 0.05f * strength, 0.f, g);
            return core * core + 0.3f * std::exp(-g * 9.f);
        };
        const float caustic = clamp01(0.6f * (thread(g1) + thread(g2))) * (0.3f + 0.7f * strength) *
                              (0.35f + 0.65f * scene.calm(p));
        // The sun falls in a broad pool: there the web burns bright, in the deeper shade it fades, so the
        // floor has a lit place and a quiet one.
        const float l = room.at(p);
        const float sun = smoothstep(0.25f, 0.85f, l);
        Rgb bed = mix(bedLow, bedHigh, clamp01(0.15f + 0.45f * mottle + 0.45f * l));
        return pal.shine(bed, causticLight, (light ? 0.75f : 0.9f) * caustic * (0.12f + 0.88f * sun));
    });
    // Rings spread from the drop over the surface, smooth on a coarse grid (blurred so the distance field's
    // ridges do not crease them).
    const float ringLength = rng.range(0.06f, 0.085f);
    Field<float> rings = makeField<float>(canvas, 6, [&](Vec2 p) {
        const float d = hero.at(p).distance, far = length(p - hero.centre);
        const float ring = mixf(d, far - 1.05f * R, smoothstep(1.1f * R, 1.55f * R, far));
        return ring > 0.f ? 0.0035f * std::sin(ring * (kTau / ringLength)) * std::exp(-ring / (1.1f * R)) *
                                smoothstep(0.f, 0.02f, ring)
                          : 0.f;
    });
    {
        const int w = rings.width, h = rings.height;
        const int radius = std::max(1, int(std::lround(0.01f * rings.unitPx)));
        std::vector<float> line;
        auto boxPass = [&](float* v, int n, int stride) {
            line.assign(std::size_t(n), 0.f);
            for (int i = 0; i < n; ++i)
                line[std::size_t(i)] = v[std::ptrdiff_t(i) * stride];
            float sum = 0.f;
            for (int i = -radius; i <= radius; ++i)
                sum += line[std::size_t(std::clamp(i, 0, n - 1))];
            for (int i = 0; i < n; ++i) {
                v[std::ptrdiff_t(i) * stride] = sum / float(2 * radius + 1);
                sum += line[std::size_t(std::min(i + radius + 1, n - 1))] -
                       line[std::size_t(std::max(i - radius, 0))];
            }
        };
        for (int pass = 0; pass < 3; ++pass) {
            for (int y = 0; y < h; ++y)
                boxPass(&rings.values[std::size_t(y) * w], w, 1);
            for (int x = 0; x < w; ++x)
                boxPass(&rings.values[std::size_t(x)], h, w);
        }
    }
    // The surface: the drop's dome, the rings and a faint chop, with its slope by differences on the grid.
    struct Surface {
        float h, gx, gy, d;
    };
    const float domeHeight = 0.09f * R / 0.3f;
    Field<Surface> surface = makeField<Surface>(canvas, 2, [&](Vec2 p) {
        const float d = hero.at(p).distance;
        const float t = clamp01(-d / (0.25f * R));
        const float chop = 0.0012f * (valueNoise(p * 9.f + warpShift, ns ^ 0x44u) - 0.5f);
        return Surface{domeHeight * (1.f - (1.f - t) * (1.f - t)) + (rings.sample(p) + chop) * scene.calm(p),
                       0.f, 0.f, d};
    });
    {
        const int w = surface.width, h = surface.height;
        std::vector<float> heights(surface.values.size());
        for (std::size_t i = 0; i < heights.size(); ++i)
            heights[i] = surface.values[i].h;
        // Surface tension rounds the drop: the height is blurred, so the ridges a distance field has along
        // its middle do not crease it into a cut-glass bevel.
        {
            const int radius = std::max(1, int(std::lround(0.012f * surface.unitPx)));
            std::vector<float> line;
            auto boxPass = [&](float* v, int n, int stride) {
                line.assign(std::size_t(n), 0.f);
                for (int i = 0; i < n; ++i)
                    line[std::size_t(i)] = v[std::ptrdiff_t(i) * stride];
                float sum = 0.f;
                for (int i = -radius; i <= radius; ++i)
                    sum += line[std::size_t(std::clamp(i, 0, n - 1))];
                for (int i = 0; i < n; ++i) {
                    v[std::ptrdiff_t(i) * stride] = sum / float(2 * radius + 1);
                    sum += line[std::size_t(std::min(i + radius + 1, n - 1))] -
                           line[std::size_t(std::max(i - radius, 0))];
                }
            };
            for (int pass = 0; pass < 3; ++pass) {
                for (int y = 0; y < h; ++y)
                    boxPass(&heights[std::size_t(y) * w], w, 1);
                for (int x = 0; x < w; ++x)
                    boxPass(&heights[std::size_t(x)], h, w);
            }
        }
        const float scale = surface.unitPx * 0.5f;
        parallelRows(canvas.threads, h, [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y)
                for (int x = 0; x < w; ++x) {
                    auto at = [&](int i, int j) {
                        return heights[std::size_t(std::clamp(j, 0, h - 1)) * w +
                                       std::size_t(std::clamp(i, 0, w - 1))];
                    };
                    Surface& s = surface.values[std::size_t(y) * w + x];
                    s.gx = (at(x + 1, y) - at(x - 1, y)) * scale;
                    s.gy = (at(x, y + 1) - at(x, y - 1)) * scale;
                }
        });
    }
    const Rgb body = dark    ? pal.glow(0.35f) * 0.6f
                     : light ? pal.tone(0.35f)
                             : mix(pal.tone(0.75f), pal.accent(), pal.isNeutral() ? 0.f : 0.25f);
    const Rgb sky = dark ? pal.glow(0.6f) : light ? Rgb{1, 1, 1} : mix(pal.tone(1.f), Rgb{1, 1, 1}, 0.6f);
    const Rgb focusLight = dark    ? pal.glow(0.9f)
                           : light ? pal.tone(0.f)
                                   : mix(pal.glow(1.f), Rgb{1, 1, 1}, 0.3f);
    // The light's direction with height, and the half-way vector to a viewer straight above.
    const float lz = 1.1f;
    const float hl = std::sqrt(toLight.x * toLight.x + toLight.y * toLight.y + (lz + 1.4f) * (lz + 1.4f));
    const float hx = toLight.x / hl, hy = toLight.y / hl, hz = (lz + 1.4f) / hl;
    const Vec2 shadowShift = toLight * (0.12f * R);
    // Beyond this box round the drop its shadow cannot fall.
    const float dropReach = elementReach(hero.element, 0.04f / R) * R + 0.04f;
    const Vec2 dropLo = hero.centre - Vec2{dropReach, dropReach},
               dropHi = hero.centre + Vec2{dropReach, dropReach};
    // A pixel's colour from the surface over it.
    auto shadeAt = [&](Vec2 p, const Surface& s) {
        const float inside = coverage(s.d, canvas);
        // Seen through the surface the floor shifts up its slope: a magnifying lens under the drop.
        const float depth = 0.045f + 0.2f * inside;
        Rgb c = floorField.sample(p + Vec2{s.gx, s.gy} * depth);
        const float slope = std::sqrt(s.gx * s.gx + s.gy * s.gy);
        // The drop's shadow on the floor, away from the light, with the light it gathers focused in
        // it.
        const Vec2 q = p + shadowShift;
        if (inside < 1.f && q.x > dropLo.x && q.x < dropHi.x && q.y > dropLo.y && q.y < dropHi.y) {
            const float ds = surface.sample(q).d;
            if (ds < 0.03f) {
                const float shade = smoothstep(0.02f, -0.03f, ds) * (1.f - inside);
                const float gathered = std::exp(-(s.d - 0.06f * R) * (s.d - 0.06f * R) / (0.0012f * R * R));
                c = c * (1.f - (light ? 0.25f : 0.45f) * shade);
                c = pal.shine(c, focusLight, 0.55f * gathered * shade);
            }
        }
        if (inside > 0.f) {
            // The liquid's own colour in its depth, brighter where it gathers light.
            Rgb drop = mix(c, body, 0.3f);
            drop = pal.shine(drop, focusLight, 0.3f * clamp01(1.f - slope * 1.2f));
            // A thin dark meniscus at its rim, where light leaves it sideways.
            drop = drop * (1.f - (light ? 0.6f : 0.45f) * smoothstep(0.02f * R, 0.f, -s.d));
            c = mix(c, drop, inside);
        }
        // Glints where the surface faces half-way between the light and the eye.
        const float nl = 1.f / std::sqrt(1.f + s.gx * s.gx + s.gy * s.gy);
        const float facing = (-s.gx * hx - s.gy * hy + hz) * nl;
        // Below these the powers no longer show: most of the frame skips them.
        if (facing > 0.9f) {
            const float glint = (facing > 0.98f ? std::pow(facing, 400.f) : 0.f) +
                                (inside > 0.f ? 0.25f * inside * std::pow(std::min(facing, 1.f), 40.f) : 0.f);
            c = pal.shine(c, sky, std::min(1.f, glint) * (0.35f + 0.6f * inside));
        }
        return c;
    };
    // Away from the drop and its shadow the surface is smooth at the grid's scale: there the colour is worked
    // out on the reference frame's density and sampled between.
    const Vec2 boxLo = dropLo - Vec2{1.f, 1.f} * (length(shadowShift) + 0.01f),
               boxHi = dropHi + Vec2{1.f, 1.f} * (length(shadowShift) + 0.01f);
    // On a frame no larger than the reference the grid would be the pixels themselves: each is worked out.
    const bool everyPixel = fieldFactor(canvas, 1) == 1;
    const auto open = makeField<Rgb>(canvas, everyPixel ? 64 : 1, [&](Vec2 p) {
        return everyPixel ? Rgb{} : shadeAt(p, surface.sample(p));
    });
    const auto openColumns = open.columnSteps(canvas);
    // The rim's dark meniscus lies within 0.02 R inside the edge; the shadow's edge lies about the shift
    // out from it.
    const float rimBand = 0.03f * R + 4.f / canvas.unitPx, shadowRim = length(shadowShift);
    const auto surfaceColumns = surface.columnSteps(canvas);
    parallelRows(canvas.threads, canvas.height, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const float py = canvas.rowY(y);
            const auto surfaceRow = surface.rowStep(canvas, y);
            const auto openRow = open.rowStep(canvas, y);
            const bool rowNear = py > boxLo.y && py < boxHi.y;
            Rgb* out = &canvas.at(0, y);
            for (int x = 0; x < canvas.width; ++x) {
                const Vec2 p{canvas.columnX[std::size_t(x)], py};
                // Only the drop's rim and the shadow's edge need every pixel worked out.
                if (everyPixel || (rowNear && p.x > boxLo.x && p.x < boxHi.x)) {
                    const Surface at = surface.blend(surfaceColumns[std::size_t(x)], surfaceRow);
                    if (everyPixel || std::abs(at.d) < rimBand || std::abs(at.d - shadowRim) < rimBand) {
                        out[x] = shadeAt(p, at);
                        continue;
                    }
                }
                out[x] = open.blend(openColumns[std::size_t(x)], openRow);
            }
        }
    });
}

} // namespace orvanel::render::styles
