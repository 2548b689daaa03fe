#include "shapes.h"

#include "noise.h"

#include <array>
#include <span>

namespace orvanel::render {

namespace {

float sdCircle(Vec2 p, float r) {
    return length(p) - r;
}

float sdBox(Vec2 p, Vec2 half, float round = 0) {
    const Vec2 d{std::abs(p.x) - half.x + round, std::abs(p.y) - half.y + round};
    return length({std::max(d.x, 0.f), std::max(d.y, 0.f)}) + std::min(std::max(d.x, d.y), 0.f) - round;
}

float sdSegment(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 pa = p - a, ba = b - a;
    const float h = clamp01(dot(pa, ba) / dot(ba, ba));
    return length(pa - ba * h);
}

// Exact distance to a simple polygon (Quilez, "distfunctions2d").
float sdPolygon(Vec2 p, std::span<const Vec2> v) {
    float d = dot(p - v[0], p - v[0]);
    float s = 1;
    for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        const Vec2 e = v[j] - v[i], w = p - v[i];
        const Vec2 b = w - e * clamp01(dot(w, e) / dot(e, e));
        d = std::min(d, dot(b, b));
        const bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3))
            s = -s;
    }
    return s * std::sqrt(d);
}

float sdTriangle(Vec2 p, float circumradius) { // equilateral, pointing up
    const float k = std::sqrt(3.f), r = circumradius * 0.866025f;
    p = {std::abs(p.x) - r, -p.y + r / k};
    if (p.x + k * p.y > 0)
        p = Vec2{p.x - k * p.y, -k * p.x - p.y} * 0.5f;
    p.x -= std::clamp(p.x, -2.f * r, 0.f);
    return -length(p) * (p.y < 0 ? -1.f : 1.f);
}

// Five-pointed star pointing up, outer radius r, inner/outer ratio shaped by rf (Quilez, trig-free).
float sdStar5(Vec2 p, float r, float rf) {
    const Vec2 k1{0.809016994f, -0.587785252f}, k2{-k1.x, k1.y};
    p = {std::abs(p.x), -p.y};
    p = p - k1 * (2.f * std::max(dot(k1, p), 0.f));
    p = p - k2 * (2.f * std::max(dot(k2, p), 0.f));
    p.x = std::abs(p.x);
    p.y -= r;
    const Vec2 ba = Vec2{-k1.y, k1.x} * rf - Vec2{0, 1};
    const float h = std::clamp(dot(p, ba) / dot(ba, ba), 0.f, r);
    return length(p - ba * h) * ((p.y * ba.x - p.x * ba.y) < 0 ? -1.f : 1.f);
}

float sdHexagon(Vec2 p, float r) {
    const float kx = -0.866025404f, ky = 0.5f, kz = 0.577350269f;
    p = {std::abs(p.x), std::abs(p.y)};
    const float m = 2.f * std::min(kx * p.x + ky * p.y, 0.f);
    p = {p.x - m * kx, p.y - m * ky};
    p = {p.x - std::clamp(p.x, -kz * r, kz * r), p.y - r};
    return length(p) * (p.y < 0 ? -1.f : 1.f);
}

float sdHeart(Vec2 p) { // point down, lobes up, about the unit disc
    constexpr float k = 0.6f;
    const Vec2 q{std::abs(p.x) * k, (0.9f - p.y) * k};
    auto dot2 = [](Vec2 v) { return dot(v, v); };
    if (q.y + q.x > 1.f)
        return (std::sqrt(dot2(q - Vec2{0.25f, 0.75f})) - std::sqrt(2.f) / 4.f) / k;
    return std::sqrt(
               std::min(dot2(q - Vec2{0, 1}), dot2(q - Vec2{1, 1} * (0.5f * std::max(q.x + q.y, 0.f))))) *
           (q.x - q.y < 0 ? -1.f : 1.f) / k;
}

