// Styles Bokeh to Floral.
#include "styles.h"

#include <algorithm>

namespace orvanel::render::styles {

namespace {

// v to a small whole power, cheaper than std::pow in per-pixel loops.
float power(float v, int n) {
    float result = 1;
    for (; n > 0; n >>= 1, v *= v)
        if (n & 1)
            result *= v;
    return result;
}

// exp(-x), cut off to 0 once it is negligible: past there exp underflows, and underflow is slow.
float decay(float x) {
    return x < 24.f ? std::exp(-x) : 0.f;
}

// sin(pi x) for x in [0, 1], within a percent: Bhaskara's rational form, for per-pixel outlines.
float sinPi(float x) {
    const float k = x * (1.f - x);
    return 16.f * k / (5.f - 4.f * k);
}

// The turn of hue from h towards an accent, given its turn either way: yellow turns towards orange, and
// other hues take whichever side keeps the accent clear of olive, which reads as mud.
float clearTurn(float h, float turn) {
    turn = turn > 180.f ? turn - 360.f : turn < -180.f ? turn + 360.f : turn;
    if (h > 80.f && h < 120.f)
        return -std::abs(turn);
    return std::abs(h + turn - 105.f) < std::abs(h - turn - 105.f) ? -turn : turn;
}

// Rainbow's ramp runs once round the hue circle, and the finish already sweeps hues across the frame:
// a style that shades by the ramp would cycle through every hue in each band. This keeps to a short
// stretch of it and shades by lightness instead.
Rgb rainbowTone(const Palette& pal, float t) {
    const Rgb base = pal.tone(0.45f + 0.15f * t);
    return t < 0.6f ? base * (0.35f + 0.65f * t / 0.6f) : mix(base, Rgb{1, 1, 1}, 0.6f * (t - 0.6f));
}

// Fills the canvas from shade(p, clearance) -> Rgb, worked out on a grid of referenceFactor pixels at the
// reference size and again at every pixel beside a grid point that shade marks as near fine detail: it
// lowers clearance to its distance (layout units) from the nearest edge, vein or line it draws. Smooth
// stretches then cost one shade per grid cell and edges keep every pixel.
template <typename Shade> void fillAdaptive(Canvas& canvas, int referenceFactor, Shade shade) {
    struct Node {
        Rgb color;
        float fine; // 1 where a detail lies within reach of the grid point
    };
    // A pixel's detail lies within a cell's diagonal of each grid point round it; the rest is slack for
    // distances that are only estimates.
    const float reach = 3.f * float(fieldFactor(canvas, referenceFactor)) / canvas.unitPx;
    const auto field = makeField<Node>(canvas, referenceFactor, [&](Vec2 p) {
        float clearance = 1e9f;
        const Rgb c = shade(p, clearance);
        return Node{c, clearance < reach ? 1.f : 0.f};
    });
    std::vector<typename Field<Node>::Step> columns(std::size_t(canvas.width));
    for (int x = 0; x < canvas.width; ++x)
        columns[std::size_t(x)] = field.step(canvas.point(x, 0).x, field.width);
    parallelRows(canvas.threads, canvas.height, [&](int y0, int y1) {
        float unused = 0;
        for (int y = y0; y < y1; ++y) {
            const auto row = field.step(canvas.point(0, y).y, field.height);
            const Node* low = &field.values[std::size_t(row.low) * field.width];
            const Node* high = &field.values[std::size_t(row.high) * field.width];
            const float py = canvas.rowY(y);
            Rgb* out = &canvas.at(0, y);
            for (int x = 0; x < canvas.width; ++x) {
                const auto& column = columns[std::size_t(x)];
                if (low[column.low].fine + low[column.high].fine + high[column.low].fine +
                        high[column.high].fine >
                    0.f)
                    out[x] = shade(Vec2{canvas.columnX[std::size_t(x)], py}, unused);
                else
                    out[x] = field.blend(column, row).color;
            }
        }
    });
}

// Paints fn(p, under, clearance) -> Rgb over the pixels within reach of centre, for a paint that is a
// layer over what lies under it (under * a + b channel by channel, a and b depending on p alone: shadows,
// coverage, screened or multiplied light). a and b are worked out on
// a grid of referenceFactor pixels at the reference size, and the paint again exactly at every pixel
// beside a grid point near fine detail, as fillAdaptive does.
template <typename Paint>
void paintAdaptive(Canvas& canvas, Vec2 centre, float reach, int referenceFactor, Paint fn) {
    const int left = std::max(0, int((centre.x - reach) * canvas.unitPx));
    const int right = std::min(canvas.width, int((centre.x + reach) * canvas.unitPx) + 1);
    const int top = std::max(0, int((centre.y - reach) * canvas.unitPx));
    const int bottom = std::min(canvas.height, int((centre.y + reach) * canvas.unitPx) + 1);
    if (left >= right || top >= bottom)
        return;
    const int factor = fieldFactor(canvas, referenceFactor);
    // A detail within a cell's diagonal of a grid point can show in the cells round it; the rest is slack
    // for distances that are only estimates.
    const float detail = 1.6f * float(factor) / canvas.unitPx;
    struct Node {
        Rgb b, a;
        float fine;
    };
    // Grid points on every factor-th pixel from the box's corner, one past its far side.
    const int columns = (right - left + factor - 1) / factor + 1,
              rows = (bottom - top + factor - 1) / factor + 1;
    std::vector<Node> nodes(std::size_t(columns) * std::size_t(rows));
    parallelRows(canvas.threads, rows, [&](int y0, int y1) {
        for (int j = y0; j < y1; ++j)
            for (int i = 0; i < columns; ++i) {
                const Vec2 p = canvas.point(left + i * factor, top + j * factor);
                float clearance = 1e9f;
                const Rgb b = fn(p, Rgb{0, 0, 0}, clearance);
                const Rgb white = fn(p, Rgb{1, 1, 1}, clearance);
                nodes[std::size_t(j) * columns + i] = {b, Rgb{white.r - b.r, white.g - b.g, white.b - b.b},
                                                       clearance < detail ? 1.f : 0.f};
            }
    });
    const float step = 1.f / float(factor);
    parallelRows(canvas.threads, bottom - top, [&](int y0, int y1) {
        float unused = 0;
        for (int y = top + y0; y < top + y1; ++y) {
            const int j = (y - top) / factor;
            const float ty = float((y - top) % factor) * step;
            const Node* upper = &nodes[std::size_t(j) * columns];
            const Node* lower = upper + columns;
            Rgb* row = &canvas.at(0, y);
            for (int x = left; x < right; ++x) {
                const int i = (x - left) / factor;
                const Node &n00 = upper[i], &n10 = upper[i + 1], &n01 = lower[i], &n11 = lower[i + 1];
                if (n00.fine + n10.fine + n01.fine + n11.fine > 0.f) {
                    row[x] = fn(canvas.point(x, y), row[x], unused);
                    continue;
                }
                const float tx = float((x - left) % factor) * step;
                const float w00 = (1.f - tx) * (1.f - ty), w10 = tx * (1.f - ty), w01 = (1.f - tx) * ty,
                            w11 = tx * ty;
                const Rgb a = n00.a * w00 + n10.a * w10 + n01.a * w01 + n11.a * w11;
                const Rgb b = n00.b * w00 + n10.b * w10 + n01.b * w01 + n11.b * w11;
                row[x] = Rgb{row[x].r * a.r, row[x].g * a.g, row[x].b * a.b} + b;
            }
        }
    });
}

// The element as a lens's aperture: its silhouette filled out where it is thin and rounded where it is
// busy, so that lines, spirals or a fractal's lace still read when every light takes the shape and its edge
// is out of focus.
struct Aperture {
    // The grid spans [-kReach, kReach] on both axes: all a light's box holds, its faint bloom too, so
    // the rough bound past it never meets the grid's values inside a light's box, where the step drew a
    // square round the light.
    static constexpr float kReach = 1.7f;
    static constexpr int kCells = 208; // cells of about a sixtieth of the element's radius
    int cells = 0;
    std::vector<float> distance; // (cells + 1)^2 corners, in units of the element's frame

    float at(Vec2 q) const {
        if (std::abs(q.x) >= kReach || std::abs(q.y) >= kReach)
            return std::max(0.05f, length(q) - 1.15f);
        const float scale = float(cells) / (2.f * kReach);
        const float fx = (q.x + kReach) * scale, fy = (q.y + kReach) * scale;
        const int ix = std::min(int(fx), cells - 1), iy = std::min(int(fy), cells - 1);
        const float tx = fx - float(ix), ty = fy - float(iy);
        const float* row = &distance[std::size_t(iy) * std::size_t(cells + 1) + std::size_t(ix)];
        const float* next = row + cells + 1;
        const float top = row[0] + (row[1] - row[0]) * tx, bottom = next[0] + (next[1] - next[0]) * tx;
        return top + (bottom - top) * ty;
    }
};

// Distance to a segment, for the apertures drawn here.
float segmentDistance(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 pa = p - a, ba = b - a;
    const float h = clamp01(dot(pa, ba) / dot(ba, ba));
    return length(pa - ba * h);
}

// Elements drawn as three parallel strokes (lines, waves, zigzags) give an aperture of their middle
// stroke alone, thickened: three bars of light in one light read as a sign, one bar as a light. Dots give
// their middle few, enlarged, and particles one round particle. Others are the element.
float apertureShape(int element, Vec2 q) {
    switch (element) {
    case 1: // Lines
        return segmentDistance(q, {-0.85f, 0}, {0.85f, 0}) - 0.17f;
    case 4: { // Waves: the middle wave, followed along its length in short chords
        float d = 1e9f;
        Vec2 last{-0.85f, 0.16f * std::sin(-0.85f * 5.f + 0.9f)};
        for (int i = 1; i <= 24; ++i) {
            const float x = -0.85f + 1.7f * float(i) / 24.f;
            const Vec2 next{x, 0.16f * std::sin(x * 5.f + 0.9f)};
            d = std::min(d, segmentDistance(q, last, next));
            last = next;
        }
        return d - 0.14f;
    }
    case 33: { // Zigzags: the middle one
        float d = 1e9f;
        auto at = [](float x) {
            return Vec2{x, (std::abs(fract(x * 1.5f + 0.25f) - 0.5f) * 4.f - 1.f) * 0.2f};
        };
        const float xs[] = {-0.85f, -0.5f, -1.f / 6, 1.f / 6, 0.5f, 0.85f};
        for (std::size_t k = 1; k < std::size(xs); ++k)
            d = std::min(d, segmentDistance(q, at(xs[k - 1]), at(xs[k])));
        return d - 0.13f;
    }
    case 8: { // Dots
        const Vec2 inner = q * 0.45f;
        return std::max(elementShape(element, inner).distance,
                        std::max(std::abs(inner.x), std::abs(inner.y)) - 0.45f) /
               0.45f;
    }
    case 38: { // Rays: a soft sunburst of twelve points, where thin spokes read as a test pattern
        const float a = std::atan2(q.y, q.x);
        const float bump = power(0.5f + 0.5f * std::cos(12.f * a), 2);
        return (length(q) - (0.62f + 0.28f * bump)) / 1.6f;
    }
    case 15: // Particles: each light is one round particle of light
        return length(q) - 0.9f;
    default:
        return elementShape(element, q).distance;
    }
}

Aperture makeAperture(int element, int threads) {
    Aperture a;
    a.cells = Aperture::kCells;
    const int n = a.cells + 1;
    const float cell = 2.f * Aperture::kReach / float(a.cells);
    std::vector<float> values(std::size_t(n) * std::size_t(n));
    parallelRows(threads, n, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < n; ++x)
                values[std::size_t(y) * n + x] = apertureShape(
                    element, {float(x) * cell - Aperture::kReach, float(y) * cell - Aperture::kReach});
    });
    // Filled out by the least margin that covers about two fifths of the unit disc: a full shape is left
    // as it is, a thin one thickens until a defocused light of it still shows its form.
    float fill = 0;
    for (; fill < 0.1f; fill += 0.01f) {
        int inside = 0, total = 0;
        for (int y = 0; y < n; y += 2)
            for (int x = 0; x < n; x += 2) {
                const float px = float(x) * cell - Aperture::kReach, py = float(y) * cell - Aperture::kReach;
                if (px * px + py * py > 1.f)
                    continue;
                ++total;
                inside += values[std::size_t(y) * n + x] < fill ? 1 : 0;
            }
        if (float(inside) >= 0.4f * float(total))
            break;
    }
    for (float& v : values)
        v -= fill;
    // Detail finer than a defocused edge would blur away is smoothed out of the outline.
    boxBlur(values, n, n, fill > 0.f ? 2 : 1, threads);
    a.distance = std::move(values);
    return a;
}

// A placed element's outline, in its frame, with its notches and pockets filled and its corners rounded
// (grown, smoothed and shrunk back by about as much), for ripples that spread from it without closing into
// islands in its hollows.
Aperture roundedOutline(const Motif& m, int threads) {
    Aperture a;
    a.cells = Aperture::kCells;
    const int n = a.cells + 1;
    const float cell = 2.f * Aperture::kReach / float(a.cells), grow = 0.05f;
    std::vector<float> values(std::size_t(n) * std::size_t(n));
    parallelRows(threads, n, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < n; ++x)
                values[std::size_t(y) * n + x] = m.at(m.centre + Vec2{float(x) * cell - Aperture::kReach,
                                                                      float(y) * cell - Aperture::kReach} *
                                                                     m.radius)
                                                         .distance /
                                                     m.radius -
                                                 grow;
    });
    boxBlur(values, n, n, 3, threads);
    for (float& v : values)
        v += 0.7f * grow;
    a.distance = std::move(values);
    return a;
}

} // namespace

