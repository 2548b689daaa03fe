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
[[maybe_unused]] float fastAtan2(float y, float x) {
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

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// The slopes of a height grid, by central differences, into the matching cells' `gx` and `gy`.
template <typename Cell> void setSlopes(Field<Cell>& field, const std::vector<float>& heights, int threads) {
    const int w = field.width, h = field.height;
    const float scale = field.unitPx * 0.5f;
    parallelRows(threads, h, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < w; ++x) {
                auto at = [&](int i, int j) {
                    return heights[std::size_t(std::clamp(j, 0, h - 1)) * w +
                                   std::size_t(std::clamp(i, 0, w - 1))];
                };
                Cell& cell = field.values[std::size_t(y) * w + x];
                cell.gx = (at(x + 1, y) - at(x - 1, y)) * scale;
                cell.gy = (at(x, y + 1) - at(x, y - 1)) * scale;
            }
    });
}

// Rings spreading from the element, as heights on a coarse grid: they follow its outline near it and
// turn round further out, where its distance is only known roughly (its round bound). Blurred with three
// box passes, so the corners a distance field has along its ridges round off instead of kinking the rings.
struct RingSpread {
    float length, amplitude, decayInRadii, onset, blur;
};

Field<float> spreadingRings(const Canvas& canvas, const Motif& hero, RingSpread spread) {
    const float R = hero.radius;
    Field<float> rings = makeField<float>(canvas, 6, [&](Vec2 p) {
        const float d = hero.at(p).distance, far = length(p - hero.centre);
        const float ring = mixf(d, far - 1.05f * R, smoothstep(1.1f * R, 1.55f * R, far));
        return ring > 0.f
                   ? spread.amplitude * std::sin(ring * (kTau / spread.length)) *
                         std::exp(-ring / (spread.decayInRadii * R)) * smoothstep(0.f, spread.onset, ring)
                   : 0.f;
    });
    boxBlur(rings.values, rings.width, rings.height,
            std::max(1, int(std::lround(spread.blur * rings.unitPx))), canvas.threads);
    return rings;
}
} // namespace

namespace {

// The side of a Pixelated block in device pixels: the frame split into some 200 to 270 whole blocks across,
// a count that divides the width (and the height, when one does) so no block at an edge is cut.
int pixelBlock(int width, int height) {
    int best = 0, bestScore = std::numeric_limits<int>::max();
    for (int columns = 200; columns <= 270; ++columns) {
        if (width % columns)
            continue;
        const int side = width / columns;
        const int score = std::abs(columns - 228) + (height % side ? 100 : 0);
        if (score < bestScore)
            best = side, bestScore = score;
    }
    return best ? best : std::max(1, int(std::lround(float(width) / 228.f)));
}

// The scene's few colours, darkest to lightest, from the palette's hue and chroma: a pixel artist's limited
// palette. Dark grounds keep most steps low; the light ground keeps them all light.
std::vector<Rgb> pixelRamp(const Palette& pal, int levels) {
    const bool dark = pal.isDarkGround(), light = pal.isLightGround();
    const float toneLow = toOklch(pal.tone(0.f)).L;
    // A pale ramp (Yellow, Mint) would turn olive if taken dark: its shadows stay lighter and cooler.
    const bool pale = !light && toneLow > 0.6f;
    const float lo = light ? 0.6f : dark ? 0.07f : pale ? 0.3f : 0.13f, hi = light ? 0.995f : 0.97f;
    std::vector<Rgb> ramp;
    for (int k = 0; k < levels; ++k) {
        const float v = float(k) / float(levels - 1);
        const Lch base = toOklch(light ? pal.tone(1.f - v) : pal.tone(v));
        const float L = lo + (hi - lo) * (dark ? std::pow(v, 1.6f) : v);
        float C = base.C * (pal.isRainbow() ? 1.f : mixf(1.15f, 0.8f, v));
        // A pale yellow ramp reads as mustard at the sky's middle steps: it leans golden there.
        float h =
            pale ? base.h - 14.f * smoothstep(0.2f, 0.7f, v) * (1.f - smoothstep(0.85f, 1.f, v)) : base.h;
        // The top steps run to a near-white core, as light does.
        C *= 1.f - 0.7f * smoothstep(0.85f, 1.f, v);
        Rgb c = fromOklch({L, C, h});
        // Its darks go a cool grey-violet, as a pixel artist shades a warm light's palette.
        if (pale)
            c = mix(fromOklch({L, 0.035f, 300.f}), c, smoothstep(0.3f, 0.6f, v));
        ramp.push_back(c);
    }
    return ramp;
}

} // namespace

void pixelated(Scene& scene) {
    const Palette& pal = scene.palette;
    Canvas& canvas = scene.canvas;
    Rng& rng = scene.rng;
    const Vec2 e = scene.extent();
    const float ss = scene.shortSide();
    const std::uint32_t ns = scene.noiseSeed;
    // A pixel-art landscape at dusk, as a modern indie game draws it: a dithered sky round a low sun, two
    // ranges of ridges hazed by distance, and the element rising from the lake as a great stone monolith,
    // its foot sunk in the water, a silhouette rimmed by the sun beside it; the still lake mirrors it all,
    // and a dark bank of reeds in the foreground gives the depth. No plinth or islet under it: a plinth
    // made it a figure on a stand.
    const int side = pixelBlock(canvas.width, canvas.height);
    const float block = float(side) / canvas.unitPx;
    const int columns = (canvas.width + side - 1) / side, rows = (canvas.height + side - 1) / side;
    const bool dark = pal.isDarkGround(), light = pal.isLightGround();
    constexpr int kLevels = 12;
    const std::vector<Rgb> ramp = pixelRamp(pal, kLevels);
    static constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

    // The horizon and the monument: on a phone in the lower middle, on a desktop centre-left.
    const float horizon = e.y * (mixf(0.6f, 0.62f, scene.landscape) + rng.range(-0.06f, 0.06f));
    Vec2 focus = scene.focus();
    // On a phone the monument may stand well to either side of the lake.
    if (scene.landscape < 0.5f)
        focus.x = e.x * (rng.unit() < 0.5f ? rng.range(0.2f, 0.44f) : rng.range(0.56f, 0.8f));
    // A landmark across the water rather than a cut-out filling it: a giant dark figure and its mirror
    // image dominated the lake.
    const float radius = ss * rng.range(0.16f, 0.23f) * mixf(1.f, 0.9f, scene.landscape);
    const int element = scene.params.element;
    // A shape much wider than tall is stood on its end: lying in the water it read as an odd dark island.
    float spanX = 0.f, spanY = 0.f;
    {
        float x0 = 9.f, x1 = -9.f, y0 = 9.f, y1 = -9.f;
        for (int j = 0; j <= 80; ++j)
            for (int i = 0; i <= 80; ++i) {
                const Vec2 q = Vec2{float(i) / 40.f - 1.f, float(j) / 40.f - 1.f} * 1.3f;
                if (elementShape(element, q).distance < 0)
                    x0 = std::min(x0, q.x), x1 = std::max(x1, q.x), y0 = std::min(y0, q.y),
                    y1 = std::max(y1, q.y);
            }
        spanX = x1 - x0, spanY = y1 - y0;
    }
    const float stand = spanX > 1.7f * spanY ? ((ns >> 7) & 1u ? 0.5f : -0.5f) * kPi : 0.f;
    const Motif unitShape{element, {0.f, 0.f}, 1.f, stand};
    // The element stands upright, its lowest part a little under the waterline.
    float foot = 0.f;
    for (int j = 0; j <= 80; ++j)
        for (int i = 0; i <= 80; ++i) {
            const Vec2 q{float(i) / 40.f - 1.f, float(j) / 40.f - 1.f};
            if (unitShape.at(q * 1.3f).distance < 0)
                foot = std::max(foot, q.y * 1.3f);
        }
    // Its centre x on the block grid, so it stands symmetric to the blocks.
    const float monX =
        (std::round(std::clamp(focus.x, radius * 1.3f, e.x - radius * 1.3f) / block) + 0.5f) * block;
    // How deep it sinks: near a seeded depth, where the waterline crosses it in as few pieces as can be.
    // Cut between its lowest parts (a gear's teeth, a wave's strokes) the gaps showed as stray bars.
    const float wantedSink = rng.range(0.1f, 0.45f);
    float sink = wantedSink, bestScore = std::numeric_limits<float>::max();
    for (int k = 0; k <= 24; ++k) {
        const float candidate = 0.08f + 0.02f * float(k);
        int pieces = 0;
        for (int j = 0; j < 4; ++j) {
            const float y = foot - candidate - 0.05f * float(j);
            int runs = 0;
            bool was = false;
            for (int i = -65; i <= 65; ++i) {
                const bool now = unitShape.at({float(i) * 0.02f, y}).distance < 0.f;
                runs += now && !was;
                was = now;
            }
            pieces = std::max(pieces, runs == 0 ? 9 : runs);
        }
        const float score = float(pieces) + std::abs(candidate - wantedSink);
        if (score < bestScore)
            bestScore = score, sink = candidate;
    }
    const Vec2 monCentre{monX, horizon - (foot - sink) * radius};
    const Motif monument{element, monCentre, radius, stand};

    // The sun low behind the monument, to one side, so it rims the figure and not hides behind it.
    float sunSide = rng.unit() < 0.5f ? -1.f : 1.f;
    const float sunRadius = ss * rng.range(0.065f, 0.09f), sunOffset = radius * rng.range(0.9f, 2.4f);
    // With no room on its side the sun goes to the other.
    const float sunMargin = sunRadius + 0.04f * e.x;
    if (monX + sunSide * sunOffset < sunMargin || monX + sunSide * sunOffset > e.x - sunMargin)
        sunSide = -sunSide;
    Vec2 sun{monX + sunSide * sunOffset,
             std::min(monCentre.y - radius * rng.range(-0.1f, 1.2f), horizon - sunRadius * 0.6f)};
    sun.x = std::clamp(sun.x, sunMargin, e.x - sunMargin);
    sun.y = std::max(sun.y, mixf(0.3f * e.y, 0.2f * e.y, scene.landscape) + sunRadius);
    const Vec2 toSun = [&] {
        const Vec2 d = sun - monCentre;
        return d * (1.f / std::max(1e-4f, length(d)));
    }();

    // The sky's values along the ramp: dark grounds keep low, the light ground high.
    // The top of the sky takes the palette's own deepest tone, so warm hues do not darken into brown.
    const float ground = (toOklch(pal.tone(0.f)).L - toOklch(ramp.front()).L) /
                         std::max(0.1f, toOklch(ramp.back()).L - toOklch(ramp.front()).L);
    // A pale ramp's sky is light and golden: taken deeper it turns mustard.
    const bool pale = !light && toOklch(pal.tone(0.f)).L > 0.6f;
    // On one of the palette's steps exactly, so the flat sky under the clock runs on into the dithered
    // one below it without a seam.
    const float skyTop = std::round((dark    ? 0.22f
                                     : light ? 0.8f
                                     : pale  ? 0.74f
                                             : std::clamp(ground + 0.08f, 0.3f, 0.62f)) *
                                    float(kLevels - 1)) /
                         float(kLevels - 1);
    const float skyLow = dark ? 0.7f : light ? 0.97f : std::max(0.74f, skyTop + 0.25f);
    const bool hazySun = skyLow > 0.9f;
    const float clockEdge = mixf(0.2f * e.y, 0.f, scene.landscape);
    auto skyValue = [&](Vec2 p) {
        const float down = smoothstep(clockEdge, horizon, p.y);
        const Vec2 d = (p - sun) * (1.f / sunRadius);
        const float r = length(d);
        // A broad halo and a tight glow round the sun, flattened along the horizon as light is at dusk.
        const float halo = std::exp(-std::max(0.f, length(Vec2{d.x * 0.55f, d.y}) - 1.f) / 3.5f);
        const float glow = std::exp(-std::max(0.f, r - 1.f) / 0.9f);
        // The halo fades in below the clock, so it does not end there in a step.
        const float below = smoothstep(clockEdge, clockEdge + 0.1f * e.y, p.y);
        // A night sky lightens sooner below the clock, so its upper part is not one black.
        const float rise = dark ? std::pow(down, 1.3f) : down * down;
        return mixf(skyTop, skyLow, rise) + (hazySun ? 0.f : (0.18f * halo + 0.16f * glow) * below);
    };
    // Ridges: peaks from folded noise over a rolling base, the far range higher and paler.
    const float farBase = horizon, midBase = horizon + 0.004f * e.y;
    const float farHeight = ss * rng.range(0.1f, 0.3f), midHeight = ss * rng.range(0.05f, 0.13f);
    // Some skies are clear, some banked with cloud.
    const float cloudiness = rng.range(0.58f, 0.7f);
    const float farPhase = rng.range(0.f, 50.f), midPhase = rng.range(0.f, 50.f);
    auto ridge = [&](float x, float frequency, float phase, std::uint32_t seed) {
        const float n = fbm({x * frequency / ss + phase, 0.5f}, 4, ns ^ seed);
        const float folded = 1.f - std::abs(2.f * n - 1.f);
        return clamp01(1.4f * (0.65f * folded * folded + 0.35f * n) - 0.15f);
    };
    auto farTop = [&](float x) { return farBase - farHeight * ridge(x, 2.2f, farPhase, 0xa11u); };
    auto midTop = [&](float x) { return midBase - midHeight * ridge(x, 4.5f, midPhase, 0xb22u); };

    // The near bank: reeds and grass rising from the frame's foot on one side, dark against the water.
    const float bankSide = rng.unit() < 0.5f ? -1.f : 1.f;
    // Low, so the dark foreground frames the lake rather than weighing on it.
    const float bankHeight = e.y * (rng.unit() < 0.5f ? rng.range(0.04f, 0.07f) : rng.range(0.08f, 0.14f));
    const float bankReach = rng.range(0.45f, 0.95f); // how far across the frame the bank runs
    auto bankTop = [&](float x) {
        const float from = bankSide < 0 ? x / e.x : 1.f - x / e.x; // 0 at the bank's own edge
        const float rise = 1.f - smoothstep(0.25f * bankReach, bankReach, from);
        const float n = fbm({x * 6.f / ss, 7.5f}, 3, ns ^ 0xe55u);
        return e.y - bankHeight * (0.35f + 0.65f * rise) * (0.7f + 0.6f * n);
    };
    // Reeds: stalks a block wide in a few clumps along the bank, tallest at the clump's middle.
    auto reed = [&](int bx, Vec2 p) {
        const float top = bankTop(p.x);
        const float clump = valueNoise({float(bx) * 0.12f, 2.5f}, ns ^ 0x4eedu);
        if (clump < 0.55f || hashUnit(bx, 0, ns ^ 0x4eedu) > 0.45f)
            return false;
        const float from = bankSide < 0 ? p.x / e.x : 1.f - p.x / e.x;
        const float tall = (0.3f + 0.7f * hashUnit(bx, 1, ns ^ 0x4eedu)) * smoothstep(0.55f, 0.8f, clump) *
                           0.07f * e.y * (1.f - smoothstep(0.1f, 0.8f, from));
        return p.y > top - tall;
    };
    const int horizonRow = int(horizon / block);

    // Each block's value along the ramp and whether it is dithered (gradients) or flat (solid forms).
    struct Cell {
        float v;
        bool dither;
    };
    std::vector<Cell> cells(std::size_t(columns) * rows);
    auto cellCentre = [&](int bx, int by) {
        return Vec2{(float(bx) + 0.5f) * block, (float(by) + 0.5f) * block};
    };
    auto inMonument = [&](Vec2 p) {
        // Parts finer than a block are widened to one, so a thin bar is never lost between blocks' centres.
        return monument.at(p).distance < 0.4f * block;
    };
    // Above the waterline: sky, sun, ridges, headland and monument.
    auto above = [&](int bx, int by) -> Cell {
        const Vec2 p = cellCentre(bx, by);
        if (inMonument(p)) {
            // Stone lit by the low sun: the blocks whose outward side faces it catch the light in a few
            // falling steps, so the figure has a body, and the rest is in shade hazed by the distance
            // across the lake, a step or two above the bank in front.
            const float facing = 0.5f + 0.5f * dot(toSun, Vec2{0.f, -1.f});
            if (!inMonument(p + toSun * block))
                return {0.8f + 0.12f * facing, false};
            if (!inMonument(p + toSun * (3.f * block)))
                return {0.54f + 0.08f * facing, false};
            if (!inMonument(p + toSun * (5.f * block)))
                return {0.36f, false};
            const ShapeSample s = monument.at(p);
            const float faces = s.distance < 0 ? 0.06f * (s.shade - 0.5f) : 0.f;
            // Flat steps, not a dither: a dithered body read as a checkered cloth, not stone.
            return {0.18f + faces, false};
        }
        const float mid = midTop(p.x);
        if (p.y >= mid) {
            const float rim = p.y - mid < block && (midTop(p.x + sunSide * block) > mid) ? 0.1f : 0.f;
            return {0.27f + 0.08f * smoothstep(mid, horizon, p.y) + rim, true};
        }
        const float far = farTop(p.x);
        if (p.y >= far) {
            // Haze rises from the foot of the far range into the sky's glow.
            const float haze = smoothstep(far, horizon + block, p.y);
            const float rim = p.y - far < block && (farTop(p.x + sunSide * block) > far) ? 0.08f : 0.f;
            return {mixf(0.42f, skyValue(p) - 0.06f, 0.55f * haze) + rim, true};
        }
        const float r = length(p - sun);
        // On a light sky the sun is a pale disc a few steps below it, as seen through haze; else a white
        // core.
        if (r < sunRadius)
            return {hazySun ? skyLow - 0.2f : 1.f, false};
        float v = skyValue(p);
        // Thin banks of cloud across the sun's side of the sky, lit from below.
        if (p.y > clockEdge + 0.04f * e.y && p.y < horizon - 0.02f * e.y) {
            auto cloud = [&](Vec2 q) {
                return fbm({q.x * 1.3f / ss + farPhase, q.y * 11.f / ss}, 3, ns ^ 0xd44u) > cloudiness;
            };
            if (cloud(p)) {
                const bool underside = !cloud(p + Vec2{0.f, block});
                return {underside ? v + 0.14f : v - 0.12f, !underside};
            }
        }
        // Stars in the darker sky below the clock.
        if (p.y > clockEdge + 0.02f * e.y && v < 0.45f && hashUnit(bx, by, ns ^ 0x57a5u) < 0.004f)
            return {v + 0.35f, false};
        // Under the clock one flat step of the sky, undithered, so the time reads on a quiet ground; at
        // night a few faint stars in it, so it is sky rather than a black band.
        if (p.y < clockEdge) {
            const float step = std::round(skyTop * float(kLevels - 1)) / float(kLevels - 1);
            if (dark && p.y > 0.04f * e.y && hashUnit(bx, by, ns ^ 0x57a6u) < 0.0022f)
                return {step + 0.2f, false};
            return {step, false};
        }
        return {v, true};
    };
    parallelRows(canvas.threads, rows, [&](int y0, int y1) {
        for (int by = y0; by < std::min(y1, horizonRow); ++by)
            for (int bx = 0; bx < columns; ++bx)
                cells[std::size_t(by) * columns + bx] = above(bx, by);
    });
    // Below the waterline: the headland where it reaches, elsewhere the lake, mirroring the rows above
    // the line, each row shifted a little as ripples shift it, with the sun's glitter down the middle.
    parallelRows(canvas.threads, rows, [&](int y0, int y1) {
        for (int by = std::max(y0, horizonRow); by < y1; ++by) {
            const int mirror = std::max(0, 2 * horizonRow - by - 1);
            const float depth = float(by - horizonRow) / float(std::max(1, rows - horizonRow));
            const int shift = int(std::lround((hashUnit(by, 1, ns ^ 0x1a4eu) - 0.5f) * (1.f + 3.f * depth)));
            for (int bx = 0; bx < columns; ++bx) {
                const Vec2 p = cellCentre(bx, by);
                if (p.y >= bankTop(p.x) || reed(bx, p)) {
                    const bool crest = p.y < bankTop(p.x) + block && !reed(bx, p);
                    // The bank a deep step of the palette, lifted by the dusk, not black; its crest catches
                    // the sky.
                    cells[std::size_t(by) * columns + bx] = {crest ? 0.2f : 0.11f, false};
                    continue;
                }
                const int from = std::clamp(bx + shift, 0, columns - 1);
                Cell c = mirror < horizonRow ? cells[std::size_t(mirror) * columns + from] : Cell{0.3f, true};
                // Solid forms stay solid in the mirror: dithered there, they read as a checkered cloth.
                c.v = c.v * 0.82f + 0.02f;
                // Glitter: short dashes under the sun on every other row, spreading as the water nears.
                const float spread = sunRadius * (0.7f + 1.8f * depth);
                const int dash = (bx + int(hash2(by, 3, ns) & 7u)) / 4;
                if ((by & 1) == 0 &&
                    std::abs(p.x - sun.x) < spread * (0.6f + 0.4f * hashUnit(dash, by, ns ^ 0x77u)) &&
                    hashUnit(dash, by, ns ^ 0x6f1du) < 0.55f)
                    c = {0.92f, false};
                else if ((by & 1) == 0 && hashUnit((bx + by * 7) / 6, by, ns ^ 0x2b7cu) < 0.05f)
                    c.v += 0.08f;
                cells[std::size_t(by) * columns + bx] = c;
            }
        }
    });
    // Each block onto one of the palette's steps, dithered by a 4x4 ordered matrix where it is a gradient.
    std::vector<Rgb> colors(cells.size());
    for (int by = 0; by < rows; ++by)
        for (int bx = 0; bx < columns; ++bx) {
            const Cell c = cells[std::size_t(by) * columns + bx];
            // Half the matrix's span: flat bands with a dithered seam between them, not a texture throughout.
            const float threshold =
                c.dither ? 0.55f * ((float(kBayer[by & 3][bx & 3]) + 0.5f) / 16.f - 0.5f) : 0.f;
            const int level = std::clamp(
                int(std::floor(clamp01(c.v) * float(kLevels - 1) + 0.5f + threshold)), 0, kLevels - 1);
            colors[std::size_t(by) * columns + bx] = ramp[std::size_t(level)];
        }
    parallelRows(canvas.threads, canvas.height, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const Rgb* from = &colors[std::size_t(y / side) * columns];
            Rgb* row = &canvas.at(0, y);
            for (int x = 0; x < canvas.width; ++x)
                row[x] = from[x / side];
        }
    });
}