float sdVesica(Vec2 p, float r, float d) {
    p = {std::abs(p.x), std::abs(p.y)};
    const float b = std::sqrt(r * r - d * d);
    return ((p.y - b) * d > p.x * b) ? length(p - Vec2{0, b}) : length(p - Vec2{-d, 0}) - r;
}

float sdUnevenCapsule(Vec2 p, float r1, float r2, float h) { // r1 at the origin, r2 at (0, h) upward
    p.x = std::abs(p.x);
    const float b = (r1 - r2) / h, a = std::sqrt(1 - b * b);
    const float k = dot(p, {-b, a});
    if (k < 0)
        return length(p) - r1;
    if (k > a * h)
        return length(p - Vec2{0, h}) - r2;
    return dot(p, {a, b}) - r1;
}

// A stroke's spine at one x: where it runs, its slope and its half-width there.
struct Spine {
    float centre, slope, halfWidth;
};

// Distance to a stroke along y = spine(x).centre for x in [from, to], ending in discs of the ends'
// half-widths. The nearest point of the spine is found by a few Gauss-Newton steps from p's own x, kept
// within the stroke: a fixed number of steps of a smooth map, so the distance is continuous everywhere,
// round the ends and the bends alike, and nothing drawn from it shows a seam.
template <typename SpineAt> float roundStroke(Vec2 p, float from, float to, SpineAt spineAt) {
    float x = std::clamp(p.x, from, to);
    for (int step = 0; step < 3; ++step) {
        const Spine s = spineAt(x);
        x = std::clamp(x + ((p.x - x) + (p.y - s.centre) * s.slope) / (1.f + s.slope * s.slope), from, to);
    }
    const Spine s = spineAt(x);
    return length(p - Vec2{x, s.centre}) - s.halfWidth;
}

float polar(Vec2 p) {
    return std::atan2(p.y, p.x);
}

// Angle folded into one of n sectors, centred on 0.
float foldAngle(float a, int n) {
    const float sector = kTau / float(n);
    return std::fmod(a + kTau * 8 + sector * 0.5f, sector) - sector * 0.5f;
}

constexpr float kFlat = 0.5f;

// The distance to a scatter of parts measured only against the nearby ones (nearest): exact up to
// reach, the least distance of any part not measured; beyond it, the larger of reach and bound (a lower
// bound for the whole scatter). Continuous everywhere, so glows and outlines drawn from it never show
// the cells they were measured in, and finite for any cast.
float farDistance(float nearest, float reach, float bound) {
    return std::min({nearest, std::max(reach, bound), 4.f});
}

ShapeSample circles(Vec2 p) {
    return {sdCircle(p, 0.95f), kFlat};
}

ShapeSample lines(Vec2 p) {
    float d = 1e9f;
    const float lengths[] = {0.75f, 0.95f, 0.6f};
    for (int i = 0; i < 3; ++i) {
        const float y = -0.5f + 0.5f * float(i);
        d = std::min(d, sdSegment(p, {-lengths[i], y}, {lengths[i], y}) - 0.11f);
    }
    return {d, kFlat};
}

ShapeSample triangles(Vec2 p) {
    return {sdTriangle(p, 1.f), kFlat};
}

ShapeSample spirals(Vec2 p) {
    const float r = length(p), a = polar(p) + kPi;
    const float pitch = 0.95f / 3.2f; // three turns and a bit inside the unit disc
    constexpr float kHalfWidth = 0.06f, kEnd = 0.98f - kHalfWidth;
    const float k = std::round((r / pitch - a / kTau));
    // The coil ends in a rounded cap where its arm reaches kEnd, rather than being cut by the rim into
    // a sliver: beyond that, an arm's distance is the end point's.
    const float endAngle = kTau * fract(kEnd / pitch) - kPi;
    const Vec2 end{kEnd * std::cos(endAngle), kEnd * std::sin(endAngle)};
    auto arm = [&](float turn) {
        const float radius = pitch * (a / kTau + turn);
        return radius <= kEnd ? std::abs(r - radius) : length(p - end);
    };
    // The coil starts from a small disc: at its very centre the angle, and with it the arm, is undefined.
    const float d = std::min({arm(k), arm(k - 1), r}) - kHalfWidth;
    return {d, fract(r / pitch)};
}