void bokeh(Scene& scene) {
    const Palette& pal = scene.palette;
    Canvas& canvas = scene.canvas;
    Rng& rng = scene.rng;
    const Vec2 e = scene.extent();
    const float unit = scene.shortSide();
    // Rainbow's night is a deep clean blue of its own: its ramp's dark end, swept through every hue by the
    // finish, turns olive and maroon behind the lights.
    // Yellow's dark tones turn olive and mustard: its haze is the deep gold of lamplight instead, and the
    // lights carry the lemon.
    auto awayFromOlive = [&](Rgb c) {
        Lch l = toOklch(c);
        if (pal.isNeutral() || pal.isRainbow() || l.h < 68.f || l.h > 125.f)
            return c;
        l.h = 82.f;
        l.L = std::min(l.L, 0.72f);
        return fromOklch(l);
    };
    const Rgb night = pal.isRainbow() ? fromOklch({0.15f, 0.08f, 285.f}) : awayFromOlive(pal.night());
    // The lights gather along a seeded diagonal through the picture's focus, as a street's lights would,
    // round a luminous pool, and thin out towards the corners.
    const Vec2 focus = scene.focus();
    // On a desktop the band runs across the frame, not down it: down, it would leave half the frame dark.
    const float tilt = rng.range(-0.9f, 0.9f);
    const bool upright = rng.unit() < 0.5f && scene.landscape < 0.5f;
    const float lineAngle = upright ? tilt + kPi * 0.5f : scene.landscape < 0.5f ? tilt : 0.5f * tilt;
    const Vec2 along{std::cos(lineAngle), std::sin(lineAngle)};
    const Vec2 across{-along.y, along.x};
    const Vec2 pool = focus + across * (rng.range(-0.12f, 0.12f) * unit);
    const Rgb haze = mix(night,
                         pal.isRainbow()       ? fromOklch({0.34f, 0.13f, 285.f})
                         : pal.isLightGround() ? pal.tone(0.25f)
                                               : awayFromOlive(pal.tone(0.5f)),
                         0.45f);
    const auto ground = makeField<Rgb>(canvas, 8, [&](Vec2 p) {
        const Vec2 d = p - pool;
        const float a = dot(d, along) / (0.9f * unit), c = dot(d, across) / (0.35f * unit);
        const float glow = decay(a * a + c * c);
        const float corner = clamp01(length((p - e * 0.5f) * (1.f / length(e * 0.5f))));
        // A brighter heart to the pool, so the picture has one clear luminous place.
        const Rgb lit = screen(mix(night, haze, glow), haze * (0.3f * decay(4.f * (a * a + c * c))));
        return mix(lit, night * 0.82f, 0.5f * corner * corner);
    });
    fillFrom(canvas, ground);

    // Every out-of-focus light takes the aperture's shape, the element: many small far ones along the
    // band, mid ones round the pool where the shape reads best, and a few large, faint near ones at the
    // frame's edge.
    const Aperture aperture = makeAperture(scene.params.element, canvas.threads);
    struct Light {
        Vec2 centre;
        float radius, strength, hue;
        int depth;
    };
    std::vector<Light> lights;
    const float top = mixf(0.2f, -0.05f, scene.landscape);
    auto place = [&](int depth, Vec2 p, float radius) {
        // Lights of one depth overlap only a little, so each one's shape can be read.
        for (const Light& l : lights)
            if (l.depth == depth && length(l.centre - p) < (depth == 0 ? 0.6f : 0.85f) * (l.radius + radius))
                return;
        const float near = decay(dot(p - pool, p - pool) / (0.3f * unit * unit));
        const float base = depth == 0   ? rng.range(0.3f, 0.7f)
                           : depth == 1 ? rng.range(0.28f, 0.5f)
                                        : rng.range(0.12f, 0.22f);
        // A few lights by the pool burn hot and pale; the rest are dimmer and deeper in colour.
        const bool hot = depth < 2 && rng.unit() < 0.1f + 0.3f * near;
        const float hue = clamp01((hot ? 0.8f : 0.45f) + 0.25f * near + rng.range(-0.25f, 0.2f));
        lights.push_back({p, radius, base * (0.6f + 0.6f * near) * (hot ? 1.7f : 1.f), hue, depth});
    };
    const bool faint = pal.isLightGround();
    // Few enough that each light's shape reads, on a clear ladder of sizes: the far ones small and many,
    // the near ones few and large.
    const int far = faint ? 45 + rng.below(20) : 26 + rng.below(12), mid = 7 + rng.below(5),
              front = 3 + rng.below(2);
    // The picture's focus: one large light burning hot in the pool, where the eye rests.
    place(1, pool + along * (rng.range(-0.08f, 0.08f) * unit), unit * rng.range(0.15f, 0.19f));
    if (!lights.empty()) {
        lights.back().strength = faint ? 0.75f : 1.05f;
        lights.back().hue = 0.85f;
    }
    for (int i = 0; i < front; ++i) {
        // Near lights sit towards the lower corners, out of the pool's way.
        const float side =
            (i % 2 == 0) == (focus.x > 0.5f * e.x) ? rng.range(0.f, 0.2f) : rng.range(0.8f, 1.f);
        place(2, {side * e.x, e.y * rng.range(0.55f, 1.0f)}, unit * rng.range(0.2f, 0.28f));
    }
    for (int i = 0; i < mid; ++i) {
        const Vec2 p = pool + along * (rng.bell(-1.f, 1.f) * 0.9f * length(e)) * 0.5f +
                       across * (rng.bell(-1.f, 1.f) * 0.6f * unit);
        if (p.y > top * e.y + 0.06f * unit)
            place(1, p, unit * rng.range(0.075f, 0.13f));
    }
    for (int i = 0; i < far; ++i) {
        const Vec2 p = pool + along * (rng.bell(-1.f, 1.f) * 1.4f * length(e)) * 0.5f +
                       across * (rng.bell(-1.f, 1.f) * 0.45f * unit);
        if (p.y > top * e.y)
            place(0, p, unit * rng.range(0.026f, 0.05f));
    }
    // Far first, so nearer light lies over it.
    std::stable_sort(lights.begin(), lights.end(),
                     [](const Light& a, const Light& b) { return a.depth < b.depth; });
    // Each light's colour, worked out once. On a coloured night about a third of them burn in a
    // neighbouring hue, turned away from olive, and a few in the accent, as a street's lights are never
    // all one colour.
    const bool chromatic = !pal.isNeutral() && !pal.isRainbow();
    const float lightTurn = chromatic ? clearTurn(toOklch(pal.glow(0.6f)).h, 40.f) : 0.f;
    const Rgb warm = fromOklch({0.8f, 0.07f, 65.f}), cool = fromOklch({0.78f, 0.07f, 235.f});
    // Beside lemon lights a lime accent reads as a sickly green: Yellow's accent is amber instead.
    const Rgb accent = [&] {
        Lch a = toOklch(pal.accent());
        const float h = toOklch(pal.glow(0.6f)).h;
        if (chromatic && h > 85.f && h < 125.f && a.h > 100.f && a.h < 160.f)
            a.h = 62.f;
        return fromOklch(a);
    }();
    std::vector<Rgb> colors;
    for (std::size_t i = 0; i < lights.size(); ++i) {
        Rgb c = pal.glow(lights[i].hue);
        const float pick = hashUnit(int(i), 23, scene.noiseSeed);
        if (pal.isLightGround())
            c = lights[i].hue < 0.72f ? warm : cool;
        else if (chromatic && pick < 0.3f) {
            Lch l = toOklch(c);
            l.h += lightTurn;
            c = fromOklch(l);
        } else if (chromatic && pick > 0.93f)
            c = mix(accent, Rgb{1, 1, 1}, 0.25f);
        // A dim pale lemon light screened on the dark reads khaki or olive; Yellow's lights burn a rich gold
        // instead, the brightest turning lemon.
        Lch l = toOklch(c);
        if (chromatic && l.h > 85.f && l.h < 125.f) {
            l.h = mixf(76.f, 94.f, smoothstep(0.8f, 1.2f, lights[i].strength));
            l.C = std::max(l.C, 0.17f);
            l.L = std::min(l.L, 0.86f);
            c = fromOklch(l);
        }
        colors.push_back(c);
    }
    const Vec2 middle = e * 0.5f;
    const float halfDiagonal = length(middle);
    auto paintLight = [&](std::size_t i) {
        const Light& l = lights[i];
        const float R = l.radius;
        const Vec2 c = l.centre;
        // Towards the frame's edge the lens clips its lights into cat's eyes and splits their colour a
        // little, red outwards and blue inwards.
        const float edge = clamp01(length(c - middle) / halfDiagonal);
        const Vec2 out = length(c - middle) > 1e-4f ? (c - middle) * (1.f / length(c - middle)) : Vec2{1, 0};
        const float fringe = (0.009f + 0.02f * edge) * (l.depth == 0 ? 0.6f : 1.f);
        const Vec2 eye = out * ((l.depth == 0 ? 0.2f : 0.45f) * edge);
        // Nearer lights are more defocused: softer edges, as a fraction of their size.
        // On White the lights are pale tinted glass seen far out of focus: softer still, or they read as
        // cut-out confetti on the paper.
        const float soft = (l.depth == 2   ? 0.1f
                            : l.depth == 1 ? 0.06f
                                           : 0.07f) *
                               (pal.isLightGround() ? 2.2f : 1.f) +
                           1.2f / (R * canvas.unitPx);
        const float rimWidth = l.depth == 2 ? 0.14f : 0.1f;
        const Rgb color = colors[i];
        const float calmTop = 0.25f + 0.75f * scene.calm(c);
        auto shape = [&](Vec2 q) { return std::max(aperture.at(q), length(q + eye) - 1.3f); };
        const bool smooth = soft * R * canvas.unitPx > 2.5f * float(fieldFactor(canvas, 2));
        auto intensity = [&](float d, float onion, float bloom) {
            const float body = smoothstep(soft, -soft, d);
            // A bright rim and a softer heart, as the light of a real lens gathers at its aperture's edge.
            const float rim = body * decay(std::max(0.f, -d) / rimWidth);
            // Round the brighter ones, a faint bloom in the air.
            const float air = bloom * decay(std::max(0.f, d) / 0.25f) * (1.f - body);
            return body * (0.5f + onion) +
                   rim * (pal.isLightGround() ? 0.25f
                          : l.depth == 2      ? 0.4f
                                              : 0.7f) +
                   air;
        };
        paintAdaptive(canvas, c, 1.6f * R, 2, [&](Vec2 p, Rgb under, float& clearance) {
            const Vec2 q = (p - c) * (1.f / R);
            const float dG = shape(q);
            // An edge soft over several grid cells is drawn exactly enough by the grid alone.
            if (!smooth)
                clearance = (std::abs(dG) - soft - fringe) * R - 1.5f / canvas.unitPx;
            const float bloom = l.depth == 2 ? 0.f : 0.18f * smoothstep(1.55f, 1.15f, length(q));
            if (dG > soft + fringe && bloom <= 0.f)
                return under;
            const float dR = shape(q - out * fringe), dB = shape(q + out * fringe);
            // The near lights carry the faint onion rings of an aspherical lens element.
            const float onion = l.depth == 2 ? 0.03f * std::sin(length(q) * 24.f) : 0.f;
            // On White the lights are faint tinted glass, which needs more of itself to show.
            const float amount = l.strength * calmTop * (pal.isLightGround() ? 1.5f : 1.f);
            const Rgb a{intensity(dR, onion, bloom) * amount, intensity(dG, onion, bloom) * amount,
                        intensity(dB, onion, bloom) * amount};
            const Rgb light{color.r * a.r, color.g * a.g, color.b * a.b};
            if (pal.isLightGround())
                return Rgb{under.r * (1.f - a.r + light.r), under.g * (1.f - a.g + light.g),
                           under.b * (1.f - a.b + light.b)};
            return screen(under, light);
        });
    };
    for (std::size_t i = 0; i < lights.size(); ++i)
        paintLight(i);

    // The one thing in focus: a string of small fairy lights slung across the frame below the clock, a
    // fine wire catching a little light and its bulbs crisp points with their own glow, those at its
    // nearer end a little larger and softer, so the string hangs in depth.
    const float wireLeft = -0.05f * e.x, wireRight = 1.05f * e.x;
    const float endLow = mixf(0.23f, 0.1f, scene.landscape), endHigh = mixf(0.5f, 0.35f, scene.landscape);
    const float leftY = e.y * rng.range(endLow, endHigh), rightY = e.y * rng.range(endLow, endHigh);
    const float sag = rng.range(0.14f, 0.28f) * unit;
    auto wireY = [&](float x) {
        const float t = (x - wireLeft) / (wireRight - wireLeft);
        return mixf(leftY, rightY, t) + 4.f * sag * t * (1.f - t);
    };
    auto wireSlope = [&](float x) {
        const float t = (x - wireLeft) / (wireRight - wireLeft);
        return ((rightY - leftY) + 4.f * sag * (1.f - 2.f * t)) / (wireRight - wireLeft);
    };
    const bool nearLeft = rng.unit() < 0.5f;
    struct Bulb {
        Vec2 at;
        float radius, softPx, strength;
        Rgb color;
    };
    std::vector<Bulb> bulbs;
    {
        const Rgb warmWhite =
            pal.isNeutral() ? pal.glow(1.f) : mix(pal.glow(1.f), Rgb{1, 0.95f, 0.85f}, 0.5f);
        const float step = 0.002f * unit;
        float travelled = 0, next = 0.02f * unit;
        Vec2 last{wireLeft, wireY(wireLeft)};
        for (float x = wireLeft; x <= wireRight; x += step) {
            const Vec2 p{x, wireY(x)};
            travelled += length(p - last);
            last = p;
            if (travelled < next)
                continue;
            const float t = (x - wireLeft) / (wireRight - wireLeft);
            const float near = nearLeft ? 1.f - t : t;
            const int k = int(bulbs.size());
            const float pick = hashUnit(k, 41, scene.noiseSeed);
            const Rgb color = pal.isLightGround()              ? pal.tone(1.f) * 0.58f
                              : pick < 0.45f                   ? warmWhite
                              : pick < 0.9f || pal.isNeutral() ? pal.glow(0.45f + 0.3f * pick)
                                                               : accent;
            const float size = (0.0042f + 0.0025f * hashUnit(k, 42, scene.noiseSeed)) * (0.7f + 0.7f * near);
            // Each bulb hangs just below the wire.
            bulbs.push_back(
                {p + Vec2{0, 0.006f * unit}, size * unit, 1.2f + near * near * 0.004f * unit * canvas.unitPx,
                 (0.75f + 0.25f * hashUnit(k, 43, scene.noiseSeed)) * (0.85f + 0.3f * near), color});
            next = travelled +
                   unit * 0.05f * (0.75f + 0.5f * near) * (0.85f + 0.3f * hashUnit(k, 44, scene.noiseSeed));
        }
    }
    const float bulbReach = 0.05f * unit;
    const float wireHalf = 0.0007f * unit;
    float stringTop = 1e9f, stringBottom = -1e9f;
    for (float x = wireLeft; x <= wireRight; x += 0.01f * unit) {
        stringTop = std::min(stringTop, wireY(x));
        stringBottom = std::max(stringBottom, wireY(x));
    }
    stringTop -= bulbReach;
    stringBottom += bulbReach + 0.01f * unit;
    std::sort(bulbs.begin(), bulbs.end(), [](const Bulb& a, const Bulb& b) { return a.at.y < b.at.y; });
    // The wire's height over each column and how steeply it runs there, worked out once.
    std::vector<float> wireRows(std::size_t(canvas.width)), wireCos(std::size_t(canvas.width));
    for (int x = 0; x < canvas.width; ++x) {
        const float px = canvas.columnX[std::size_t(x)], slope = wireSlope(px);
        wireRows[std::size_t(x)] = wireY(px);
        wireCos[std::size_t(x)] = 1.f / std::sqrt(1.f + slope * slope);
    }
    const float glowFill = pal.isLightGround() ? 0.f : 1.f;
    const Rgb wireColor = pal.isLightGround() ? pal.tone(1.f) * 0.5f : pal.glow(0.35f);
    parallelRows(canvas.threads, canvas.height, [&](int y0, int y1) {
        std::vector<Rgb> light(std::size_t(canvas.width));
        std::vector<float> cover(std::size_t(canvas.width));
        for (int y = y0; y < y1; ++y) {
            const float py = canvas.rowY(y);
            if (py < stringTop || py > stringBottom)
                continue;
            Rgb* row = &canvas.at(0, y);
            // The wire, lit only where the pool's light reaches it.
            for (int x = 0; x < canvas.width; ++x) {
                const float px = canvas.columnX[std::size_t(x)];
                const float d = std::abs(py - wireRows[std::size_t(x)]) * wireCos[std::size_t(x)];
                if (d > wireHalf + 2.f / canvas.unitPx)
                    continue;
                const float c = coverage(d - wireHalf, canvas);
                const Vec2 toPool = Vec2{px, py} - pool;
                const float lit = 0.25f + 0.5f * decay(dot(toPool, toPool) / (0.25f * unit * unit));
                row[x] = pal.isLightGround() ? mix(row[x], wireColor, 0.6f * c)
                                             : screen(row[x], wireColor * (c * lit));
            }
            std::fill(light.begin(), light.end(), Rgb{0, 0, 0});
            std::fill(cover.begin(), cover.end(), 0.f);
            int lo = canvas.width, hi = 0;
            for (const Bulb& b : bulbs) {
                if (std::abs(b.at.y - py) > bulbReach)
                    continue;
                const int x0 = std::max(0, int((b.at.x - bulbReach) * canvas.unitPx));
                const int x1 = std::min(canvas.width, int((b.at.x + bulbReach) * canvas.unitPx) + 1);
                lo = std::min(lo, x0);
                hi = std::max(hi, x1);
                for (int x = x0; x < x1; ++x) {
                    const Vec2 d = Vec2{canvas.columnX[std::size_t(x)], py} - b.at;
                    const float r = length(d);
                    const float edge = coverage(r - b.radius, canvas, b.softPx) * b.strength;
                    // A bright core, paler at its heart, and a glow that falls away fast and then slowly.
                    const float halo = glowFill *
                                       (0.4f * decay((r - b.radius) / (0.004f * unit)) +
                                        0.12f * decay((r - b.radius) / (0.015f * unit))) *
                                       (1.f - edge) * smoothstep(bulbReach, 0.6f * bulbReach, r);
                    const float heart = decay(r / (0.45f * b.radius));
                    const Rgb c = mix(b.color, Rgb{1, 1, 1}, pal.isLightGround() ? 0.f : 0.5f * heart);
                    light[std::size_t(x)] = light[std::size_t(x)] + b.color * (halo * b.strength) + c * edge;
                    cover[std::size_t(x)] = std::max(cover[std::size_t(x)], edge);
                }
            }
            for (int x = lo; x < hi; ++x) {
                const Rgb l = light[std::size_t(x)];
                if (pal.isLightGround()) {
                    // On White the bulbs are beads of tinted glass, a grey rim round a pale heart.
                    const float c = std::min(1.f, cover[std::size_t(x)]);
                    row[x] = mix(row[x], mix(l * (1.f / std::max(c, 1e-3f)), Rgb{1, 1, 1}, 0.15f), c);
                } else {
                    row[x] = screen(row[x], Rgb{std::min(1.f, l.r), std::min(1.f, l.g), std::min(1.f, l.b)});
                }
            }
        }
    });
}