void textual(Scene& scene) {
    const Palette& pal = scene.palette;
    Canvas& canvas = scene.canvas;
    Rng& rng = scene.rng;
    const std::uint32_t ns = scene.noiseSeed;
    // Heavy coloured board lit from a window, blind-pressed with one letter: the element's initial, set so
    // large that the frame crops it, a shape before it is a letter; the element's name once more, small and
    // widely spaced, at the sheet's foot as a specimen sheet sets it. Where the letter passes over the
    // element's outline its face is inked, so the element is drawn in the type itself; elsewhere it is
    // blind, tone on tone. A title over a texture read as an advertisement, a wall of repeated words as
    // wrapping paper.
    const std::string name = upper(choices::kElements[std::size_t(scene.params.element)]);
    const int W = canvas.width, H = canvas.height, minSide = std::min(W, H);
    const float px = canvas.unitPx;
    const Vec2 e = scene.extent();
    const float ss = scene.shortSide();
    const bool dark = pal.isDarkGround(), light = pal.isLightGround(), rainbow = pal.isRainbow();
    const bool neutral = pal.isNeutral();

    Mask display(W, H);
    // The initial: its cap height about the frame's shorter side, standing below the clock on a phone,
    // run off one side of the frame by a seeded share of its width.
    const std::string initial(1, name.empty() ? 'O' : name[0]);
    const int displayCap =
        std::max(8, int(rng.range(0.95f, 1.15f) * float(minSide) * mixf(1.f, 0.9f, scene.landscape)));
    const int letterWidth = std::max(1, textWidth(initial, displayCap));
    const bool bleedRight = rng.unit() < 0.5f;
    const float bleed = rng.range(0.12f, 0.3f);
    const int letterLeft = bleedRight ? W - int((1.f - bleed) * float(letterWidth))
                                      : -int(bleed * float(letterWidth)) - displayCap / 12;
    const int roomTop = int(mixf(0.25f, 0.1f, scene.landscape) * float(H));
    const int letterBaseline =
        std::min(roomTop + displayCap + int(rng.range(0.f, 0.08f) * float(H)), H - int(0.05f * float(H)));
    drawText(display, initial, letterLeft, letterBaseline, displayCap);
    // The name, small and tracked wide, at the foot on the side the letter leaves open.
    const int smallCap = std::max(6, int(0.026f * float(minSide)));
    const float smallTrack = 0.45f;
    {
        int width = 0;
        for (char c : name)
            width += textWidth(std::string(1, c), smallCap) + int(smallTrack * float(smallCap));
        const int margin = int(0.08f * float(minSide));
        int x = bleedRight ? margin : W - margin - width;
        const int baseline = H - int(0.055f * float(H));
        for (char c : name) {
            const std::string glyph(1, c);
            drawText(display, glyph, x, baseline, smallCap);
            x += textWidth(glyph, smallCap) + int(smallTrack * float(smallCap));
        }
    }
    const float elementTurn = rng.range(-0.5f, 0.5f);
    // The element, large over the part of the letter the frame shows, drawn by the letter's face where it
    // passes over it.
    const Vec2 letterCentre{0.5f * float(std::max(0, letterLeft) + std::min(W, letterLeft + letterWidth)) /
                                px,
                            (float(letterBaseline) - 0.5f * float(displayCap)) / px};
    const Motif element = scene.keepInFrame(
        {scene.params.element, letterCentre + Vec2{rng.range(-0.1f, 0.1f), rng.range(-0.12f, 0.12f)} * ss,
         ss * rng.range(0.36f, 0.44f) * mixf(1.f, 0.9f, scene.landscape), elementTurn});

    // The letters pressed deep: their walls slope over several pixels and catch the light, their slope read
    // from the letters' coverage across a wall's width.
    const int wall = std::max(2, int(std::lround(0.004f * float(displayCap) + 0.002f * float(minSide))));
    const int halfWall = std::max(1, wall / 2);
    const float raise = -1.f; // pressed into the sheet

    // The window's light: from the left or the right and from above, across the sheet and a soft pool of it
    // on the calligram, where the eye rests; the sheet falls into shade at its far side.
    const float fromSide = rng.unit() < 0.5f ? -1.f : 1.f;
    const Vec2 toLight = [&] {
        const Vec2 d{fromSide, -rng.range(0.5f, 1.1f)};
        return d * (1.f / length(d));
    }();
    const Vec2 pool{element.centre.x + fromSide * rng.range(0.f, 0.3f) * element.radius,
                    element.centre.y - rng.range(0.f, 0.3f) * element.radius};
    const float poolRadius = ss * rng.range(0.55f, 0.75f);
    const Vec2 grainOffset{rng.range(0.f, 40.f), rng.range(0.f, 40.f)};

    // The sheet's colours: a mid tone of the ramp, its light warmer and paler, its shade deeper and
    // cooler; neutral sheets take value and a pearl sheen instead of hue. The ink is the palette's light,
    // running from a deeper tone on the shaded side of the calligram to a pale one on the lit side.
    auto hueShift = [](Rgb c, float degrees) {
        return turnHue(c, std::cos(degrees * (kPi / 180.f)), std::sin(degrees * (kPi / 180.f)));
    };
    Rgb paper, paperLit, paperShade, highlight, inkShade, inkLit, accent;
    if (light) {
        paper = pal.tone(0.15f), paperLit = Rgb{1, 1, 1};
        paperShade = mix(pal.glow(0.25f), pal.tone(1.f), 0.3f), highlight = Rgb{1, 1, 1};
        inkShade = fromOklch({0.24f, 0.012f, 255.f}), inkLit = fromOklch({0.46f, 0.01f, 250.f});
    } else if (dark) {
        paper = pal.tone(0.14f), paperLit = mix(pal.tone(0.3f), pal.glow(0.2f), 0.2f);
        paperShade = pal.tone(0.f) * 0.6f, highlight = mix(pal.glow(0.4f), Rgb{1, 1, 1}, 0.4f) * 0.85f;
        inkShade = pal.glow(0.35f) * 0.7f, inkLit = mix(pal.glow(0.9f), Rgb{1, 1, 1}, 0.4f);
    } else if (rainbow) {
        paper = rainbowHue(pal, 0.f, 0.5f, 0.12f), paperLit = rainbowHue(pal, 0.04f, 0.72f, 0.11f);
        paperShade = rainbowHue(pal, -0.04f, 0.25f, 0.1f), highlight = rainbowHue(pal, 0.05f, 0.9f, 0.06f);
        inkShade = rainbowHue(pal, 0.45f, 0.72f, 0.13f), inkLit = rainbowHue(pal, 0.3f, 0.92f, 0.08f);
    } else if (neutral) {
        paper = pal.tone(0.25f), paperLit = pal.tone(0.55f);
        paperShade = pal.tone(0.02f), highlight = mix(pal.tone(0.9f), Rgb{1, 1, 1}, 0.5f);
        inkShade = pal.tone(0.75f), inkLit = mix(pal.tone(1.f), Rgb{1, 1, 1}, 0.6f);
    } else {
        paper = pal.tone(0.28f), paperLit = hueShift(mix(pal.tone(0.55f), pal.glow(0.3f), 0.2f), -4.f);
        paperShade = hueShift(pal.tone(0.02f) * 0.8f, 10.f),
        highlight = mix(pal.glow(0.6f), Rgb{1, 1, 1}, 0.3f);
        inkShade = hueShift(pal.glow(0.45f), 8.f), inkLit = mix(pal.glow(0.95f), Rgb{1, 1, 1}, 0.25f);
    }
    // A pale board (Yellow, Mint, Cyan, Pink) takes a deep ink instead, as a printer would: light ink on it
    // would hardly show. On Yellow the ink leans amber, as a deep yellow turns olive.
    const bool paleBoard = !light && !dark && !neutral && !rainbow && toOklch(paper).L > 0.55f &&
                           toOklch(inkLit).L - toOklch(paper).L < 0.38f;
    if (paleBoard) {
        const Lch figure = toOklch(pal.tone(1.f));
        const float h = figure.h > 80.f && figure.h < 130.f ? 62.f : figure.h;
        inkShade = fromOklch({0.3f, 0.08f, h + 6.f}), inkLit = fromOklch({0.46f, 0.13f, h});
    }
    // The display line's floor: the sheet's shade, on a pale board leaning to the ink's hue.
    // On Black the board is too dark for a deeper floor to show, so there the letters' faces are a
    // charcoal lighter than it: every letter reads whole, inked or not.
    const Rgb floor = paleBoard ? mix(paperShade, inkShade, 0.5f)
                      : dark    ? mix(pal.tone(0.45f), pal.glow(0.3f), 0.25f)
                                : paperShade;
    // The tint plate: a wash of the ink's deeper tone.
    // Between the letters the element must still read whole, so the wash leans to the ink's middle tone.
    const Rgb tint =
        light ? fromOklch({0.8f, 0.01f, 250.f}) : mix(paper, mix(inkShade, inkLit, 0.35f), 0.55f);
    const float tintAmount = light ? 0.55f : paleBoard ? 0.36f : 0.46f;
    // The accent inks a few of the words; a khaki accent is lifted to a pale gold.
    accent = [&] {
        if (neutral)
            return inkLit;
        Lch a = toOklch(pal.accent());
        if (a.h > 75.f && a.h < 130.f && a.L < 0.82f)
            a.L = paleBoard ? 0.42f : 0.86f;
        else if (paleBoard)
            a.L = std::min(a.L, 0.5f);
        return fromOklch(a);
    }();
    // The window the light comes through, cast on the sheet round the element, skewed away from the light.
    const Vec2 windowHalf{ss * rng.range(0.28f, 0.46f), ss * rng.range(0.4f, 0.75f)};
    // On a phone its top stays below the clock.
    const Vec2 window{element.centre.x + rng.range(-0.8f, 0.8f) * element.radius,
                      std::max(mixf(0.2f * e.y + windowHalf.y, 0.f, scene.landscape),
                               element.centre.y + rng.range(-0.6f, 0.6f) * element.radius)};
    const float windowTurn = rng.range(-0.35f, 0.35f), windowSkew = -fromSide * rng.range(0.2f, 0.7f);
    const float windowSoft = 0.035f * ss, windowBar = 0.03f * ss;
    const Vec2 windowCross{windowHalf.x * rng.range(-0.4f, 0.4f), windowHalf.y * rng.range(-0.5f, 0.1f)};
    // The sheet lit: a smooth field, so worked out on a coarse grid; its second value is the light alone,
    // which the ink takes too.
    struct Lit {
        Rgb color;
        float amount;
    };
    const auto sheet = makeField<Lit>(canvas, 8, [&](Vec2 p) {
        const float side = clamp01(0.5f + dot(p - e * 0.5f, toLight) / (1.3f * std::max(e.x, e.y)));
        const Vec2 d = (p - pool) * (1.f / poolRadius);
        const float spot = std::exp(-dot(d, d));
        const float uneven = fbm(p * (1.3f / ss) + grainOffset, 3, ns ^ 0x7e47u) - 0.5f;
        // The window's image: a skewed bright pane cut by the soft shadows of its bars.
        const Vec2 q = rotate(p - window, windowTurn);
        const float u = q.x - windowSkew * q.y, v = q.y;
        const float pane = (1.f - smoothstep(-windowSoft, windowSoft, std::abs(u) - windowHalf.x)) *
                           (1.f - smoothstep(-windowSoft, windowSoft, std::abs(v) - windowHalf.y));
        const float bars = std::max(1.f - smoothstep(0.f, windowBar, std::abs(u - windowCross.x)),
                                    1.f - smoothstep(0.f, windowBar, std::abs(v - windowCross.y)));
        const float lit =
            clamp01(0.05f + 0.4f * side + 0.35f * spot + 0.5f * uneven + 0.38f * pane * (1.f - 0.85f * bars));
        return Lit{lit < 0.45f ? mix(paperShade, paper, smoothstep(-0.25f, 0.45f, lit))
                               : mix(paper, paperLit, smoothstep(0.45f, 1.1f, lit)),
                   lit};
    });
    // The board's tooth: fine fibres, lit like the letters, worked out at a few pixels a cell.
    // The fibres catch the light on one side: what is kept is their slope along the light, not a speckle.
    auto tooth = makeField<float>(canvas, 2, [&](Vec2 p) {
        return fbm({p.x * (170.f / ss), p.y * (130.f / ss)}, 3, ns ^ 0x2007u);
    });
    {
        const std::vector<float> heights = tooth.values;
        const int tw = tooth.width, th = tooth.height;
        parallelRows(canvas.threads, th, [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y)
                for (int x = 0; x < tw; ++x) {
                    auto at = [&](int i, int j) {
                        return heights[std::size_t(std::clamp(j, 0, th - 1)) * tw +
                                       std::size_t(std::clamp(i, 0, tw - 1))];
                    };
                    tooth.values[std::size_t(y) * tw + x] =
                        0.22f * ((at(x + 1, y) - at(x - 1, y)) * toLight.x +
                                 (at(x, y + 1) - at(x, y - 1)) * toLight.y);
                }
        });
    }
    // The element's outline and faces, smooth enough for a coarse grid: the ink fades in over a letter's
    // width at its edge, so no letter is cut hard.
    const auto shape = makeField<Vec2>(canvas, 4, [&](Vec2 p) {
        const ShapeSample s = element.at(p);
        return Vec2{s.distance, s.shade};
    });
    // The ink's edge is soft over a little of a stroke's width, as ink spreads on the face of a letter.
    const float inkSoft = 0.004f * float(minSide) / px + 1.f / px;
    const auto sheetColumns = sheet.columnSteps(canvas);
    const auto toothColumns = tooth.columnSteps(canvas);
    const auto shapeColumns = shape.columnSteps(canvas);

    parallelRows(canvas.threads, H, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const auto sheetRow = sheet.rowStep(canvas, y);
            const auto toothRow = tooth.rowStep(canvas, y);
            const auto shapeRow = shape.rowStep(canvas, y);
            const float py = canvas.rowY(y);
            const std::uint8_t* pressedRow = &display.alpha[std::size_t(y) * W];
            const std::uint8_t* pressedUp = &display.alpha[std::size_t(std::max(y - halfWall, 0)) * W];
            const std::uint8_t* pressedDown = &display.alpha[std::size_t(std::min(y + halfWall, H - 1)) * W];
            // Below the clock's place on a phone the press goes shallow, so the clock stands on calm board.
            const float rowCalm = 0.12f + 0.88f * scene.calm({0.f, py});
            Rgb* out = &canvas.at(0, y);
            for (int x = 0; x < W; ++x) {
                const Lit sheetAt = sheet.blend(sheetColumns[std::size_t(x)], sheetRow);
                Rgb c = sheetAt.color;
                float slope = tooth.blend(toothColumns[std::size_t(x)], toothRow);
                float pressed = 0.f;
                float gx = 0.f, gy = 0.f;
                {
                    const int centre = pressedRow[x], left = pressedRow[std::max(x - halfWall, 0)],
                              right = pressedRow[std::min(x + halfWall, W - 1)], up = pressedUp[x],
                              down = pressedDown[x];
                    if ((centre | left | right | up | down) != 0) {
                        const float scale = rowCalm * (1.f / 255.f);
                        pressed = float(centre) * scale;
                        // The walls' slope, scaled so the steepest is about one, lit from the window.
                        gx = float(right - left) * scale * 0.45f;
                        gy = float(down - up) * scale * 0.45f;
                        slope += raise * (gx * toLight.x + gy * toLight.y);
                    }
                }
                const Vec2 s = shape.blend(shapeColumns[std::size_t(x)], shapeRow);
                const float ink = smoothstep(inkSoft, -inkSoft, s.x);
                // A faint tint plate where the element lies between the letters, so its outline carries on
                // across the gaps.
                c = mix(c, tint, tintAmount * ink * (1.f - pressed));
                if (ink > 0.f && pressed > 0.f) {
                    const Vec2 p{canvas.columnX[std::size_t(x)], py};
                    // The ink takes the window's light across the element, and its faces' shading; its edge
                    // towards the light a band of the accent, as a split fountain of two inks gives.
                    const float along =
                        clamp01(0.5f + dot(p - element.centre, toLight) / (2.2f * element.radius));
                    const float t =
                        clamp01(0.15f + 0.55f * along + 0.5f * (sheetAt.amount - 0.4f) + 0.4f * (s.y - 0.5f));
                    Rgb inkColor = mix(inkShade, inkLit, t);
                    inkColor = mix(inkColor, accent, 0.55f * smoothstep(0.78f, 0.98f, along));
                    c = mix(c, inkColor, pressed * ink * 0.96f);
                }
                // The display line's floor is a shade deeper than the sheet: the board is denser there.
                c = mix(c, floor, (paleBoard || light ? 0.26f : dark ? 0.4f : 0.24f) * pressed * (1.f - ink));
                // Light and shade from the slopes: the lit side towards the highlight, the far side towards
                // the shade.
                c = slope > 0.f ? mix(c, highlight, std::min(0.8f, slope))
                                : mix(c, paperShade, std::min(0.9f, -slope * 1.1f));
                out[x] = c;
            }
        }
    });
}

namespace {

// One family of engraved lines: `u` counts the lines, `width` is the share of each line's period that
// is inked and `pxPerPeriod` how many pixels a period spans here, for the anti-aliasing. A line thins
// out to nothing as its width falls, as a burin's cut does as it leaves the plate.
float engravedLine(float u, float width, float pxPerPeriod) {
    if (width <= 0.f)
        return 0.f;
    width = std::min(width, 1.f);
    // The share of a pixel the cut covers: its overlap with the pixel's span, so a line thinning to
    // nothing fades out with it rather than staying a pixel-wide hairline that then stops short.
    const float d = std::abs(fract(u) - 0.5f) * pxPerPeriod, half = 0.5f * width * pxPerPeriod;
    const auto overlap = [&](float at) {
        return std::max(0.f, std::min(0.5f, at + half) - std::max(-0.5f, at - half));
    };
    // The next line's cut too, where the two nearly meet.
    const float covered = overlap(d) + overlap(pxPerPeriod - d);
    // Lines closer than a few pixels would alias: there they print their mean tone.
    return mixf(width, std::min(1.f, covered), smoothstep(2.f, 3.5f, pxPerPeriod));
}

// The least distance inside the element's unit frame: how thick its thickest part is, as a share of
// its radius, found on a coarse grid.
float elementDepth(int element) {
    constexpr int kCells = 64;
    float least = 0.f;
    for (int j = 0; j <= kCells; ++j)
        for (int i = 0; i <= kCells; ++i) {
            const Vec2 q{(float(i) / kCells * 2.f - 1.f) * 1.05f, (float(j) / kCells * 2.f - 1.f) * 1.05f};
            least = std::min(least, elementShape(element, q).distance);
        }
    return -least;
}

} // namespace