ShapeSample waves(Vec2 p) {
    float d = 1e9f;
    for (int i = 0; i < 3; ++i) {
        const float y0 = -0.5f + 0.5f * float(i), phase = float(i) * 0.9f;
        d = std::min(
            d, roundStroke(p, -1.f, 1.f, [&](float x) {
                return Spine{y0 + 0.16f * std::sin(x * 5.f + phase), 0.8f * std::cos(x * 5.f + phase), 0.09f};
            }));
    }
    return {d, kFlat};
}

ShapeSample spheres(Vec2 p) {
    const float r2 = dot(p, p);
    const float z = std::sqrt(std::max(0.f, 1 - r2));
    const float light = clamp01(-0.45f * p.x - 0.55f * p.y + 0.7f * z);
    return {sdCircle(p, 1.f), 0.12f + 0.88f * light};
}

ShapeSample polygons(Vec2 p) {
    return {sdHexagon(rotate(p, kPi / 6.f), 0.86f), kFlat};
}

ShapeSample blobs(Vec2 p) {
    float d = sdCircle(p - Vec2{-0.35f, -0.2f}, 0.5f);
    d = smin(d, sdCircle(p - Vec2{0.38f, -0.12f}, 0.42f), 0.4f);
    d = smin(d, sdCircle(p - Vec2{0.02f, 0.42f}, 0.46f), 0.4f);
    return {d, kFlat};
}

ShapeSample dots(Vec2 p) {
    // Halftone: dots shrink towards the rim, and vanish before it rather than being cut by it. Dots
    // differ in size, so the nearest may sit in a neighbouring cell: the own cell and the three towards p
    // are measured, which keeps the distance free of seams along the cell borders.
    constexpr float cell = 0.32f;
    const Vec2 base{cell * std::round(p.x / cell), cell * std::round(p.y / cell)};
    const Vec2 toward{p.x < base.x ? -cell : cell, p.y < base.y ? -cell : cell};
    float d = 1e9f;
    for (const Vec2 c : {base, base + Vec2{toward.x, 0}, base + Vec2{0, toward.y}, base + toward}) {
        const float size = std::min(0.12f * (1.f - 0.55f * length(c)), 0.97f - length(c));
        if (size > 0.03f) // smaller ones would read as stray flecks
            d = std::min(d, sdCircle(p - c, size));
    }
    // Every dot not measured is at least a cell away less its largest size, and all lie within 0.97.
    return {farDistance(d, cell - 0.12f, length(p) - 0.97f), kFlat};
}

ShapeSample stripes(Vec2 p) {
    const float s = (p.x + p.y) * 0.7071f, period = 0.3f;
    const float q = s - period * std::round(s / period);
    // A thin rim holds the stripes, so the outline reads as a circle rather than the stripes' straight ends.
    return {std::min(std::max(sdCircle(p, 0.93f), std::abs(q) - 0.085f), std::abs(length(p) - 0.97f) - 0.03f),
            kFlat};
}

ShapeSample grids(Vec2 p) {
    const float cell = 0.4f;
    const Vec2 q{p.x - cell * std::round(p.x / cell), p.y - cell * std::round(p.y / cell)};
    constexpr float kHalfWidth = 0.045f;
    const float lines = std::min(std::abs(q.x), std::abs(q.y)) - kHalfWidth;
    // Clipped flush with the outer lines' outer edges, so no line pokes a stub past the frame.
    const float outer = 2 * cell + kHalfWidth;
    return {std::max(sdBox(p, {outer, outer}, kHalfWidth), lines), kFlat};
}

ShapeSample stars(Vec2 p) {
    return {sdStar5(p, 1.f, 0.45f), kFlat};
}