void marble(Scene& scene) {
    const Palette& pal = scene.palette;
    Canvas& canvas = scene.canvas;
    Rng& rng = scene.rng;
    const std::uint32_t ns = scene.noiseSeed;
    const float unit = scene.shortSide();
    const Vec2 e = scene.extent();
    const float pixel = 1.f / canvas.unitPx;
    // A polished slab with one stone inlaid in it. The slab's veins are level lines of a flow that parts
    // round the inlay, as sediment folded round a harder stone, so the veins hug it and the eye is led there.
    // Set off the middle, on a third of the frame, so the slab's veins have room to sweep round it and it
    // does not sit pasted in the centre (a desktop's focus is off centre already).
    const Motif hero = [&] {
        Motif m = scene.hero(rng.range(0.31f, 0.36f));
        if (scene.landscape < 0.5f) {
            m.centre.x = e.x * (rng.unit() < 0.5f ? rng.range(0.3f, 0.37f) : rng.range(0.63f, 0.7f));
            // A wide element (waves, a ribbon) is moved back towards the middle as far as it must to keep
            // clear of the side: set on the third, it was crammed against the frame's edge.
            float reach = 0.f;
            for (int j = 0; j < 32; ++j)
                for (int i = 0; i < 32; ++i) {
                    const Vec2 d = Vec2{float(i) / 31.f - 0.5f, float(j) / 31.f - 0.5f} * (2.4f * m.radius);
                    // Slender elements are cut a little fuller below, by up to a tenth of the radius.
                    if (m.at(m.centre + d).distance < 0.1f * m.radius)
                        reach = std::max(reach, std::abs(d.x));
                }
            const float margin = 0.1f * e.x;
            m.centre.x = std::clamp(m.centre.x, std::min(0.5f * e.x, reach + margin),
                                    std::max(0.5f * e.x, e.x - reach - margin));
        }
        return scene.keepInFrame(m);
    }();
    // A slender element (a plume, a stroke, a ribbon) is cut a little fuller, so the inlay reads as a
    // piece of stone with a body rather than a thin worm of it.
    float thicken = 0.f;
    {
        float deepest = 0.f;
        for (int j = 0; j < 40; ++j)
            for (int i = 0; i < 40; ++i) {
                const Vec2 at =
                    hero.centre + Vec2{float(i) / 39.f - 0.5f, float(j) / 39.f - 0.5f} * (2.2f * hero.radius);
                deepest = std::max(deepest, -hero.at(at).distance);
            }
        thicken = std::max(0.f, 0.17f * hero.radius - deepest);
    }
    auto inlayAt = [&](Vec2 p) { return hero.at(p).distance - thicken; };
    const float tilt = rng.range(0.3f, 0.75f) * (rng.unit() < 0.5f ? -1.f : 1.f);
    // Down a phone at a slant, across a desktop: the veins run the frame's long way.
    const float angle = mixf(tilt, kPi * 0.5f - 0.6f * tilt, scene.landscape);
    const Vec2 along{std::sin(angle), std::cos(angle)};
    const Vec2 across{-along.y, along.x};
    // A second family of fine veins crosses the first at a shallow angle, so the network forks and meets.
    const float crossAngle = rng.range(0.35f, 0.6f) * (rng.unit() < 0.5f ? -1.f : 1.f);
    const Vec2 acrossB = rotate(across, crossAngle);
    const Vec2 offset{rng.range(0, 40), rng.range(0, 40)};
    // How far from the inlay the flow still feels it.
    const float reachOfInlay = 0.8f * hero.radius;

    // The stone by colour: Nero Marquina on Black, Calacatta on White, Bardiglio on Gray; a deep stone of
    // the hue with pale calcite veins on the strong colours, a pale one with veins of a deeper shade of
    // the hue on the light ones. Each takes its colours from one hue, so no tone can drift to mud.
    const bool black = pal.isDarkGround(), white = pal.isLightGround(),
               gray = pal.isNeutral() && !black && !white;
    const Lch hueOf = toOklch(pal.isRainbow() ? pal.tone(0.5f) : pal.tone(0.6f));
    const float H = hueOf.h;
    const float C = pal.isNeutral() ? 0.f : std::max(0.09f, hueOf.C);
    // Brown: a low-chroma warm hue of middling lightness, the one whose stone went muddy.
    const bool brown = !pal.isNeutral() && !pal.isRainbow() && hueOf.h > 30.f && hueOf.h < 70.f &&
                       hueOf.C < 0.13f && hueOf.L < 0.7f;
    const bool paleStone =
        white || (!pal.isNeutral() && !pal.isRainbow() && toOklch(pal.tone(0.f)).L > 0.45f);
    struct StoneColors {
        Rgb deep, body, cloud, vein, fine, halo, seam, seamGlint;
    };
    auto lch = [&](float L, float chroma, float dh = 0.f) { return fromOklch({L, chroma, H + dh}); };
    const Rgb gold = fromOklch({0.72f, 0.12f, 82.f}), goldGlint = fromOklch({0.93f, 0.07f, 92.f});
    StoneColors slab, inlay;
    bool pyrite = false; // lapis carries fine flecks of gold
    if (black) {
        slab = {lch(0.07f, 0.004f),
                lch(0.13f, 0.006f),
                lch(0.21f, 0.008f),
                lch(0.93f, 0.006f),
                lch(0.7f, 0.006f),
                lch(0.3f, 0.006f),
                gold,
                goldGlint};
        inlay = {lch(0.5f, 0.008f),  lch(0.72f, 0.008f), lch(0.9f, 0.006f), lch(0.45f, 0.008f),
                 lch(0.98f, 0.004f), lch(0.35f, 0.006f), lch(0.4f, 0.008f), lch(0.9f, 0.f)};
    } else if (white) {
        const Rgb warm = fromOklch({0.955f, 0.008f, 85.f});
        slab = {fromOklch({0.86f, 0.008f, 250.f}),
                fromOklch({0.93f, 0.006f, 85.f}),
                warm,
                fromOklch({0.5f, 0.01f, 250.f}),
                fromOklch({0.66f, 0.008f, 250.f}),
                fromOklch({0.88f, 0.006f, 250.f}),
                fromOklch({0.62f, 0.07f, 78.f}),
                fromOklch({0.8f, 0.06f, 88.f})};
        inlay = {fromOklch({0.4f, 0.012f, 250.f}),  fromOklch({0.55f, 0.014f, 250.f}),
                 fromOklch({0.72f, 0.012f, 250.f}), fromOklch({0.9f, 0.006f, 250.f}),
                 fromOklch({0.95f, 0.004f, 250.f}), fromOklch({0.3f, 0.01f, 250.f}),
                 fromOklch({0.95f, 0.004f, 85.f}),  fromOklch({0.98f, 0.f, 85.f})};
    } else if (gray) {
        // A cool Bardiglio lifted towards silver, so the grey is not gloomy, with a white statuary inlay:
        // a pale stone set in the darker one, as a dark stone in the mid grey barely showed.
        slab = {fromOklch({0.42f, 0.008f, 250.f}),
                fromOklch({0.54f, 0.008f, 250.f}),
                fromOklch({0.66f, 0.006f, 250.f}),
                lch(0.95f, 0.f),
                lch(0.8f, 0.f),
                fromOklch({0.6f, 0.006f, 250.f}),
                lch(0.97f, 0.f),
                lch(1.f, 0.f)};
        inlay = {lch(0.74f, 0.f),
                 lch(0.86f, 0.f),
                 lch(0.96f, 0.f),
                 lch(0.9f, 0.f),
                 lch(0.99f, 0.f),
                 lch(0.62f, 0.f),
                 gold,
                 goldGlint};
    } else if (brown) {
        // Brown is a dark Emperador: chocolate stone with cream veins, and a honey onyx set in it; a
        // brown of the palette's middle tones read as mud.
        slab = {fromOklch({0.2f, 0.035f, 45.f}),
                fromOklch({0.3f, 0.05f, 48.f}),
                fromOklch({0.42f, 0.06f, 55.f}),
                fromOklch({0.92f, 0.03f, 80.f}),
                fromOklch({0.76f, 0.035f, 70.f}),
                fromOklch({0.36f, 0.05f, 52.f}),
                gold,
                goldGlint};
        inlay = {fromOklch({0.58f, 0.12f, 58.f}), fromOklch({0.72f, 0.12f, 66.f}),
                 fromOklch({0.86f, 0.08f, 75.f}), fromOklch({0.45f, 0.1f, 50.f}),
                 fromOklch({0.96f, 0.03f, 82.f}), fromOklch({0.5f, 0.1f, 52.f}),
                 fromOklch({0.35f, 0.06f, 48.f}), fromOklch({0.62f, 0.08f, 60.f})};
    } else if (paleStone) {
        // Pale stone stays light and clean: a deeper shade of a light hue turns khaki, grey or flesh.
        // Its veins are a cool slate, as in Siena marble, rather than a dark of the hue, which reads as mud.
        const bool yellow = H > 80.f && H < 120.f;
        const bool warm = H > 330.f || H < 130.f;
        const Rgb slate = fromOklch({0.52f, 0.045f, 295.f}), slateFine = fromOklch({0.66f, 0.03f, 285.f});
        slab = {lch(yellow ? 0.9f : 0.8f, (yellow ? 0.8f : 0.85f) * C, yellow ? -8.f : -4.f),
                lch(yellow ? 0.95f : 0.88f, (yellow ? 0.7f : 0.75f) * C, yellow ? -4.f : 0.f),
                lch(yellow ? 0.975f : 0.95f, 0.35f * C, 4.f),
                warm ? slate : lch(0.48f, 0.8f * C, -10.f),
                warm ? slateFine : lch(0.62f, 0.5f * C),
                lch(0.82f, 0.55f * C),
                gold,
                goldGlint};
        // The inlay is a deep jewel stone, clearly another stone than the slab: lapis lazuli in the warm
        // and rosy slabs, as in Florentine inlay, a deep jewel of the hue's own family in the cool ones.
        pyrite = warm;
        const float jewel = warm ? 266.f : H + clearTurn(H, 25.f);
        const float jc = warm ? 0.14f : std::max(0.11f, C);
        inlay = {fromOklch({0.3f, jc, jewel}),
                 fromOklch({0.42f, jc * 1.05f, jewel - 4.f}),
                 fromOklch({0.56f, jc * 0.8f, jewel - 10.f}),
                 fromOklch({0.94f, 0.02f, jewel}),
                 fromOklch({0.9f, 0.025f, jewel}),
                 fromOklch({0.22f, jc * 0.8f, jewel + 4.f}),
                 gold,
                 goldGlint};
    } else {
        // Rainbow keeps its stone light enough for the finish's sweep of hues to read as colour.
        float lift = pal.isRainbow() ? 0.2f : 0.f;
        // Hues whose dark shades the screen cannot show saturated (green above all) are cut a little
        // lighter, so the stone keeps its colour instead of sinking to a dull dark.
        while (lift < 0.16f && toOklch(lch(0.4f + lift, C)).C < 0.85f * C)
            lift += 0.02f;
        slab = {lch(0.29f + lift, 0.85f * C),
                lch(0.4f + lift, C),
                lch(0.53f + lift, 0.85f * C),
                lch(0.95f, 0.18f * C),
                lch(0.8f, 0.3f * C),
                lch(0.5f + lift, 0.75f * C),
                gold,
                goldGlint};
        // The inlay is a pale onyx banded in a neighbouring hue, clearly another stone than the dark
        // slab it is set in.
        const float onyx = clearTurn(H, 30.f);
        inlay = {lch(0.66f, 0.45f * C, onyx),
                 lch(0.8f, 0.32f * C, 0.6f * onyx),
                 lch(0.93f, 0.12f * C, 0.3f * onyx),
                 lch(0.42f, 0.8f * C),
                 lch(0.985f, 0.03f * C),
                 lch(0.55f, 0.5f * C, onyx),
                 lch(0.35f, 0.85f * C),
                 lch(0.6f, 0.6f * C)};
    }

    // The bold vein hugs one side of the inlay; its level in the flow sets how close.
    const float boldLevel = (rng.unit() < 0.5f ? -1.f : 1.f) * rng.range(0.2f, 0.4f) * hero.radius;
    // Where the light falls on the polish.
    const Vec2 sheenAt{e.x * rng.range(0.25f, 0.75f), e.y * rng.range(0.3f, 0.6f)};
    const float sheenW = rng.range(0.35f, 0.5f) * unit, sheenH = rng.range(0.7f, 1.f) * unit;
    const float sheenSkew = rng.range(-0.5f, 0.5f);
    struct Stone {
        float flow, flowX, flowY;    // the parted flow and its slope
        float cross, crossX, crossY; // the crossing family of fine veins and its slope
        float deep, deepX, deepY;    // veins far beneath the polish and their slope
        float fine, fineX, fineY;    // the capillaries' own wander and its slope
        float cloud, fineCloud, zone, split, swell, gate;
        float nearBold, sheen;
        float outline; // distance to the inlay, exact only away from its outline
    };
    auto stone = makeField<Stone>(canvas, 4, [&](Vec2 p) {
        const Vec2 q = p * (1.15f / unit) + offset;
        const Vec2 w1{fbm(q, 3, ns) - 0.5f, fbm(q + Vec2{5.2f, 1.3f}, 3, ns + 1) - 0.5f};
        const Vec2 q2 = q + w1 * 1.3f;
        // Meanders at three scales: a broad sweep, a wander, and the small kinks of calcite.
        // Kept gentle enough that no vein's course folds back on itself, which draws a zigzag.
        // Gentle enough that the flow has no hollows: its level lines there closed into stray loops.
        const float meander = 0.34f * (fbm(q2 * 0.8f + Vec2{1.7f, 9.2f}, 3, ns + 2) - 0.5f) +
                              0.025f * (fbm(q2 * 4.f + Vec2{8.3f, 2.8f}, 2, ns + 3) - 0.5f);
        const float d = inlayAt(p);
        const Vec2 r = p - hero.centre;
        // The flow parts round the inlay: the across coordinate is squeezed to nothing at its outline.
        // Past 1.6 radii the element's distance is only a bound that jumps from the true one; eased
        // into it before then, so no vein steps sideways there.
        const float rc = length(r);
        const float eased =
            mixf(d, rc - 1.05f * hero.radius, smoothstep(1.2f * hero.radius, 1.55f * hero.radius, rc));
        const float part = 1.f - decay(std::max(eased, 0.f) / reachOfInlay);
        const float flow = (dot(r, across) + meander * unit) * part;
        const float crossMeander = 0.25f * (fbm(q2 * 1.3f + Vec2{3.3f, 4.4f}, 3, ns + 4) - 0.5f);
        const float cross = (dot(r, acrossB) + crossMeander * unit) * part;
        const float deepMeander = 0.7f * (fbm(q * 0.7f + Vec2{6.1f, 0.4f}, 3, ns + 5) - 0.5f);
        const float deep = dot(r, rotate(across, -0.5f * crossAngle)) + deepMeander * unit;
        // Capillaries wander on their own and feel the inlay only a little, so they cross the main veins
        // at small angles instead of running beside them as contour lines.
        const float fineMeander = 0.18f * (fbm(q2 * 2.3f + Vec2{7.7f, 5.5f}, 3, ns + 12) - 0.5f);
        const float fine = (dot(r, rotate(across, 0.35f * crossAngle)) + fineMeander * unit);
        const float cloud = fbm(q2 * 1.2f + w1 * 1.5f, 4, ns + 6);
        const float fineCloud = fbm(q2 * 4.5f, 3, ns + 7);
        return Stone{flow,
                     0,
                     0,
                     cross,
                     0,
                     0,
                     deep,
                     0,
                     0,
                     fine,
                     0,
                     0,
                     cloud,
                     fineCloud,
                     fbm(q * 0.9f + Vec2{2.2f, 7.1f}, 2, ns + 8),
                     fbm(q * 1.3f + Vec2{4.f, 1.f}, 2, ns + 9),
                     fbm(q * 1.7f + Vec2{9.f, 3.f}, 2, ns + 10),
                     fbm(q2 * 2.2f + Vec2{1.f, 6.f}, 3, ns + 11),
                     decay(std::abs(flow - boldLevel) / (0.15f * unit)),
                     decay(power((p.x - sheenAt.x - sheenSkew * (p.y - sheenAt.y)) / sheenW, 2)) *
                         decay(power((p.y - sheenAt.y) / sheenH, 2)),
                     d};
    });
    // The slopes from the neighbours, so that each vein keeps its width through the flow's turns.
    {
        std::vector<Stone>& v = stone.values;
        const int w = stone.width, h = stone.height;
        const float cell = 1.f / stone.unitPx;
        std::vector<Stone> copy = v;
        parallelRows(canvas.threads, h, [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y)
                for (int x = 0; x < w; ++x) {
                    const Stone& right = copy[std::size_t(y) * w + std::min(x + 1, w - 1)];
                    const Stone& left = copy[std::size_t(y) * w + std::max(x - 1, 0)];
                    const Stone& down = copy[std::size_t(std::min(y + 1, h - 1)) * w + x];
                    const Stone& up = copy[std::size_t(std::max(y - 1, 0)) * w + x];
                    const float sx = float(std::min(x + 1, w - 1) - std::max(x - 1, 0)) * cell,
                                sy = float(std::min(y + 1, h - 1) - std::max(y - 1, 0)) * cell;
                    Stone& out = v[std::size_t(y) * w + x];
                    out.flowX = (right.flow - left.flow) / sx;
                    out.flowY = (down.flow - up.flow) / sy;
                    out.crossX = (right.cross - left.cross) / sx;
                    out.crossY = (down.cross - up.cross) / sy;
                    out.deepX = (right.deep - left.deep) / sx;
                    out.deepY = (down.deep - up.deep) / sy;
                    out.fineX = (right.fine - left.fine) / sx;
                    out.fineY = (down.fine - up.fine) / sy;
                }
        });
    }
    const float spacing = rng.range(0.2f, 0.26f) * unit;
    const float fineSpacing = rng.range(0.035f, 0.05f) * unit, crossSpacing = rng.range(0.06f, 0.085f) * unit;
    const float deepSpacing = rng.range(0.16f, 0.22f) * unit;
    const std::uint32_t bandSeed = ns + 21;
    // Distance (layout units) from a level line of a field, by the field's slope.
    auto levelDistance = [](float value, float level, float gx, float gy) {
        return std::abs(value - level) / std::max(0.3f, std::sqrt(gx * gx + gy * gy));
    };
    // Coverage of a line of half-width w at distance dist, anti-aliased over a pixel.
    auto line = [&](float dist, float w) {
        return 1.f - smoothstep(w - 0.6f * pixel, w + 0.6f * pixel, dist);
    };
    const float sheenAmount = black ? 0.1f : white ? 0.025f : paleStone ? 0.08f : 0.12f;
    // The grid's own reach near detail is generous, for estimated distances; these are close to exact,
    // so each line need only claim the cells a pixel on it could blend from.
    const float slack = 1.4f * float(fieldFactor(canvas, 2)) / canvas.unitPx;
    const float nearInlay = 6.f * float(fieldFactor(canvas, 4)) / canvas.unitPx + 0.01f * unit;
    const float joint = 0.55f * pixel + 0.0009f * unit;
    const Vec2 lightDir{-0.6f, -0.8f};

    // The slab at p: flow drives the main veins, fine and cross the capillaries, deep the sunken ones.
    auto veins = [&](const Stone& s, float calm, float& clearance) {
        const StoneColors& k = slab;
        // The body: deep shadowed drifts, a lit cloud, and pale milky patches where the calcite lies thin
        // under the polish.
        // Drifts of strong contrast: a slab of one even tone with thin lines on it reads as plain.
        Rgb c = mix(k.deep, k.body, smoothstep(0.3f, 0.56f, s.cloud + 0.12f * (s.fineCloud - 0.5f)));
        c = mix(c, k.cloud, 0.85f * smoothstep(0.52f, 0.8f, s.cloud + 0.2f * (s.fineCloud - 0.5f)));
        // A mottle of darker crystals through the body, so it reads as stone rather than a smooth tint.
        c = mix(c, k.deep, 0.45f * smoothstep(0.5f, 0.75f, s.fineCloud) * smoothstep(0.2f, 0.6f, s.cloud));
        // Veins far beneath the polish: broad and soft, a ghost of the surface's.
        {
            const float phase = s.deep / deepSpacing;
            const float n = floorOf(phase + 0.5f);
            const float dist =
                levelDistance(phase, n, s.deepX / deepSpacing, s.deepY / deepSpacing) * deepSpacing;
            const float weight = 0.35f * smoothstep(0.3f, 0.8f, hashUnit(int(n), 5, bandSeed));
            c = mix(c, k.halo, weight * decay(power(dist / (0.018f * unit), 2)) * (0.5f + 0.5f * calm));
        }
        float grain = 0.f; // how near a vein lies, for the milky halo round it
        // The main family: every band of the flow holds a vein of its own weight, many bare.
        const float rel = s.flow - boldLevel;
        const float band = floorOf(rel / spacing + 0.5f);
        const float gradient = std::max(0.3f, std::sqrt(s.flowX * s.flowX + s.flowY * s.flowY));
        const bool bold = band == 0.f;
        const float weight = bold ? 1.f : smoothstep(0.35f, 0.85f, hashUnit(int(band), 1, bandSeed));
        if (weight > 0.f) {
            // A vein is a braid of strands that part and rejoin along its length.
            const float level = band * spacing;
            // Side strands open out of the vein over part of its length only.
            const float parting = (bold ? 0.02f : 0.01f) * unit;
            const float apart[3] = {-parting * smoothstep(0.45f, 0.85f, s.split), 0.f,
                                    parting * smoothstep(0.15f, 0.55f, 0.5f - s.split + 0.3f * s.gate)};
            const float swell = 0.25f + 1.4f * smoothstep(0.25f, 0.75f, s.swell);
            const float widest = (bold ? 0.0045f : 0.0022f) * unit * swell * weight;
            float cover = 0.f, nearest = 1e9f;
            for (int strand = -1; strand <= 1; ++strand) {
                const float at = level + apart[strand + 1];
                const float dist = std::abs(rel - at) / gradient;
                const float w = pixel * 0.45f + widest * (strand == 0 ? 1.f : 0.3f + 0.3f * s.fineCloud);
                cover = std::max(cover, line(dist, w));
                clearance = std::min(clearance, dist - w - pixel + slack);
                nearest = std::min(nearest, dist);
            }
            grain = std::max(grain, weight * decay(nearest / ((bold ? 0.025f : 0.012f) * unit)));
            c = mix(c, k.halo, 0.5f * grain);
            // Bold veins carry a seam of gold along their crown, lit where the stone's cloud is thin.
            Rgb veinColor = k.vein;
            if (bold) {
                const float crown = line(std::abs(rel - level) / gradient, pixel * 0.3f + 0.3f * widest);
                // The seam comes and goes along the vein, where the vein swells.
                const float seam = crown * smoothstep(0.45f, 0.65f, s.swell);
                veinColor = mix(k.vein, mix(k.seam, k.seamGlint, smoothstep(0.4f, 0.7f, s.cloud)), seam);
            }
            // Lesser veins cloud over in places, as calcite seen through more or less of the stone.
            const float clarity = bold ? 1.f : 0.5f + 0.5f * smoothstep(0.3f, 0.7f, s.fineCloud);
            c = mix(c, veinColor,
                    cover * clarity * (bold ? 1.f : 0.5f + 0.5f * calm) * (0.75f + 0.25f * weight));
        }
        if (calm <= 0.f)
            return c;
        // Capillaries: fine threads of both families, gathered in zones (densest along the bold vein) and
        // broken along their length, so they branch off the veins and die away into the stone.
        const float zone = clamp01(0.9f * s.nearBold + smoothstep(0.5f, 0.75f, s.zone)) * calm;
        if (zone > 0.01f) {
            const float fineW = pixel * 0.45f + 0.0006f * unit;
            const float fp = s.fine / fineSpacing, fn = floorOf(fp + 0.5f);
            const float fg = std::max(0.3f, std::sqrt(s.fineX * s.fineX + s.fineY * s.fineY));
            const float fd = std::abs(fp - fn) * fineSpacing / fg;
            // Few bands hold a capillary, so those that show are irregularly spaced, not contour lines.
            const float fw = smoothstep(0.72f, 0.92f, hashUnit(int(fn), 2, bandSeed)) *
                             smoothstep(0.35f, 0.6f, s.gate + 0.15f * hashUnit(int(fn), 3, bandSeed));
            const float cp = s.cross / crossSpacing, cn = floorOf(cp + 0.5f);
            const float cg = std::max(0.3f, std::sqrt(s.crossX * s.crossX + s.crossY * s.crossY));
            const float cd = std::abs(cp - cn) * crossSpacing / cg;
            const float cw = smoothstep(0.65f, 0.9f, hashUnit(int(cn), 4, bandSeed)) *
                             smoothstep(0.45f, 0.7f, 1.f - s.gate + 0.2f * hashUnit(int(cn), 6, bandSeed));
            const float threads = std::max(fw * line(fd, fineW), cw * line(cd, fineW * 0.9f));
            if (fw > 0.f)
                clearance = std::min(clearance, fd - fineW - pixel + slack);
            if (cw > 0.f)
                clearance = std::min(clearance, cd - fineW - pixel + slack);
            c = mix(c, k.fine, 0.8f * threads * zone);
        }
        return c;
    };

    // Worked out on a grid where the stone is smooth, and at every pixel near a vein, a joint or the inlay.
    fillAdaptive(canvas, 2, [&](Vec2 p, float& clearance) {
        const Stone s = stone.sample(p);
        const float calm = scene.calm(p);
        const float d = std::abs(s.outline) < nearInlay ? inlayAt(p) : s.outline;
        Rgb c = veins(s, calm, clearance);
        clearance = std::min(clearance, std::abs(d) - joint - pixel + slack);
        const float inside = coverage(d, canvas);
        if (inside > 0.f) {
            // The inlay: a banded agate cut to the element's outline, its layers following the shape in
            // from the rind, irregular in width and tone, paler and clearer towards the heart, lit a
            // little towards the light so it reads as a polished piece set flush in the slab.
            // Agate's layers wander: thick and thin, pinched where the stone grew unevenly.
            const float depth = std::max(0.f, -d) * (0.8f + 0.5f * s.split) +
                                hero.radius * (0.2f * (s.fineCloud - 0.5f) + 0.2f * (s.cloud - 0.5f));
            const float layerWidth = 0.038f * hero.radius;
            const float layer = depth / layerWidth;
            const float n = floorOf(layer), f = layer - n;
            // The layers' edges are fine detail; the depth grows at least 0.8 as fast as the distance in.
            clearance = std::min(clearance, std::min(f, 1.f - f) * 0.8f * layerWidth - pixel + slack);
            auto tone = [&](float k) { return hashUnit(int(k), 11, bandSeed); };
            const float width = layerWidth * canvas.unitPx; // a layer's width in pixels
            const float edge = smoothstep(1.f - 1.2f / width, 1.f, f);
            const float shade = mixf(tone(n), tone(n + 1.f), edge);
            // Thin pieces reach their paler layers soon, so they are banded too, not one rind.
            const float heart = smoothstep(0.f, 0.3f * hero.radius, depth);
            Rgb in = mix(inlay.deep, inlay.body, heart);
            in = mix(in, inlay.cloud, (0.35f + 0.65f * heart) * smoothstep(0.45f, 0.95f, shade));
            in = mix(in, inlay.deep, 0.5f * (1.f - smoothstep(0.f, 0.55f, shade)));
            // Thin layers of clear quartz between some bands.
            const float quartz = line(std::abs(f - 0.5f) * layerWidth, 0.35f * pixel + 0.004f * hero.radius) *
                                 smoothstep(0.6f, 0.8f, hashUnit(int(n), 12, bandSeed));
            in = mix(in, inlay.fine, 0.7f * quartz);
            if (pyrite) {
                // Flecks of pyrite, gathered in drifts: a dot in a few cells of a fine grid, each whole
                // inside its cell, so a pixel need only look at its own cell and the ones round it.
                const float cell = 0.007f * unit;
                const int cx = int(floorOf(p.x / cell)), cy = int(floorOf(p.y / cell));
                float nearest = 1e9f;
                for (int j = cy - 1; j <= cy + 1; ++j)
                    for (int i = cx - 1; i <= cx + 1; ++i) {
                        const float h = hashUnit(i, j, ns + 31);
                        if (h < 0.9f - 0.25f * s.fineCloud)
                            continue;
                        const Vec2 at{(float(i) + 0.25f + 0.5f * hashUnit(i, j, ns + 32)) * cell,
                                      (float(j) + 0.25f + 0.5f * hashUnit(i, j, ns + 33)) * cell};
                        const float r = (0.08f + 0.14f * hashUnit(i, j, ns + 34)) * cell + 0.3f * pixel;
                        nearest = std::min(nearest, length(p - at) - r);
                    }
                clearance = std::min(clearance, nearest - pixel + slack);
                in = mix(in, mix(gold, goldGlint, 0.5f), 0.9f * line(nearest, 0.f));
            }
            // The rind, a darker skin just inside the joint.
            in = mix(in, inlay.halo, 0.5f * (1.f - smoothstep(0.f, 0.03f * hero.radius, -d)));
            // Its outer layers take up some of the slab's own stone, so the two grade into each other at
            // the rim rather than meeting as a cut-out on a ground.
            in = mix(in, c,
                     0.4f * (1.f - smoothstep(0.f, 0.14f * hero.radius, -d + 0.04f * hero.radius * s.split)));
            const float lit = clamp01(0.5f - dot(p - hero.centre, lightDir) / (2.f * hero.radius));
            in = mix(in * 0.9f, screen(in, Rgb{1, 1, 1} * 0.15f), lit);
            c = mix(c, in, inside);
        }
        // The joint: a fine dark line where the two stones meet, and just inside it the inlay's polished
        // arris, catching the light on the side that faces it and falling into shade on the other.
        // Faint: a dark ring round the whole inlay outlined it like a sticker.
        const float seam = line(std::abs(d), joint);
        if (seam > 0.f)
            c = mix(c, white ? slab.vein * 0.6f : (black ? Rgb{0, 0, 0} : slab.deep * 0.45f), 0.4f * seam);
        const float arrisAt = -(joint + 1.5f * pixel);
        if (std::abs(d - arrisAt) < 2.5f * pixel) {
            const float h = 1.5f * pixel;
            const Vec2 g{inlayAt(p + Vec2{h, 0}) - inlayAt(p - Vec2{h, 0}),
                         inlayAt(p + Vec2{0, h}) - inlayAt(p - Vec2{0, h})};
            const float facing = -dot(g, lightDir) / (length(g) + 1e-6f);
            const float arris = line(std::abs(d - arrisAt), 0.6f * pixel);
            c = facing > 0.f ? mix(c, Rgb{1, 1, 1}, 0.55f * facing * arris)
                             : mix(c, c * 0.6f, -0.6f * facing * arris);
        }
        // A broad soft sheen across the polish.
        return screen(c, Rgb{1, 1, 1} * (sheenAmount * s.sheen));
    });
}