void vintage(Scene& scene) {
    const Palette& pal = scene.palette;
    Canvas& canvas = scene.canvas;
    Rng& rng = scene.rng;
    const Vec2 e = scene.extent();
    const float shortSide = scene.shortSide();
    const std::uint32_t ns = scene.noiseSeed;
    // A copperplate engraving, hand-tinted: the element a solid object modelled entirely in engraved lines
    // that swell in its shade, bow over its form and cross in its darkest parts, standing on a ruled ground
    // under a ruled sky; a faded wash of the colour laid over it by hand; the whole printed inside the
    // plate's pressed mark on an aged sheet with foxing. On Black a dark plate cut in silver lines.
    const bool dark = pal.isDarkGround(), light = pal.isLightGround(), neutral = pal.isNeutral();
    const Rgb cream{0.95f, 0.91f, 0.8f};
    const Lch middle = toOklch(pal.tone(0.5f));
    const float hue = middle.h;
    // A colour of little chroma (Teal, Brown) keeps its tints quieter, so it does not read as its brighter
    // neighbour.
    const float chromaScale = std::clamp(middle.C / 0.13f, 0.65f, 1.f);
    // Yellows darker than a pale straw print olive: there the tints stay light and lean golden.
    const float wheel = std::fmod(hue + 360.f, 360.f);
    const bool yellowish = !neutral && wheel > 70.f && wheel < 125.f;
    // A tint of the colour at a lightness and chroma, its hue turned a little; greys on the neutral colours.
    const auto tint = [&](float lightness, float chroma, float turn) {
        if (yellowish) // light tints stay light; darker ones turn amber rather than olive
            return lightness >= 0.7f
                       ? fromOklch({std::max(lightness, 0.86f), chroma, hue - 14.f + 0.5f * turn})
                       : fromOklch({lightness, chroma, hue - 32.f});
        return fromOklch({lightness, neutral ? 0.006f : chroma * chromaScale, hue + (neutral ? 70.f : turn)});
    };
    const Rgb paper = dark    ? mix(pal.tone(0.02f), Rgb{0.045f, 0.042f, 0.04f}, 0.5f)
                      : light ? mix(pal.tone(0.f), cream, 0.12f)
                              : mix(tint(0.92f, 0.06f, 0.f), cream, 0.3f);
    // The ink: a warm black of the colour's hue, or on Black a cool silver.
    const Rgb ink = dark    ? mix(pal.glow(0.9f), Rgb{0.93f, 0.94f, 0.96f}, 0.5f)
                    : light ? Rgb{0.2f, 0.17f, 0.15f}
                            : mix(tint(0.24f, 0.07f, 0.f), Rgb{0.13f, 0.1f, 0.08f}, 0.3f);
    // The washes, laid by hand over the print: the sky's pale, the ground's deeper with a little of the
    // second colour, the element's fullest, its lights and shades of slightly different hue.
    const Rgb skyWash = dark    ? mix(paper, pal.glow(0.3f), 0.08f)
                        : light ? pal.tone(0.3f)
                                : tint(0.83f, neutral ? 0.f : 0.13f, 0.f);
    const Rgb groundWash = dark      ? mix(paper, pal.glow(0.3f), 0.12f)
                           : light   ? pal.tone(0.4f)
                           : neutral ? tint(0.74f, 0.f, 0.f)
                                     : mix(tint(0.77f, 0.12f, -8.f), pal.accent(), 0.2f);
    const Rgb bodyLit = dark ? pal.glow(0.5f) * 0.3f : light ? pal.tone(0.3f) : tint(0.8f, 0.13f, 10.f);
    const Rgb bodyShade = dark ? pal.night() : light ? pal.tone(0.75f) : tint(0.52f, 0.12f, -14.f);
    const float washStrength = dark ? 0.5f : light ? 0.6f : 0.95f;
    // On the light ground the print is sparer, so the sheet stays white; on the dark plate, whose cut runs to
    // the sheet's edges, the silver lines are a little fainter, so the plate stays black.
    const float inkScale = light ? 0.55f : dark ? 0.85f : 1.f;

    // The plate runs off the sheet's edges: a pale margin round the picture only wasted the screen.
    const float margin = -0.02f * shortSide;
    const Vec2 plateMin{margin, margin}, plateMax = e - Vec2{margin, margin};

    // The element: large, the picture's subject. Plumes are engraved as a fan of three feathers, which a
    // print of a plume shows; a lone curved column read as a worm.
    const int kFeathers = choices::indexOf(choices::kElements, "Feathers");
    const int kPlumes = choices::indexOf(choices::kElements, "Plumes");
    const bool fan = scene.params.element == kPlumes;
    Motif hero = scene.placedHero(rng.range(0.3f, 0.42f) * mixf(1.f, 1.1f, scene.landscape));
    // Set to one side of the sheet or the other, the light falling from the far side.
    const float side = rng.unit() < 0.5f ? -1.f : 1.f;
    hero.centre.x = e.x * (0.5f - side * rng.range(0.06f, 0.2f) * mixf(1.f, 0.6f, scene.landscape));
    hero = scene.keepInFrame(hero);
    std::vector<Motif> parts;
    if (fan) {
        const float r = hero.radius * 0.78f;
        const Vec2 base = hero.centre + Vec2{0.f, 0.85f * hero.radius};
        for (const float a : {-0.55f, 0.f, 0.55f}) {
            const float angle = a + rng.range(-0.06f, 0.06f);
            parts.push_back(scene.precomputed(
                Motif(kFeathers, base + Vec2{std::sin(angle), -std::cos(angle)} * (0.93f * r), r, angle)));
        }
    } else {
        parts.push_back(scene.precomputed(hero));
    }
    const float partRadius = parts[0].radius;
    const auto shapeAt = [&](Vec2 p) { return parts.size() == 1 ? parts[0].at(p) : nearest(parts, p); };
    // The box round every part, with room for the line's halo and the form's blur.
    Vec2 boxMin = hero.centre, boxMax = hero.centre;
    for (const Motif& m : parts) {
        const float reach = elementReach(m.element, 0.04f * shortSide / m.radius) * m.radius;
        boxMin = {std::min(boxMin.x, m.centre.x - reach), std::min(boxMin.y, m.centre.y - reach)};
        boxMax = {std::max(boxMax.x, m.centre.x + reach), std::max(boxMax.y, m.centre.y + reach)};
    }
    // The element's lowest point, where it stands on the ground.
    float foot = hero.centre.y;
    for (int j = 0; j <= 48; ++j)
        for (int i = 0; i <= 48; ++i) {
            const Vec2 p{mixf(boxMin.x, boxMax.x, float(i) / 48.f),
                         mixf(boxMin.y, boxMax.y, float(j) / 48.f)};
            if (shapeAt(p).distance < 0.f)
                foot = std::max(foot, p.y);
        }

    // Light from high on one side, a little towards the viewer.
    const float lx = side * 0.55f, ly = -0.62f, lz = 0.56f;
    const float spotX = rng.range(0.1f, 0.4f) * e.x;
    const Vec2 lightSpot{side < 0 ? spotX : e.x - spotX, rng.range(0.24f, 0.4f) * e.y};
    const float glowReach = rng.range(0.5f, 0.8f);

    // The form: a dome over the element's solid, rising from its outline to its thickest part, softened
    // so the ridges a distance field has along its middle do not crease the light.
    const float depth = elementDepth(fan ? kFeathers : hero.element) * partRadius;
    const float dome = std::max(0.008f * shortSide, 0.9f * depth);
    // A thin element (a ribbon, a wave) is a flat band, its faces told by their own tones, not a round tube,
    // which read as a worm.
    const float slant = depth < 0.12f * partRadius ? 0.3f : 0.7f;
    const float soften = std::max(0.004f * shortSide, std::min(0.08f * partRadius, 0.35f * depth));
    struct Form {
        float h, gx, gy;
    };
    const Vec2 formMin = boxMin - Vec2{soften, soften} * 3.f, formMax = boxMax + Vec2{soften, soften} * 3.f;
    Field<Form> form = makeField<Form>(canvas, 3, [&](Vec2 p) {
        if (p.x < formMin.x || p.x > formMax.x || p.y < formMin.y || p.y > formMax.y)
            return Form{0.f, 0.f, 0.f};
        const float t = clamp01(-shapeAt(p).distance / dome);
        return Form{std::sqrt(1.f - (1.f - t) * (1.f - t)), 0.f, 0.f};
    });
    {
        std::vector<float> heights(form.values.size());
        for (std::size_t i = 0; i < heights.size(); ++i)
            heights[i] = form.values[i].h;
        boxBlur(heights, form.width, form.height, std::max(1, int(std::lround(soften * form.unitPx))),
                canvas.threads);
        for (std::size_t i = 0; i < heights.size(); ++i)
            form.values[i].h = heights[i];
        setSlopes(form, heights, canvas.threads);
    }

    // The ground: a level line behind the element's foot, ruled ever closer towards the viewer.
    // The ground: rising gently to one side away from the element, where it stands on the level.
    const float horizon = foot - rng.range(0.12f, 0.85f) * hero.radius;
    const float rise = rng.range(-0.22f, 0.22f), risePhase = rng.range(0.f, 40.f);
    const auto horizonAt = [&](float x) {
        const float off = (x - hero.centre.x) / (1.2f * hero.radius);
        const float away = 1.f - std::exp(-off * off);
        return horizon +
               away * (rise * (x - hero.centre.x) +
                       0.05f * shortSide * (fbm(Vec2{x * 2.2f + risePhase, 1.f}, 3, ns ^ 0x4111u) - 0.5f));
    };
    std::vector<float> horizons(std::size_t(canvas.width));
    for (int x = 0; x < canvas.width; ++x)
        horizons[std::size_t(x)] = horizonAt(canvas.columnX[std::size_t(x)]);
    // The shadow's pool: as wide as the element, thrown to the side away from the light and flattened.
    const Vec2 shadowHalf{0.5f * (boxMax.x - boxMin.x) * rng.range(0.85f, 1.05f),
                          hero.radius * rng.range(0.13f, 0.2f)};
    const Vec2 shadowCentre{hero.centre.x - side * rng.range(0.25f, 0.45f) * shadowHalf.x,
                            foot - 0.25f * shadowHalf.y};

    // Smooth densities away from the element's edge, on a coarse grid.
    struct Smooth {
        float sky, ground, shadow, wash, age, wobble, glow, cloud;
    };
    const auto smooth = makeField<Smooth>(canvas, 4, [&](Vec2 p) {
        Smooth s{};
        const float uneven = fbm(p * 1.4f + Vec2{3.f, 8.f}, 3, ns ^ 0x3e55u) - 0.5f;
        // The sky darkens away from the light and towards its top edge, clears round the light; under the
        // clock only the wash.
        const Vec2 fromLight = (p - lightSpot) * (1.f / (glowReach * shortSide));
        const float glow = std::exp(-dot(fromLight, fromLight));
        const float cloud = smoothstep(0.4f, 0.8f, fbm(Vec2{p.x * 1.1f, p.y * 4.f}, 3, ns ^ 0xc1u));
        const float away = clamp01(0.5f - 0.35f * side * (p.x - e.x * 0.5f) / e.x);
        const float level = horizonAt(p.x);
        // Never quite bare below the clock: a ruled line thins and swells across the sky but runs on, as a
        // burin's does; lines stopping wherever the tone ran out left stepped edges and stray dashes.
        s.sky =
            std::max(0.06f, 0.08f + 0.32f * away +
                                0.14f * smoothstep(level - 0.15f * shortSide, level - 0.6f * shortSide, p.y) -
                                0.2f * glow - 0.1f * cloud + 0.12f * uneven) *
            scene.calm(p);
        // The ground deepens towards the viewer.
        const float near = clamp01((p.y - level) / std::max(0.05f, plateMax.y - level));
        // On the dark plate the light falls in a pool on the ground round the element's foot.
        const Vec2 fromFoot{(p.x - hero.centre.x) / (1.6f * hero.radius),
                            (p.y - foot) / (0.7f * hero.radius)};
        s.ground = dark ? clamp01(1.1f * std::exp(-dot(fromFoot, fromFoot)) + 0.15f * uneven)
                        : clamp01(0.05f + 0.4f * near + 0.35f * away + 0.25f * uneven);
        // The element's shadow on the ground: a soft pool thrown away from the light, deepest at the foot,
        // its lines thinning out towards its rim rather than ending on a hard outline.
        if (p.y > horizon - 0.05f * shortSide) {
            const Vec2 q{(p.x - shadowCentre.x) / shadowHalf.x, (p.y - shadowCentre.y) / shadowHalf.y};
            const Vec2 c{(p.x - hero.centre.x) / (0.45f * shadowHalf.x),
                         (p.y - foot) / (0.5f * shadowHalf.y)};
            s.shadow = std::max(smoothstep(1.f, 0.2f, length(q)), 0.9f * smoothstep(1.f, 0.f, length(c))) *
                       smoothstep(level - 0.01f * shortSide, level + 0.02f * shortSide, p.y);
        }
        s.wash = uneven;
        s.glow = glow;
        s.cloud = cloud;
        s.age = 0.8f * smoothstep(0.66f, 0.8f, fbm(p * 7.f, 4, ns ^ 0xf0u)) + 0.6f * fbm(p * 2.f, 3, ns);
        s.wobble = fbm(Vec2{p.x * 3.f, p.y * 0.5f}, 2, ns ^ 0x77u) - 0.5f;
        return s;
    });

    // The lines' spacing: fine enough to read as engraving, open enough that a phone's downscaling leaves
    // no moire in their crossings.
    const float pitch = 0.0074f;
    const float skyPitch = 0.0056f, groundPitch = 0.0066f;
    const float hatch = rng.range(0.45f, 0.75f) * -side; // the first family's angle, falling from the light
    const Vec2 axisA{-std::sin(hatch), std::cos(hatch)};
    const Vec2 axisB{-std::sin(hatch + 1.25f * side), std::cos(hatch + 1.25f * side)};
    const Vec2 axisShadow{std::sin(1.1f * side), -std::cos(1.1f * side)};
    const float relief = 3.2f; // how many line spacings the lines bow over the form's height
    const Rgb fox{0.62f, 0.42f, 0.22f};

    const auto columns = smooth.columnSteps(canvas);
    const auto formColumns = form.columnSteps(canvas);
    parallelRows(canvas.threads, canvas.height, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const float py = canvas.rowY(y);
            const auto row = smooth.rowStep(canvas, y);
            const auto formRow = form.rowStep(canvas, y);
            const Rgb sheet =
                pal.isRainbow() ? mix(rainbowHue(pal, py / e.y, 0.92f, 0.04f), cream, 0.25f) : paper;
            const Rgb rowSky = pal.isRainbow() ? rainbowHue(pal, py / e.y + 0.1f, 0.8f, 0.12f) : skyWash;
            const Rgb rowGround =
                pal.isRainbow() ? rainbowHue(pal, py / e.y + 0.35f, 0.72f, 0.12f) : groundWash;
            const Rgb rowLit = pal.isRainbow() ? rainbowHue(pal, py / e.y + 0.4f, 0.72f, 0.13f) : bodyLit;
            const Rgb rowShade =
                pal.isRainbow() ? rainbowHue(pal, py / e.y + 0.55f, 0.55f, 0.12f) : bodyShade;
            Rgb* out = &canvas.at(0, y);
            for (int x = 0; x < canvas.width; ++x) {
                const Vec2 p{canvas.columnX[std::size_t(x)], py};
                const Smooth sm = smooth.blend(columns[std::size_t(x)], row);
                const float plateEdge = std::min(std::min(p.x - plateMin.x, plateMax.x - p.x),
                                                 std::min(p.y - plateMin.y, plateMax.y - p.y));
                const float onPlate = coverage(-plateEdge, canvas);
                const bool inBox = p.x > boxMin.x && p.x < boxMax.x && p.y > boxMin.y && p.y < boxMax.y;
                const ShapeSample s = inBox ? shapeAt(p) : ShapeSample{1e9f, 0.5f};
                const float body = coverage(s.distance, canvas);
                // Round the element the ground's and sky's lines stop short, leaving the paper's light
                // round it, as an engraver sets a figure off.
                const float clear = smoothstep(0.0025f * shortSide, 0.007f * shortSide, s.distance);
                const float level = horizons[std::size_t(x)];
                const float ground = coverage(level + 0.0025f * sm.wobble - p.y, canvas);

                // The background's lines: the sky ruled level and fine, the ground closer and heavier, the
                // shadow crossed over it.
                float lines = 0.f;
                float wash = mixf(0.8f, 0.9f, ground);
                if (clear > 0.f) {
                    // On the dark plate the sky's lines are light, cut only round the light source.
                    const float skyW =
                        dark ? (0.2f * sm.glow + 0.18f * sm.cloud * (1.f + 2.f * sm.wash)) * scene.calm(p)
                             : sm.sky * 0.75f;
                    // On the dark plate the ground's light lines catch the light on its side.
                    const float groundW = dark ? (0.03f + 0.3f * sm.ground) * (1.f - 0.8f * sm.shadow)
                                               : mixf(sm.ground * 0.55f, 0.8f, sm.shadow);
                    const float skyLine =
                        engravedLine(p.y / skyPitch + 0.6f * sm.wobble, skyW, skyPitch * canvas.unitPx);
                    const float groundLine =
                        engravedLine(p.y / groundPitch + 0.9f * sm.wobble * (1.f - ground), groundW,
                                     groundPitch * canvas.unitPx);
                    const float shadowLine =
                        dark ? 0.f
                             : engravedLine(dot(p, axisShadow) / pitch, 1.3f * (sm.shadow - 0.6f),
                                            pitch * canvas.unitPx);
                    lines = mixf(skyLine, std::max(groundLine, shadowLine), ground) * clear;
                    // The horizon's own fine line.
                    lines = std::max(
                        lines, 0.8f * clear *
                                   coverage(std::abs(p.y - level - 0.0025f * sm.wobble) - 0.0006f, canvas));
                }
                // The sky's wash pales round the light.
                Rgb washColor = mix(mix(rowSky, sheet, (dark ? 0.f : 0.6f) * sm.glow), rowGround, ground);

                // The element: a rounded solid lit from the side, its lines bowing over its form.
                if (body > 0.f) {
                    const Form f = form.blend(formColumns[std::size_t(x)], formRow);
                    const float k = slant * dome;
                    const float nx = -f.gx * k, ny = -f.gy * k;
                    const float lambert = (nx * lx + ny * ly + lz) / std::sqrt(nx * nx + ny * ny + 1.f);
                    // The rim turns away into shade; the facets of a faceted element keep their own tones.
                    const float rim = smoothstep(-0.02f * shortSide, 0.f, s.distance);
                    float shade = clamp01(0.95f - 1.2f * lambert + 0.9f * (0.5f - s.shade) + 0.25f * rim);
                    if (dark) // silver lines on the dark plate: fullest in the light
                        shade = 0.55f * std::pow(1.f - shade, 2.f);
                    const float gradX = axisA.x / pitch + relief * f.gx,
                                gradY = axisA.y / pitch + relief * f.gy;
                    const float pxA = canvas.unitPx / std::sqrt(gradX * gradX + gradY * gradY);
                    const float lineA =
                        engravedLine(dot(p, axisA) / pitch + relief * f.h, 0.06f + 0.9f * shade, pxA);
                    const float lineB = engravedLine(dot(p, axisB) / pitch + 0.6f * relief * f.h,
                                                     1.4f * (shade - 0.52f), pitch * canvas.unitPx);
                    const float cut = std::max(lineA, 0.9f * lineB);
                    lines = mixf(lines, cut, body);
                    // The wash: its lit colour on the side towards the light, its shade colour away, laid
                    // unevenly by hand and running a little past the outline.
                    const Rgb tint =
                        mix(rowLit, rowShade, smoothstep(0.25f, 0.8f, dark ? 1.f - shade : shade));
                    const float laid = coverage(s.distance - 0.0015f * shortSide * (1.f + sm.wash), canvas,
                                                0.002f * canvas.unitPx);
                    washColor = mix(washColor, tint, laid);
                    wash = mixf(wash, 1.f, laid);
                }
                // A firm outline, heavier on the side away from the light.
                if (s.distance < 0.01f * shortSide) {
                    const Vec2 out = p - hero.centre;
                    const float away = clamp01(0.5f - 0.5f * (out.x * lx + out.y * ly) /
                                                          std::max(1e-4f, length(out) * 0.83f));
                    lines =
                        std::max(lines, coverage(std::abs(s.distance) - (0.0007f + 0.0014f * away), canvas));
                }
                lines *= inkScale * onPlate;

                // Printed: the wash, then the ink; outside the plate the bare sheet.
                const float plateTone =
                    onPlate * (0.035f + 0.03f * clamp01(1.f - plateEdge / (0.08f * shortSide)));
                Rgb c = sheet;
                const float w = washStrength * wash * onPlate * (0.8f + 0.4f * sm.wash);
                c = mix(c, washColor, w);
                c = dark ? c * (1.f + plateTone) : c * (1.f - plateTone);
                c = mix(c, ink, lines * 0.92f);
                // The plate's mark: pressed into the sheet, shaded on the side away from the light.
                const float mark = coverage(std::abs(plateEdge) - 0.0008f, canvas);
                const bool shadedEdge = (side > 0) == (p.x < e.x * 0.5f);
                c = c * (1.f - 0.12f * mark * (shadedEdge ? 1.f : 0.4f));
                // Age: foxing blooms and a browned edge of the sheet.
                const float edge = std::min(std::min(p.x, e.x - p.x), std::min(p.y, e.y - p.y));
                const float worn = 0.4f * smoothstep(0.015f * shortSide, 0.f, edge);
                const float ageWarm = dark || neutral ? 0.2f : 0.35f;
                c = mix(c, multiply(c, fox) * 1.45f,
                        ageWarm * (0.2f * clamp01(sm.age - 0.35f) + 0.4f * worn));
                out[x] = c * (light ? 0.985f + 0.015f * sm.age : 0.94f + 0.06f * sm.age);
            }
        }
    });
}