ShapeSample crystals(Vec2 p) {
    static constexpr std::array<Vec2, 6> kCrystal = {
        {{0, -1}, {0.24f, -0.68f}, {0.24f, 0.62f}, {0, 0.8f}, {-0.24f, 0.62f}, {-0.24f, -0.68f}}};
    float best = 1e9f, shade = kFlat;
    const float tilts[] = {0, -0.45f, 0.45f};
    const float scales[] = {1.f, 0.72f, 0.62f};
    const Vec2 offsets[] = {{0, 0}, {-0.3f, 0.22f}, {0.32f, 0.28f}};
    for (int i = 0; i < 3; ++i) {
        const Vec2 q = rotate(p - offsets[i], -tilts[i]) * (1.f / scales[i]);
        const float d = sdPolygon(q, kCrystal) * scales[i];
        if (d < best) {
            best = d;
            shade = (q.x < 0 ? 0.35f : 0.75f) + (q.y < -0.68f ? 0.2f : 0.f);
        }
    }
    return {best, shade};
}

ShapeSample splats(Vec2 p) {
    const float a = polar(p);
    // The lobes fade out towards the centre, where the angle they follow is undefined.
    const float r = length(p);
    const float radius =
        0.66f + (0.1f * std::sin(5 * a + 0.5f) + 0.06f * std::sin(11 * a) + 0.04f * std::sin(17 * a + 1.f)) *
                    smoothstep(0.f, 0.3f, r);
    float d = (r - radius) * 0.75f;
    d = std::min(d, sdCircle(p - Vec2{0.78f, -0.45f}, 0.09f));
    d = std::min(d, sdCircle(p - Vec2{-0.7f, 0.62f}, 0.07f));
    d = std::min(d, sdCircle(p - Vec2{0.1f, 0.93f}, 0.05f));
    return {d, kFlat};
}

ShapeSample rings(Vec2 p) {
    const float r = length(p);
    return {std::min(std::abs(r - 0.82f) - 0.11f, std::abs(r - 0.46f) - 0.08f), kFlat};
}

ShapeSample particles(Vec2 p) {
    const float cell = 0.16f;
    const int cx = int(floorOf(p.x / cell)), cy = int(floorOf(p.y / cell));
    float d = 1e9f;
    // Two rings of cells round p's own: far enough that a glow sees the true gaps of the sparse rim.
    for (int j = -2; j <= 2; ++j)
        for (int i = -2; i <= 2; ++i) {
            const int x = cx + i, y = cy + j;
            const Vec2 c{(float(x) + 0.2f + 0.6f * hashUnit(x, y, 7)) * cell,
                         (float(y) + 0.2f + 0.6f * hashUnit(x, y, 8)) * cell};
            const float radius = 0.018f + 0.035f * hashUnit(x, y, 10);
            // Sparser towards the rim, and whole: a particle the rim would cut is left out.
            if (hashUnit(x, y, 9) > 1.1f - length(c) || length(c) + radius > 1.f)
                continue;
            d = std::min(d, sdCircle(p - c, radius));
        }
    // Every particle not measured is at least two cells and its margin away, less its largest radius;
    // all lie within the unit circle.
    return {farDistance(d, cell * 2.2f - 0.053f, length(p) - 1.f), kFlat};
}