void vortex(Scene& scene) {
    const Palette& pal = scene.palette;
    Canvas& canvas = scene.canvas;
    Rng& rng = scene.rng;
    const float unit = scene.shortSide();
    const std::uint32_t ns = scene.noiseSeed;
    // One whirlpool: spiral arms winding down into a dark eye, and the element carried on the current, a
    // trail of copies of it swept along an arm, large where the water is slow and smaller and fainter as
    // they wind down into the eye: foam caught in the flow, lit by the water's own light.
    const Vec2 centre = scene.focus();
    const float spin = rng.unit() < 0.5f ? -1.f : 1.f;
    const float twist = spin * rng.range(2.2f, 3.4f), arms = float(2 + rng.below(3));
    const float streaks = arms * float(5 + rng.below(4)), phase = rng.range(0, kTau);
    const float rim = unit * rng.range(0.2f, 0.26f);
    const Vec2 ex = scene.extent();
    const float clockLine = mixf(0.2f * ex.y, 0.f, scene.landscape);
    const Vec2 offset{rng.range(0, 40), rng.range(0, 40)};
    // The polar angle of an arm's crest at radius r, a little behind its bright leading edge, following
    // the same wander of the water as the arms do.
    constexpr float kLag = 0.14f;
    auto armAngle = [&](float r, float k) {
        const float base = (kTau * (k + kLag) - phase) / arms - twist * std::log(r / unit + 0.05f);
        float angle = base;
        for (int pass = 0; pass < 4; ++pass) {
            const Vec2 p = centre + Vec2{std::cos(angle), std::sin(angle)} * r;
            angle = base - 1.1f * (fbm(p * (1.1f / unit) + offset, 2, ns) - 0.5f);
        }
        return angle;
    };
    // The trail runs from the outer water to the lip of the eye, each copy a few of its own sizes on from
    // the last so they float apart rather than link into a chain, a little to either side of the crest.
    const float outer = unit * rng.range(0.62f, 0.7f) * mixf(1.f, 0.78f, scene.landscape),
                inner = 0.95f * rim;
    const float largest = unit * rng.range(0.11f, 0.13f);
    const float jitter = rng.range(0, kTau);
    struct Copy {
        Vec2 at;
        float radius, angle, strength;
    };
    // The arm whose trail keeps most of its copies in the frame and clear of the clock.
    std::vector<Copy> trail;
    for (int k = 0; k < int(arms); ++k) {
        std::vector<Copy> candidate;
        float r = outer;
        for (int i = 0; r > inner; ++i) {
            const float side = 0.06f * std::sin(jitter * 1.7f + 2.9f * float(i));
            const float angle = armAngle(r, float(k)) + side;
            const Vec2 at = centre + Vec2{std::cos(angle), std::sin(angle)} * r;
            const float radius = std::max(0.018f * unit, largest * std::pow(r / outer, 0.8f)) *
                                 (0.85f + 0.3f * (0.5f + 0.5f * std::sin(jitter + 4.1f * float(i))));
            // The next copy lies about this far on along the arm, which climbs as it winds.
            const float climb = std::abs(twist) * r / (r + 0.05f * unit);
            const float stepR = 2.9f * radius / std::sqrt(1.f + climb * climb);
            const float m = 0.6f * radius;
            if (at.x < m || at.x > ex.x - m || at.y > ex.y - m || at.y < clockLine + 1.5f * radius) {
                r -= stepR;
                continue;
            }
            // Turned to the flow: along the arm's course here, so each copy rides the current.
            const float dr = 0.02f * r;
            const Vec2 ahead =
                centre +
                Vec2{std::cos(armAngle(r - dr, float(k))), std::sin(armAngle(r - dr, float(k)))} * (r - dr);
            const float heading = std::atan2(ahead.y - at.y, ahead.x - at.x);
            candidate.push_back({at, radius,
                                 heading + 0.5f * kPi + 0.25f * std::sin(jitter + 2.3f * float(i)),
                                 smoothstep(0.7f * rim, 1.6f * rim, r)});
            r -= stepR;
        }
        if (candidate.size() > trail.size())
            trail = std::move(candidate);
    }
    // All the copies share one shape, worked out once at the largest copy's size.
    std::vector<Motif> motifs;
    for (const Copy& c : trail) {
        Motif m(scene.params.element, c.at, c.radius, c.angle);
        if (motifs.empty())
            m = scene.precomputed(m);
        else
            m.grid = motifs.front().grid;
        motifs.push_back(m);
    }
    // The largest copy's light spills over the water round it.
    const Vec2 lamp = trail.empty() ? centre + Vec2{0.3f * unit, 0.f} : trail.front().at;
    const float lampSize = trail.empty() ? largest : trail.front().radius;
    const bool heavy = !pal.isNeutral() && !pal.isRainbow() && toOklch(pal.tone(0.5f)).L < 0.52f;
    auto tone = [&](float t) {
        if (pal.isDarkGround()) // Black's own ramp is too dim for the bright arms
            return mix(pal.tone(t), pal.glow(t), t * t * t) * (0.55f + 0.45f * t);
        if (pal.isLightGround()) // White's ramp is all pale: the arms reach into the darker glow greys
            return mix(pal.tone(t), pal.glow(0.3f), 0.5f * t * t);
        if (pal.isRainbow())
            return rainbowTone(pal, t);
        // Heavy colours (a dark red, a brown) keep to the lighter part of their ramp, so the water is lit
        // rather than a mass of dark.
        return pal.tone(heavy ? 0.2f + 0.8f * t : t);
    };
    // On a coloured ground the well is a deep, saturated tone of the hue, turned a little towards red on
    // the warm ones, rather than a dimmed night, which reads as grey-brown mud round the lit element.
    const Rgb deepest = [&] {
        if (pal.isLightGround()) // a cool silver shade: White's own pale ramp left the eye with no depth
            return fromOklch({0.64f, 0.012f, 255.f});
        if (pal.isDarkGround() || pal.isNeutral() || pal.isRainbow())
            return pal.night() * 0.5f;
        const Lch low = toOklch(pal.tone(0.f));
        const bool warm = low.h > 40.f && low.h < 120.f;
        return fromOklch({0.24f, std::min(0.13f, std::max(low.C, 0.1f)), low.h - (warm ? 20.f : 0.f)});
    }();
    const Rgb spill = pal.isRainbow() ? rainbowTone(pal, 0.9f) : pal.glow(0.8f);
    const auto field = makeField<Rgb>(canvas, 2, [&](Vec2 p) {
        const Vec2 d = p - centre;
        const float r = length(d) + 1e-6f;
        // Two octaves only: a third makes the arms' edges lumpy.
        const float w = fbm(p * (1.1f / unit) + offset, 2, ns);
        const float a = std::atan2(d.y, d.x) + twist * std::log(r / unit + 0.05f) + 1.1f * (w - 0.5f);
        // Each arm is a crest of water: a crisp bright leading edge that falls away slowly behind it.
        const float x = (arms * a + phase) * (1.f / kTau);
        const float f = x - floorOf(x);
        const float arm = smoothstep(0.f, 0.035f, f) * (1.f - f) * (0.55f + 0.45f * (1.f - f));
        const float fibre = 0.5f + 0.5f * std::cos(streaks * a + 2.f * w);
        // Arms lit on their leading edge, fibres running along the flow, darker towards the frame's edge.
        // The fibres stay faint: strong, their even spacing reads as ripple bands across the arms.
        float t =
            0.14f + 0.62f * arm * arm + 0.055f * (fibre - 0.5f) * (0.3f + arm) * decay(r / (0.6f * unit));
        // Threads of foam drawn out along the flow: thin, crisp, broken where the water churns, so the
        // arms have a fine grain to them rather than only soft gradients.
        const float thread = power(0.5f + 0.5f * std::cos(3.f * streaks * a + 5.f * w), 12) *
                             smoothstep(0.45f, 0.7f, valueNoise(p * (4.f / unit) + offset, ns + 1));
        // Faint, and faded out where they wind closer than a few pixels: there the field's grid cannot
        // hold them and they beat into rings of banding.
        const float threadGap = kTau * r / (3.f * streaks * std::sqrt(1.f + twist * twist)) * canvas.unitPx;
        t += 0.1f * thread * (0.2f + arm) * decay(r / (0.8f * unit)) * smoothstep(6.f, 14.f, threadGap);
        t *= 1.f - 0.35f * smoothstep(0.45f * unit, 1.3f * unit, r);
        const float calm = scene.calm(p);
        t = mixf(0.2f + 0.1f * w, t, 0.35f + 0.65f * calm);
        // Rainbow's water turns through the hues round the eye, each arm passing through them all as it
        // winds down: colour in the order of the wheel, glowing on the crests and deep in the troughs,
        // rather than the finish's sweep laid straight across the swirl.
        Rgb c = pal.isRainbow()
                    ? fromOklch({0.22f + 0.68f * t, 0.05f + 0.17f * t, 360.f * fract(a / kTau + 0.15f * arm)})
                    : tone(t);
        // The trail's light spills out over the water, caught most by the arms' crests: the whirlpool
        // is lit round it and falls into shadow towards the frame's edges.
        if (!pal.isLightGround()) {
            const float near = length(p - lamp);
            c = screen(c, spill * (0.35f * decay(std::max(0.f, near - lampSize) / (0.3f * unit)) *
                                   (0.25f + 0.75f * arm) * (0.35f + 0.65f * calm)));
        }
        // The eye: the water falls away into the dark, the arms dimming as they wind down into it, their
        // crests catching a last glint of light at the lip of the funnel.
        const float well = 1.f - smoothstep(0.f, rim, r);
        c = mix(c, deepest, 0.9f * well * (2.f - well) * (1.f - 0.3f * arm * smoothstep(0.2f * rim, rim, r)));
        if (!pal.isLightGround()) {
            const float lip = (r - 0.8f * rim) / (0.25f * rim);
            c = screen(c, spill * (0.22f * power(arm, 3) * decay(lip * lip) * (0.35f + 0.65f * calm)));
        }
        return c;
    });
    fillFrom(canvas, field);
    const Rgb light = pal.isLightGround() ? pal.tone(1.f) : pal.isRainbow() ? Rgb{1, 1, 1} : pal.glow(0.9f);
    // Each copy is the current itself catching the light: the water beneath, its arms' streaks and all,
    // lifted in the light's colour, with no glow of its own, so it reads as a brighter patch of the flow
    // rather than a shape laid on it; fainter as it nears the eye. On White, where light cannot glow, a
    // pale body lifting a little off the water on a faint shadow.
    // Worked out on a coarse grid inside and round each copy, and exactly only near its outline.
    const float pixel = 1.f / canvas.unitPx;
    auto luma = [](Rgb c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; };
    const float troughLuma = luma(tone(0.2f)), crestLuma = std::max(troughLuma + 0.02f, luma(tone(0.6f)));
    for (std::size_t i = 0; i < motifs.size(); ++i) {
        const Motif& m = motifs[i];
        const Copy& copy = trail[i];
        paintAdaptive(canvas, m.centre, 1.2f * m.radius, 3, [&](Vec2 p, Rgb under, float& clearance) {
            const ShapeSample s = m.at(p);
            clearance = std::min(clearance, std::abs(s.distance) - 2.f * pixel);
            const float cover = coverage(s.distance, canvas, 1.5f) * copy.strength;
            if (pal.isLightGround()) {
                const float shadow = 0.12f * copy.strength *
                                     decay(std::max(0.f, s.distance) / (0.1f * copy.radius)) * (1.f - cover);
                const Rgb fill = mix(field.sample(p), Rgb{1, 1, 1}, 0.75f);
                return mix(under * (1.f - shadow), mix(fill, fill * 0.93f, s.shade), cover);
            }
            // Lit by the water it floats on: bright on a crest, sunk half out of sight in a trough, so a
            // copy that spans both is partly under the current rather than laid over it.
            const Rgb water = field.sample(p);
            const float lit = smoothstep(troughLuma, crestLuma, luma(water));
            Rgb fill = screen(water, light * (0.3f + 0.25f * lit));
            fill = mix(fill, fill * 0.85f, 0.4f * s.shade);
            return mix(under, fill, (0.5f + 0.42f * lit) * cover);
        });
    }
}