void neon(Scene& scene) {
    const Palette& pal = scene.palette;
    Canvas& canvas = scene.canvas;
    Rng& rng = scene.rng;
    const Vec2 e = scene.extent();
    const Rgb night = pal.night();
    // A sign on a dark wall at night, seen across a wet floor: one sign at the focus, its light hazing the
    // air and lying mirrored, soft and streaked, in the wet floor below, which the wall runs into without a
    // hard line. The tubes run from one colour of the ramp into another.
    // No box of tube round the sign: a rounded square round it read as an app's icon. The draws that
    // framed it are still taken, here and below, so every seed keeps the rest of its scene.
    const bool wasBoxed = rng.unit() < 0.5f;
    // Smaller than the frame allows, so it hangs anywhere along the wall, not always in its middle.
    Motif hero = scene.hero(wasBoxed ? 0.22f : 0.24f);
    // The sign hangs high enough on the wall to leave a floor below it.
    hero.centre.y =
        std::min(hero.centre.y - rng.range(0.f, 0.08f) * e.y, mixf(0.52f * e.y, 0.5f * e.y, scene.landscape));
    // On a phone the sign may hang well to either side, the floor's reflection then beside the wall's
    // bare stretch.
    if (scene.landscape < 0.5f)
        hero.centre = {e.x * (rng.unit() < 0.5f ? rng.range(0.25f, 0.42f) : rng.range(0.58f, 0.75f)),
                       e.y * rng.range(0.3f, 0.54f)};
    // Upright, as a sign is hung: a tilted one read as arbitrary. Its shape, worked out in its own frame,
    // holds at any angle.
    {
        // Some signs are larger, some smaller, so walls differ.
        Motif upright{hero.element, hero.centre, hero.radius * rng.range(0.85f, 1.25f), 0.f};
        upright.grid = hero.grid;
        hero = scene.keepInFrame(upright);
    }
    rng.range(0.05f, 0.08f), rng.range(0.03f, 0.1f);
    // The floor meets the wall a little below the sign.
    const float signFoot = hero.centre.y + 1.1f * hero.radius;
    const float floorY = std::min(e.y * 0.94f, signFoot + rng.range(0.02f, 0.3f) * scene.shortSide());
    std::vector<Motif> tubes = {hero};
    // The sign alone: small copies of it about the wall read as duplicates. The draws that placed them are
    // still taken, so every seed keeps the rest of its scene.
    const int extra = 2 + rng.below(2);
    std::vector<Motif> unused;
    for (int tries = 0; tries < 40; ++tries) {
        const float r = rng.range(0.045f, 0.09f) * scene.shortSide();
        const Vec2 at{rng.range(0.f, 1.f) * e.x, rng.range(mixf(0.3f, 0.f, scene.landscape), 1.f) * e.y};
        // The draw that once tilted the small signs, still taken so every seed keeps its wall: upright like
        // the main sign, they read as a set, not as strays.
        rng.range(-0.5f, 0.5f);
        const Motif m = scene.keepInFrame({scene.params.element, at, r, 0.f});
        // Only on the wall, above the floor.
        if (m.centre.y + 1.2f * m.radius > floorY)
            continue;
        bool clear = true;
        for (const Motif& other : tubes)
            clear = clear && length(m.centre - other.centre) > 1.25f * (m.radius + other.radius) + 0.04f;
        if (clear)
            unused.push_back(m);
        if (int(unused.size()) >= extra)
            break;
    }
    const bool lightGround = pal.isLightGround(), dark = pal.isDarkGround();
    // On the White wall grey light would only smudge it: the signs there are daylit coloured glass in
    // neighbouring hues, muted enough that the wall stays white, their light a pale tint on it.
    const float glassHue = lightGround ? rng.range(0.f, 360.f) : 0.f;
    const Rgb colors[] = {lightGround ? fromOklch({0.56f, 0.105f, glassHue}) : pal.glow(0.45f),
                          lightGround       ? fromOklch({0.62f, 0.09f, glassHue + 35.f})
                          : pal.isNeutral() ? pal.glow(0.7f)
                                            : pal.accent(),
                          lightGround ? fromOklch({0.62f, 0.09f, glassHue + 20.f}) : pal.glow(0.75f),
                          lightGround ? fromOklch({0.62f, 0.09f, glassHue - 20.f}) : pal.glow(0.3f)};
    // Dark yellows and oranges turn olive and mustard: there the wall keeps its lightness but little of
    // its colour, a sooty brick the tubes' own light tints.
    const auto unmuddied = [](Rgb c) {
        Lch l = toOklch(c);
        const float h = std::fmod(l.h + 360.f, 360.f);
        if (h > 65.f && h < 125.f)
            l.C *= 0.45f;
        return fromOklch(l);
    };
    // Warm hues' walls are a deep, rich amber turned a little towards red, rather than their own dark, which
    // reads as khaki fog.
    const float wallHue = std::fmod(toOklch(pal.tone(0.5f)).h + 360.f, 360.f);
    const bool warmWall = !pal.isNeutral() && !pal.isRainbow() && wallHue > 45.f && wallHue < 125.f;
    // Yellow's dark turns olive soonest: its wall goes furthest towards amber.
    const float warmTurn = wallHue > 85.f ? 24.f : 14.f;
    const Rgb brick = lightGround ? pal.tone(0.f)
                      : warmWall  ? fromOklch({0.36f, 0.085f, wallHue - warmTurn})
                      : dark      ? fromOklch({0.22f, 0.008f, toOklch(night).h})
                                  : unmuddied(mix(night, pal.tone(0.2f), 0.3f) * 0.75f);
    // The wall is brick, dark where the tubes do not reach; their glow picks out its courses and the faces
    // of its bricks, so the light has something to fall on. The bond's offset also shifts the mottling.
    const float courseHeight = rng.range(0.028f, 0.038f);
    const float brickLength = courseHeight * rng.range(2.6f, 3.2f);
    const Vec2 bond{rng.range(0.f, 1.f), rng.range(0.f, 1.f)};
    const Scene::Light ambient = scene.light();
    const float lightFromSide = rng.unit() < 0.5f ? -1.2f : 1.2f;
    // Light bars: one or two straight tubes standing on the floor against the wall, clear of the sign, in
    // the second colour: neon for the room rather than a copy of the sign. Their tops stay below the clock.
    struct Bar {
        float x, top;
    };
    std::vector<Bar> bars;
    {
        // Two or three, never one alone, which read as a stray line; anywhere along the wall clear of the
        // sign and of each other, at their own heights.
        const int count = 2 + rng.below(2);
        for (int tries = 0; tries < 40 && int(bars.size()) < count; ++tries) {
            const float x = e.x * rng.range(0.06f, 0.94f);
            const float top = std::max(mixf(0.26f * e.y, 0.06f * e.y, scene.landscape),
                                       floorY - rng.range(0.25f, 0.75f) * (floorY - 0.2f * e.y));
            bool clear = std::abs(x - hero.centre.x) > 1.35f * hero.radius + 0.04f;
            for (const Bar& b : bars)
                clear = clear && std::abs(x - b.x) > 0.1f * e.x;
            if (clear)
                bars.push_back({x, top});
        }
        if (bars.size() < 2)
            bars.clear();
    }
    const Rgb barColor = colors[1];
    // Distance to the nearest bar's tube, an upright segment from its top to the floor.
    auto barDistance = [&](Vec2 p) {
        float best = 1e9f;
        for (const Bar& b : bars) {
            const float dy = p.y < b.top ? b.top - p.y : p.y > floorY ? p.y - floorY : 0.f;
            best = std::min(best, std::sqrt((p.x - b.x) * (p.x - b.x) + dy * dy));
        }
        return best;
    };
    // A lamp above the wall throws a broad soft wash down it at one side.
    const float washX = e.x * rng.range(0.f, 1.f);
    const float washWidth = rng.range(0.2f, 0.35f) * e.x, washStrength = rng.range(0.5f, 0.9f);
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
        // The bars' light on the wall round them.
        if (!bars.empty()) {
            const float w = 0.9f * std::exp(-barDistance(p) / 0.1f);
            c = c + barColor * w;
            total += w;
        }
        // The room's light falls across the wall from one side, and a lamp's wash from above.
        const float sideLight = clamp01(0.5f + lightFromSide * (p.x / e.x - 0.5f));
        const float wash = washStrength * std::exp(-std::pow((p.x - washX) / washWidth, 2.f));
        // Plaster, mottled in broad soft patches, smooth rather than fine, which read as murky fog.
        const float mottle = 0.86f + 0.28f * fbm(p * 2.f + bond * 20.f, 2, scene.noiseSeed ^ 0x6a11u);
        const float wall =
            (lightGround       ? 0.84f + 0.1f * ambient.at(p) + 0.06f * sideLight
             : pal.isRainbow() ? 0.35f + 0.3f * ambient.at(p) + 0.25f * wash
                               : 0.1f + 0.3f * ambient.at(p) + 0.4f * sideLight + 0.6f * wash) *
            (lightGround ? 1.f
             : dark      ? 0.95f * mottle
                         : mottle);
        return Spill{total > 0 ? c * (1.f / total) : c, std::min(1.f, total), wall};
    });
    const std::uint32_t ns = scene.noiseSeed;
    const float wallShine = pal.isRainbow() ? 0.12f : dark ? 0.3f : 0.5f;
    // A warm tube's light dims to amber on the charcoal wall; its own hue there reads as olive.
    const Rgb amber = fromOklch({0.74f, 0.14f, wallHue - warmTurn - 4.f});
    std::vector<Field<Spill>::Step> spillColumns(std::size_t(canvas.width));
    for (int x = 0; x < canvas.width; ++x)
        spillColumns[std::size_t(x)] = spill.step(canvas.columnX[std::size_t(x)], spill.width);
    parallelRows(canvas.threads, canvas.height, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const float py = canvas.rowY(y);
            const auto spillRow = spill.step(py, spill.height);
            Rgb* out = &canvas.at(0, y);
            const float course = py / courseHeight;
            const int courseIndex = int(floorOf(course));
            const float mortarY = std::abs(course - float(courseIndex) - 0.5f) * courseHeight;
            // Courses only a few pixels high (thumbnails) would alias into moire: there the wall is plain.
            const float calm = scene.calm({0.f, py}) * smoothstep(5.f, 9.f, courseHeight * canvas.unitPx);
            int lastBrick = std::numeric_limits<int>::min();
            float own = 1.f;
            for (int x = 0; x < canvas.width; ++x) {
                const Spill s = spill.blend(spillColumns[std::size_t(x)], spillRow);
                // Running bond: each course shifted half a brick; a brick's face a shade of its own.
                float face = 1.f;
                if (!lightGround && calm > 0.f) {
                    const float along =
                        canvas.columnX[std::size_t(x)] / brickLength + 0.5f * float(courseIndex & 1) + bond.x;
                    const int brickIndex = int(floorOf(along));
                    const float mortarX = std::abs(along - float(brickIndex) - 0.5f) * brickLength;
                    const float joint =
                        std::max(coverage(0.5f * courseHeight - mortarY - 0.0016f, canvas, 1.5f),
                                 coverage(0.5f * brickLength - mortarX - 0.0016f, canvas, 1.5f));
                    if (brickIndex != lastBrick)
                        own = 0.88f + 0.24f * hashUnit(brickIndex, courseIndex, ns ^ 0xb41cu),
                        lastBrick = brickIndex;
                    face = mixf(1.f, own * (1.f - 0.7f * joint), calm);
                }
                const Rgb c = brick * (s.wall * face);
                out[x] = lightGround ? mix(c, mix(c, s.color, 0.3f), 0.25f * s.amount)
                                     : pal.shine(c, warmWall ? mix(s.color, amber, 0.5f) : s.color,
                                                 wallShine * s.amount * (0.35f + 0.65f * face));
            }
        }
    });
    // The small signs' halos reach a fraction as far as the main one's, so they are drawn with a margin
    // to match: the halo's reach is what the drawing costs.
    const std::vector<Motif> main(tubes.begin(), tubes.begin() + 1), small(tubes.begin() + 1, tubes.end());
    const Fade fade;
    // Where the daylight on the White wall throws each glass tube's shadow.
    const Vec2 glassShadow = Vec2{0.01f, 0.018f} * (hero.radius / 0.25f);
    const Rgb blend = pal.isNeutral() ? pal.glow(0.9f) : mix(pal.accent(), pal.glow(0.2f), 0.35f);
    const float blendSide = rng.unit() < 0.5f ? -1.f : 1.f;
    auto paint = [&](int i, ShapeSample s, Vec2 p, Rgb under) {
        const float scale = tubes[std::size_t(i)].radius / tubes[0].radius;
        Rgb tube = colors[i % 4];
        // The main sign's tube runs from its colour into the ramp's next across its breadth.
        if (i == 0 && !lightGround) {
            const float across = (p.x - tubes[0].centre.x) / tubes[0].radius;
            tube = mix(tube, blend, 0.65f * smoothstep(-0.9f, 0.9f, across * blendSide));
        }
        const float core = coverage(std::abs(s.distance) - (lightGround ? 0.0048f : 0.0035f) * scale, canvas);
        // glowAround's halo, its exponentials read from a table: two per pixel over the halo's reach cost.
        // Past 1.6 radii the sign's distance is only a round bound, nearer than the true one, so the halo
        // is tapered to nothing before it: read there, the bound lit a disc round the sign.
        const Motif& m = tubes[std::size_t(i)];
        const float r = length(p - m.centre);
        const float d = std::max(0.f, std::abs(s.distance) - 0.0035f * scale);
        const float taper = 1.f - smoothstep(1.f * m.radius, 1.4f * m.radius, r);
        const float halo = 0.7f * fade(d / (0.008f * scale)) + 0.35f * taper * fade(d / (0.05f * scale));
        if (lightGround) {
            // Daylit glass: a tinted bloom close to the tube, the tube in its colour with a pale line of
            // light along its middle, and its soft shadow cast down the wall by the daylight, which gives
            // the pale sign its depth.
            const float cast = m.at(p - glassShadow).distance;
            const float shade =
                0.22f * fade(std::max(0.f, std::abs(cast) - 0.004f * scale) / (0.007f * scale));
            const Rgb shaded = mix(under, multiply(under, pal.glow(0.3f)), shade);
            const Rgb lit =
                mix(shaded, mix(shaded, tube, 0.3f), std::min(1.f, halo) * (0.4f + 0.6f * scene.calm(p)));
            // The glass's light is soft across its middle: a sharp pale line split the tube in two.
            const float middle = 1.f - smoothstep(0.f, 0.003f * scale, std::abs(s.distance));
            return mix(lit, mix(tube, Rgb{1, 1, 1}, 0.4f * middle), core);
        }
        const Rgb lit = pal.shine(under, tube, std::min(1.f, halo * 0.9f) * (0.4f + 0.6f * scene.calm(p)));
        return mix(lit, mix(tube, Rgb{1, 1, 1}, 0.65f), core);
    };
    drawMotifs(canvas, main, 0.22f, paint);
    // The bars: a white-hot core in their colour and a halo, drawn within their reach only.
    for (const Bar& b : bars) {
        const float reach = 0.16f;
        const int x0 = std::max(0, int((b.x - reach) * canvas.unitPx)),
                  x1 = std::min(canvas.width, int((b.x + reach) * canvas.unitPx) + 1);
        const int y0 = std::max(0, int((b.top - reach) * canvas.unitPx)),
                  y1 = std::min(canvas.height, int(floorY * canvas.unitPx) + 1);
        parallelRows(canvas.threads, y1 - y0, [&](int r0, int r1) {
            for (int y = y0 + r0; y < y0 + r1; ++y) {
                const float py = canvas.rowY(y);
                for (int x = x0; x < x1; ++x) {
                    const Vec2 p{canvas.columnX[std::size_t(x)], py};
                    const float dy = py < b.top ? b.top - py : 0.f;
                    const float dist = std::sqrt((p.x - b.x) * (p.x - b.x) + dy * dy);
                    const float d = std::max(0.f, dist - 0.004f);
                    const float taper = 1.f - smoothstep(0.6f * reach, reach, dist);
                    const float halo = 0.7f * fade(d / 0.008f) + 0.35f * taper * fade(d / 0.05f);
                    const float core = coverage(dist - (lightGround ? 0.005f : 0.004f), canvas);
                    Rgb& out = canvas.at(x, y);
                    if (lightGround) {
                        const Rgb lit = mix(out, mix(out, barColor, 0.3f), std::min(1.f, halo));
                        const float middle = 1.f - smoothstep(0.f, 0.0035f, dist);
                        out = mix(lit, mix(barColor, Rgb{1, 1, 1}, 0.4f * middle), core);
                    } else {
                        const Rgb lit = pal.shine(out, barColor, std::min(1.f, halo * 0.9f));
                        out = mix(lit, mix(barColor, Rgb{1, 1, 1}, 0.65f), core);
                    }
                }
            }
        });
    }
    drawMotifs(canvas, small, 0.08f,
               [&](int i, ShapeSample s, Vec2 p, Rgb under) { return paint(i + 1, s, p, under); });
    // The wet floor: the wall and its sign mirrored in it, smooth as a sheet of water, the reflections
    // streaked downwards more the nearer the floor comes and fading as they go; like real water it mirrors
    // most at a grazing look, near the wall, so the wall runs into its own image and the horizon is soft,
    // a haze of the tubes' light lying along it.
    const float seam = 0.05f * e.y;
    const float haze = 0.06f * e.y;
    const int floorRow =
        std::min(canvas.height,
                 std::max(0, int(std::ceil((floorY - std::max(seam, 3.f * haze)) * canvas.unitPx - 0.5f))));
    const float floorDepth = std::max(1e-3f, e.y - floorY);
    const float wallEnd = floorY;
    // White's floor a few shades deeper than its wall, so the wall has a foot and the frame a range of value.
    // A warm wall's floor is a deep, cool charcoal, so its reflections lie clean on it rather than in a
    // brown murk.
    // Gray's floor is a deep graphite, so the mirror lies on it clearly rather than in a grey murk.
    const Rgb floorTone = lightGround                ? pal.tone(0.4f) * 0.88f
                          : warmWall                 ? fromOklch({0.17f, 0.02f, wallHue - 40.f})
                          : pal.isNeutral() && !dark ? brick * 0.26f
                                                     : brick * 0.45f;
    // The water: long, soft streaks of wetter floor across it, drawn out sideways as a wet floor seen at a
    // low angle is, never round patches; the wetter the more it mirrors and gathers the room's light.
    const auto sheen = makeField<float>(canvas, 8, [&](Vec2 p) {
        return smoothstep(0.3f, 0.7f, fbm(Vec2{p.x * 1.6f, p.y * 9.f} + bond * 30.f, 3, ns ^ 0x9dd1u));
    });
    // The mirror image, soft as a wet floor gives it, worked out on cells of two reference pixels: eight
    // looks down the mirror streak it, further apart the nearer the floor, and a fine ripple shifts them
    // sideways.
    auto mirror = makeField<Rgb>(canvas, 2, [&](Vec2 p) {
        if (p.y < floorY - seam - 0.02f)
            return Rgb{};
        const float depth = std::max(0.f, p.y - floorY) / floorDepth;
        const float ripple =
            (valueNoise({p.x * 18.f, p.y * 260.f}, ns ^ 0x51u) - 0.5f) * (0.0008f + 0.003f * depth);
        Rgb seen{0, 0, 0};
        constexpr int kLooks = 8;
        for (int k = 0; k < kLooks; ++k) {
            const float sy = std::clamp(
                floorY - std::max(0.f, p.y - floorY) - float(k) * (0.001f + 0.005f * depth), 0.f, wallEnd);
            seen = seen + canvas.sample({p.x + ripple, sy}) * (1.f / float(kLooks));
        }
        return seen;
    });
    // Softened, as a wet floor's mirror is: it never repeats the tube's crisp line.
    blur(mirror.values, mirror.width, mirror.height, 1.5f, canvas.threads);
    parallelRows(canvas.threads, canvas.height, [&](int y0, int y1) {
        for (int y = std::max(y0, floorRow); y < y1; ++y) {
            const float py = canvas.rowY(y);
            const float depth = std::max(0.f, py - floorY) / floorDepth;
            const auto spillRow = spill.step(py, spill.height);
            const float horizon = std::exp(-std::abs(py - floorY) / haze);
            // Most mirror at the wall's foot, less towards the viewer.
            const float grazing = 0.92f - 0.6f * std::sqrt(depth);
            const float blend = lightGround ? smoothstep(floorY - seam, floorY + seam, py)
                                            : smoothstep(floorY - 0.5f * seam, floorY, py);
            Rgb* out = &canvas.at(0, y);
            for (int x = 0; x < canvas.width; ++x) {
                const float px = canvas.columnX[std::size_t(x)];
                const Spill s = spill.blend(spillColumns[std::size_t(x)], spillRow);
                Rgb c = out[x];
                if (blend > 0.f) {
                    const Rgb seen = mirror.sample({px, py});
                    const Rgb base = floorTone * (0.6f + 0.4f * s.wall);
                    const float wet = sheen.sample({px, py});
                    const float reflect = grazing * (0.45f + 0.55f * wet) * (dark ? 0.4f : 1.f);
                    // The wet stretch also gathers the room's light, brightest near the wall.
                    const Rgb floor =
                        lightGround
                            ? mix(base, seen, 0.3f * reflect + 0.05f)
                            : pal.shine(pal.shine(base, s.color, (dark ? 0.1f : 0.18f) * wet * grazing), seen,
                                        reflect);
                    c = mix(c, floor, blend);
                }
                // The tubes' light hazing the air where wall and floor meet.
                out[x] = lightGround ? c : pal.shine(c, s.color, (dark ? 0.07f : 0.14f) * horizon * s.amount);
            }
        }
    });
}