// A feather: a smooth vane on a gently curved rachis, one side broader than the other, and a clean
// tapering quill below it. The vane has no split: drawn as an outline, a split read as a stray notch.
ShapeSample feathers(Vec2 p) {
    constexpr float tipY = -0.97f, baseY = 0.6f, quillEnd = 0.98f;
    auto bend = [](float y) {
        const float t = (y - tipY) / (quillEnd - tipY);
        return 0.24f * t * t - 0.12f;
    };
    // Half-width of the vane at height y on either side: rounded at the base, drawn to a soft point.
    auto width = [&](float y, bool broad) {
        const float t = clamp01((y - tipY) / (baseY - tipY));
        const float w = std::pow(std::max(0.f, std::sin(kPi * t)), 0.8f);
        return (broad ? 0.3f : 0.2f) * w;
    };
    const float u = p.x - bend(p.y);
    const bool broad = u < 0;
    const float yc = std::clamp(p.y, tipY, baseY);
    // Each side of the vane measured on its own, the vane where both agree: one distance with no seam
    // along the rachis, where the two widths meet.
    auto side = [&](bool broadSide) {
        const float w = width(yc, broadSide);
        // The outline's slope turns the offset across into a distance: a difference across a span kept
        // within the vane, which moves smoothly with p.
        const float below = std::max(yc - 0.01f, tipY), above = std::min(yc + 0.01f, baseY);
        const float slope =
            (width(above, broadSide) - width(below, broadSide)) / (above - below) +
            0.48f * (yc - tipY) / ((quillEnd - tipY) * (quillEnd - tipY)) * (broadSide ? -1.f : 1.f);
        return ((broadSide ? -u : u) - w) / std::sqrt(1.f + slope * slope);
    };
    const float vane = std::max({side(true), side(false), tipY - p.y, p.y - baseY});
    // The quill: from inside the vane's base to a fine rounded end.
    const float qy = std::clamp(p.y, baseY - 0.25f, quillEnd);
    const float r = mixf(0.03f, 0.016f, clamp01((qy - baseY + 0.25f) / (quillEnd - baseY + 0.25f)));
    const float quill = length(Vec2{p.x - bend(qy), p.y - qy}) - r;
    const float d = std::min(vane, quill);
    // Shade: barbs as soft stripes along their sweep (which runs out towards the tip), lighter along the
    // rachis.
    const float along = p.y + 0.55f * std::abs(u); // constant along a barb
    const float barbs = 0.5f + 0.5f * std::sin(along * 60.f);
    const float rachis = 1.f - smoothstep(0.012f, 0.03f, std::abs(u));
    return {d, clamp01(0.4f + 0.2f * barbs + 0.15f * (broad ? -0.5f : 0.5f) + 0.35f * rachis)};
}

// One stroke of a loaded brush: a full, rounded start on the left, thinning smoothly to a fine dry tail,
// with bristle streaks in its shade.
ShapeSample brushStrokes(Vec2 p) {
    constexpr float from = -0.72f, to = 0.93f;
    auto spineAt = [](float x) {
        const float u = clamp01((x - from) / (to - from));
        return Spine{0.18f * std::sin(x * 1.7f + 0.4f), 0.306f * std::cos(x * 1.7f + 0.4f),
                     0.02f + 0.25f * (1.f - u * u)};
    };
    const Spine s = spineAt(std::clamp(p.x, from, to));
    const int bristle = int(floorOf((p.y - s.centre) / std::max(s.halfWidth, 0.01f) * 7.f));
    return {roundStroke(p, from, to, spineAt), 0.3f + 0.5f * hashUnit(bristle, 2, 5)};
}

ShapeSample cloudForms(Vec2 p) {
    float d = sdCircle(p - Vec2{-0.5f, 0.12f}, 0.36f);
    d = smin(d, sdCircle(p - Vec2{-0.05f, -0.18f}, 0.52f), 0.2f);
    d = smin(d, sdCircle(p - Vec2{0.5f, 0.05f}, 0.4f), 0.2f);
    d = smin(d, sdBox(p - Vec2{0, 0.3f}, {0.75f, 0.18f}, 0.17f), 0.2f);
    // A gently rounded belly, joined to the puffs with a fillet: a straight cut reads as clipped.
    const float belly = length(p - Vec2{0, -2.6f}) - 3.06f;
    return {-smin(-d, -belly, 0.12f), clamp01(0.75f - 0.6f * p.y)};
}

ShapeSample arches(Vec2 p) {
    // Three nested bands, each a half ring on two straight legs that end in rounded feet: a flat cut
    // reads as a clipped shape wherever the element floats or turns.
    constexpr float kLeg = 0.45f, kHalfWidth = 0.1f;
    const Vec2 q = p - Vec2{0, 0.35f};
    float d = 1e9f;
    for (float r : {0.88f, 0.6f, 0.32f}) {
        const float e = q.y <= 0     ? std::abs(length(q) - r)
                        : q.y < kLeg ? std::abs(std::abs(q.x) - r)
                                     : length(Vec2{std::abs(q.x) - r, q.y - kLeg});
        d = std::min(d, e - kHalfWidth);
    }
    return {d, kFlat};
}