void fractal(Scene& scene) {
    const Palette& pal = scene.palette;
    Canvas& canvas = scene.canvas;
    static constexpr Vec2 kSeeds[] = {{-0.8f, 0.156f},     {-0.7269f, 0.1889f},  {0.285f, 0.01f},
                                      {-0.4f, 0.6f},       {0.355f, 0.355f},     {-0.54f, 0.54f},
                                      {-0.835f, -0.2321f}, {-0.70176f, -0.3842f}};
    const Vec2 c =
        kSeeds[scene.rng.below(8)] + Vec2{scene.rng.range(-0.01f, 0.01f), scene.rng.range(-0.01f, 0.01f)};
    const float unit = scene.shortSide();
    // Zoomed into one intricate stretch of the set's edge rather than the whole set cut off: of a few
    // hundred seeded points, the one whose orbit lingers longest before escaping lies deepest among
    // the spirals. It sits at the focus, and the filaments lead out of the frame from there.
    auto escape = [&](Vec2 z) {
        int i = 0;
        for (; i < 160 && dot(z, z) < 16.f; ++i)
            z = Vec2{z.x * z.x - z.y * z.y, 2 * z.x * z.y} + c;
        return i;
    };
    Vec2 detail{0, 0};
    float best = -1.f;
    // The runners-up too: of the few deepest points, the one whose frame the set fills best is taken.
    constexpr int kCandidates = 4;
    Vec2 candidates[kCandidates] = {};
    float candidateScores[kCandidates] = {-1.f, -1.f, -1.f, -1.f};
    for (int k = 0; k < 300; ++k) {
        const Vec2 z0{scene.rng.range(-1.4f, 1.4f), scene.rng.range(-1.4f, 1.4f)};
        const int i = escape(z0);
        if (i >= 160)
            continue;
        // Favour points with the set on some sides and open field on others, so that the frame
        // round the focus holds both.
        int insideAround = 0;
        for (int j = 0; j < 6; ++j)
            insideAround += escape(z0 + Vec2{std::cos(float(j)), std::sin(float(j))} * 0.12f) >= 160;
        const float score = float(i) * (insideAround > 0 && insideAround < 5 ? 1.f : 0.3f);
        if (score > best)
            best = score, detail = z0;
        // Kept in order of score, best first.
        for (int c = 0; c < kCandidates; ++c)
            if (score > candidateScores[c]) {
                for (int m = kCandidates - 1; m > c; --m)
                    candidates[m] = candidates[m - 1], candidateScores[m] = candidateScores[m - 1];
                candidates[c] = z0, candidateScores[c] = score;
                break;
            }
    }
    const Vec2 centre = scene.focus();
    float zoom = scene.rng.range(0.4f, 0.65f) / unit;
    // Turned so that the set's detail reaches every third of the frame, across and down: turned at
    // random it could leave the set crammed against one side with the rest of the frame open field.
    // On White the filaments are ink: spread over the whole frame they would grey the paper, so White
    // keeps its seeded turn.
    float turn = scene.rng.range(0, kTau);
    if (!pal.isLightGround()) {
        const Vec2 e = scene.extent();
        // Where the stretch of edge is small, the frame stands back from it a little.
        float bestSpread = -1e9f, bestTurn = turn, bestZoom = zoom;
        Vec2 bestDetail = detail;
        for (int k = 0; k < 24 * kCandidates; ++k) {
            const Vec2 here = candidates[k / 24];
            if (candidateScores[k / 24] < 0.f)
                continue;
            const float t = turn + kTau * float(k % 12) / 12.f, scale = k % 24 < 12 ? 1.f : 1.4f;
            float columns[3] = {0, 0, 0}, rows[3] = {0, 0, 0}, body = 0, open = 0;
            for (int y = 0; y < 9; ++y)
                for (int x = 0; x < 9; ++x) {
                    const Vec2 p{e.x * (float(x) + 0.5f) / 9.f, e.y * (float(y) + 0.5f) / 9.f};
                    const int i = escape(rotate(p - centre, t) * (zoom * scale) + here);
                    // Filaments count fully, the set's dark body a little, open field not at all; a
                    // frame mostly filled by the dark body is as empty as open field.
                    const float v = i >= 160 ? 0.25f : i >= 24 ? 1.f : 0.f;
                    body += i >= 160 ? 1.f : 0.f;
                    open += i < 24 ? 1.f : 0.f;
                    columns[x / 3] += v;
                    rows[y / 3] += v;
                }
            const float spread = (std::min({columns[0], columns[1], columns[2]}) +
                                  0.5f * std::min({rows[0], rows[1], rows[2]}) - 0.4f * body - 0.3f * open) *
                                     (k % 24 < 12 ? 1.f : 0.85f) -
                                 (k % 24 < 12 ? 0.f : 1.f);
            if (spread > bestSpread)
                bestSpread = spread, bestTurn = t, bestZoom = zoom * scale, bestDetail = here;
        }
        turn = bestTurn;
        zoom = bestZoom;
        detail = bestDetail;
    }
    // The element the orbits pass through, its shape worked out once on a grid: it is asked of every
    // orbit five times.
    const auto trapShape =
        std::make_shared<const ShapeGrid>(shapeGrid(scene.params.element, 120.f, canvas.threads));
    const bool dark = pal.isDarkGround(), light = pal.isLightGround();
    // The set's edge glows: lit filaments on the dark grounds, ink-dark ones on White.
    // White's is a silver engraving: graphite edges round a pale silver body on bright paper, a full
    // range of value where its glow greys alone left the picture washed out.
    const Rgb filamentNear = light  ? fromOklch({0.3f, 0.012f, 255.f})
                             : dark ? pal.glow(0.95f)
                                    : mix(pal.tone(1.f), Rgb{1, 1, 1}, 0.45f),
              filamentFar = light  ? fromOklch({0.42f, 0.01f, 255.f})
                            : dark ? pal.glow(0.5f)
                                   : pal.glow(0.45f);
    const float poolReach = 1.f / (0.5f * unit * 0.5f * unit);
    // White's own ramp is all pale greys: the set there takes the darker greys of its glow ramp.
    // On a coloured ground the set's body is a deep tone of the hue, not near-black, so a frame it
    // fills much of is not weighed down by one dark mass.
    // A coloured ground's deep tones keep the hue's full chroma, so a warm one reads as burnt orange or
    // amber rather than muddy ochre; Brown, already a quiet hue, keeps its own. Worked out once along
    // the ramp, for the per-pixel cost.
    const Lch mid = toOklch(pal.tone(0.5f));
    const bool enrich = !light && !dark && !pal.isNeutral() && !pal.isRainbow() && mid.C > 0.13f;
    const bool warmHue = enrich && mid.h > 35.f && mid.h < 120.f;
    constexpr int kRampSteps = 64;
    std::vector<Rgb> ramp(kRampSteps + 1);
    for (int k = 0; k <= kRampSteps; ++k) {
        const Rgb t = pal.tone(float(k) / kRampSteps);
        Lch l = toOklch(t);
        l.C = std::max(l.C, std::min(mid.C, 0.32f * l.L));
        // Orange's shadows turn a little towards red, where darkened orange reads brown.
        if (warmHue && mid.h < 75.f)
            l.h -= 15.f * (1.f - smoothstep(0.35f, 0.7f, l.L));
        ramp[std::size_t(k)] = enrich ? fromOklch(l) : t;
    }
    // A second ramp in the accent's hue, turned away from olive: the escape bands swing between the two,
    // so the field is not one flat colour. Neutral, White, Black and Rainbow keep one ramp.
    const bool twoHues = !light && !dark && !pal.isNeutral() && !pal.isRainbow();
    std::vector<Rgb> accentRamp(kRampSteps + 1);
    {
        const float turn = clearTurn(mid.h, toOklch(pal.accent()).h - mid.h);
        for (int k = 0; k <= kRampSteps; ++k) {
            Lch l = toOklch(ramp[std::size_t(k)]);
            l.h += turn;
            l.C = std::max(l.C, std::min(0.14f, 0.3f * l.L));
            accentRamp[std::size_t(k)] = fromOklch(l);
        }
    }
    auto lookup = [&](const std::vector<Rgb>& r, float t) {
        const float x = clamp01(t) * kRampSteps;
        const int k = std::min(int(x), kRampSteps - 1);
        return mix(r[std::size_t(k)], r[std::size_t(k) + 1], x - float(k));
    };
    auto tone = [&](float t) { return lookup(ramp, t); };
    auto accentTone = [&](float t) { return twoHues ? lookup(accentRamp, t) : lookup(ramp, t); };
    // A coloured set's body is a deep, clear tone with pools of the accent in it, not a heavy dark mass.
    // White's body is bright pearl frost on the silver paper, with cooler pools, so the fine graphite
    // edge carries the contrast and no large mid-grey mass reads as murk.
    // An orange set's body is a clean vermilion rather than the ramp's dark, which is brown.
    const Rgb inside = light                     ? fromOklch({0.985f, 0.006f, 85.f})
                       : warmHue && mid.h < 75.f ? fromOklch({0.52f, 0.17f, mid.h - 15.f})
                                                 : tone(dark ? 0.03f : 0.22f),
              insideMark = light  ? fromOklch({0.92f, 0.012f, 250.f})
                           : dark ? tone(0.3f)
                                  : accentTone(0.5f);
    const float pixel = 1.f / canvas.unitPx;
    const Rgb hush = pal.isRainbow() ? rainbowTone(pal, 0.22f) : tone(dark ? 0.04f : light ? 0.1f : 0.22f);
    // The picture at p, whether p lies in the set, and whether it lies within a few pixels of its edge.
    struct Cell {
        Rgb color;
        float inside, edge;
    };
    auto shade = [&](Vec2 p) {
        Vec2 z = rotate(p - centre, turn) * zoom + detail;
        Vec2 dz{1, 0};
        float trap = 1e9f, nearest = 1e9f;
        int i = 0;
        constexpr int kMaxIterations = 56;
        for (; i < kMaxIterations && dot(z, z) < 1024.f; ++i) {
            dz = Vec2{z.x * dz.x - z.y * dz.y, z.x * dz.y + z.y * dz.x} * 2.f;
            z = Vec2{z.x * z.x - z.y * z.y, 2 * z.x * z.y} + c;
            // Later steps only: the first ones trace the element at the scale of the whole frame.
            // Past the grid the element is far out of reach of the glint below.
            if (i >= 2 && i < 7 && dot(z, z) < 1.6f * 1.6f / (2.2f * 2.2f))
                trap = std::min(trap, trapShape->sample(z * 2.2f).distance);
            if (i >= 3)
                nearest = std::min(nearest, dot(z, z));
            // An orbit drawn into an attracting cycle has stopped feeling where it started: inside.
            if (i > 12 && dot(dz, dz) < 1e-12f) {
                i = kMaxIterations;
                break;
            }
        }
        const float calm = 0.35f + 0.65f * scene.calm(p);
        // A pool of light at the focus, where the spirals are deepest: the field lifts and the filaments
        // burn whiter there, and fall off into deeper tones towards the frame's edges.
        const Vec2 fromFocus = p - centre;
        const float focusLight = decay(dot(fromFocus, fromFocus) * poolReach);
        // Under the clock the set itself fades into the ground; on White, all the way to the paper, as a
        // faint grey set there reads as haze.
        const float hushed = (light ? 0.f : 0.3f) + (light ? 1.f : 0.7f) * scene.calm(p);
        if (i == kMaxIterations) {
            // Inside the set: a dark ground in which the element shows, traced by the orbits.
            // The body of the set is not one flat tone: how near its orbits pass the origin shades it in
            // soft, continuous pools. (The element's own trap is not used here: its straight edges cut the
            // body into wedges.)
            const float pool = smoothstep(0.02f, 0.6f, std::sqrt(nearest));
            return Cell{mix(hush, mix(inside, insideMark, (0.15f + 0.75f * pool) * calm), hushed), 1.f, 0.f};
        }
        const float r2 = dot(z, z);
        // Distance to the set in layout units, from the orbit's derivative.
        const float distance =
            0.5f * std::sqrt(r2 / std::max(1e-12f, dot(dz, dz))) * 0.5f * std::log(r2) / zoom;
        // A calm deep field, lifting gently towards the set as the orbits linger longer.
        const float smooth = std::max(0.f, float(i) - std::log2(std::log2(r2) * 0.5f));
        const float lingering = smoothstep(2.f, 40.f, smooth);
        const float level = (dark    ? 0.04f
                             : light ? 0.1f
                                     : 0.22f) +
                            (dark    ? 0.18f
                             : light ? 0.3f
                                     : 0.4f) *
                                lingering * calm;
        const float lit = level * (0.7f + 0.5f * focusLight) + (light ? 0.f : 0.08f * focusLight);
        Rgb body = pal.isRainbow() ? rainbowTone(pal, lit)
                                   : mix(tone(lit), accentTone(lit), 0.5f - 0.5f * std::cos(0.42f * smooth));
        const Rgb filament = mix(filamentFar, filamentNear, focusLight);
        const float glow =
            light ? 0.85f * decay(distance / (0.0015f * unit))
                  : decay(distance / (0.004f * unit)) * 0.9f + decay(distance / (0.03f * unit)) * 0.35f;
        body = mix(body, filament, clamp01(glow) * calm);
        // The element glints where orbits pass through it, along the filaments near the set; softly, as
        // its straight edges would otherwise cut the glow into wedges.
        body = mix(body, filament,
                   smoothstep(0.08f, -0.05f, trap) * (dark ? 0.35f : 0.6f) *
                       decay(distance / (0.02f * unit)) * calm);
        // The set's edge anti-aliased by the distance to it.
        return Cell{mix(hush, mix(inside, body, smoothstep(0.f, 1.2f * pixel, distance)), hushed), 0.f,
                    distance < 0.8f * pixel ? 1.f : 0.f};
    };
    // Worked out on a coarse grid, and again at every pixel where the grid straddles the set's edge,
    // whose detail the grid would blur into steps.
    const auto field = makeField<Cell>(canvas, 2, shade);
    canvas.apply([&](Vec2 p, Rgb) {
        const Cell cell = field.sample(p);
        return (cell.inside > 0.001f && cell.inside < 0.999f) || cell.edge > 0.001f ? shade(p).color
                                                                                    : cell.color;
    });
}