void retro(Scene& scene) {
    const Palette& pal = scene.palette;
    Canvas& canvas = scene.canvas;
    Rng& rng = scene.rng;
    const Vec2 e = scene.extent();
    const float ss = scene.shortSide();
    const std::uint32_t ns = scene.noiseSeed;
    // An eighties poster: a striped sun setting between ridged mountains, a neon grid or a mirror-still
    // sea below, and the element hung in the sky beside the sun as a chrome emblem, mirrored with it. The
    // neutral colours are done in chrome: deep black, silver light and a sun of polished metal.
    const bool dark = pal.isDarkGround(), light = pal.isLightGround();
    const float horizon =
        e.y * rng.range(mixf(0.5f, 0.58f, scene.landscape), mixf(0.74f, 0.72f, scene.landscape));
    // On a desktop the sun is larger, so the wide sky is not left empty; never so large that a risen sun
    // reaches the frame's top.
    const float sunRadius =
        std::min(ss * rng.range(0.15f, 0.28f) * mixf(1.f, 1.2f, scene.landscape) * (dark ? 0.85f : 1.f),
                 (horizon - mixf(0.2f * e.y, 0.05f * e.y, scene.landscape)) / 2.25f);
    // Near the middle, so the sun, the road to it and the sculpture before it make one axis.
    const float focusX =
        std::clamp(mixf(rng.range(0.24f, 0.76f), rng.range(0.3f, 0.56f), scene.landscape) * e.x,
                   sunRadius + 0.04f * e.x, e.x - sunRadius - 0.04f * e.x);
    // The sun sits on the horizon, some of it set; now and then it stands clear of it, still rising.
    const Vec2 sun{
        focusX, horizon - sunRadius * (rng.unit() < 0.3f ? rng.range(0.9f, 1.2f) : rng.range(0.45f, 0.8f))};
    const float clock = mixf(0.2f * e.y, 0.03f * e.y, scene.landscape);
    // The element: a sculpture of neon tube standing on the floor, its body dark glass, its light pooled
    // on the floor at its foot and mirrored below it. A silhouette in front of the sun hid the sun and read
    // as a striped cut-out; a chrome emblem beside it looked pasted on.
    const int element = scene.params.element;
    float foot = 0.f; // the lowest point of the shape in its unit frame
    for (int j = 0; j <= 60; ++j)
        for (int i = 0; i <= 60; ++i) {
            const Vec2 q{float(i) / 30.f - 1.f, float(j) / 30.f - 1.f};
            if (elementShape(element, q * 1.2f).distance < 0)
                foot = std::max(foot, q.y * 1.2f);
        }
    float head = 0.f; // the highest point of the shape in its unit frame, upwards
    for (int j = 0; j <= 60; ++j)
        for (int i = 0; i <= 60; ++i) {
            const Vec2 q{float(i) / 30.f - 1.f, float(j) / 30.f - 1.f};
            if (elementShape(element, q * 1.2f).distance < 0)
                head = std::max(head, -q.y * 1.2f);
        }
    // A neon sculpture standing on the floor on the road to the sun, a little to one side of its axis:
    // its head rises over the horizon into the sun's banded lower half, so the sun stands behind it as a
    // backdrop and the two read as one poster, not as an emblem left in a corner.
    const float floorHeight = e.y - horizon;
    const float footY = horizon + floorHeight * rng.range(mixf(0.55f, 0.5f, scene.landscape),
                                                          mixf(0.84f, 0.74f, scene.landscape));
    // Towards the middle of the frame from an off-centre sun, so it never ends up in a corner.
    const float side = std::abs(sun.x - 0.5f * e.x) > 0.08f * e.x ? (sun.x < 0.5f * e.x ? 1.f : -1.f)
                       : rng.unit() < 0.5f                        ? -1.f
                                                                  : 1.f;
    const float topLine = std::max(clock + 0.03f * e.y, horizon - rng.range(0.2f, 0.55f) * sunRadius);
    const float emblemRadius =
        std::min({ss * rng.range(0.17f, 0.28f), (footY - topLine) / std::max(0.5f, foot + head), 0.3f * e.x});
    const float standX = std::clamp(sun.x + side * rng.range(0.2f, 1.15f) * emblemRadius,
                                    1.15f * emblemRadius, e.x - 1.15f * emblemRadius);
    Motif emblem{element, {standX, footY - foot * emblemRadius}, emblemRadius, 0.f};
    // On a large frame its shape is worked out once on a grid, coarser than the reference frame's pixels:
    // its one neon line keeps crisp on it.
    if (canvas.unitPx > 1.25f * kReferenceUnitPx)
        emblem.grid = std::make_shared<const ShapeGrid>(
            shapeGrid(element, 0.4f * emblemRadius * kReferenceUnitPx, canvas.threads));
    // Beyond this reach from its centre nothing of it is drawn, not even its glow.
    const float emblemReach = (elementReach(element, 0.f) + 0.12f) * emblem.radius;
    const bool sea = rng.unit() < 0.4f;
    const int cuts = 5 + rng.below(3);
    // Mountains either side of the sun, their ridges sharp, the far range paler; lowest at the sun.
    const float farHeight = ss * rng.range(0.12f, 0.2f), nearHeight = ss * rng.range(0.06f, 0.11f);
    const float farPhase = rng.range(0.f, 40.f), nearPhase = rng.range(0.f, 40.f);
    const bool massifRight = rng.unit() < 0.5f;
    // Each range's crest is straight between peaks and saddles, as the period's airbrushed ranges are cut:
    // a sum of noise curves read as lumpy. Each flank is shaded by whether it faces the sun.
    std::vector<float> farRidge(std::size_t(canvas.width)), nearRidge(std::size_t(canvas.width));
    std::vector<float> farLit(std::size_t(canvas.width)), nearLit(std::size_t(canvas.width));
    auto crest = [&](float u, std::uint32_t seed) {
        // Two lattices of straight segments: a few big peaks and the shoulders on them.
        auto segments = [&](float v, std::uint32_t sd) {
            const float f0 = floorOf(v);
            const int i = int(f0);
            return mixf(hashUnit(i, 7, sd), hashUnit(i + 1, 7, sd), v - f0);
        };
        const float n = 0.72f * segments(u, seed) + 0.28f * segments(2.7f * u + 3.1f, seed ^ 0x51u);
        return std::max(0.f, 1.6f * n - 0.35f);
    };
    for (int x = 0; x < canvas.width; ++x) {
        const float px = canvas.columnX[std::size_t(x)];
        // The ranges part in a straight-sided pass where the sun sets, so its disc stays whole.
        const float pass = std::max(0.f, std::abs(px - sun.x) - 0.55f * sunRadius) / sunRadius;
        // The far range rises towards one side of the frame.
        const float massif = 0.4f + 1.2f * (massifRight ? px / e.x : 1.f - px / e.x);
        const float towardsSun = px < sun.x ? 1.f : -1.f, probe = 0.002f * ss * towardsSun;
        const float farU = px * 2.6f / ss + farPhase, nearU = px * 5.f / ss + nearPhase;
        const float farH = crest(farU, ns ^ 0x7a1u), nearH = crest(nearU, ns ^ 0x7b2u);
        farRidge[std::size_t(x)] = horizon - farHeight * std::min(massif * farH, 0.15f + 0.9f * pass);
        nearRidge[std::size_t(x)] = horizon - nearHeight * std::min(nearH, 0.08f + 0.8f * pass);
        // A flank falling towards the sun faces it.
        farLit[std::size_t(x)] = crest(farU + probe * 2.6f / ss, ns ^ 0x7a1u) < farH ? 1.f : 0.f;
        nearLit[std::size_t(x)] = crest(nearU + probe * 5.f / ss, ns ^ 0x7b2u) < nearH ? 1.f : 0.f;
    }
    // The light turns round a peak over a few pixels, not at one column.
    for (std::vector<float>* lit : {&farLit, &nearLit}) {
        std::vector<float> soft(lit->size());
        const int reach = std::max(1, int(0.01f * canvas.unitPx));
        for (int x = 0; x < canvas.width; ++x) {
            float sum = 0.f;
            for (int k = -reach; k <= reach; ++k)
                sum += (*lit)[std::size_t(std::clamp(x + k, 0, canvas.width - 1))];
            soft[std::size_t(x)] = sum / float(2 * reach + 1);
        }
        *lit = std::move(soft);
    }

    // Colours: a deep sky warming to the horizon, a sun from pale gold to the hot accent.
    // Orange and Yellow darken into brown and olive: their sky stays light and their night is a cool plum.
    const float hue = toOklch(pal.tone(0.5f)).h;
    const bool warm = !pal.isNeutral() && !pal.isRainbow() && hue > 50.f && hue < 115.f;
    const Rgb night = warm ? fromOklch({0.26f, 0.03f, 320.f}) : pal.night();
    Rgb skyTop = dark    ? night
                 : light ? pal.tone(0.08f)
                 : warm  ? pal.tone(0.28f)
                         : mix(night, pal.tone(0.2f), 0.6f);
    Rgb skyLow = dark ? pal.tone(0.12f) : light ? pal.tone(0.3f) : pal.tone(warm ? 0.9f : 0.7f);
    Rgb sunTop = dark ? pal.glow(0.7f) : light ? pal.tone(0.7f) : pal.glow(0.95f);
    Rgb sunLow = dark              ? pal.glow(0.35f)
                 : light           ? pal.glow(0.75f)
                 : pal.isNeutral() ? pal.tone(0.6f)
                                   : mix(pal.accent(), pal.glow(0.f), 0.4f);
    sunTop = goldenOnYellow(scene, sunTop, 90.f);
    sunLow = goldenOnYellow(scene, sunLow, 80.f);
    // On Yellow's light sky the sun burns white to orange, so it stands out of the sky.
    const bool yellow = warm && hue > 80.f;
    if (yellow)
        sunTop = Rgb{1, 1, 1}, sunLow = fromOklch({0.72f, 0.17f, 55.f});
    // Chrome for the neutrals: a deep black sky over a silver horizon, or on White a pearl one; a sun of
    // polished metal, the sky above its horizon line and the dark ground below.
    const bool chrome = pal.isNeutral();
    if (chrome) {
        skyTop = light  ? Rgb{0.8f, 0.805f, 0.815f}
                 : dark ? Rgb{0.012f, 0.012f, 0.014f}
                        : Rgb{0.05f, 0.05f, 0.055f};
        skyLow = light ? Rgb{0.99f, 0.99f, 0.99f} : dark ? Rgb{0.3f, 0.3f, 0.31f} : Rgb{0.56f, 0.56f, 0.57f};
        sunTop = Rgb{1, 1, 1}, sunLow = light ? Rgb{0.5f, 0.5f, 0.51f} : Rgb{0.82f, 0.82f, 0.84f};
    }
    const Rgb farMountain = light ? pal.tone(0.45f) : mix(skyTop, night, 0.2f);
    const Rgb nearMountain = light ? pal.glow(0.15f) : mix(skyTop, night, 0.5f);
    const Rgb neon = chrome  ? (light ? Rgb{0.55f, 0.55f, 0.56f} : Rgb{0.9f, 0.9f, 0.92f})
                     : dark  ? pal.glow(0.75f)
                     : light ? pal.glow(0.6f)
                             : pal.glow(0.55f);
    // Yellow's floor is amber: its sky mixed with the plum night turned olive.
    const Rgb floorTone = chrome   ? (light ? Rgb{0.93f, 0.93f, 0.935f} : Rgb{0.015f, 0.015f, 0.017f})
                          : light  ? pal.tone(0.12f)
                          : yellow ? fromOklch({0.48f, 0.11f, 62.f})
                                   : mix(night, skyTop, 0.35f);
    // The sculpture's tube: a second hue against the sun's (on the blues and the warm hues a magenta),
    // its body glass tinted with the night.
    const Rgb tube = [&] {
        if (pal.isNeutral() || pal.isRainbow())
            return pal.isRainbow() ? pal.accent() : light ? Rgb{0.22f, 0.22f, 0.25f} : neon;
        const float h = std::fmod(hue + 360.f, 360.f);
        // Warm skies take a magenta tube, as the period's posters paired them: turned towards green, an
        // orange or red sky's tube went lime and read as pasted on.
        const float turned = h > 170.f && h < 300.f ? h + 60.f
                             : h < 130.f            ? h - 70.f
                                                    : h + std::clamp(250.f - h, -50.f, 50.f);
        return fromOklch({light ? 0.55f : 0.8f, 0.17f, turned});
    }();
    const Rgb glass = light ? Rgb{0.86f, 0.87f, 0.9f} : mix(night, Rgb{0, 0, 0}, 0.3f);
    // Thin bands of cloud drawn out along the horizon, crossing the sun: dark against the glow, their
    // undersides lit by it, flat as a poster prints them; more of them low in the sky than high. Each is a
    // long streak tapering to a rounded point at both ends, now and then with a shorter streak laid on its
    // back: a threshold on noise left ragged, cut-off ends and stray slivers.
    const float cloudTop = clock + 0.05f * e.y, cloudBottom = horizon - 0.04f * e.y;
    struct Streak {
        std::vector<float> mid, half; // per column: the streak's centre line and half its thickness
        float soft;                   // how far its vapour thins out at the edge
    };
    std::vector<Streak> streaks;
    {
        // The streaks draw on their own sequence, so the rest of the composition keeps its seeded layout.
        Rng rng(scene.rng.next());
        scene.rng.next();
        const int count = 3 + rng.below(4);
        for (int i = 0; i < count; ++i) {
            const float t = std::pow(rng.unit(), 0.55f);
            const float cy = mixf(cloudTop, cloudBottom, t);
            const float cx = rng.range(-0.15f, 1.15f) * e.x;
            const float length = rng.range(0.3f, 0.75f) * mixf(ss, e.x, 0.5f);
            const float thick = e.y * rng.range(0.007f, 0.016f) * (0.7f + 0.5f * t);
            const float bend = e.y * rng.range(-0.006f, 0.006f), skew = rng.range(-0.5f, 0.5f);
            const float wobblePhase = rng.range(0.f, 40.f);
            // A second, shorter streak on the first one's back, shifted along it.
            const bool stacked = rng.unit() < 0.6f;
            const float topShift = rng.range(-0.4f, 0.4f) * length,
                        topLength = rng.range(0.35f, 0.6f) * length;
            auto build = [&](float x0, float len, float y0, float th) {
                Streak s{std::vector<float>(std::size_t(canvas.width)),
                         std::vector<float>(std::size_t(canvas.width)), 0.5f * th};
                for (int x = 0; x < canvas.width; ++x) {
                    const float u = (canvas.columnX[std::size_t(x)] - x0) / len;
                    // One end drawn out longer than the other.
                    const float v = u < 0.f ? u * (1.f - 0.5f * skew) : u * (1.f + 0.5f * skew);
                    const float profile = std::sqrt(std::max(0.f, 1.f - v * v));
                    const float wobble = valueNoise({u * 3.f + wobblePhase, float(i)}, ns ^ 0xc10du);
                    s.half[std::size_t(x)] = th * profile * (0.75f + 0.5f * wobble);
                    s.mid[std::size_t(x)] = y0 + bend * u * u;
                }
                return s;
            };
            streaks.push_back(build(cx, length, cy, thick));
            if (stacked) {
                const float th = thick * rng.range(0.55f, 0.8f);
                streaks.push_back(build(cx + topShift, topLength, cy - thick * 0.9f - th * 0.6f, th));
            }
        }
    }
    const float px = 1.f / canvas.unitPx;
    const float cloudReachTop = cloudTop - 0.04f * e.y, cloudReachBottom = cloudBottom + 0.04f * e.y;
    // The clouds at p: the union of the streaks, each thinning out over its own softness along the edge's
    // normal, as vapour does, and how far down the densest one p lies (its underside takes the sun).
    struct CloudSample {
        float cover = 0.f, low = 0.f;
    };
    auto cloudAt = [&](Vec2 p, int column) {
        CloudSample out;
        const std::size_t x = std::size_t(column), next = std::size_t(std::min(column + 1, canvas.width - 1));
        const float step = std::max(1e-6f, canvas.columnX[next] - canvas.columnX[x]);
        for (const Streak& s : streaks) {
            const float h = s.half[x];
            if (h <= 0.f && s.half[next] <= 0.f)
                continue;
            const float dy = p.y - s.mid[x];
            const float sign = dy < 0.f ? -1.f : 1.f;
            const float f = std::abs(dy) - h;
            const float dfdx = (sign * (s.mid[next] - s.mid[x]) - (s.half[next] - h)) / step;
            const float across = f / std::sqrt(1.f + dfdx * dfdx);
            const float cover = clamp01(0.35f - across / (s.soft + px));
            if (cover > out.cover)
                out = {cover, smoothstep(-0.6f, 1.3f, dy / std::max(h + 0.5f * s.soft, 1e-5f))};
        }
        return out;
    };
    const Rgb cloudBody = chrome  ? (light ? Rgb{0.7f, 0.7f, 0.71f} : Rgb{0.16f, 0.16f, 0.17f})
                          : light ? pal.tone(0.35f)
                          // Warm skies take rust-red clouds: their own hue darkened turns olive.
                          : warm ? fromOklch({0.52f, 0.12f, yellow ? 48.f : 35.f})
                                 : mix(mix(skyTop, skyLow, 0.25f), night, 0.35f);
    // Their lit edge a soft sheen, not a white line drawn across the sky.
    const Rgb cloudLit =
        chrome ? (light ? Rgb{0.9f, 0.9f, 0.91f} : Rgb{0.55f, 0.55f, 0.57f}) : mix(sunLow, sunTop, 0.4f);
    const Fade fade;
    const float skyTilt = rng.unit() < 0.5f ? -1.2f : 1.2f;

    // Its distance on a coarse grid, to pass over the pixels well clear of it without looking it up.
    const auto coarse = makeField<float>(canvas, 8, [&](Vec2 p) { return emblem.at(p).distance; });
    const float clearance = 2.5f / coarse.unitPx;
    const float lineWidth = 0.0022f * ss, glowReach = 0.06f * emblemRadius;
    // The sculpture over c at p: dark glass the scene shows through, a neon tube along its outline and
    // that tube's glow; below its foot, its light pooled on the floor and its reflection, fading.
    const float tubeReach = emblemReach + 0.2f * emblemRadius;
    auto standing = [&](Vec2 p, Rgb c) {
        if (std::abs(p.x - emblem.centre.x) > tubeReach || p.y < emblem.centre.y - tubeReach)
            return c;
        const bool mirrored = p.y > footY;
        const float below = p.y - footY;
        if (mirrored && below > 2.2f * emblemRadius)
            return c;
        // The pool of light on the floor round its foot.
        if (mirrored || p.y > footY - 0.4f * emblemRadius) {
            // Gone to nothing well inside the reach drawn, so it has no edge.
            const Vec2 q{(p.x - emblem.centre.x) / (0.5f * emblemRadius),
                         (p.y - footY) / (0.12f * emblemRadius)};
            c = pal.shine(c, tube, (light ? 0.2f : 0.3f) * fade(dot(q, q)));
        }
        const Vec2 at = mirrored ? Vec2{p.x, footY - below} : p;
        const float strength = mirrored ? 0.35f * fade(below / (0.9f * emblemRadius)) : 1.f;
        if (strength < 0.01f || std::abs(at.y - emblem.centre.y) > tubeReach)
            return c;
        // Its holes stay open, outlined in tube as a sign's are: filled on a grid of cells, their edges
        // stepped.
        if (coarse.sample(at) > clearance + 0.25f * emblemRadius)
            return c;
        const float d = emblem.at(at).distance;
        // The glass is nearly opaque, so the grid and the sun's bands stop at its outline; lit from inside
        // by its tube, most near the rim, and catching the sky's glow on its lower half, so a full shape
        // reads as a lit body of glass rather than a hole.
        const float inside = coverage(d, canvas);
        if (inside > 0.f) {
            const float lower = clamp01((at.y - emblem.centre.y) / emblemRadius + 0.3f);
            Rgb body = mix(glass, skyLow, (light ? 0.2f : 0.14f) * lower);
            body = pal.shine(body, tube,
                             (light ? 0.2f : 0.3f) * fade(std::max(0.f, -d) / (0.18f * emblemRadius)));
            c = mix(c, mix(c, body, 0.92f), strength * inside);
        }
        const float glow = fade(std::max(0.f, std::abs(d) - lineWidth) / glowReach);
        c = pal.shine(c, tube, strength * (light ? 0.35f : 0.55f) * glow);
        return pal.shine(c, mix(tube, Rgb{1, 1, 1}, 0.45f),
                         strength * 0.95f * coverage(std::abs(d) - lineWidth, canvas));
    };
    // up^0.7, the sky's ramp, read from a table: the library's pow for every pixel of sky and sea cost a
    // fifth of the frame.
    std::array<float, 1026> skyRamp{};
    for (std::size_t i = 0; i < skyRamp.size(); ++i)
        skyRamp[i] = std::pow(std::min(1.f, float(i) / 1024.f), 0.7f);
    auto skyCurve = [&](float up) {
        const float f = up * 1024.f;
        const int i = std::min(1023, int(f));
        return mixf(skyRamp[std::size_t(i)], skyRamp[std::size_t(i) + 1], f - float(i));
    };
    // The share of a vertical distance to a crest that lies across it, so steep flanks keep an edge one
    // pixel wide.
    auto crestNormal = [&](const std::vector<float>& crestY, int column) {
        const int a = std::max(column - 1, 0), b = std::min(column + 1, canvas.width - 1);
        const float run = std::max(1e-6f, canvas.columnX[std::size_t(b)] - canvas.columnX[std::size_t(a)]);
        const float slope = (crestY[std::size_t(b)] - crestY[std::size_t(a)]) / run;
        return 1.f / std::sqrt(1.f + slope * slope);
    };
    // The sky and everything standing in it at p (above the horizon).
    auto skyAt = [&](Vec2 p, int column) {
        const float up = clamp01((horizon - p.y) / (horizon - clock * 0.5f));
        Rgb c = mix(skyLow, skyTop, skyCurve(up));
        // A chrome sky is lit from one side, so the metal's light has a direction.
        if (chrome)
            c = mix(c, skyTop, 0.8f * clamp01(0.5f + skyTilt * (p.x / e.x - 0.5f)) * (0.3f + 0.7f * up));
        const Vec2 fromSun = p - sun;
        const float r = length(fromSun);
        // Haze round the sun and a glow along the horizon.
        c = pal.shine(c, sunLow,
                      (light && chrome ? 0.1f
                       : light         ? 0.25f
                       : dark          ? 0.3f
                                       : 0.5f) *
                          fade(std::max(0.f, r - sunRadius) / (0.8f * sunRadius)));
        c = pal.shine(c, sunLow,
                      (light  ? 0.15f
                       : dark ? 0.2f
                              : 0.35f) *
                          fade((horizon - p.y) / (0.05f * e.y)));
        // Stars in the upper sky, below the clock.
        if (!light && p.y > clock && up > 0.45f) {
            const int gx = int(p.x * 180.f), gy = int(p.y * 180.f);
            const float h = hashUnit(gx, gy, ns ^ 0x5ea5u);
            if (h < 0.012f) {
                const Vec2 star{(float(gx) + 0.5f) / 180.f, (float(gy) + 0.5f) / 180.f};
                const float d = length(p - star) * canvas.detailUnitPx();
                c = pal.shine(c, pal.glow(1.f),
                              (0.3f + 40.f * h) * clamp01(1.2f - d) * smoothstep(0.45f, 0.7f, up));
            }
        }
        // The sun: a disc from gold to the accent, its lower half cut by bands that widen downwards.
        const float disc = coverage(r - sunRadius, canvas);
        if (disc > 0.f) {
            const float v = clamp01((p.y - (sun.y - sunRadius)) / (2.f * sunRadius));
            Rgb face = mix(sunTop, sunLow, smoothstep(0.1f, 0.9f, v));
            if (chrome) {
                // Polished metal: the pale sky above a sharp horizon line, the dark ground below it
                // lightening towards the rim.
                const Rgb deep = light ? Rgb{0.3f, 0.3f, 0.31f} : Rgb{0.1f, 0.1f, 0.11f};
                // On White the metal's sky is a steel grey, so the disc stands out of the pearl sky.
                face = v < 0.46f ? mix(light ? Rgb{0.42f, 0.42f, 0.44f} : skyLow, Rgb{1, 1, 1},
                                       smoothstep(0.f, 0.46f, v))
                                 : mix(deep, sunLow, smoothstep(0.46f, 1.f, v));
                face = mix(
                    face, Rgb{1, 1, 1},
                    0.6f * coverage(std::abs(v - 0.46f) * 2.f * sunRadius - 0.6f / canvas.unitPx, canvas));
            }
            float open = 1.f;
            if (v > 0.5f) {
                const float f = fract((v - 0.5f) / 0.5f * float(cuts));
                // Share of the band that is cut: even the first cut is a clear band, not a faint line.
                const float gap = 0.28f + 0.37f * (v - 0.5f) / 0.5f;
                const float bandHeight = 2.f * sunRadius * 0.5f / float(cuts);
                // Signed depth into the cut at the top of this band: positive inside it.
                const float into =
                    (f < gap ? std::min(f, gap - f) : -std::min(f - gap, 1.f - f)) * bandHeight;
                open = 1.f - coverage(-into, canvas);
            }
            c = mix(c, face, disc * open);
        }
        // The clouds, their undersides lit where the sky just below them is clear.
        if (p.y > cloudReachTop && p.y < cloudReachBottom) {
            const CloudSample cloud = cloudAt(p, column);
            if (cloud.cover > 0.f) {
                // Lit from below, most of all beside the sun; thin enough at the edge that the sky shows.
                const float nearSun = fade(std::max(0.f, r - sunRadius) / (1.5f * sunRadius));
                // Vapour takes the sky's own light: shaded on top, glowing underneath in the sun's colour.
                const Rgb shaded = mix(c, cloudBody, chrome ? 0.8f : 0.45f);
                const Rgb body = mix(shaded, pal.shine(c, cloudLit, 0.5f + 0.4f * nearSun),
                                     cloud.low * (0.45f + 0.4f * nearSun));
                c = mix(c, body, 0.92f * cloud.cover);
            }
        }
        // The far range behind the near one, hazed towards its foot; the flanks facing the sun take its
        // light.
        const std::size_t cx = std::size_t(column);
        const float far = farRidge[cx], near = nearRidge[cx];
        if (p.y > far - 3.f * px) {
            const float cover = coverage((far - p.y) * crestNormal(farRidge, column), canvas);
            const float depth = clamp01((p.y - far) / (farHeight + 1e-4f));
            Rgb m = mix(farMountain, skyLow, (light ? 0.3f : 0.6f) * depth);
            const float fall = (1.f - depth) * (1.f - depth) * (1.f - depth);
            m = pal.shine(m, sunLow, (light ? 0.1f : 0.2f) * farLit[cx] * fall);
            c = mix(c, m, cover);
        }
        if (p.y > near - 3.f * px) {
            const float depth = clamp01((p.y - near) / (nearHeight + 1e-4f));
            Rgb m = mix(nearMountain, skyLow, (light ? 0.15f : 0.25f) * depth);
            m = pal.shine(m, sunLow, (light ? 0.08f : 0.16f) * nearLit[cx] * (1.f - depth) * (1.f - depth));
            const float d = (near - p.y) * crestNormal(nearRidge, column);
            c = mix(c, m, coverage(d, canvas));
            const float rim = std::abs(d) * canvas.detailUnitPx();
            c = pal.shine(c, neon, 0.8f * clamp01(1.3f - rim));
        }
        return c;
    };
    // How much of the sculpture's light reaches the floor at p: a broad pool round its foot, wider than
    // deep, as light lies on a floor seen at a low angle.
    auto sculptureLight = [&](Vec2 p) {
        const Vec2 q{(p.x - emblem.centre.x) / (1.2f * emblemRadius), (p.y - footY) / (0.3f * emblemRadius)};
        return fade(dot(q, q));
    };
    // Below the horizon: the grid's floor or the sea, each mirroring the sky above.
    const float floorDepth = e.y - horizon + 1e-4f;
    auto below = [&](Vec2 p, int column) {
        const float depth = (p.y - horizon) / floorDepth;
        if (sea) {
            // Exactly what stands above the line, mirrored, darkened with nearness and crossed by thin
            // ripple lines that widen towards the viewer.
            Rgb c = skyAt({p.x, 2.f * horizon - p.y}, column);
            c = mix(c, floorTone, light ? 0.15f + 0.2f * depth : 0.25f + 0.35f * depth);
            const float period = (0.004f + 0.03f * depth * depth) * ss;
            const float row = (p.y - horizon) / period + 0.5f * depth;
            const float ripple = std::abs(fract(row) - 0.5f) * period;
            // Each ripple breaks into crisp dashes along its length, as wind ruffles still water, and
            // catches the sky's light.
            const float dash =
                valueNoise({p.x * 9.f / ss / (0.3f + depth), floorOf(row) * 1.7f}, ns ^ 0x3c5u);
            const float line =
                coverage(ripple - (0.04f + 0.06f * depth) * period, canvas) * smoothstep(0.54f, 0.56f, dash);
            c = pal.shine(c, skyLow, (light ? 0.5f : 0.35f) * line);
            // The sculpture's light caught on the ripples round its foot.
            return pal.shine(c, tube, (0.8f * line + 0.08f) * sculptureLight(p));
        }
        // The grid: lines running to a vanishing point at the sun, and cross lines closing up towards the
        // horizon, both a pixel or two wide, fading in from the horizon so they never crowd into moire.
        const float z = 1.f / (depth + 0.05f);
        const float gx = (p.x - sun.x) * z * 2.2f / ss;
        const float slope = (p.x - sun.x) * 2.2f / ss * z * z / floorDepth;
        const float lineX = std::abs(fract(gx) - 0.5f) / std::sqrt(4.84f * z * z / (ss * ss) + slope * slope);
        const float lineZ = std::abs(fract(z * 0.6f) - 0.5f) / (z * z * 0.6f) * floorDepth;
        const float width = (0.0012f + 0.0016f * depth) * ss;
        const float grid = std::max(coverage(lineX - width, canvas) * smoothstep(0.f, 0.08f, depth),
                                    coverage(lineZ - width, canvas) * smoothstep(0.02f, 0.12f, depth));
        // The floor glosses: the sun's light and the sky's glow lie on it near the horizon.
        Rgb c = mix(floorTone, skyLow, (light ? 0.3f : 0.45f) * fade(depth * 6.f));
        const float across = (p.x - sun.x) / (sunRadius * (0.8f + 1.5f * depth));
        c = pal.shine(c, sunLow, (light ? 0.2f : 0.45f) * fade(across * across) * (1.f - depth));
        c = pal.shine(c, neon, grid * (0.55f + 0.45f * depth));
        // The sculpture lights the grid round its foot in its own colour, so it stands in the floor's
        // light rather than over it.
        return pal.shine(c, tube, (0.85f * grid + 0.12f) * sculptureLight(p));
    };
    parallelRows(canvas.threads, canvas.height, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const float py = canvas.rowY(y);
            Rgb* out = &canvas.at(0, y);
            for (int x = 0; x < canvas.width; ++x) {
                const Vec2 p{canvas.columnX[std::size_t(x)], py};
                out[x] = standing(p, p.y < horizon ? skyAt(p, x) : below(p, x));
            }
        }
    });
}