ShapeSample fractals(Vec2 p) { // a Sierpinski triangle, four levels deep
    static constexpr Vec2 corners[] = {{0, -1}, {0.866f, 0.5f}, {-0.866f, 0.5f}};
    float scale = 1;
    for (int level = 0; level < 4; ++level) {
        int nearest = 0;
        for (int i = 1; i < 3; ++i)
            if (dot(p - corners[i], p - corners[i]) < dot(p - corners[nearest], p - corners[nearest]))
                nearest = i;
        p = p * 2.f - corners[nearest];
        scale *= 2;
    }
    return {sdTriangle(p, 0.9f) / scale, kFlat};
}

// A gear of ten teeth that taper from root to tip, as cut teeth do, filleted into the rim.
ShapeSample gears(Vec2 p) {
    static constexpr std::array<Vec2, 4> kTooth = {
        {{0.6f, -0.12f}, {0.9f, -0.07f}, {0.9f, 0.07f}, {0.6f, 0.12f}}};
    const float r = length(p), f = foldAngle(polar(p), 10);
    const Vec2 q{r * std::cos(f), r * std::sin(f)}; // p turned into its own tooth's frame
    const float tooth = sdPolygon(q, kTooth) - 0.02f;
    const float gear = smin(sdCircle(p, 0.68f), tooth, 0.05f);
    return {std::max(gear, 0.26f - r), r < 0.62f ? 0.4f : 0.6f};
}

ShapeSample shards(Vec2 p) {
    static constexpr std::array<Vec2, 4> kShard = {
        {{-0.18f, -1}, {0.42f, 0.15f}, {0.12f, 1}, {-0.4f, 0.28f}}};
    return {sdPolygon(p, kShard), p.x < 0.1f * p.y ? 0.35f : 0.75f};
}

ShapeSample plumes(Vec2 p) {
    // A rising column, drawn along y (the spine's "x" here), swelling in the middle and rounded at both ends.
    const Vec2 q{p.y, p.x};
    const float d = roundStroke(q, -0.9f, 0.95f, [](float y) {
        const float t = clamp01((1.f - y) * 0.5f); // 0 at the bottom, 1 at the top
        return Spine{0.28f * std::sin(y * 2.6f + 0.6f), 0.728f * std::cos(y * 2.6f + 0.6f),
                     0.04f + 0.34f * t * (1.15f - t)};
    });
    return {d * 0.8f, 0.4f + 0.5f * clamp01((1.f - p.y) * 0.5f)};
}

ShapeSample cubes(Vec2 p) {
    const float d = sdHexagon(p, 0.86f);
    float shade = p.x < 0 ? 0.55f : 0.3f;
    if (p.y < -std::abs(p.x) * 0.57735f)
        shade = 0.95f;
    return {d, shade};
}

ShapeSample hearts(Vec2 p) {
    return {sdHeart(p), kFlat};
}

ShapeSample swirls(Vec2 p) {
    const float r = std::max(length(p), 1e-4f), a = polar(p);
    const float growth = 0.22f, arms = 2.f;
    const float u = std::log(r) / growth - a;
    const float f = std::abs(fract(u * arms / kTau + 0.5f) - 0.5f) * (kTau / arms) * growth * r;
    const float d = f - 0.085f * r;
    return {std::max(std::max(d, r - 0.98f), 0.05f - r), clamp01(r)};
}

ShapeSample flames(Vec2 p) {
    const Vec2 q{p.x + 0.12f * std::sin(p.y * 4.f) * (1.f - p.y) * 0.5f, p.y};
    const float d = sdUnevenCapsule(Vec2{q.x, -(q.y - 0.45f)}, 0.5f, 0.03f, 1.4f);
    const float inner = sdUnevenCapsule(Vec2{q.x, -(q.y - 0.55f)}, 0.26f, 0.02f, 0.8f);
    return {d, inner < 0 ? 0.95f : 0.45f};
}