void trippy(Scene& scene) {
    const Palette& pal = scene.palette;
    Canvas& canvas = scene.canvas;
    Rng& rng = scene.rng;
    const Vec2 e = scene.extent();
    const float unit = scene.shortSide();
    const std::uint32_t ns = scene.noiseSeed;
    // A psychedelic poster: the element sends out ripples of colour that melt as they spread, bands of a
    // screen-printed poster whose colours roll slowly across the sheet. The element is their source: its
    // outline is the first ripple, and the bands run on inside it, nested copies of its outline shrinking
    // towards its heart, so the whole sheet is one field of bands welling out of it.
    const Motif hero = scene.hero(rng.range(0.27f, 0.32f));
    const float R = hero.radius;
    const float swirl = rng.range(0.7f, 1.4f) * (rng.unit() < 0.5f ? -1.f : 1.f);
    const float melt = rng.range(0.16f, 0.24f) * unit;
    const Vec2 offset{rng.range(0, 40), rng.range(0, 40)};
    // Bands narrow near the source and widen as they spread.
    const bool dark = pal.isDarkGround(), light = pal.isLightGround();
    // The poster's inks, in the order the bands take them.
    constexpr int kInks = 5;
    Rgb inks[kInks];
    const float H = toOklch(pal.tone(0.6f)).h;
    const float C = pal.isNeutral() ? 0.f : std::max(0.1f, toOklch(pal.tone(0.6f)).C);
    // The accent, moved out of the olive hues, with room for the inks' roll across the sheet: only the
    // fine stripes of the deep band take it.
    const float complement = [&] {
        const float h = std::fmod(H + 180.f, 360.f);
        return h > 65.f && h < 155.f ? (h < 102.f ? 45.f : 160.f) : h;
    }();
    auto lch = [](float L, float chroma, float h) { return fromOklch({L, chroma, h}); };
    if (dark) {
        // Mostly night, so that Black reads black: one bright band and one grey among three dark ones.
        inks[0] = lch(0.05f, 0.f, H), inks[1] = lch(0.78f, 0.f, H), inks[2] = lch(0.1f, 0.f, H),
        inks[3] = lch(0.04f, 0.f, H), inks[4] = lch(0.2f, 0.f, H);
    } else if (light) {
        inks[0] = lch(0.99f, 0.f, H), inks[1] = lch(0.86f, 0.005f, H), inks[2] = lch(0.97f, 0.f, H),
        inks[3] = lch(0.6f, 0.01f, H), inks[4] = lch(0.93f, 0.004f, H);
    } else if (pal.isNeutral()) {
        // Graphite to silver with a pearl band: steps of value a poster can hold without glaring.
        inks[0] = lch(0.34f, 0.f, H), inks[1] = lch(0.8f, 0.f, H), inks[2] = lch(0.55f, 0.f, H),
        inks[3] = lch(0.26f, 0.f, H), inks[4] = lch(0.68f, 0.f, H);
    } else if (pal.isRainbow()) {
        // Luminous bands of neighbouring hues between bands of a deep violet night, so the colour glows
        // on a calm ground; the finish carries the hues round the wheel across the sheet.
        // The night is all but neutral: the finish's turn would carry a tinted one into dark olive.
        // The first ink, round the source and at its heart, is a luminous one: a night there left the
        // picture's centre a dark hole.
        inks[0] = lch(0.86f, 0.12f, H + 10.f), inks[1] = lch(0.8f, 0.18f, H - 40.f),
        inks[2] = lch(0.2f, 0.01f, 270.f), inks[3] = lch(0.68f, 0.19f, H + 60.f),
        inks[4] = lch(0.24f, 0.015f, 290.f);
    } else {
        // Strong, light, accent, deep, pale: the lightness jumps from band to band as on a poster.
        // Warm hues deepen towards red, as poster inks do, not towards olive; yellow never goes dark.
        const bool warm = H > 45.f && H<120.f, yellow = H> 80.f && H < 120.f;
        const float turn = yellow ? -40.f : warm ? -22.f : -10.f;
        inks[0] = lch(yellow ? 0.87f : 0.6f, C, H + (yellow ? 0.f : 0.4f * turn)),
        // One band in five is a neighbouring hue, so the poster has three related inks that sit
        // together; the accent is kept to the fine stripes of the deep band.
            inks[1] = lch(0.9f, 0.6f * C, H + 8.f), inks[2] = lch(0.72f, 0.85f * C, H + clearTurn(H, 38.f)),
        inks[3] = lch(yellow ? 0.66f
                      : warm ? 0.46f
                             : 0.36f,
                      0.85f * C, H + turn),
        inks[4] = lch(yellow ? 0.9f : 0.78f, 0.85f * C, H + 4.f);
    }
    const Rgb accentInk = dark || light || pal.isNeutral() ? Rgb{} : lch(0.82f, 0.7f * C, complement);
    const Rgb outlineInk = dark              ? lch(1.f, 0.f, H)
                           : light           ? lch(0.35f, 0.01f, H)
                           : pal.isNeutral() ? lch(0.12f, 0.f, H)
                                             : lch(0.22f, 0.7f * C, H);
    // Under the clock the inks pale towards a clean near-white of the hue, as if printed thinner: each
    // band keeps its own hue as it pales, where a blend towards another ink turned it muddy on the way.
    const Rgb calmInk = dark ? inks[0] : lch(0.97f, 0.12f * C, H);
    // Ripples spread from the source's outline, narrow close to it and widening as they go, swirled round
    // it and melting into slow smooth waves further out; inside the source they run on towards its heart.
    // Few, broad bands: narrow ones crowd the sheet and make it too busy to sit behind icons.
    const float width = rng.range(0.042f, 0.05f) * unit, spread = rng.range(0.6f, 0.85f) * unit;
    auto phaseOf = [&](float f) {
        return f >= 0.f ? spread / width * std::log(1.f + f / spread) : f / (0.8f * width);
    };
    // Far out the element's distance is only a bound. Instead the ripples there are measured from the
    // element's extent in each direction, read off where its distance is still exact and smoothed, so
    // they grow outwards everywhere (no islands) and round off as they spread.
    constexpr int kAngles = 256;
    std::vector<float> extentAt(kAngles);
    const float probe = 1.4f * R;
    for (int i = 0; i < kAngles; ++i) {
        const float a = kTau * float(i) / float(kAngles);
        extentAt[std::size_t(i)] =
            probe - hero.at(hero.centre + Vec2{std::cos(a), std::sin(a)} * probe).distance;
    }
    for (int pass = 0; pass < 40; ++pass) {
        const std::vector<float> before = extentAt;
        for (int i = 0; i < kAngles; ++i)
            extentAt[std::size_t(i)] = 0.25f * before[std::size_t((i + kAngles - 1) % kAngles)] +
                                       0.5f * before[std::size_t(i)] +
                                       0.25f * before[std::size_t((i + 1) % kAngles)];
    }
    auto farDistance = [&](Vec2 d, float r) {
        const float t = (std::atan2(d.y, d.x) / kTau + 1.f) * float(kAngles);
        const int i = int(t);
        const float f = t - float(i);
        return r - mixf(extentAt[std::size_t(i % kAngles)], extentAt[std::size_t((i + 1) % kAngles)], f);
    };
    const Aperture rounded = roundedOutline(hero, canvas.threads);
    auto roundedAt = [&](Vec2 p) { return rounded.at((p - hero.centre) * (1.f / R)) * R; };
    // The nested bands inside end at the source's heart; a band that would begin only just short of it
    // shows there as a stray speck, so the bands stop at the last whole one.
    const float innerEnd = [&] {
        // The deepest point, found on a coarse grid and then on a fine one round the best of it.
        float deepest = 0.f, step = 2.2f * R / 47.f;
        Vec2 best = hero.centre;
        for (int level = 0; level < 3; ++level) {
            const Vec2 around = best;
            for (int j = -23; j <= 23; ++j)
                for (int i = -23; i <= 23; ++i) {
                    const Vec2 at = around + Vec2{float(i), float(j)} * step;
                    const float d = hero.at(at).distance;
                    if (d < deepest)
                        deepest = d, best = at;
                }
            step *= 0.1f;
        }
        const float last = phaseOf(deepest), whole = std::ceil(last);
        // A slender element reaches no whole band: stopped at its outline it would vanish altogether.
        return whole - last < 0.45f && whole < 0.f ? whole + 0.5f : -1e9f;
    }();
    struct Phases {
        float source;  // across the bands from the element's own outline: below 0 inside it
        float ripples; // across the ripples round it
    };
    const auto field = makeField<Phases>(canvas, 2, [&](Vec2 p) {
        const Vec2 d = p - hero.centre;
        const float r = length(d);
        const float grow = smoothstep(1.2f * R, 4.f * R, r);
        const Vec2 turned = rotate(d, swirl * decay(r / (2.f * R)) * (0.3f + 0.7f * grow));
        const Vec2 q = p * (0.9f / unit) + offset;
        const Vec2 w{fbm(q, 2, ns) - 0.5f, fbm(q + Vec2{5.2f, 1.3f}, 2, ns + 1) - 0.5f};
        const Vec2 q2 = q + w * 1.5f;
        const Vec2 flow{fbm(q2, 2, ns + 2) - 0.5f, fbm(q2 + Vec2{1.7f, 9.2f}, 2, ns + 3) - 0.5f};
        const Vec2 at = hero.centre + turned + flow * (3.f * melt * grow);
        const Vec2 da = at - hero.centre;
        const float ra = length(da);
        // Only the first ripples follow the outline's own corners; further out they take the smoothed
        // extent, so no crease of the outline runs on through the bands as a kink.
        const float exact = ra < 1.55f * R ? hero.at(at).distance : ra;
        // The rounded outline all the way out: cut short, its distance jumped to the radius and the first
        // ripple's edge followed the field's cells in steps.
        const float near = roundedAt(at);
        const float blend = smoothstep(0.05f * R, 0.4f * R, near);
        const float f = blend >= 1.f ? farDistance(da, ra) : mixf(near, farDistance(da, ra), blend);
        return Phases{std::max(innerEnd, phaseOf(exact)), std::max(0.3f, phaseOf(f))};
    });
    const auto columns = field.columnSteps(canvas);
    // Yellow does not roll: either way round, half its sheet would turn olive or green.
    const float rollTurn = pal.isNeutral() || (H > 80.f && H < 120.f)
                               ? 0.f
                               : rng.range(0.35f, 0.6f) * (rng.unit() < 0.5f ? -1.f : 1.f);
    parallelRows(canvas.threads, canvas.height, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const auto row = field.rowStep(canvas, y), below = field.rowStep(canvas, y + 1);
            const float py = canvas.rowY(y);
            // The top of a phone's sheet is printed in softer inks, for the clock.
            const float quiet = 0.55f * (1.f - scene.calm({0, py}));
            // The inks roll across the sheet, as from a split ink fountain.
            const float roll = rollTurn * (py / e.y - 0.5f);
            Rgb rolled[kInks];
            // Rainbow's night bands pale further under the clock: paled only as far as the others, they
            // turned a muddy grey.
            for (int i = 0; i < kInks; ++i)
                rolled[i] = mix(turnHue(inks[i], std::cos(roll), std::sin(roll)), calmInk,
                                pal.isRainbow() && (i == 2 || i == 4) ? std::min(1.f, 1.6f * quiet) : quiet);
            const Rgb stripeInk =
                dark ? rolled[4]
                : light || pal.isNeutral()
                    ? rolled[1]
                    : mix(turnHue(accentInk, std::cos(roll), std::sin(roll)), calmInk, quiet);
            Rgb* out = &canvas.at(0, y);
            // Flat screen-printed inks, each band's edges anti-aliased against the bands either side.
            auto bands = [&](float phase, float perPixel, int shift) {
                const float n = floorOf(phase), f = phase - n;
                const int k = ((int(n) + shift) % kInks + kInks) % kInks;
                Rgb c = rolled[k];
                // The deep band is filled with fine stripes of itself and the accent (on Black a grey, so
                // the night stays black; on the neutrals the palest ink): an op-art shimmer that makes the
                // ripples vibrate.
                if (k == 3) {
                    const float fine = f * 3.f, wave = std::abs(fract(fine) * 2.f - 1.f);
                    c = mix(stripeInk, c, clamp01(0.5f + (wave - 0.5f) / (8.f * perPixel)));
                }
                c = mix(c, rolled[(k + 1) % kInks], clamp01((f - 1.f) / perPixel + 0.5f));
                return mix(c, rolled[(k + kInks - 1) % kInks], clamp01(0.5f - f / perPixel));
            };
            // Each pixel's right neighbour is the next pixel: blended once and carried along.
            Phases right = field.blend(columns[0], row);
            for (int x = 0; x < canvas.width; ++x) {
                const auto& column = columns[std::size_t(x)];
                const Phases here = right;
                right = field.blend(columns[std::size_t(std::min(x + 1, canvas.width - 1))], row);
                const Phases down = field.blend(column, below);
                auto slope = [](float a, float b, float c) {
                    return std::max(1e-3f, std::sqrt(power(b - a, 2) + power(c - a, 2)));
                };
                Rgb c = bands(here.ripples, slope(here.ripples, right.ripples, down.ripples), 0);
                // Past the first band out from the source neither its cut nor its outline reaches.
                const float phase = here.source;
                if (phase > 0.6f) {
                    out[x] = c;
                    continue;
                }
                const float perPixel = slope(phase, right.source, down.source);
                const float inside = clamp01(0.5f - phase / perPixel);
                // Inside, the bands run on in nested copies of the outline towards the source's heart.
                if (inside > 0.f)
                    c = mix(c, bands(phase, perPixel, 0), inside);
                // A fine line of the deep ink along the cut, so the source holds its shape where a band
                // inside it meets one of the same ink outside.
                const float outline = clamp01(0.5f + (0.05f - std::abs(phase)) / perPixel);
                out[x] = mix(c, outlineInk, 0.8f * outline);
            }
        }
    });
}