namespace {

// c turned `degrees` round the hue circle in OKLCH, its lightness moved by `lift` and its chroma scaled: a
// painter's light and shade of one colour, of slightly different hues.
Rgb cubistTint(Rgb c, float degrees, float lift, float chromaScale) {
    Lch l = toOklch(c);
    l.h += degrees;
    l.L = clamp01(l.L + lift);
    l.C *= chromaScale;
    return fromOklch(l);
}

// Degrees a light (warm) or a shade (cool) of a colour of this hue is turned by: lights towards orange,
// shades towards blue, except that warm hues deepen towards red, since a yellow cooled greys to olive.
float temperatureTurn(float hue, bool light) {
    if (light) {
        // A green's light turned towards yellow dims to olive on the shaded planes: greens turn a little
        // cooler instead.
        const float h = std::fmod(hue + 360.f, 360.f);
        if (h > 120.f && h < 175.f)
            return 5.f;
        return std::clamp(std::remainder(62.f - hue, 360.f), -10.f, 10.f);
    }
    const float h = std::fmod(hue + 360.f, 360.f);
    if (h > 20.f && h < 140.f)
        return -10.f;
    return std::clamp(std::remainder(250.f - hue, 360.f), -12.f, 12.f);
}

} // namespace

void cubist(Scene& scene) {
    const Palette& pal = scene.palette;
    Canvas& canvas = scene.canvas;
    Rng& rng = scene.rng;
    const Vec2 e = scene.extent();
    const float S = scene.shortSide();
    // A still life in the manner of synthetic cubism: a few long straight cuts, at angles squared up to one
    // another, split the canvas into large planes; across every cut the planes turn from light to shade, and
    // each is modelled hard along one of its edges. The element stands large and whole in the middle, its
    // facets lit by the same planes, and behind it a second view of it, larger and turned, laid in as one
    // flat plane of paint: two angles of one object, each read at a glance. Switching views across the
    // cuts broke its outline into shifted pieces that read as a fault, not as a way of seeing.
    const Motif placed = scene.placedHero(0.4f);
    const float turn = (rng.unit() < 0.5f ? -1.f : 1.f) * rng.range(0.3f, 0.5f);
    const float baseAngle = rng.range(-0.25f, 0.25f);
    const Motif hero = scene.precomputed({placed.element, placed.centre, placed.radius, baseAngle});
    const float R = hero.radius;
    const Vec2 focus = hero.centre;
    const float shiftAngle = rng.range(0.f, kTau);
    const Motif other = scene.precomputed(
        {placed.element, focus + Vec2{std::cos(shiftAngle), std::sin(shiftAngle)} * (0.2f * R),
         R * rng.range(1.2f, 1.32f), baseAngle + turn});
    const bool dark = pal.isDarkGround(), lightGround = pal.isLightGround(), neutral = pal.isNeutral();
    const bool rainbow = pal.isRainbow();
    const std::uint32_t ns = scene.noiseSeed;
    const Vec2 toLight = [&] {
        const float a = rng.range(-2.5f, -0.65f);
        return Vec2{std::cos(a), std::sin(a)};
    }();

    // The cuts: lines at a few angles related to one square, the first ones through the element.
    struct Cut {
        Vec2 normal;
        float offset, wobble; // how far the hand's wander moves it
        float angle;
        float inkFrom, inkTo; // the stretch of it drawn with a line, along its direction
        bool circle;
        Vec2 centre;
        float radius;
        Vec2 arcMid; // a circle's drawn arc: round this direction
        float arcCos;
    };
    const float squareAngle = rng.range(-0.3f, 0.3f);
    const float family[] = {0.f, kPi / 2, 0.55f, -0.55f, 1.1f, -1.1f};
    std::vector<Cut> cuts;
    const int lineCount = 3 + rng.below(2) + int(std::lround(2.f * scene.landscape));
    for (int i = 0, tries = 0; int(cuts.size()) < lineCount && tries < 200; ++tries) {
        const float a = squareAngle + family[i < 2 ? std::size_t(i) : std::size_t(rng.below(6))] +
                        rng.range(-0.04f, 0.04f);
        const Vec2 n{-std::sin(a), std::cos(a)};
        const Vec2 through = i < 2 ? focus + Vec2{rng.range(-0.45f, 0.45f), rng.range(-0.45f, 0.45f)} * R
                                   : Vec2{e.x * rng.range(0.04f, 0.96f),
                                          e.y * rng.range(mixf(0.16f, 0.05f, scene.landscape), 0.97f)};
        const float offset = dot(through, n);
        // No two cuts nearly alike: a sliver of a plane reads as a seam, and narrow planes as busy.
        bool crowded = false;
        for (const Cut& c : cuts)
            crowded |=
                std::abs(std::remainder(c.angle - a, kPi)) < 0.2f && std::abs(c.offset - offset) < 0.28f * S;
        if (crowded)
            continue;
        Cut c{};
        c.normal = n;
        c.offset = offset;
        c.angle = a;
        c.wobble = rng.range(-1.f, 1.f) * 0.006f * S;
        const float along = dot(focus, Vec2{n.y, -n.x});
        c.inkFrom = along - R * rng.range(0.8f, 2.2f);
        c.inkTo = along + R * rng.range(0.8f, 2.2f);
        cuts.push_back(c);
        ++i;
    }
    // A great arc, the rim of a bowl or a guitar's body, on most canvases.
    if (rng.unit() < 0.7f) {
        Cut c{};
        c.circle = true;
        const float a = rng.range(0.f, kTau);
        c.centre = focus + Vec2{std::cos(a), std::sin(a)} * (R * rng.range(0.35f, 0.8f));
        c.radius = R * rng.range(1.05f, 1.45f);
        c.wobble = 0.004f * S;
        const float m = rng.range(0.f, kTau);
        c.arcMid = {std::cos(m), std::sin(m)};
        c.arcCos = std::cos(rng.range(1.1f, 2.f));
        cuts.push_back(c);
    }
    const int cutCount = int(cuts.size());
    const std::size_t masks = std::size_t(1) << cutCount;

    // Each plane's colours, by the cuts' sides it lies on: across every cut the light and the shade change
    // places, lights warm and shades cool; inside the element the same planes in the ramp's upper light.
    struct PlaneLook {
        Rgb ground, figure;
        float strength[12]; // how hard it is shaded along each cut, on the cut's shaded side
        Vec2 stroke;        // the brush's direction across it
        int texture;        // 0 plain, 1 stippled, 2 hatched
    };
    std::vector<PlaneLook> looks(masks);
    const bool brown = choices::kColors[std::size_t(scene.params.color)] == "Brown";
    const float baseHue = toOklch(pal.tone(0.5f)).h;
    const float rainbowStart = rng.unit();
    for (std::size_t m = 0; m < masks; ++m) {
        PlaneLook& look = looks[m];
        bool lit = false; // across every cut the parity of the sides changes
        for (std::size_t b = m; b != 0; b >>= 1)
            lit ^= (b & 1u) != 0;
        const float h = hashUnit(int(m), 17, ns), h2 = hashUnit(int(m), 29, ns);
        const float warm = temperatureTurn(baseHue, lit);
        if (rainbow) {
            // Each plane its own hue, spread round the wheel; a deep yellow-green would be olive, so the
            // shaded planes skip past it.
            float hue = 360.f * fract(rainbowStart + 0.618034f * float(m));
            if (!lit && hue > 80.f && hue < 140.f)
                hue += 60.f;
            look.ground = fromOklch({lit ? 0.66f : 0.5f, lit ? 0.11f : 0.1f, hue});
            look.figure = fromOklch({lit ? 0.9f : 0.8f, 0.08f, hue + 25.f});
        } else if (dark) {
            look.ground =
                mix(pal.tone(lit ? 0.2f + 0.12f * h : 0.04f + 0.08f * h), pal.glow(0.1f), lit ? 0.12f : 0.f);
            look.figure = pal.glow(lit ? 0.62f + 0.2f * h : 0.36f + 0.12f * h);
        } else if (lightGround) {
            // Pearl: the lights warm, the shades cool.
            // Warm paper: the lights ivory, the shades a warm stone; the element in charcoal and umber greys
            // that stand deep against the sheet.
            look.ground = fromOklch(
                {lit ? 0.975f - 0.015f * h : 0.9f - 0.03f * h, lit ? 0.014f : 0.018f, lit ? 85.f : 70.f});
            look.figure = fromOklch({lit ? 0.7f + 0.06f * h : 0.44f + 0.06f * h, 0.016f, lit ? 70.f : 55.f});
        } else if (brown) {
            // The earths of the cubists' own palette: raw and burnt sienna planes, the element in cream and
            // ochre. Brown's own darker ramp greyed to mud.
            look.ground = fromOklch(
                {lit ? 0.6f + 0.05f * h : 0.4f + 0.05f * h, lit ? 0.085f : 0.075f, lit ? 54.f : 36.f});
            look.figure = fromOklch(
                {lit ? 0.9f + 0.04f * h : 0.7f + 0.05f * h, lit ? 0.04f : 0.065f, lit ? 68.f : 50.f});
        } else {
            look.ground = pal.tone(lit ? 0.3f + 0.12f * h : 0.1f + 0.1f * h);
            look.figure = pal.tone(lit ? 0.84f + 0.14f * h : 0.52f + 0.12f * h);
        }
        if (!rainbow) {
            if (lightGround || brown) {
            } else if (neutral) {
                // Greys keep their value; a breath of warmth in the lights and of cold in the shades.
                const Lch g = toOklch(look.ground), f = toOklch(look.figure);
                look.ground = fromOklch({g.L, 0.012f, lit ? 70.f : 250.f});
                look.figure = fromOklch({f.L, 0.01f, lit ? 75.f : 245.f});
            } else {
                look.ground = cubistTint(look.ground, warm, 0.f, lit ? 1.f : 0.85f);
                look.figure = cubistTint(look.figure, warm * 0.7f, 0.f, 1.f);
            }
        }
        for (int k = 0; k < 12; ++k)
            look.strength[k] =
                hashUnit(int(m), 40 + k, ns) < 0.45f ? 0.f : 0.12f + 0.22f * hashUnit(int(m), 60 + k, ns);
        const float sa = squareAngle + (h2 < 0.5f ? 0.6f : -0.9f) + h2;
        look.stroke = {std::cos(sa), std::sin(sa)};
        // The pale sheet keeps its planes plain: dots and hatching there read as clutter.
        look.texture = lightGround ? 0 : h2 > 0.9f ? 1 : h2 > 0.82f ? 2 : 0;
    }
    // Which plane a point lies on; the signed distances to the cuts (hand-drawn: a slow wander).
    const auto wander =
        makeField<float>(canvas, 8, [&](Vec2 p) { return fbm(p * (5.f / S), 3, ns ^ 0x3a1du) - 0.5f; });
    auto sides = [&](Vec2 p, float* s) {
        const float w = wander.sample(p) * 2.f;
        std::uint32_t mask = 0;
        for (int k = 0; k < cutCount; ++k) {
            const Cut& c = cuts[std::size_t(k)];
            s[k] = (c.circle ? length(p - c.centre) - c.radius : dot(p, c.normal) - c.offset) + w * c.wobble;
            mask |= std::uint32_t(s[k] > 0.f) << k;
        }
        return mask;
    };
    // Each plane's area, counted on a grid of probes, for Rainbow's shares of the wheel.
    constexpr int kProbe = 72;
    const auto planeAreas = [&] {
        std::vector<int> area(masks, 0);
        float s[12];
        for (int j = 0; j < kProbe; ++j)
            for (int i = 0; i < kProbe; ++i)
                ++area[sides({e.x * (float(i) + 0.5f) / kProbe, e.y * (float(j) + 0.5f) / kProbe}, s)];
        return area;
    };
    // No plane of another hue: a lone wedge of a second colour read as a stray against the harmony.
    // On Rainbow the planes share the wheel out evenly: the largest first, each to the eighth of the wheel
    // that holds the least area so far, so every hue has its share of the canvas and each plane stays one
    // flat colour. Yellow-greens are kept light, as a deep one is olive.
    if (rainbow) {
        const std::vector<int> count = planeAreas();
        std::vector<std::size_t> order;
        for (std::size_t m = 0; m < masks; ++m)
            if (count[m] > 0)
                order.push_back(m);
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return count[a] > count[b]; });
        std::array<int, 8> held{};
        const int turn = rng.below(8);
        for (std::size_t m : order) {
            int sector = turn;
            for (int k = 0; k < 8; ++k)
                if (held[std::size_t((turn + k) % 8)] < held[std::size_t(sector)])
                    sector = (turn + k) % 8;
            held[std::size_t(sector)] += count[m];
            bool lit = false;
            for (std::size_t b = m; b != 0; b >>= 1)
                lit ^= (b & 1u) != 0;
            const float hue = 45.f * float(sector) + 22.5f + 14.f * (hashUnit(int(m), 17, ns) - 0.5f);
            const bool yellowGreen = hue > 80.f && hue < 150.f;
            looks[m].ground = fromOklch({yellowGreen ? 0.78f : lit ? 0.68f : 0.54f, 0.11f, hue});
            looks[m].figure = fromOklch({lit ? 0.9f : 0.82f, 0.08f, hue + 20.f});
        }
    }
    const Rgb calmTone = mix(looks[0].ground, looks[1].ground, 0.5f);
    // Close to the ground on the pale and the black sheets, so they keep their lightness.
    const float echoShare = lightGround ? 0.13f : dark ? 0.1f : 0.3f;
    const Rgb echoTone[2] = {mix(looks[0].ground, looks[0].figure, echoShare),
                             mix(looks[1].ground, looks[1].figure, echoShare)};
    const Rgb ink = dark          ? pal.tone(0.f) * 0.5f
                    : lightGround ? pal.tone(1.f) * 0.42f
                                  : mix(pal.tone(0.f), pal.night(), 0.5f) * 0.5f;
    const Scene::Light room = scene.light();
    const auto breaks =
        makeField<float>(canvas, 4, [&](Vec2 p) { return fbm(p * (9.f / S), 3, ns ^ 0x51c3u); });
    // The element's soft shade thrown away from the light, and its nearness for the dark surround that sets
    // it off.
    const Vec2 shadowOffset = toLight * (-0.07f * R);
    const float figureReach = elementReach(hero.element, 0.05f) * R + 0.01f * S;
    const float otherReach = figureReach * other.radius / R;
    // Only a solid element gets its second view: behind a thin one (a spiral, a flake) the second view read
    // as a ghost of it.
    const bool solid = [&] {
        int in = 0;
        for (int j = 0; j < 32; ++j)
            for (int i = 0; i < 32; ++i)
                in += elementShape(hero.element,
                                   {(float(i) + 0.5f) / 16.f - 1.f, (float(j) + 0.5f) / 16.f - 1.f})
                          .distance < 0.f;
        return float(in) / (32.f * 32.f) > 0.3f;
    }();
    const auto shadowOf = [&](const Motif& m, float reach) {
        return makeField<float>(canvas, 6, [&](Vec2 p) {
            return length(p - m.centre) < reach + 0.5f * R ? m.at(p - shadowOffset).distance : R;
        });
    };
    const Field<float> heroShadow = shadowOf(hero, figureReach);
    const float weaveFrequency = kTau * kReferenceUnitPx / 3.2f;
    std::vector<float> weaveColumn(std::size_t(canvas.width));
    for (std::size_t x = 0; x < weaveColumn.size(); ++x)
        weaveColumn[x] = std::cos(canvas.columnX[x] * weaveFrequency);
    const int factor = fieldFactor(canvas, 1);
    const float px = canvas.unitPx / float(factor), hugWidth = 0.05f * S;
    const float lineWidth = 0.0011f * S, contourWidth = 0.0022f * S;
    const float stipple = 0.024f * S, hatch = 0.013f * S;
    const Vec2 grain{std::cos(squareAngle), std::sin(squareAngle)};

    // One plane's paint at p: its colour, turned towards the light across it and shaded along its edges.
    auto paint = [&](std::uint32_t mask, const float* s, Vec2 p, bool figure, float calm) {
        const PlaneLook& look = looks[mask];
        Rgb c = figure ? look.figure : look.ground;
        float shade = 0.f;
        for (int k = 0; k < cutCount; ++k) {
            const float st = look.strength[k];
            if (st > 0.f && ((mask >> k) & 1u) == 0u) {
                const float t = std::max(0.f, 1.f + s[k] / hugWidth);
                shade = std::max(shade, st * t * t);
            }
        }
        const float across = dot(p - focus, toLight) / S;
        c = c * ((1.f - shade * (0.4f + 0.6f * calm)) * (1.f + 0.18f * across));
        if (!figure && look.texture != 0 && calm > 0.f) {
            float cover;
            if (look.texture == 1) {
                const Vec2 q{dot(p, grain) / stipple, (p.y * grain.x - p.x * grain.y) / stipple};
                const Vec2 f{fract(q.x) - 0.5f, fract(q.y) - 0.5f};
                cover = clamp01(0.5f - (length(f) - 0.27f) * stipple * px);
            } else {
                const float v = std::abs(
                    fract(dot(p, Vec2{grain.x - grain.y, grain.x + grain.y}) * 0.7071f / hatch) - 0.5f);
                cover = clamp01(0.5f - (v - 0.16f) * hatch * px);
            }
            c = c * (1.f - (dark ? -0.35f : 0.2f) * cover * calm);
        }
        return c;
    };

    // A pixel's paint, before the canvas's weave.
    auto colourAt = [&](Vec2 p) {
        float s[12];
        const float calm = scene.calm(p);
        const std::uint32_t mask = sides(p, s);
        // The nearest cut, for a clean edge one pixel wide.
        int near = 0;
        for (int k = 1; k < cutCount; ++k)
            if (std::abs(s[k]) < std::abs(s[near]))
                near = k;
        const float edge = std::abs(s[near]) * px;
        const bool nearFigure = length(p - hero.centre) < figureReach;
        const ShapeSample shape = nearFigure ? hero.at(p) : ShapeSample{R, 0.5f};
        const float inside = clamp01(0.5f - shape.distance * px);
        const bool nearEcho = solid && length(p - other.centre) < otherReach;
        const ShapeSample echoShape = nearEcho ? other.at(p) : ShapeSample{R, 0.5f};
        const float echo = clamp01(0.5f - echoShape.distance * px);
        auto planeAt = [&](bool figure) {
            Rgb c = paint(mask, s, p, figure, calm);
            if (edge < 1.f)
                c = mix(paint(mask ^ (1u << near), s, p, figure, calm), c, 0.5f + 0.5f * edge);
            return c;
        };
        Rgb c{0, 0, 0};
        if (inside < 1.f) {
            c = planeAt(false);
            // The second view: an opaque plane of its own paint in two tones split by the first cut, a
            // little darker where the paint gathers at its edge. Tinted by the planes under it, it read as a
            // ghost.
            if (echo > 0.f) {
                const Rgb f =
                    echoTone[mask & 1u] * (1.f - 0.12f * std::exp(echoShape.distance / (0.03f * R)));
                c = mix(c, f, echo);
            }
            // The room's light on the canvas, calm under the clock.
            const float l = room.at(p);
            c = c * (lightGround ? 0.92f + 0.12f * l : 0.8f + 0.34f * l);
            const float sh = heroShadow.sample(p);
            c = c * (1.f - (lightGround ? 0.16f : 0.32f) * smoothstep(0.05f * R, -0.08f * R, sh));
            // The planes quieten away from the still life and under the clock.
            const Vec2 off = (p - focus) * (1.f / (2.6f * R));
            const float keep =
                std::min(0.45f + 0.55f * calm, rainbow ? 1.f : 0.55f + 0.45f * std::exp(-dot(off, off)));
            // On Rainbow the quiet is each plane's own hue, paled, not one shared tone.
            const Rgb quiet = rainbow ? mix(c, Rgb{1.f, 1.f, 1.f}, 0.3f) : calmTone * (0.8f + 0.34f * l);
            c = mix(quiet, c, keep);
        }
        if (inside > 0.f) {
            Rgb f = planeAt(true);
            const float form = dot(p - hero.centre, toLight) / R;
            f = f * std::clamp(0.96f + 0.1f * form + 0.28f * (shape.shade - 0.5f) -
                                   0.16f * std::exp(shape.distance / (0.06f * R)) * (0.5f - 0.5f * form),
                               0.5f, 1.2f);
            c = mix(c, f, inside);
        }
        // Lines: the cuts drawn along a stretch of each, breaking off, and the element's contour.
        const float br = breaks.sample(p);
        float line = 0.f;
        if (calm > 0.f) {
            for (int k = 0; k < cutCount; ++k) {
                const float d = std::abs(s[k]);
                if (d > 2.f * lineWidth + 1.f / px)
                    continue;
                const Cut& cut = cuts[std::size_t(k)];
                float span;
                if (cut.circle) {
                    const Vec2 r = p - cut.centre;
                    span = smoothstep(cut.arcCos - 0.15f, cut.arcCos + 0.15f,
                                      dot(r, cut.arcMid) / std::max(length(r), 1e-4f));
                } else {
                    const float a = dot(p, Vec2{cut.normal.y, -cut.normal.x});
                    span = smoothstep(cut.inkFrom, cut.inkFrom + 0.1f * S, a) *
                           smoothstep(cut.inkTo, cut.inkTo - 0.1f * S, a);
                    // Only the cuts through the still life are drawn: a line out on its own reads as a stray.
                    if (k > 1)
                        span = 0.f;
                }
                const float w = lineWidth * (0.7f + 0.9f * br);
                // Inside the element the planes meet without a line: there a faint line read as a seam.
                line = std::max(line, clamp01(0.5f - (d - w) * px) * span * smoothstep(0.36f, 0.44f, br) *
                                          0.6f * (1.f - inside));
            }
            line *= calm;
        }
        // The element's contour: an even line that thins and breaks off here and there, as a drawn one does,
        // so the figure reads as painted, not as a badge.
        if (nearFigure) {
            const float contour = clamp01(0.5f - (std::abs(shape.distance) - contourWidth) * px);
            line = std::max(line, contour * (0.25f + 0.75f * smoothstep(0.36f, 0.5f, br)));
        }
        // Drawn in a deep shade of the paint it crosses, not in black.
        c = mix(c, mix(ink, c * 0.38f, 0.6f), line * 0.85f);
        // The brush, along the plane's own direction, its bristles drawn out in fine streaks, and the
        // canvas's weave.
        const Vec2 dir = looks[mask].stroke;
        const float along = dot(p, dir), across = p.x * dir.y - p.y * dir.x;
        const float brush = valueNoise({along * (40.f / S), across * (120.f / S)}, ns + mask);
        const float bristle = valueNoise({along * (60.f / S), across * (700.f / S)}, ns ^ (mask * 977u));
        const float stroke = 0.6f * (brush - 0.5f) + 0.4f * (bristle - 0.5f);
        return c * (1.f + (lightGround ? 0.05f : 0.1f) * stroke * (0.5f + 0.5f * calm));
    };
    // On frames larger than the reference the paint is worked out on the reference frame's density and
    // sampled between: its edges keep the softness they have on a phone at a quarter of the cost.
    Field<Rgb> layer;
    if (factor > 1)
        layer = makeField<Rgb>(canvas, 1, colourAt);
    const auto layerColumns = factor > 1 ? layer.columnSteps(canvas) : std::vector<Field<Rgb>::Step>{};
    parallelRows(canvas.threads, canvas.height, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const float py = canvas.rowY(y);
            const float weaveRow = std::cos(py * weaveFrequency);
            const auto layerRow = factor > 1 ? layer.rowStep(canvas, y) : Field<Rgb>::Step{};
            Rgb* out = &canvas.at(0, y);
            for (int x = 0; x < canvas.width; ++x) {
                const Rgb c = factor > 1 ? layer.blend(layerColumns[std::size_t(x)], layerRow)
                                         : colourAt({canvas.columnX[std::size_t(x)], py});
                out[x] = c * (1.f + 0.03f * weaveColumn[std::size_t(x)] * weaveRow);
            }
        }
    });
}