ShapeSample prisms(Vec2 p) {
    const float d = sdTriangle(p, 1.f);
    const Vec2 c{0, 0.1f};
    const float a = polar(p - c);
    const float shade =
        (a > -kPi / 2 && a < kPi / 6) ? 0.8f : (a >= kPi / 6 && a < 5 * kPi / 6 ? 0.35f : 0.55f);
    return {d, shade};
}

ShapeSample blocks(Vec2 p) {
    const float d = sdBox(p, {0.78f, 0.78f}, 0.12f);
    const float bevel = clamp01(-d / 0.14f);
    const float side = p.y < -std::abs(p.x) ? 0.9f : (p.x > std::abs(p.y) ? 0.35f : 0.6f);
    return {d, mixf(side, 0.6f, bevel)};
}

ShapeSample diamonds(Vec2 p) {
    const Vec2 q{std::abs(p.x), std::abs(p.y)};
    const float d = (q.x * 1.f + q.y * 0.68f - 0.68f) / std::sqrt(1.f + 0.68f * 0.68f);
    return {d, (p.x < 0) == (p.y < 0) ? 0.8f : 0.4f};
}

ShapeSample arrows(Vec2 p) {
    static constexpr std::array<Vec2, 7> kArrow = {
        {{0, -1}, {0.72f, -0.2f}, {0.24f, -0.2f}, {0.24f, 1}, {-0.24f, 1}, {-0.24f, -0.2f}, {-0.72f, -0.2f}}};
    return {sdPolygon(p, kArrow), kFlat};
}

ShapeSample leaves(Vec2 p) {
    const Vec2 q = rotate(p, 0.5f);
    const float leaf = sdVesica(q, 0.98f, 0.6f);
    const float rib = std::abs(q.x) - 0.018f;
    const float veins = std::abs(fract((q.y - std::abs(q.x) * 0.8f) * 4.5f) - 0.5f) * 0.22f - 0.012f;
    const float cut = std::max(std::min(rib, veins), leaf + 0.05f); // only where the leaf is deep enough
    return {std::max(leaf, -cut), q.x < 0 ? 0.45f : 0.65f};
}

ShapeSample zigzags(Vec2 p) {
    // Three polylines, measured segment by segment: exact at the corners, which a stroke along a spine
    // with a sudden turn in slope is not. Corners fall where the slope turns, every third of a unit.
    constexpr std::array<float, 8> kXs = {-1.f, -5.f / 6, -0.5f, -1.f / 6, 1.f / 6, 0.5f, 5.f / 6, 1.f};
    float d = 1e9f;
    for (int i = 0; i < 3; ++i) {
        const float y0 = -0.5f + 0.5f * float(i);
        auto at = [&](float x) {
            return Vec2{x, y0 + (std::abs(fract(x * 1.5f + 0.25f) - 0.5f) * 4.f - 1.f) * 0.18f};
        };
        for (std::size_t k = 1; k < kXs.size(); ++k)
            d = std::min(d, sdSegment(p, at(kXs[k - 1]), at(kXs[k])));
    }
    return {d - 0.075f, kFlat};
}

ShapeSample teardrops(Vec2 p) {
    return {sdUnevenCapsule(Vec2{p.x, -(p.y - 0.38f)}, 0.58f, 0.02f, 1.32f),
            clamp01(0.8f - 0.4f * (p.x + p.y))};
}