void layered(Scene& scene) {
    const Palette& pal = scene.palette;
    Canvas& canvas = scene.canvas;
    Rng& rng = scene.rng;
    // Large: the tunnel is the diorama's architecture, not a badge on its hills. Elements of a few
    // parallel strokes (lines, waves, zigzags) are cut as long channels through the sheets, running off
    // the frame's sides, rather than a small sign of three strokes in the middle.
    const Vec2 e = canvas.extent;
    const int element = scene.params.element;
    const bool channels = element == 1 || element == 4 || element == 33;
    const float channelTilt = channels ? rng.range(-0.15f, 0.15f) : 0.f;
    const Vec2 channelNormal{-std::sin(channelTilt), std::cos(channelTilt)};
    const Motif hero = channels ? scene.precomputed(Motif(element, {0.5f * e.x, scene.focus().y},
                                                          std::min(0.62f * e.x, 0.7f * e.y), channelTilt))
                                : scene.hero(rng.range(0.3f, 0.4f) * (pal.isDarkGround() ? 0.92f : 1.f));
    // The channels are drawn out along their length, so even the shorter strokes run off the frame.
    const float stretch = element == 1 ? 0.45f : channels ? mixf(1.f, 0.7f, scene.landscape) : 1.f;
    auto windowAt = [&](Vec2 p) {
        if (stretch >= 1.f)
            return hero.at(p);
        const Vec2 d = p - hero.centre, n = channelNormal, t{n.y, -n.x};
        return hero.at(hero.centre + t * (dot(d, t) * stretch) + n * dot(d, n));
    };
    const std::uint32_t ns = scene.noiseSeed;
    const int levels = 6 + rng.below(4);
    const float tilt = rng.range(-0.25f, 0.25f), frequency = rng.range(1.2f, 2.4f),
                relief = rng.range(0.25f, 0.45f);
    const bool lightFront = rng.unit() < 0.6f;
    // Sheets of cut paper stacked like hills from the back (top) to the front (bottom); the element is
    // cut as a raised frame through them. Worked out at half resolution: the level is smooth.
    // Stored twice: with the window cut (the level drawn) and without it (the hills alone), so that the
    // long shadows come from the hills only and a fine element casts no blurred ghost copy of itself.
    // Two octaves: a third folds the hills back on themselves into islands, loose blobs of a sheet that
    // the frame cuts.
    auto rawHills = [&](Vec2 p) {
        const float y = p.y / e.y + tilt * (p.x / e.x - 0.5f);
        const float hills = fbm({p.x * frequency, p.y * frequency * 0.7f}, 2, ns) - 0.5f;
        return 0.1f + 0.85f * y + relief * hills;
    };
    // On a phone the clock's fifth is one flat sheet whose lower edge is the next hill's own contour, not
    // a ruled line: every height above the first cut below that fifth is lifted to one level.
    float top = -1e9f;
    if (scene.landscape < 0.5f) {
        float highest = -1e9f;
        for (int i = 0; i <= 48; ++i)
            highest = std::max(highest, rawHills({e.x * float(i) / 48.f, 0.22f * e.y}));
        top = (std::ceil(highest * float(levels)) - 0.5f) / float(levels);
    }
    // Likewise the front sheet runs whole off the bottom edge: a cut just above that edge would leave
    // lone tongues of the next sheet clipped by the frame.
    float lowestFront = 1e9f;
    for (int i = 0; i <= 48; ++i)
        lowestFront = std::min(lowestFront, rawHills({e.x * float(i) / 48.f, 0.95f * e.y}));
    const float bottom = std::max(top, (floorOf(lowestFront * float(levels)) + 0.5f) / float(levels));
    // The element lies on one sheet: round it the hills level off, so no cut of theirs runs through the
    // element's own holes (a fractal's gaps, a gear's hub) and the window's rim is one clean step.
    const float plateau =
        (floorOf(std::min(std::max(rawHills(hero.centre), top), bottom) * float(levels)) + 0.5f) /
        float(levels);
    auto hillsAt = [&](Vec2 p) {
        const float h = std::min(std::max(rawHills(p), top), bottom);
        const Vec2 r = p - hero.centre;
        // Round channels the hills level off over the band they run in, and roll above and below it.
        const float w =
            channels ? smoothstep(0.95f * hero.radius, 0.7f * hero.radius, std::abs(dot(r, channelNormal)))
                     : smoothstep(2.f * hero.radius, 1.1f * hero.radius, std::sqrt(dot(r, r)));
        // Still sloping gently down the sheet, so it keeps the light falling off under its cut.
        const float slope = std::clamp(r.y / (4.f * hero.radius), -0.45f, 0.45f) * 0.8f / float(levels);
        return mixf(h, plateau + slope, w);
    };
    // The element is a tunnel cut through several sheets, each sheet's cut the element again a size
    // smaller than the one in front of it, down to a last sheet lit from behind: the element is the
    // tunnel's own shape, echoed sheet after sheet, and the light at the end of it is what the eye goes
    // to. Channels are cut a step inside the one in front instead, and a slender channel has room for
    // fewer steps.
    float deepest = 0.f;
    for (int j = 0; j < 40; ++j)
        for (int i = 0; i < 40; ++i)
            deepest = std::max(deepest,
                               -windowAt(hero.centre + Vec2{float(i) / 39.f - 0.5f, float(j) / 39.f - 0.5f} *
                                                           (2.2f * hero.radius))
                                    .distance);
    const int plateauLevel = int(floorOf(plateau * float(levels)));
    const float inset = 0.07f * hero.radius;
    // An element whose smaller copies fall even a little outside the larger (dots, a grid, a flake's or a
    // crystal's arms, a bolt's tips) would leave specks of light at the tunnel's end, or walls crossing
    // in saw teeth where its arms meet, so it is cut a step inside instead.
    const bool nested = [&] {
        if (channels)
            return false;
        int floorArea = 0, throughArea = 0;
        for (int j = 0; j < 48; ++j)
            for (int i = 0; i < 48; ++i) {
                const Vec2 p =
                    hero.centre + Vec2{float(i) / 47.f - 0.5f, float(j) / 47.f - 0.5f} * (2.2f * hero.radius);
                if (windowAt(hero.centre + (p - hero.centre) * 2.f).distance >= 0.f)
                    continue;
                ++floorArea;
                bool through = true;
                for (int k = 0; k < 4 && through; ++k)
                    through = windowAt(hero.centre + (p - hero.centre) * (1.f / (1.f - 0.125f * float(k))))
                                  .distance < 0.f;
                throughArea += through ? 1 : 0;
            }
        return float(throughArea) > 0.97f * float(floorArea);
    }();
    const int steps = !nested ? std::clamp(int(0.75f * deepest / inset), 1, std::min(3, plateauLevel + 2))
                              : std::clamp(plateauLevel + 2, 2, 5);
    const int floorLevel = plateauLevel - steps;
    // Each sheet's cut k sheets down from the front one: the element scaled down about its centre, so a
    // deeper cut lies inside the one in front of it.
    const float shrink = rng.range(0.35f, 0.6f) / float(std::max(1, steps - 1));
    auto cut = [&](Vec2 p, int k) {
        if (!nested) {
            ShapeSample s = windowAt(p);
            s.distance += float(k) * inset;
            return s;
        }
        const float scale = 1.f - shrink * float(k);
        ShapeSample s = windowAt(hero.centre + (p - hero.centre) * (1.f / scale));
        s.distance *= scale;
        return s;
    };
    // How many sheets down the tunnel is at p: through each cut that lies inside all those in front of
    // it, each step blended over a little under a pixel's width on the field. Also the last sheet's cut.
    auto tunnel = [&](Vec2 p, ShapeSample& last) {
        float down = 0.f, through = 1.f;
        last = {1e9f, 0.5f};
        for (int k = 0; k < steps && through > 0.f; ++k) {
            const ShapeSample s = cut(p, k);
            through *= smoothstep(0.004f, -0.004f, s.distance);
            down += through;
            if (k == steps - 1)
                last = s;
        }
        return down;
    };
    // The level drawn (x), the hills alone (y), and how deep in the window's own shadow p lies.
    struct Height {
        float x, y, cast, shade;
    };
    const Vec2 lightFromBelow{0.01f, 0.024f};
    const auto height = makeField<Height>(canvas, 2, [&](Vec2 p) {
        ShapeSample last;
        const float down = tunnel(p, last);
        const float base = hillsAt(p);
        const float window = smoothstep(0.004f, -0.004f, last.distance);
        // The tunnel is deep: its walls on the lit side cast a soft shadow across the lit sheet at its end.
        const float cast =
            window > 0.f
                ? window * smoothstep(-0.01f, 0.004f, cut(p + lightFromBelow * 0.5f, steps - 1).distance)
                : 0.f;
        return Height{base - down / float(levels), base, cast, last.distance < 0.f ? last.shade : 0.5f};
    });
    const float pixel = 1.f / canvas.unitPx;
    // The accent's turn of hue away from the ground's, kept on the side away from olive.
    const float accentTurn =
        clearTurn(toOklch(pal.tone(0.6f)).h, toOklch(pal.accent()).h - toOklch(pal.tone(0.6f)).h);
    const bool heavy = !pal.isNeutral() && !pal.isRainbow() && toOklch(pal.tone(0.5f)).L < 0.62f;
    auto sheet = [&](float level) {
        const float depth = clamp01(level / float(levels));
        // Rainbow sheets step round the hue circle rather than along it.
        // Rainbow sheets keep to a short stretch of hues: the finish sweeps the rest across the frame.
        const float t = pal.isRainbow() ? 0.25f + 0.5f * depth : lightFront ? depth : 1.f - depth;
        // Black's sheets are near-black card, told apart by their lit edges and the glow behind them.
        // White's back sheets stay paper-light: the shadows between them give the depth, not grey card.
        if (pal.isDarkGround()) // graphite card rather than near black, so the stack shows as a stack
            return pal.tone(0.06f + 0.5f * t) * 0.55f;
        if (pal.isLightGround())
            return pal.tone(0.35f + 0.65f * t);
        if (pal.isNeutral()) // Gray spans its whole ramp, so its card never sinks to one drab mid-grey
            return pal.tone(t);
        // The far sheets take on the accent's hue a little, as hills fade into a coloured evening sky,
        // so the stack runs through two related hues instead of one.
        // Heavy colours (a deep red, a brown) keep to the lighter part of their ramp, so the stack is
        // card in daylight rather than a mass of dark.
        Lch c = toOklch(pal.tone(heavy ? 0.24f + 0.72f * t : 0.1f + 0.85f * t));
        if (!pal.isRainbow()) {
            c.h += 0.9f * accentTurn * (1.f - depth) * (1.f - depth);
            c.C *= 1.f + 0.15f * (1.f - depth);
        }
        return fromOklch(c);
    };
    // Each level's sheet worked out once; heights may run a little past either end of the stack.
    std::vector<Rgb> sheets;
    for (int level = -2; level <= 2 * levels; ++level)
        sheets.push_back(sheet(float(level)));
    auto sheetAt = [&](float level) {
        return sheets[std::size_t(std::clamp(int(level) + 2, 0, 2 * levels + 2))];
    };
    const Rgb edgeLight = pal.glow(0.6f);
    // On Black one coloured light shines deep in the stack, through the element's window.
    const Rgb deepGlow = fromOklch({0.7f, 0.065f, rng.range(0.f, 360.f)});
    const Vec2 glowAt = hero.centre + Vec2{rng.range(-0.3f, 0.3f), rng.range(0.f, 0.4f)} * hero.radius;
    const float glowReach = hero.radius * 1.5f;
    // The sheet behind the window takes the light from behind the stack, brightest at one spot and
    // falling off across the cut; on White it is the paper's own white, brighter than every grey sheet.
    // Gray's lamp is a faint warm light, the one warmth among cool grey card, kept below the chroma
    // at which the picture would stop reading grey.
    const bool grey = pal.isNeutral() && !pal.isLightGround() && !pal.isDarkGround();
    // Yellow's lamp is a warmer gold, and its far light stays light: a lemon light dimmed reads olive.
    const float ownLampHue = toOklch(pal.tone(0.8f)).h;
    const bool lemon = !pal.isNeutral() && !pal.isRainbow() && ownLampHue > 85.f && ownLampHue < 125.f;
    const float lampHue = grey    ? 70.f
                          : lemon ? 84.f
                                  : ownLampHue,
                lampChroma = grey              ? 0.25f
                             : pal.isNeutral() ? 0.f
                                               : 1.f;
    // White's is warm white, a lamp behind paper, within the faint tints White allows.
    const Rgb lampNear = pal.isLightGround()  ? fromOklch({0.995f, 0.016f, 85.f})
                         : pal.isDarkGround() ? mix(pal.glow(0.7f), deepGlow, 0.5f)
                         : pal.isRainbow()    ? rainbowTone(pal, 1.f)
                                              : fromOklch({0.96f, 0.09f * lampChroma, lampHue});
    const Rgb lampFar =
        pal.isLightGround()  ? fromOklch({toOklch(pal.tone(0.f)).L, 0.03f, 75.f})
        : pal.isDarkGround() ? deepGlow * 0.45f
        : pal.isRainbow()    ? rainbowTone(pal, 0.7f)
                          : fromOklch({lemon ? 0.85f : 0.74f, (grey ? 0.05f : 0.17f) * lampChroma, lampHue});
    auto sheetColor = [&](float level, Vec2 p, float shade) {
        const int at = int(level);
        if (at < floorLevel || at >= plateauLevel)
            return sheetAt(level);
        const Vec2 r = p - hero.centre;
        const float nearHero = smoothstep(2.f * hero.radius, 1.1f * hero.radius, std::sqrt(dot(r, r)));
        const Vec2 g = (p - glowAt) * (1.f / hero.radius);
        // The tunnel's walls between catch some of the light from its end, more the deeper they lie.
        if (at != floorLevel)
            return mix(sheetAt(level), lampFar, nearHero * 0.45f * float(plateauLevel - at) / float(steps));
        Rgb lamp = mix(lampFar, lampNear, decay(0.8f * dot(g, g)));
        // A faceted element lets the light through its faces unevenly, so a cube reads as a lit box of
        // paper rather than one flat pane.
        // The faces turned from the light take the lamp's deeper colour rather than only dimming, so a
        // crystal or a cube glows in the hue instead of going grey.
        lamp = mix(lampFar, lamp, 0.3f + 0.7f * shade) * (0.88f + 0.24f * shade);
        return mix(sheetAt(level), lamp, nearHero);
    };
    // Gray's bloom is white: its warmth over the grey shadows would turn them brown.
    const Rgb bloom = grey ? Rgb{0.85f, 0.85f, 0.85f} : lampNear;
    // On Black the bloom stays close, so the card keeps black.
    const float bloomReach = (pal.isDarkGround() ? 0.035f : 0.05f) * scene.shortSide(),
                bloomBox = 1.4f * hero.radius + 7.f * bloomReach;
    // The air between the sheets: the far ones fade into a luminous haze of the lamp's light, as hills
    // do towards the horizon, so the stack recedes rather than reads as flat layers of one weight.
    const Rgb haze =
        pal.isRainbow() ? rainbowTone(pal, 0.8f) : fromOklch({0.84f, 0.04f * lampChroma, lampHue});

    // One lamp from a high side over the whole diorama: the sheets brighten towards it and sink into
    // shade across the frame, so the stack has a light and a mood rather than one even tone.
    const Vec2 lampSide = Vec2{rng.unit() < 0.5f ? -0.85f : 0.85f, -0.53f};
    const float sideReach = 1.f / (0.6f * length(e));
    const float sideDepth = pal.isLightGround() ? 0.07f : pal.isDarkGround() ? 0.25f : 0.36f;
    fillAdaptive(canvas, 2, [&](Vec2 p, float& clearance) {
        const Height here = height.sample(p);
        const float side = clamp01(0.5f + dot(p - e * 0.5f, lampSide) * sideReach);
        const float v = here.x * float(levels);
        const float level = floorOf(v);
        const float slope = std::abs(height.sample(p + Vec2{pixel, 0}).x * float(levels) - v) +
                            std::abs(height.sample(p + Vec2{0, pixel}).x * float(levels) - v) + 1e-5f;
        // How many pixels into its sheet p lies: blends the cut over one pixel, lights its edge.
        const float into = (v - level) / slope;
        // The cut and its lit lip are all that change within a few pixels.
        clearance = (std::min(v - level, level + 1.f - v) / slope - 10.f) * pixel;
        // On the lit sheet at the tunnel's end a faceted element's faces meet in sharp lines: the face is
        // read exactly there, and a point near a change of face is worked out at every pixel, as the grid
        // would blur the line into steps.
        float face = here.shade;
        if (int(level) == floorLevel || int(level) - 1 == floorLevel) {
            const ShapeSample at = cut(p, steps - 1);
            if (at.distance < 0.f) {
                face = at.shade;
                const float o = 1.5f * float(fieldFactor(canvas, 2)) * pixel;
                const Vec2 offsets[4] = {{o, 0.f}, {-o, 0.f}, {0.f, o}, {0.f, -o}};
                for (const Vec2& d : offsets)
                    if (std::abs(cut(p + d, steps - 1).shade - face) > 0.05f)
                        clearance = 0.f;
            }
        }
        Rgb c = mix(sheetColor(level - 1.f, p, face), sheetColor(level, p, face), clamp01(into));
        // Each sheet is lit from above the stack: brightest just under its cut, dimmer where it dips
        // under the next, so the stack has depth beyond its shadows.
        c = c * (1.03f - (pal.isLightGround() ? 0.06f : 0.16f) * (clamp01(v - level) - 0.2f));
        // Where the stack is all but flat (a saddle of the hills) there is no cut to light.
        const float lip = decay(into / 2.f) * clamp01(into) * smoothstep(0.5f, 2.f, slope * canvas.unitPx);
        c = c * (1.f + 0.12f * lip);
        // On Black the cut edges catch the light: a thin glowing lip, so the dark stack still shines.
        if (pal.isDarkGround()) {
            // The glow lights the back sheets most, and their edges catch its colour.
            const Vec2 g = (p - glowAt) * (1.f / glowReach);
            const float back = 1.f - clamp01(level / float(levels));
            const float glow = decay(dot(g, g)) * (0.1f + 0.9f * back * back);
            c = screen(c, deepGlow * (0.9f * glow));
            c = screen(c, mix(edgeLight, deepGlow, clamp01(2.f * glow)) * (0.55f * lip));
        }
        if (!pal.isLightGround() && !pal.isDarkGround()) {
            const float back = 1.f - clamp01(level / float(levels));
            c = mix(c, haze, 0.32f * back * back);
        }

        // The sheet in front casts a soft shadow on this one.
        // The window's own rim casts only a short, crisp shadow; the hills cast long soft ones.
        const float rim = height.sample(p + lightFromBelow * 0.3f).x * float(levels) - level - 1.f;
        auto hill = [&](float reach) {
            return v + (height.sample(p + lightFromBelow * reach).y - here.y) * float(levels) - level - 1.f;
        };
        // A shadow begins only just short of the cut in front: begun further short, a hump of the hills
        // that all but reached the next cut threw a loose smudge with no edge to cast it.
        const float near = std::max(rim, hill(0.5f)), far = hill(1.f), farther = hill(1.8f);
        const float shadow = 0.4f * smoothstep(-0.1f, 0.35f, near) + 0.35f * smoothstep(-0.1f, 0.35f, far) +
                             0.25f * smoothstep(-0.1f, 0.35f, farther);
        // White paper's shadows stay soft grey, so the stack still reads as white.
        const float dark =
            std::max(0.7f * shadow * clamp01(into / 1.5f), (pal.isLightGround() ? 0.3f : 0.6f) * here.cast);
        c = mix(c, c * (pal.isLightGround() ? 0.58f : 0.45f), dark);
        // The light through the window blooms a little over the sheet round it, as a lamp behind a cut
        // does to the eye, so the window glows rather than reads as a flat pale shape.
        if (!pal.isLightGround()) {
            const Vec2 r = p - hero.centre;
            if (dot(r, r) < bloomBox * bloomBox) {
                const float d = windowAt(p).distance;
                if (d > 0.f)
                    c = screen(c, bloom * ((pal.isDarkGround() ? 0.25f : 0.3f) * decay(d / bloomReach)));
            }
        }
        return c * (1.f - sideDepth * (0.65f - side));
    });
}