void pinstripe(Scene& scene) {
    const Palette& pal = scene.palette;
    Canvas& canvas = scene.canvas;
    Rng& rng = scene.rng;
    // Line relief: the whole frame is fine, evenly spaced parallel lines that bend round the element in a
    // few slow rings and die away into a calm plate. The element is made of lines too: inside its outline
    // they run at another angle, finer and in a brighter ink, curving gently over its form, with a narrow
    // channel of the ground between the two rulings, so the figure is drawn by the lines alone, with no
    // bevel or fill; the light is told by the lines' weight and brightness, as on an engraving.
    // Large, but not always as large: a figure filling the width always stood in the same place.
    const Motif hero = scene.hero(scene.rng.range(0.3f, 0.4f));
    const float R = hero.radius;
    // A thin element (a ribbon, a wave, a spiral) cut out as a window read as a slug: it is drawn by a few
    // pinstripes of its own instead, running along it and bending with its form, in the figure's brighter
    // inks, the plate's lines stopping short of it.
    const float thickness = elementDepth(hero.element);
    const bool thin = thickness < 0.175f || hero.element == choices::indexOf(choices::kElements, "Ribbons");
    const float cordHalf = std::max(0.006f, thickness * R);
    const float pitch = rng.range(0.017f, 0.021f); // wide enough to rest the eye
    const float threadCount = std::clamp(std::round(cordHalf / (0.5f * pitch)), 2.f, 4.f);
    const float threadPitch = 0.92f * cordHalf / threadCount;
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
    const float rise = pitch * rng.range(2.f, 3.f), ringLength = rng.range(0.075f, 0.1f);
    // The element's ruling: turned from the plate's and a little finer.
    const float innerAngle = lineAngle + (rng.unit() < 0.5f ? 1.f : -1.f) * rng.range(0.7f, 1.1f);
    const Vec2 innerAcross{std::cos(innerAngle), std::sin(innerAngle)};
    const float innerPitch = pitch * 0.72f, channel = 0.0045f;
    const Field<float> rings = spreadingRings(canvas, hero, {ringLength, 0.28f * pitch, 0.5f, 0.03f, 0.012f});
    // The surface's height, in layout units along `across`: a step and a dome where the element is,
    // slow rings spreading from it, a gentle swell over the whole plate; flat above the clock.
    auto height = [&](Vec2 p) {
        float h = rings.sample(p);
        h += 0.7f * pitch * (fbm(p * 0.9f + waveShift, 2, ns ^ 0x7a11u) - 0.5f);
        return h * scene.calm(p);
    };
    // A broad satin sheen across the plate, on a slant, where the light runs along the lines.
    const float sheenAngle = rng.range(0.5f, 1.1f) * (rng.unit() < 0.5f ? 1.f : -1.f);
    const Vec2 sheenNormal{std::cos(sheenAngle), std::sin(sheenAngle)};
    const Vec2 sheenAt =
        scene.extent() * 0.5f + Vec2{rng.range(-0.2f, 0.2f), rng.range(-0.3f, 0.1f)} * scene.shortSide();
    const float sheenWidth = rng.range(0.25f, 0.4f) * scene.shortSide();
    struct Relief {
        float h, gx, gy, d, sheen, shade;
    };

    // Worked out on a grid, its slope by differences across the grid: the relief is smooth at its scale.
    Field<Relief> relief = makeField<Relief>(canvas, 2, [&](Vec2 p) {
        const ShapeSample shape = hero.at(p);
        const float d = shape.distance;
        const float off = dot(p - sheenAt, sheenNormal) / sheenWidth;
        float h = height(p);
        return Relief{h, 0.f, 0.f, d, std::exp(-off * off) * scene.calm(p), shape.shade};
    });
    {
        std::vector<float> heights(relief.values.size());
        for (std::size_t i = 0; i < heights.size(); ++i)
            heights[i] = relief.values[i].h;
        setSlopes(relief, heights, canvas.threads);
    }
    const bool dark = pal.isDarkGround(), light = pal.isLightGround();
    // Light lines on a deep ground; on White, dark lines on the paper.
    const Rgb groundDeep = light  ? pal.tone(0.f)
                           : dark ? pal.night() * 0.4f
                                  : mix(pal.night(), pal.tone(0.f), 0.7f);
    const Rgb groundLit = light ? pal.tone(0.04f) : dark ? pal.tone(0.04f) : pal.tone(0.3f);
    const Rgb lineShade = light ? pal.tone(0.55f) : dark ? pal.glow(0.2f) * 0.5f : pal.tone(0.5f);
    const Rgb lineLit = light  ? pal.tone(1.f) * 0.75f
                        : dark ? pal.glow(0.55f) * 0.85f
                               : mix(pal.tone(0.95f), pal.glow(0.7f), 0.5f);
    // Over the element the lines take brighter inks, so the figure holds the eye though drawn in lines only.
    const Rgb faceShade = light  ? pal.tone(1.f) * 0.62f
                          : dark ? pal.glow(0.25f) * 0.55f
                                 : mix(pal.tone(0.6f), pal.accent(), pal.isNeutral() ? 0.f : 0.3f);
    const Rgb faceLit = light  ? pal.tone(1.f) * 0.85f
                        : dark ? pal.glow(0.55f) * 0.8f
                               : mix(pal.tone(1.f), pal.glow(0.9f), 0.4f);
    // The cloth's order: every few lines a heavier chalk line, and between them now and then a fine line in
    // the second colour; on the neutrals a brighter silver.
    const int group = 5 + rng.below(2);
    const int accentAt = group / 2;
    const float invGroup = 1.f / float(group);
    // The soft light round the element, its falloff tabulated.
    const Fade fade;
    const Rgb haloLight = pal.glow(0.3f) * 0.16f;
    const float haloFalloff = 1.f / (0.5f * R);
    const Rgb sheenLight = pal.glow(0.5f);
    const float sheenAmount = pal.isLightGround() ? 0.06f : pal.isDarkGround() ? 0.08f : 0.22f;
    const Rgb accentInk = pal.isNeutral()
                              ? (light ? pal.tone(1.f) * 0.5f : mix(lineLit, Rgb{1.f, 1.f, 1.f}, 0.5f))
                          : dark ? mix(pal.accent(), pal.glow(0.6f), 0.3f)
                                 : mix(pal.accent(), Rgb{1.f, 1.f, 1.f}, light ? 0.f : 0.15f);
    const Scene::Light room = scene.light();
    const auto roomColumns = room.field.columnSteps(canvas);
    const auto reliefColumns = relief.columnSteps(canvas);
    const float halfWidth = 0.0012f * std::min(1.f, 2.f * kReferenceUnitPx / canvas.unitPx);
    const float sunAcross = dot(across, toLight) >= 0.f ? 1.f : -1.f;
    const float castDistance = 0.018f;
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
                const float lit = clamp01(0.45f + 0.45f * l - 0.55f * slope);
                // Where the lines lie: the height moves each along `across`; the distance to the nearest is
                // divided by how fast the phase changes, so a crowded line keeps its width.
                const float phase = (dot(p, across) + r.h) / pitch;
                const Vec2 grad{across.x + r.gx, across.y + r.gy};
                const float spread = std::max(0.2f, length(grad));
                const float signedOff = (fract(phase) - 0.5f) * pitch / spread;
                const float off = std::abs(signedOff);
                // Which line of the cloth's order is nearest: a chalk line, an accent line or a plain one.
                const float calm = scene.calm(p);
                const int k = std::min(group - 1, int(fract(phase * invGroup) * float(group)));
                const float sheen = r.sheen;
                const float weight = halfWidth * (light ? 1.5f - 0.8f * lit : 0.55f + 0.95f * lit) *
                                     (k == 0          ? 2.6f
                                      : k == accentAt ? 1.f
                                                      : 0.75f);
                // Above the clock the lines are quieter as well as straight.
                const float line = clamp01(0.5f - (off - weight) * canvas.unitPx) * (0.4f + 0.6f * calm) *
                                   (dark ? 0.75f : 1.f);
                // Each line a raised cord: it throws a fine shadow on the plate on its side away from the
                // light and catches the light along its near edge, so the plate has relief, not ink alone.
                const float cordShadow =
                    clamp01(0.5f - (std::abs(signedOff + sunAcross * 1.6f * weight) - 1.2f * weight) *
                                       canvas.unitPx) *
                    (1.f - line) * (0.3f + 0.7f * calm);
                const float cordLight = clamp01(-signedOff * sunAcross / std::max(weight, 1e-6f));
                // The two rulings, each stopping short of the outline, the element's channel between them.
                const float outsideRuling = clamp01(0.5f + (r.d - channel) * canvas.unitPx);
                const float insideRuling = clamp01(0.5f + (-r.d - channel) * canvas.unitPx);
                const float inside = coverage(r.d, canvas);
                // The chalk line halfway to the lit ink; the accent line all in its own.
                const float inkLit = clamp01(lit + 0.35f * sheen);
                Rgb ink = mix(lineShade, lineLit, k == 0 ? 0.5f + 0.5f * inkLit : inkLit);
                ink = mix(ink, accentInk, k == accentAt ? 1.f : 0.f);
                ink = light ? ink : pal.shine(ink, lineLit, 0.35f * cordLight * lit);
                Rgb ground = mix(groundDeep, groundLit, clamp01(0.2f + 0.8f * l) * (0.75f + 0.5f * lit));
                ground = pal.shine(ground, sheenLight, sheenAmount * sheen);
                // A soft light round the element, so it stands forward of the plate.
                if (!light && r.d > 0.f)
                    ground = screen(ground, haloLight * fade(r.d * haloFalloff));
                ground = ground * (1.f - (light ? 0.12f : 0.3f) * cordShadow);
                // The element stands off the plate: its soft shadow falls on the ruling away from the light.
                if (r.d > 0.f && r.d < 0.04f) {
                    const float dCast = relief.sample(p + toLight * castDistance).d;
                    const float cast = smoothstep(0.02f, -0.01f, dCast) * clamp01(r.d / 0.004f);
                    ground = ground * (1.f - (light ? 0.14f : 0.4f) * cast);
                    ink = ink * (1.f - (light ? 0.1f : 0.35f) * cast);
                }
                // Over the element the ground takes a soft light across its form, and its own ruling the
                // figure's brighter inks.
                if (thin) {
                    Rgb c = mix(ground, ink, line * outsideRuling);
                    if (insideRuling > 0.f) {
                        // The element's own threads: lines along it at even depths inside its outline, the
                        // last one short of its middle, where the depth folds.
                        const float u = -r.d / threadPitch;
                        const float off = std::abs(fract(u) - 0.5f) * threadPitch;
                        const float form =
                            clamp01(0.5f + 0.45f * dot(p - hero.centre, toLight) / R + 0.3f * (l - 0.5f));
                        const float thread =
                            clamp01(0.5f - (off - halfWidth * (1.5f + 0.9f * form)) * canvas.unitPx) *
                            insideRuling * clamp01(threadCount + 0.1f - u);
                        // A ribbon's two faces, turning as it twists, in a lighter and a deeper ink.
                        const Rgb threadInk =
                            mix(faceShade, faceLit, clamp01(0.4f + form + 0.8f * (r.shade - 0.5f)));
                        c = mix(c, threadInk, thread);
                    }
                    out[x] = c;
                    continue;
                }
                Rgb c = mix(ground, ink, line * outsideRuling);
                if (insideRuling > 0.f || inside > 0.f) {
                    const float t = clamp01(-r.d / (0.6f * R));
                    const float swell = rise * std::sqrt(t * (2.f - t));
                    const float form =
                        clamp01(0.5f + 0.45f * dot(p - hero.centre, toLight) / R + 0.3f * (l - 0.5f));
                    const float innerPhase = (dot(p, innerAcross) + swell) / innerPitch;
                    const float innerOff = std::abs(fract(innerPhase) - 0.5f) * innerPitch;
                    const float innerLine =
                        clamp01(0.5f - (innerOff - halfWidth * (1.f + 0.9f * form)) * canvas.unitPx) *
                        insideRuling;
                    const Rgb face =
                        mix(groundDeep * 0.8f, groundLit, 0.15f + 0.35f * form); // a deeper window
                    c = mix(c, face, inside);
                    c = mix(c, mix(faceShade, faceLit, form), innerLine);
                }
                out[x] = c;
            }
        }
    });
}