ShapeSample mandalas(Vec2 p) {
    const float r = length(p), a = polar(p);
    const float petalAngle = foldAngle(a, 10);
    const Vec2 petal{r * std::cos(petalAngle) - 0.62f, r * std::sin(petalAngle)};
    float d = sdVesica(Vec2{petal.y, petal.x}, 0.3f, 0.2f);
    const float innerAngle = foldAngle(a + kPi / 10.f, 10);
    const Vec2 small{r * std::cos(innerAngle) - 0.36f, r * std::sin(innerAngle)};
    d = std::min(d, sdVesica(Vec2{small.y, small.x}, 0.17f, 0.11f));
    d = std::min(d, sdCircle(p, 0.17f));
    d = std::min(d, std::abs(r - 0.93f) - 0.03f);
    const float dotAngle = foldAngle(a, 20);
    d = std::min(d, sdCircle(Vec2{r * std::cos(dotAngle) - 0.93f, r * std::sin(dotAngle)}, 0.055f));
    return {d, r < 0.5f ? 0.75f : 0.45f};
}

ShapeSample bubbles(Vec2 p) {
    const float r = length(p);
    const float rim = std::abs(r - 0.92f) - 0.05f;
    const float shine = sdCircle(p - Vec2{-0.4f, -0.42f}, 0.13f);
    return {std::min(rim, shine), shine < 0 ? 1.f : 0.55f};
}

ShapeSample bolts(Vec2 p) {
    static constexpr std::array<Vec2, 7> kBolt = {{{0.2f, -1},
                                                   {-0.5f, 0.12f},
                                                   {-0.04f, 0.12f},
                                                   {-0.24f, 1},
                                                   {0.52f, -0.18f},
                                                   {0.06f, -0.18f},
                                                   {0.42f, -1}}};
    return {sdPolygon(p, kBolt), p.x < 0 ? 0.65f : 0.45f};
}

ShapeSample rays(Vec2 p) {
    const float r = length(p);
    const float a = foldAngle(polar(p), 12);
    const float wedge = std::abs(a) * r - 0.11f * r;
    float d = std::max(std::max(wedge * 0.9f, r - 1.f), 0.3f - r);
    d = std::min(d, sdCircle(p, 0.22f));
    return {d, kFlat};
}

ShapeSample ribbons(Vec2 p) {
    // A streamer: the band narrows smoothly where it turns edge-on and tapers to fine points at both ends.
    const float d = roundStroke(p, -0.95f, 0.95f, [](float x) {
        const float twist = std::cos(x * 3.2f + 0.5f);
        const float ends = 1.f - std::pow(x / 0.95f, 4.f);
        return Spine{0.28f * std::sin(x * 2.6f), 0.73f * std::cos(x * 2.6f),
                     0.012f + (0.045f + 0.15f * std::sqrt(twist * twist + 0.03f)) * ends};
    });
    return {d, std::cos(p.x * 3.2f + 0.5f) > 0 ? 0.75f : 0.4f};
}

ShapeSample flakes(Vec2 p) {
    const float r = length(p), a = foldAngle(polar(p), 6);
    Vec2 q{r * std::cos(a), std::abs(r * std::sin(a))};
    float d = sdSegment(q, {0, 0}, {0.95f, 0}) - 0.055f;
    for (float at : {0.42f, 0.68f}) {
        const float len = at < 0.5f ? 0.3f : 0.2f;
        d = std::min(d, sdSegment(q, {at, 0}, {at + len * 0.5f, len * 0.866f}) - 0.045f);
    }
    d = std::min(d, sdHexagon(p, 0.16f));
    return {d, kFlat};
}

using ShapeFn = ShapeSample (*)(Vec2);
constexpr ShapeFn kShapes[] = {
    circles,    lines,  triangles, spirals,  waves,  spheres, polygons,  blobs,     dots,
    stripes,    grids,  stars,     crystals, splats, rings,   particles, feathers,  brushStrokes,
    cloudForms, arches, fractals,  gears,    shards, plumes,  cubes,     hearts,    swirls,
    flames,     prisms, blocks,    diamonds, arrows, leaves,  zigzags,   teardrops, mandalas,
    bubbles,    bolts,  rays,      ribbons,  flakes,
};
static_assert(std::size(kShapes) == 41);

} // namespace

ShapeSample elementShape(int element, Vec2 p) {
    return kShapes[element](p);
}

} // namespace orvanel::render