void floral(Scene& scene) {
    const Palette& pal = scene.palette;
    Canvas& canvas = scene.canvas;
    Rng& rng = scene.rng;
    const Vec2 e = scene.extent();
    const float unit = scene.shortSide();
    const bool light = pal.isLightGround(), dark = pal.isDarkGround();
    // A lit backdrop, dark enough on every color for pale petals to stand out against it.
    // Rainbow's ground keeps one deep hue, the finish sweeping it gently across the frame, so that
    // the flowers carry the spectrum.
    // Rainbow's is a deep indigo: the night tone there turned olive and brown under the sweep of hues.
    const Rgb shaded = pal.isRainbow() ? fromOklch({0.16f, 0.05f, 280.f}) : pal.tone(light ? 0.1f : 0.03f),
              lit = pal.isRainbow() ? fromOklch({0.3f, 0.08f, 275.f})
                                    : pal.tone(light  ? 0.f
                                               : dark ? 0.16f
                                                      : 0.3f);
    const Scene::Light backdrop = scene.light();
    {
        Field<Rgb> ground{backdrop.field.width, backdrop.field.height, backdrop.field.unitPx, {}};
        for (float v : backdrop.field.values)
            ground.values.push_back(mix(shaded, lit, v));
        fillFrom(canvas, ground);
    }

    struct Flower {
        Vec2 centre;
        float radius, spin, soft, dim;
        int petals;
        float cup; // how far the petals' tips turn in: rounder or pointier blossoms
    };
    struct Leaf {
        Vec2 base, dir;
        float length, width, soft, dim;
    };
    std::vector<Flower> flowers;
    const float top = mixf(0.3f, 0.f, scene.landscape) * e.y;
    // The blossom in focus, then smaller ones further back around it.
    const Motif hero = scene.hero(0.3f);
    flowers.push_back(
        {hero.centre, hero.radius, rng.range(0, kTau), 0.f, 0.f, 5 + rng.below(4), rng.range(0, 1)});
    const int others = 4 + rng.below(4);
    for (int i = 0; i < others; ++i) {
        const float r = unit * rng.range(0.08f, 0.17f);
        // Every blossom lies whole in the frame, its petals clear of the edge: one cut off reads as a
        // mistake.
        const float margin = 1.08f * r + 0.015f * unit;
        const float highest = std::max(top + r, margin);
        // Blossoms may touch at their petals' tips but no deeper: a heart half hidden among another
        // blossom's petals reads as a fault. Of a few tries, the spot most clear of the others.
        Vec2 c{0, 0};
        float clearest = -1e9f;
        for (int tries = 0; tries < 10; ++tries) {
            Vec2 t{rng.range(margin, e.x - margin), rng.range(highest, e.y - margin)};
            // Keep clear of the blossom in focus, which lies in front.
            const Vec2 d = t - hero.centre;
            if (length(d) < hero.radius + 0.75f * r)
                t = hero.centre + d * ((hero.radius + 0.75f * r) / (length(d) + 1e-4f));
            t = {std::clamp(t.x, margin, e.x - margin), std::clamp(t.y, highest, e.y - margin)};
            float clear = 1e9f;
            for (std::size_t j = 1; j < flowers.size(); ++j)
                clear = std::min(clear, length(t - flowers[j].centre) / (0.8f * (r + flowers[j].radius)));
            if (clear > clearest)
                clearest = clear, c = t;
            if (clear >= 1.f)
                break;
        }
        flowers.push_back({c, r, rng.range(0, kTau), rng.range(1.5f, 3.f), rng.range(0.2f, 0.4f),
                           5 + rng.below(4), rng.range(0, 1)});
    }
    std::vector<Leaf> leaves;
    std::vector<std::size_t> leafStart;
    for (const Flower& f : flowers) {
        leafStart.push_back(leaves.size());
        const int count = 2 + rng.below(2);
        for (int i = 0; i < count; ++i) {
            // A leaf points back into the frame: a leaf cut off at the edge looks like a mistake.
            const float length = f.radius * rng.range(1.2f, 1.7f), width = f.radius * rng.range(0.22f, 0.3f);
            const float margin = 0.02f * unit + width;
            auto inFrame = [&](Vec2 q) {
                return q.x > margin && q.x < e.x - margin && q.y < e.y - margin && q.y > 0.7f * top;
            };
            float a = rng.range(0, kTau);
            for (int tries = 0; tries < 12; ++tries) {
                if (inFrame(f.centre + Vec2{std::cos(a), std::sin(a)} * (0.3f * f.radius + length)))
                    break;
                a += 0.55f;
            }
            const Vec2 dir{std::cos(a), std::sin(a)};
            leaves.push_back({f.centre + dir * (0.3f * f.radius), dir, length, width, f.soft, f.dim + 0.1f});
        }
    }
    leafStart.push_back(leaves.size());
    // Two blossoms far behind, out of focus: one up by the clock, where the frame was bare, and one in
    // the corner across from the blossom in focus, so the picture has depth behind its flowers.
    std::vector<Flower> far;
    {
        const float blur = 0.03f * unit * canvas.unitPx; // in pixels
        const bool heroLeft = hero.centre.x < 0.5f * e.x;
        const float r0 = unit * rng.range(0.2f, 0.28f), r1 = unit * rng.range(0.16f, 0.22f);
        far.push_back({Vec2{e.x * (heroLeft ? rng.range(0.7f, 0.95f) : rng.range(0.05f, 0.3f)),
                            mixf(e.y * rng.range(0.14f, 0.26f), r0 * 0.6f, scene.landscape)},
                       r0, rng.range(0, kTau), blur, 0.7f, 5 + rng.below(4), rng.range(0, 1)});
        far.push_back({Vec2{e.x * (heroLeft ? rng.range(0.05f, 0.3f) : rng.range(0.7f, 0.95f)),
                            e.y - r1 * rng.range(0.3f, 0.7f)},
                       r1, rng.range(0, kTau), blur, 0.7f, 5 + rng.below(4), rng.range(0, 1)});
    }
    // Hues stay in the color: petals pale, leaves a deeper tone of it, the heart in the accent.
    auto petalTone = [&](float t) { // t: 0 at the base, 1 at the tip
        // Rainbow's petals keep to the ramp's middle, where its hues are strongest: paler, they read
        // as pastels and the bouquet loses its spectrum.
        return light             ? pal.tone(0.6f - 0.35f * t)
               : dark            ? mix(pal.tone(0.5f), pal.glow(0.4f + 0.5f * t), 0.8f)
               : pal.isRainbow() ? pal.tone(0.5f + 0.3f * t)
                                 : pal.tone(0.6f + 0.35f * t);
    };
    // Some blossoms take a neighbouring hue, turned away from olive, so a bouquet is not all one colour.
    const bool chromatic = !pal.isNeutral() && !pal.isRainbow();
    const float petalTurn = chromatic ? clearTurn(toOklch(pal.tone(0.7f)).h, 24.f) : 0.f;
    constexpr int kPetalSteps = 32;
    std::vector<Rgb> turnedPetals(kPetalSteps + 1);
    for (int k = 0; k <= kPetalSteps; ++k) {
        Lch l = toOklch(petalTone(float(k) / kPetalSteps));
        l.h += petalTurn;
        turnedPetals[std::size_t(k)] = fromOklch(l);
    }
    const Rgb leafDark = pal.tone(light ? 0.75f : 0.12f), leafLight = pal.tone(light  ? 0.5f
                                                                               : dark ? 0.45f
                                                                                      : 0.42f);
    // Black's heart is pale, lit like its petals: its own ramp's top is a dim grey that read as a hole.
    // Warm petals whose accent falls among the limes and olives (yellow, orange, brown) take a heart of
    // their own warm family instead, as a daffodil's or a gerbera's: a lime heart clashed with them.
    const Rgb heart = [&] {
        if (dark)
            return pal.glow(0.75f);
        if (pal.isNeutral())
            return pal.tone(light ? 1.f : 0.9f);
        const float petalHue = toOklch(pal.tone(0.7f)).h, accentHue = toOklch(pal.accent()).h;
        // Green petals with an olive accent take a clear gold heart, as a buttercup's.
        if (chromatic && petalHue > 120.f && petalHue < 150.f && accentHue > 80.f && accentHue < 125.f)
            return fromOklch({0.86f, 0.15f, 88.f});
        if (!chromatic || accentHue < 65.f || accentHue > 150.f || petalHue > 130.f || petalHue < 30.f)
            return pal.accent();
        const bool yellow = petalHue > 80.f;
        const float L = toOklch(pal.tone(0.7f)).L;
        return yellow ? fromOklch({0.72f, 0.16f, 52.f})
                      : fromOklch({std::min(0.48f, L - 0.22f), L > 0.7f ? 0.13f : 0.09f, 35.f});
    }();
    const Rgb ground = mix(shaded, lit, 0.5f);
    const float px = 1.f / canvas.unitPx;

    auto edge = [&](float d, float soft) { return clamp01(0.5f - d / (px * (1.f + soft))); };
    auto drawLeaf = [&](const Leaf& l) {
        paintAdaptive(
            canvas, l.base + l.dir * (0.5f * l.length), 0.55f * l.length + 0.02f * unit, 2,
            [&](Vec2 p, Rgb under, float& clearance) {
                const Vec2 d = p - l.base;
                const float u = dot(d, l.dir), v = dot(d, Vec2{-l.dir.y, l.dir.x});
                if (std::abs(v) > l.width + 4.f * px || u < -4.f * px || u > l.length + 4.f * px)
                    return under; // clear of the leaf
                const float s = clamp01(u / l.length);
                const float bulge = std::sqrt(std::sin(kPi * s)), half = l.width * bulge * std::sqrt(bulge);
                const float dist =
                    u < 0 || u > l.length ? length(Vec2{u < 0 ? u : u - l.length, v}) : std::abs(v) - half;
                const float cover = edge(dist, l.soft);
                const float midrib = 1.2f * px + 0.004f * l.length;
                clearance = std::min(std::abs(dist) - px * (2.f + 0.5f * l.soft), std::abs(v) - midrib - px);
                if (cover <= 0)
                    return under;
                // Lit on one side of the midrib, which shows as a fine pale line.
                Rgb c =
                    mix(leafDark, leafLight, 0.35f + 0.4f * clamp01(0.5f + v / (2.f * l.width)) + 0.2f * s);
                c = mix(c, leafLight, 0.6f * clamp01(1.f - std::abs(v) / midrib) * (1.f - s));
                c = mix(c, ground, l.dim);
                return mix(under, c, cover);
            });
    };
    constexpr int kFlorets = 110;
    auto drawFlower = [&](const Flower& f, bool isHero) {
        const float heartRadius = f.radius * (isHero ? 0.3f : 0.2f);
        // The florets' places round the heart's centre, set by the golden angle (one spare past the last).
        std::vector<Vec2> florets(kFlorets + 1);
        for (int n = 0; n <= kFlorets; ++n) {
            const float fr = heartRadius * std::sqrt((float(n) + 0.5f) / float(kFlorets)) * 0.94f,
                        fa = float(n) * 2.39996323f + f.spin;
            florets[std::size_t(n)] = Vec2{std::cos(fa), std::sin(fa)} * fr;
        }
        const float turnCos = std::cos(kTau / float(f.petals)), turnSin = std::sin(kTau / float(f.petals));
        const float cell = float(fieldFactor(canvas, 2)) / canvas.unitPx;
        // Each petal's frame, as the cosine and sine of its turn, for the outer and inner rings.
        std::vector<Vec2> outerFrames, innerFrames;
        for (int k = 0; k < f.petals; ++k) {
            const float turn = f.spin + float(k) * kTau / float(f.petals);
            outerFrames.push_back({std::cos(turn), std::sin(turn)});
            innerFrames.push_back(
                {std::cos(turn + kPi / float(f.petals)), std::sin(turn + kPi / float(f.petals))});
        }
        // A blossom far out of focus is blurred past its petals' tips: cut off short of that, a tip
        // would end in a hard edge.
        const float reach = f.radius * 1.15f + (0.5f + 0.5f * f.soft) * px + px;
        auto paint = [&](Vec2 p, Rgb under, float& clearance) {
            const Vec2 d = p - f.centre;
            const float r = length(d);
            if (r > reach) // past the petals' shadow and their blur
                return under;
            const float a = std::atan2(d.y, d.x) - f.spin;
            const int petals = f.petals;
            // One ring of petals: the distance to the nearest petal, where along it p lies, and how near
            // p is to the crease between two petals.
            struct Hit {
                float dist, along, across, crease, width;
            };
            auto ring = [&](float scale, float offset, const Vec2* frames) {
                const float step = kTau / float(f.petals), reach = f.radius * scale;
                const int k = int(std::round((a - offset) / step));
                Hit best{1e9f, 0, 0, 1e9f, 0};
                float second = 1e9f;
                // p in the frame of petal k - 1, then turned on to petals k and k + 1.
                const Vec2 turn = frames[((k - 1) % petals + petals) % petals];
                Vec2 local{turn.x * d.x + turn.y * d.y, turn.x * d.y - turn.y * d.x};
                for (int j = -1; j <= 1; ++j) {
                    const float u = local.x, v = local.y;
                    local = {turnCos * u + turnSin * v, turnCos * v - turnSin * u};
                    const float along = u / reach;
                    // A petal: narrow at its base, widest two thirds out, rounded or pointed at the tip.
                    const float x = clamp01(along);
                    const float width =
                        reach * (0.3f + 0.08f * f.cup) * std::sqrt(sinPi(x)) * (0.75f + 0.25f * x);
                    const float dist = along >= 1.f ? length(Vec2{u - reach, v})
                                                    : std::max(std::abs(v) - width, -u) * (0.6f + 0.4f * x);
                    if (dist < best.dist) {
                        second = best.dist;
                        best = {dist, clamp01(along), v / std::max(1e-4f, width), 0, width};
                    } else
                        second = std::min(second, dist);
                }
                best.crease = second - best.dist;
                return best;
            };
            const float dim = f.dim;
            // The blossom in focus keeps the colour itself; of the others a third turn half-way, a third
            // all the way.
            const float pick = hashUnit(int(f.centre.x * 997.f), int(f.centre.y * 991.f), 17u);
            const float turned = isHero || !chromatic ? 0.f : pick < 0.34f ? 0.f : pick < 0.67f ? 0.5f : 1.f;
            auto petal = [&](const Hit& h, float lift) {
                const float t = h.along * 0.9f + lift;
                Rgb c = petalTone(t);
                if (turned > 0.f) {
                    const float x = clamp01(t) * kPetalSteps;
                    const int k = std::min(int(x), kPetalSteps - 1);
                    c = mix(c,
                            mix(turnedPetals[std::size_t(k)], turnedPetals[std::size_t(k) + 1], x - float(k)),
                            turned);
                }
                // Darker towards the heart and along the crease where petals overlap; a faint central vein.
                c = c * (0.72f + 0.28f * smoothstep(0.f, 0.5f, h.along));
                // Soft, so the petals read as curved rather than cut into facets.
                c = c * (1.f - 0.18f * decay(h.crease / (0.05f * f.radius)));
                c = c * (1.f - 0.04f * decay(power(h.across / 0.12f, 2)) * h.along);
                // A thin shaded rim so pale petals keep their outline on a pale ground.
                c = c * (1.f - 0.25f * smoothstep(-2.5f * px, 0.f, h.dist));
                return mix(c, ground, dim);
            };
            Rgb c = under;
            const Hit outer = ring(1.f, 0.f, outerFrames.data()),
                      inner = ring(0.66f, kPi / float(f.petals), innerFrames.data());
            // Fine detail: the petals' edges and rims, the creases between them and their central veins.
            const float rimReach = px * (3.f + 0.5f * f.soft);
            clearance = std::min(std::abs(outer.dist), std::abs(inner.dist)) - rimReach;
            for (const Hit* h : {&outer, &inner})
                if (h->dist < rimReach) {
                    // A crease shaded over many cells is smooth enough for the grid even at its fold.
                    if (0.05f * f.radius < 4.f * cell)
                        clearance = std::min(clearance, 0.5f * h->crease);
                    // A vein a few cells wide is smooth enough for the grid.
                    if (0.12f * h->width < 2.f * cell)
                        clearance = std::min(clearance, (std::abs(h->across) - 0.25f) * h->width);
                }
            // The blossom's shadow on what lies behind it.
            c = c * (1.f - 0.35f * (1.f - dim) * decay(std::max(0.f, outer.dist) / (0.06f * f.radius)) *
                               smoothstep(0.14f * f.radius, 0.06f * f.radius, outer.dist));
            c = mix(c, petal(outer, 0.f), edge(outer.dist, f.soft));
            c = c * (1.f -
                     0.3f * decay(std::max(0.f, inner.dist) / (0.05f * f.radius)) * edge(outer.dist, f.soft));
            c = mix(c, petal(inner, 0.12f), edge(inner.dist, f.soft));
            // The heart, with the element pressed into it.
            const float hd = r - heartRadius;
            clearance = std::min(clearance, std::abs(hd) - rimReach);
            c = c * (1.f - 0.35f * decay(std::max(0.f, hd) / (0.08f * heartRadius)));
            if (hd > 2.f * px * (1.f + f.soft))
                return c;
            Rgb h = heart * (0.75f + 0.35f * clamp01(0.5f - dot(d, Vec2{0.7f, 0.7f}) / heartRadius));
            // The heart of the blossom in focus is a head of tiny florets set by the golden angle, as a
            // daisy's is; the element is a boss raised from it, lit from the upper left, rimmed in shade.
            if (isHero) {
                const float u2 = dot(d, d) / (heartRadius * heartRadius);
                const int n0 = int(u2 * float(kFlorets));
                float nearest = 1e9f;
                for (int n = std::max(0, n0 - 40); n <= std::min(kFlorets, n0 + 40); ++n) {
                    const Vec2 q = d - florets[std::size_t(n)];
                    nearest = std::min(nearest, dot(q, q));
                }
                const float spacing = heartRadius * std::sqrt(kPi / float(kFlorets));
                const float dome = clamp01(1.f - std::sqrt(nearest) / (0.55f * spacing));
                h = h * (0.8f + 0.32f * std::sqrt(dome));
                clearance = std::min(clearance, hd);
            }
            return mix(c, mix(h, ground, dim), edge(hd, f.soft));
        };
        // A blossom far out of focus has no detail a coarse grid would blur: one of six pixels will do.
        if (f.soft > 0.01f * unit * canvas.unitPx)
            paintAdaptive(canvas, f.centre, reach, 6, [&](Vec2 p, Rgb under, float& clearance) {
                float unused = 1e9f;
                const Rgb c = paint(p, under, unused);
                clearance = 1e9f;
                return c;
            });
        else
            paintAdaptive(canvas, f.centre, reach, 2, paint);
    };
    // The leaves lie behind every blossom (a leaf over a petal looks pasted on), then the blossoms from
    // the back, the one in focus last.
    // Not on White: pale on pale, they read as faint ghosts rather than as depth.
    if (!light)
        for (const Flower& f : far)
            drawFlower(f, false);
    for (std::size_t i = flowers.size(); i-- > 0;)
        for (std::size_t l = leafStart[i]; l < leafStart[i + 1]; ++l)
            drawLeaf(leaves[l]);
    for (std::size_t i = flowers.size(); i-- > 1;)
        drawFlower(flowers[i], false);
    // The element is a garland round the blossom in focus, over the smaller ones: small five-petalled buds
    // strung along its outline, so the bouquet is arranged in its shape rather than carrying it as a mark.
    {
        // Read only to string the buds, so its shape is not worked out on a grid.
        const Motif wreath = scene.keepInFrame(
            Motif(scene.params.element, hero.centre, hero.radius * 1.6f, rng.range(-0.3f, 0.3f)));
        struct Bud {
            Vec2 at;
            float radius, spin;
        };
        std::vector<Bud> buds;
        // Evenly strung and not crowded: an intricate outline takes fewer, wider-spaced buds.
        for (float spacing = std::max(0.14f * wreath.radius, 0.055f * unit);; spacing *= 1.2f) {
            buds.clear();
            const float step = 0.2f * spacing, span = 1.1f * wreath.radius;
            for (float y = -span; y <= span; y += step)
                for (float x = -span; x <= span; x += step) {
                    const Vec2 q = wreath.centre + Vec2{x, y};
                    if (std::abs(wreath.at(q).distance) > 0.5f * step || q.y < top)
                        continue;
                    bool clear = true;
                    for (const Bud& b : buds)
                        clear = clear && dot(b.at - q, b.at - q) >= spacing * spacing;
                    if (!clear)
                        continue;
                    const int k = int(buds.size());
                    buds.push_back({q, (0.022f + 0.01f * hashUnit(k, 51, scene.noiseSeed)) * unit,
                                    kTau * hashUnit(k, 52, scene.noiseSeed)});
                }
            if (buds.size() <= 48)
                break;
        }
        // The buds' colour is the accent's hue, turned away from olive, which pale reads as khaki.
        const Lch budBase = toOklch(pal.tone(0.7f));
        const Rgb budColor =
                      fromOklch({0.76f, std::max(0.1f, toOklch(pal.accent()).C),
                                 budBase.h + clearTurn(budBase.h, toOklch(pal.accent()).h - budBase.h)}),
                  budHeart = pal.glow(0.95f);
        // Each bud on its own small box, so the wide wreath costs only where its buds lie.
        for (const Bud& b : buds)
            paintAdaptive(canvas, b.at, 2.2f * b.radius, 3, [&](Vec2 p, Rgb under, float& clearance) {
                const Vec2 q = p - b.at;
                const float r = length(q);
                const float a = std::atan2(q.y, q.x) - b.spin;
                // Five round petals: the outline swells five times round the bud.
                const float lobe = std::abs(std::cos(2.5f * a));
                const float bd = r - b.radius * (0.55f + 0.45f * std::sqrt(lobe));
                clearance = std::min(clearance, std::abs(bd) - 2.f * px);
                Rgb c = under * (1.f - 0.3f * decay(std::max(0.f, length(q - Vec2{0.15f, 0.25f} * b.radius) -
                                                                      0.9f * b.radius) /
                                                    (0.25f * b.radius)));
                const float t = clamp01(r / b.radius);
                // On a coloured ground the buds are the bouquet's second colour: the accent, paler to the
                // tips, with pale hearts, so the picture is not all one tone.
                const Rgb petal = chromatic ? mix(budColor, Rgb{1, 1, 1}, 0.15f + 0.35f * t) : petalTone(t);
                const float litSide = clamp01(0.5f - dot(q, Vec2{0.7f, 0.7f}) / b.radius);
                c = mix(c, petal * (0.82f + 0.3f * litSide), edge(bd, 0.f));
                const float hd = r - 0.22f * b.radius;
                clearance = std::min(clearance, std::abs(hd) - 2.f * px);
                return mix(c, (chromatic ? budHeart : heart) * (0.8f + 0.3f * litSide), edge(hd, 0.f));
            });
    }
    drawFlower(flowers[0], true);
}

} // namespace orvanel::render::styles