namespace {

// How far a point (in cells) is from the border between its two nearest seeded points: 0 on the border,
// about half a cell at a cell's heart. Its borders read as a net of threads.
float causticNet(Vec2 q, std::uint32_t seed) {
    const int ix = int(floorOf(q.x)), iy = int(floorOf(q.y));
    float f1 = 1e9f, f2 = 1e9f;
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i) {
            const std::uint32_t h = hash2(ix + i, iy + j, seed);
            const Vec2 at{float(ix + i) + 0.15f + 0.7f * float(h & 1023u) / 1023.f,
                          float(iy + j) + 0.15f + 0.7f * float((h >> 10) & 1023u) / 1023.f};
            const float d2 = dot(q - at, q - at);
            if (d2 < f1)
                f2 = f1, f1 = d2;
            else if (d2 < f2)
                f2 = d2;
        }
    return std::sqrt(f2) - std::sqrt(f1);
}

} // namespace

void liquid(Scene& scene) {
    const Palette& pal = scene.palette;
    Canvas& canvas = scene.canvas;
    Rng& rng = scene.rng;
    // Looking down through clear, shallow water onto a pale floor of rippled sand. A clear glass piece of
    // the element's shape floats on the surface: seen as a faint lens with a bright rim, while its shadow
    // lies on the floor a little away from the light, edged with the line of light the glass focuses.
    // Ripples spread from its outline, and the light they bend is cast on the floor as rings round the
    // shadow; the caustic net of the sunlit surface webs all the floor. The water deepens and darkens
    // towards the clock and away from the sun.
    const float S = scene.shortSide();
    const float lightAngle = rng.range(-2.3f, -0.85f);
    const Vec2 toLight{std::cos(lightAngle), std::sin(lightAngle)};
    // How far the shadow lies from the floating glass: the water's depth seen at the sun's slant.
    // Near enough that the shadow reads as the glass's own, not as a second element beside it.
    const float cast = rng.range(0.07f, 0.09f) * S;
    const Vec2 castShift = toLight * -cast;
    int element = scene.params.element;
    // A lone curved column reads as a slug on the floor: plumes float as a feather.
    if (element == choices::indexOf(choices::kElements, "Plumes"))
        element = choices::indexOf(choices::kElements, "Feathers");
    const float angle = rng.range(-0.3f, 0.3f);
    // The glass and its shadow together are kept whole in the frame and clear of the clock.
    const Motif both = scene.keepInFrame(
        {element, scene.focus() + castShift * 0.5f,
         0.34f * S * mixf(1.f, 0.85f, scene.landscape) * rng.range(0.9f, 1.1f) + 0.5f * cast, angle});
    const float R = both.radius - 0.5f * cast;
    const Motif hero = scene.precomputed({element, both.centre - castShift * 0.5f, R, angle});
    Motif shadow{element, hero.centre + castShift, R, angle};
    shadow.grid = hero.grid;

    const bool dark = pal.isDarkGround(), light = pal.isLightGround(), neutral = pal.isNeutral();
    const bool rainbow = pal.isRainbow();
    const std::uint32_t ns = scene.noiseSeed;
    const float hue = toOklch(pal.tone(0.5f)).h;
    const float wheel = std::fmod(hue + 360.f, 360.f);
    const bool yellowish = !neutral && !rainbow && wheel > 70.f && wheel < 125.f;
    auto tinted = [&](Rgb c, bool lit) {
        return neutral ? c : cubistTint(c, temperatureTurn(hue, lit), 0.f, 1.f);
    };
    // The sand: pale and warm in the light, a little cooler in its hollows; on White a bright porcelain
    // sand, on Gray a pale stone under a pearl light, on Black a deep slate.
    const Rgb sandRainbow = fromOklch({0.93f, 0.045f, 85.f});
    const Rgb sandHigh = rainbow   ? sandRainbow
                         : dark    ? pal.tone(0.14f)
                         : light   ? pal.tone(0.f)
                         : neutral ? Rgb{0.93f, 0.925f, 0.91f}
                                   : tinted(pal.tone(0.86f), true);
    const Rgb sandLow = rainbow   ? fromOklch({0.84f, 0.05f, 70.f})
                        : dark    ? pal.tone(0.02f)
                        : light   ? pal.tone(0.3f)
                        : neutral ? Rgb{0.7f, 0.7f, 0.71f}
                                  : tinted(pal.tone(0.6f), false);
    // The water's colour with depth, from the shallows over the sand to the deep: on Rainbow a lagoon's
    // turquoise, blue and violet, in the order the eye knows from clear water.
    auto waterAt = [&](float depth) -> Rgb {
        if (rainbow) {
            const float t = std::sqrt(clamp01(depth));
            const Lch stops[] = {{0.82f, 0.12f, 168.f},
                                 {0.7f, 0.14f, 205.f},
                                 {0.54f, 0.17f, 250.f},
                                 {0.4f, 0.17f, 292.f},
                                 {0.3f, 0.14f, 334.f}};
            const float f = t * 4.f;
            const int i = std::min(3, int(f));
            const Lab a = toOklab(fromOklch(stops[i])), b = toOklab(fromOklch(stops[i + 1]));
            const float u = f - float(i);
            return fromOklab({mixf(a.L, b.L, u), mixf(a.a, b.a, u), mixf(a.b, b.b, u)});
        }
        if (dark)
            return mix(pal.glow(0.3f) * 0.3f, pal.tone(0.f), clamp01(depth));
        if (light) // porcelain shallows, a cool pearl in the deep
            return mix(Rgb{0.95f, 0.96f, 0.975f}, Rgb{0.74f, 0.775f, 0.81f}, clamp01(depth));
        if (neutral) // graphite in the deep
            return mix(Rgb{0.62f, 0.63f, 0.645f}, Rgb{0.09f, 0.095f, 0.105f}, clamp01(depth));
        // A deep yellow is mustard: yellows deepen only a little.
        return tinted(mix(pal.tone(0.55f), pal.tone(yellowish ? 0.36f : 0.2f), clamp01(depth)), false);
    };
    const Rgb causticLight = rainbow   ? Rgb{1.f, 0.98f, 0.9f}
                             : dark    ? pal.glow(0.8f)
                             : light   ? Rgb{1.f, 1.f, 1.f}
                             : neutral ? Rgb{1.f, 0.98f, 0.95f}
                                       : mix(pal.tone(1.f), pal.glow(0.95f), 0.6f);
    // Bent light parts its colours a little: a fringe leaning to the accent (silver on the neutrals).
    const Rgb causticFringe = rainbow   ? fromOklch({0.85f, 0.1f, 185.f})
                              : dark    ? mix(pal.glow(0.6f), pal.accent(), 0.35f)
                              : neutral ? Rgb{0.88f, 0.93f, 1.f}
                                        : mix(pal.glow(0.85f), pal.accent(), 0.45f);
    const Scene::Light room = scene.light();
    const float cell = rng.range(0.085f, 0.11f);
    const Vec2 warpShift{rng.range(0.f, 50.f), rng.range(0.f, 50.f)};
    const Vec2 causticShift{rng.range(-252.f, -246.f), rng.range(-252.f, -246.f)};
    const float sandAngle = rng.range(0.f, kPi);
    const Vec2 sandAxis{std::cos(sandAngle), std::sin(sandAngle)};
    const float sandPitch = rng.range(0.04f, 0.055f);
    const float sandFacing = dot(sandAxis, toLight);
    // Rings spread from the glass over the surface.
    const float ringLength = rng.range(0.045f, 0.065f);
    const float ringAmplitude = 0.0008f;
    const Field<float> rings = spreadingRings(canvas, hero, {ringLength, ringAmplitude, 0.7f, 0.03f, 0.01f});
    // Where the water is deep: towards the clock, away from the sun's pool and in slow swells of the floor.
    const float depthScale = rng.range(1.2f, 1.8f);
    // The floor shelves down across the frame from a seeded side, so the water's hues run in one order.
    const float shelfAngle = rng.range(0.6f, 2.5f);
    const Vec2 shelf{std::cos(shelfAngle), std::sin(shelfAngle)};
    const Vec2 middle = scene.extent() * 0.5f;
    const float shelfSpan = 1.f / length(scene.extent());
    auto depthAt = [&](Vec2 p, float sun) {
        const float slow = fbm(p * depthScale + warpShift * 0.3f, 2, ns ^ 0x2d9u);
        return clamp01(0.42f - 0.9f * dot(p - middle, shelf) * shelfSpan +
                       0.4f *
                           mixf(1.f - smoothstep(0.f, 0.45f * scene.extent().y, p.y), 0.f, scene.landscape) +
                       0.14f * (slow - 0.5f) + 0.1f * (0.5f - sun));
    };
    const float penumbra = 0.005f * S;
    const Rgb amberShade = fromOklch({0.7f, 0.14f, 62.f});
    const Rgb cellAmber = fromOklch({0.86f, 0.1f, 84.f});
    // The floor on a coarse grid: its sand, shade and water, and the distances to the nets' threads, which
    // vary smoothly and so sample well between cells; the threads themselves are drawn from them pixel by
    // pixel, so they stay crisp.
    struct FloorCell {
        Rgb sand, water;
        float netA, netB, reach, dim, focused, ringLight, depth, sun;
    };
    const Field<FloorCell> floor = makeField<FloorCell>(canvas, 3, [&](Vec2 p) {
        // Caustics: the sunlit surface's swells focus the light into a net of bright threads along the
        // borders of rounded cells, two nets of different sizes crossing; a slow warp bends the threads.
        const Vec2 wobble{valueNoise(p * 9.f + warpShift, ns ^ 0x11u) - 0.5f,
                          valueNoise(p * 9.f - warpShift, ns ^ 0x12u) - 0.5f};
        FloorCell f{};
        f.netA = causticNet(p * (1.f / cell) + wobble * 0.7f + causticShift, ns ^ 0xa1u);
        f.netB = causticNet(p * (1.7f / cell) + wobble * 1.1f - causticShift, ns ^ 0xb2u);
        f.sun = smoothstep(0.1f, 0.9f, room.at(p));
        f.depth = depthAt(p, f.sun);
        const float strength = smoothstep(0.1f, 0.7f, valueNoise(p * 2.f - warpShift, ns ^ 0x55u));
        // On the dark floor the net glows quieter, so it does not crowd the icons laid over it.
        f.reach = (dark ? 0.7f : 1.f) * (0.45f + 0.55f * strength) * (0.25f + 0.75f * scene.calm(p)) *
                  (1.f - 0.5f * f.depth);
        // The sand's ripple marks, lit on the flank that faces the sun.
        const float g = fbm(p * 4.f + warpShift, 2, ns ^ 0x5a1du);
        const float phase = dot(p, sandAxis) * (kTau / sandPitch) + 14.f * g;
        const float flank = std::cos(phase) * (0.2f + 0.3f * std::abs(sandFacing));
        const float mottle = fbm(p * 2.6f + warpShift, 2, ns ^ 0x3c6eu);
        Rgb c = mix(sandLow, sandHigh, clamp01(0.35f + 0.35f * mottle + 0.3f * f.sun + 0.12f * flank));
        // The glass's shadow, soft at its edge, letting a dimmed net through. The glass gathers the light
        // it bends into a soft bright core, its edges left the darkest; on the dark floor, where a shadow
        // barely shows, the net is all but cut away inside it and the core is fainter: a bright rim there
        // drew a second outline of the element beside the glass's own.
        const float ds = shadow.at(p + wobble * (0.01f * S)).distance;
        const float shade = clamp01(0.5f - ds / penumbra);
        f.focused = dark ? 0.35f * smoothstep(-0.012f * S, -0.07f * S, ds) * shade
                         : 0.6f * smoothstep(-0.012f * S, -0.07f * S, ds) * shade;
        f.dim = 1.f - (dark ? 0.9f : 0.55f) * shade;
        // The ripples' light, cast from the surface onto the floor round the shadow.
        const float ring = rings.sample(p - castShift) / ringAmplitude;
        f.ringLight = ring > 0.f ? ring * ring * ring : 0.f;
        // A shadow on yellow sand greys to olive: there it deepens to amber instead.
        f.sand = yellowish ? mix(c, multiply(c, amberShade), shade)
                           : c * (1.f - (dark    ? 0.35f
                                         : light ? 0.6f
                                                 : 0.45f) *
                                            shade);
        f.water = waterAt(f.depth);
        return f;
    });
    // A pixel of the floor: the threads drawn on the sand, then seen through the water, which takes the
    // water's colour with depth, lit by the sun's pool.
    const Fade fadeOf;
    auto floorAt = [&](const FloorCell& f) {
        const float threadA = fadeOf(f.netA * 9.f), threadB = fadeOf(f.netB * 11.f);
        // Each thread a fine bright core in its soft glow, as focused sunlight is: the glow alone read as
        // a blurred photograph.
        const float coreA = fadeOf(f.netA * 26.f), coreB = fadeOf(f.netB * 30.f);
        const float main = clamp01(0.75f * threadA + 0.45f * threadB + 0.6f * threadA * threadB +
                                   0.8f * coreA + 0.4f * coreB) *
                           f.reach * f.dim;
        const float fringe = clamp01(1.6f * fadeOf(f.netA * 3.f)) * f.reach * f.dim;
        Rgb c = pal.shine(f.sand, causticFringe, 0.45f * fringe);
        const float burn = clamp01(main + 0.9f * f.focused + 1.1f * f.ringLight * (1.f - 0.6f * f.depth));
        c = light ? mix(c, Rgb{1.f, 1.f, 1.f}, burn) : pal.shine(c, causticLight, burn);
        if (rainbow) {
            // The lagoon's hue by depth alone, lit by the floor's light, so neighbouring hues never mix
            // into a muddy one; the threads stay white.
            c = pal.shine(f.water * (0.3f + 0.85f * luma(c)), causticLight, 0.5f * burn);
            return c * (0.85f + 0.25f * f.sun);
        }
        const float through = light ? 0.5f * f.depth : 0.25f + 0.7f * f.depth;
        c = mix(multiply(c, mix(Rgb{1, 1, 1}, f.water, light ? 0.15f : 0.45f)), f.water, through * through);
        if (light)
            return c * (0.96f + 0.06f * f.sun);
        // The cells between the threads lie in the threads' shade and the threads keep some of their
        // brightness through the water, so the net stays clear over the deep, not a haze.
        // On yellow the cells deepen to amber, as a darker yellow greys to mustard.
        c = yellowish ? mix(c * 0.95f, multiply(c, cellAmber), 0.45f * (1.f - burn))
                      : mix(c * 0.92f, f.water * 0.8f, (neutral ? 0.15f : 0.3f) * (1.f - burn));
        c = pal.shine(c, causticLight, 0.3f * main * through);
        return c * (0.82f + 0.3f * f.sun);
    };
    // On frames larger than the reference the floor's colour is worked out on a grid of half the reference
    // frame's density and sampled between, so a large frame costs no more than the phone's.
    const int fine = fieldFactor(canvas, 1);
    Field<Rgb> floorColour;
    if (fine > 1)
        floorColour = makeField<Rgb>(canvas, 2, [&](Vec2 p) { return floorAt(floor.sample(p)); });
    auto floorSeen = [&](Vec2 q) { return fine > 1 ? floorColour.sample(q) : floorAt(floor.sample(q)); };
    struct Surface {
        float h, gx, gy, d;
    };
    const float swellScale = rng.range(4.f, 6.f);
    Field<Surface> surface = makeField<Surface>(canvas, 2, [&](Vec2 p) {
        const float swell = 0.014f * (fbm(p * swellScale + warpShift, 2, ns ^ 0x6b1du) - 0.5f);
        const float chop = 0.001f * (valueNoise(p * 9.f + warpShift, ns ^ 0x44u) - 0.5f);
        return Surface{rings.sample(p) * scene.calm(p) + swell + chop, 0.f, 0.f, hero.at(p).distance};
    });
    {
        std::vector<float> heights(surface.values.size());
        for (std::size_t i = 0; i < heights.size(); ++i)
            heights[i] = surface.values[i].h;
        setSlopes(surface, heights, canvas.threads);
    }
    const Rgb sky = rainbow ? Rgb{0.95f, 0.97f, 1.f}
                    : dark  ? pal.glow(0.6f)
                    : light ? Rgb{1, 1, 1}
                            : mix(pal.tone(1.f), Rgb{1, 1, 1}, 0.6f);
    const float lz = 1.1f;
    const float hl = std::sqrt(1.f + (lz + 1.4f) * (lz + 1.4f));
    const float hx = toLight.x / hl, hy = toLight.y / hl, hz = (lz + 1.4f) / hl;
    const float refract = 0.12f, maxShift = 0.012f;
    const auto surfaceColumns = surface.columnSteps(canvas);
    parallelRows(canvas.threads, canvas.height, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const float py = canvas.rowY(y);
            const auto surfaceRow = surface.rowStep(canvas, y);
            const float far = 1.f - smoothstep(0.f, 0.4f * scene.extent().y, py);
            Rgb* out = &canvas.at(0, y);
            for (int x = 0; x < canvas.width; ++x) {
                const Vec2 p{canvas.columnX[std::size_t(x)], py};
                const Surface s = surface.blend(surfaceColumns[std::size_t(x)], surfaceRow);
                // Seen through the surface the floor shifts along its slope.
                Vec2 shift = Vec2{s.gx, s.gy} * refract;
                const float len = length(shift);
                if (len > maxShift)
                    shift = shift * (maxShift / len);
                // Through the floating glass the floor is magnified a little, as through a thick lens.
                if (s.d < 0.f)
                    shift = shift + (hero.centre - p) * (0.08f * smoothstep(0.f, 0.04f, -s.d));
                Rgb c = floorSeen(p + shift);
                // Where the surface is tilted, and towards the far edge where it is seen at a slant, it
                // reflects more of the bright sky.
                const float slope = std::sqrt(s.gx * s.gx + s.gy * s.gy);
                c = pal.shine(c, sky, std::min(0.16f, 0.5f * slope) + (dark ? 0.05f : 0.12f) * far * far);
                // Glints where the surface faces half-way between the light and the eye.
                const float nl = 1.f / std::sqrt(1.f + s.gx * s.gx + s.gy * s.gy);
                const float facing = (-s.gx * hx - s.gy * hy + hz) * nl;
                if (facing > 0.98f)
                    c = pal.shine(c, sky, std::min(1.f, std::pow(facing, 400.f)) * 0.4f);
                // The floating glass itself: a faint sheen over its face and a fine bright rim where its
                // edge catches the sky, so the shadow below reads as its shadow.
                if (s.d < 0.02f) {
                    const float edgePx = std::abs(s.d) * canvas.unitPx;
                    // The rim is brightest where the edge faces the sun, faint on the far side.
                    const float h = 0.004f;
                    Vec2 outward{surface.sample(p + Vec2{h, 0.f}).d - s.d,
                                 surface.sample(p + Vec2{0.f, h}).d - s.d};
                    outward = outward * (1.f / std::max(1e-6f, length(outward)));
                    const float facingSun = clamp01(0.5f + 0.5f * dot(outward, toLight));
                    const float rim =
                        clamp01(1.6f - edgePx * 0.55f) * (0.15f + 0.85f * facingSun * facingSun);
                    const float inner = s.d < 0.f ? std::exp(s.d / 0.018f) : 0.f;
                    c = pal.shine(c, sky,
                                  (dark ? 0.45f : 0.6f) * rim + 0.14f * inner +
                                      (s.d < 0.f ? (light ? 0.04f : 0.07f) : 0.f));
                }
                out[x] = c;
            }
        }
    });
}

} // namespace orvanel::render::styles
