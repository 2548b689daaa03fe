// Styles Fluid to Blur.
#include "styles.h"
#include "wallpaper_choices.h"

#include <array>

namespace orvanel::render::styles {

namespace {

// Flat hard-edged figures for Geometric, each a signed distance in layout units.
struct Figure {
    enum Kind { Disc, Rings, Stripes, Triangle, Dots, HalfDisc } kind;
    Vec2 centre;
    float size;   // radius, or half the side
    float angle;  // rotation in radians
    float detail; // ring or stripe spacing, or dot pitch
    Rgb color;
    bool shadow;
    int count = 0; // rings
    Vec2 undo{
        1, 0}; // cosine and sine of -angle, set by prepare() so the per-pixel distance needs no trigonometry

    float reach = 1e9f; // no part lies further than this from the centre

    void prepare() {
        undo = {std::cos(-angle), std::sin(-angle)};
        reach = kind == Rings ? size + float(count) * detail : 1.6f * size;
    }

    float distance(Vec2 p) const {
        const Vec2 d = p - centre;
        const Vec2 local{undo.x * d.x - undo.y * d.y, undo.y * d.x + undo.x * d.y};
        switch (kind) {
        case Disc:
            return length(local) - size;
        case HalfDisc: // the upper half, standing on its flat side
            return std::max(length(local) - size, local.y);
        case Rings: {
            const float r = length(local);
            const float k = std::clamp(std::round((r - size) / detail), 0.f, float(count - 1));
            // Half rings, cut square across the disc's middle: whole circles round a disc read as an app's
            // icon.
            return std::max(std::abs(r - size - k * detail) - 0.16f * detail, local.y);
        }
        case Stripes: {
            const float box = std::max(std::abs(local.x) - size, std::abs(local.y) - 0.6f * size);
            const float u = local.x / detail;
            return std::max(box, (std::abs(u - std::round(u)) - 0.22f) * detail);
        }
        case Triangle: {
            // Equilateral, circumradius size, apex up before rotation.
            const float k = std::sqrt(3.f);
            const Vec2 q{std::abs(local.x), local.y};
            return std::max(q.x * k * 0.5f + q.y * 0.5f, -q.y) - 0.5f * size;
        }
        case Dots: {
            const float n = std::floor(size / detail);
            const Vec2 cell{std::clamp(std::round(local.x / detail), -n, n),
                            std::clamp(std::round(local.y / detail), -n, n)};
            return length(local - cell * detail) - 0.28f * detail;
        }
        }
        return 1e9f;
    }
};

// A motif's distance eased into its bounding-disc estimate just before the motif switches to that
// estimate (at 1.6 radii), so a wide glow shows no ring where the two differ.
float softDistance(const Motif& m, Vec2 p) {
    const float r = length(p - m.centre);
    const float bound = r - 1.05f * m.radius;
    const float ease = smoothstep(1.3f * m.radius, 1.58f * m.radius, r);
    return ease >= 1.f ? bound : mixf(m.at(p).distance, bound, ease);
}

// The palette's accent, mirrored about a hue of the picture's own when it falls among the yellow-greens.
Lch accentClearOfOlive(const Palette& pal, float mirrorHue) {
    Lch a = toOklch(pal.accent());
    if (a.h > 80.f && a.h < 135.f)
        a.h = 2.f * mirrorHue - a.h;
    return a;
}

// Deep tones of yellow and yellow-green sink to olive and mustard: turned towards amber and made purer as
// they darken, they stay rich; yellow-greens turn the other way, towards a clear green. Other hues pass
// unchanged. The turn eases in and out over its hue, chroma and lightness limits: a ground whose colours
// run smoothly across them, cut off sharply, showed a hard-edged disc or ring in an even wash.
Rgb unmuddy(Rgb c) {
    Lch l = toOklch(c);
    const float gate = smoothstep(0.02f, 0.04f, l.C) * smoothstep(62.f, 72.f, l.h) *
                       (1.f - smoothstep(132.f, 142.f, l.h)) * (1.f - smoothstep(0.82f, 0.88f, l.L));
    if (gate <= 0.f)
        return c;
    // Towards amber below the yellow-greens, towards a clear green among them, blended between the two.
    const float amber = clamp01((0.85f - l.L) / 0.3f) * (1.f - smoothstep(105.f, 130.f, l.h));
    const float green = clamp01((0.8f - l.L) / 0.3f);
    const float towardsGreen = smoothstep(104.f, 120.f, l.h);
    const float h = mixf(mixf(l.h, 68.f, 0.7f * amber), mixf(l.h, 150.f, 0.5f * green), towardsGreen);
    const float chroma = l.C * mixf(1.f + 0.25f * amber, 1.f + 0.15f * green, towardsGreen);
    l.h = mixf(l.h, h, gate);
    l.C = mixf(l.C, chroma, gate);
    return fromOklch(l);
}

} // namespace

void fluid(Scene& scene) {
    const Palette& pal = scene.palette;
    Canvas& canvas = scene.canvas;
    Rng& rng = scene.rng;
    Motif hero = scene.hero(rng.range(0.3f, 0.38f));
    // Its outline is read per pixel, up to three times, wherever the paint is held to it: on smaller frames
    // too it is laid on a grid once (a cell of two pixels is fine enough, since the hold is smooth).
    if (!hero.grid)
        hero.grid = std::make_shared<const ShapeGrid>(
            shapeGrid(hero.element, hero.radius * 0.5f * canvas.unitPx, canvas.threads));
    const std::uint32_t ns = scene.noiseSeed;
    const bool dark = pal.isDarkGround(), white = pal.isLightGround();
    // An acrylic pour: a handful of paint layers in broad flowing bodies, crisp edges where they meet, a thin
    // lacing of light along every edge, under a glossy coat.
    const float scale = rng.range(0.55f, 0.85f);
    const float stretchAngle = rng.range(0.f, kPi);
    const Vec2 flowAlong{std::cos(stretchAngle), std::sin(stretchAngle)};
    const Vec2 offset{rng.range(0.f, 40.f), rng.range(0.f, 40.f)};
    constexpr int kLayers = 5;
    // Where each layer ends on the flow value: broad grounds, one narrow bright layer between them.
    const float widths[kLayers] = {rng.range(0.26f, 0.34f), rng.range(0.14f, 0.2f), rng.range(0.07f, 0.1f),
                                   rng.range(0.1f, 0.14f), 1.f};
    float ends[kLayers];
    for (int k = 0; k < kLayers; ++k)
        ends[k] = std::min(1.f, (k == 0 ? 0.f : ends[k - 1]) + widths[k]);
    ends[kLayers - 1] = 1.f;
    // The layers repeat along the flow, so every part of the sheet is crossed by several of them rather
    // than left in one broad ground.
    const float cycles = rng.range(1.4f, 1.9f), phase = rng.range(0.f, 1.f);
    const int heroLayer = 2;
    // The flow value (before the repeat) that falls in the middle of the element's layer.
    Rgb layer[kLayers];
    Rgb lace, laceAlt;
    if (dark) {
        // True black paint; the light lives only in the veins between the layers.
        // Two neighbouring hues for the veins, so they read as coloured light rather than grey.
        const float hue = rng.range(0.f, 360.f),
                    step = rng.range(35.f, 70.f) * (rng.unit() < 0.5f ? -1.f : 1.f);
        lace = fromOklch({0.8f, 0.11f, hue});
        laceAlt = fromOklch({0.9f, 0.07f, hue + step});
        // The paint itself is deep colour in the veins' hues, some bodies near black, so the sheet stays
        // dark but reads as poured paint rather than lines on black.
        // The element's layer is the lightest and most tinted body, so it reads as the focus rather than
        // one more murky shape.
        // The pale band a pearl paint, so the pour has a light to hold against the dark ones.
        const float lift[kLayers] = {0.1f, rng.range(0.24f, 0.3f), 0.62f, rng.range(0.18f, 0.23f), 0.13f};
        // Tinted, not saturated: Black stays a neutral choice, its colour carried by the veins.
        const float chroma[kLayers] = {0.008f, 0.03f, 0.045f, 0.025f, 0.01f};
        const float hues[kLayers] = {hue, hue, hue + step, hue + 0.5f * step, hue + step};
        for (int k = 0; k < kLayers; ++k) {
            // Deep yellows and oranges turn to olive and mud: those bodies take the opposite hue instead.
            const float h = std::fmod(hues[k] + 720.f, 360.f);
            layer[k] = fromOklch({lift[k], chroma[k], h > 40.f && h < 165.f ? h + 180.f : h});
        }
    } else if (white) {
        const float w[kLayers] = {0.f, 0.14f, 0.5f, 0.05f, 0.3f};
        for (int k = 0; k < kLayers; ++k)
            layer[k] = pal.tone(w[k]);
        lace = pal.tone(0.9f);
        laceAlt = pal.tone(0.95f);
    } else if (pal.isRainbow()) {
        // Five paints poured together, each its own hue in order round the wheel: the broad grounds deep, the
        // narrow bands luminous, the element's a pearl with a breath of its hue; the finish turns them only a
        // little, so each paint keeps its colour rather than the sheet becoming a hue wheel.
        const float hue = toOklch(pal.tone(0.5f)).h + rng.range(-20.f, 20.f);
        const float L[kLayers] = {0.24f, 0.62f, 0.9f, 0.72f, 0.32f};
        const float C[kLayers] = {0.07f, 0.14f, 0.05f, 0.14f, 0.09f};
        for (int k = 0; k < kLayers; ++k)
            layer[k] = fromOklch({L[k], C[k], hue + 36.f * float(k)});
        lace = Rgb{0.97f, 0.96f, 0.93f};
        laceAlt = fromOklch({0.85f, 0.08f, hue + 72.f});
    } else {
        const float deep = rng.range(0.12f, 0.2f);
        const float w[kLayers] = {deep, rng.range(0.4f, 0.5f), 1.f, rng.range(0.68f, 0.78f), deep + 0.18f};
        for (int k = 0; k < kLayers; ++k)
            layer[k] = pal.tone(w[k]);
        layer[heroLayer] = pal.tone(0.88f);
        // Deep yellows sink to mustard and olive: the dark bodies are warmed towards amber and kept clear.
        for (int k = 0; k < kLayers; ++k) {
            Lch c = toOklch(layer[k]);
            if (c.h > 70.f && c.h < 115.f && c.L < 0.8f) {
                const float depth = smoothstep(0.8f, 0.55f, c.L);
                c.h -= 14.f * depth;
                c.C *= 1.f + 0.25f * depth;
                layer[k] = fromOklch(c);
            }
            // Pale browns and tans fade to a dusty beige and the deep ones to mud: warm, weak hues are made
            // purer, caramel and copper rather than milky coffee.
            // Deep yellow-greens read as olive: turned a little towards emerald.
            if (c.h > 115.f && c.h < 140.f && c.L < 0.65f) {
                const float depth = smoothstep(0.65f, 0.4f, c.L);
                c.h += 14.f * depth;
                c.C *= 1.f + 0.15f * depth;
                layer[k] = fromOklch(c);
            }
            if (c.h > 15.f && c.h < 70.f && c.C < 0.12f) {
                c.C = std::min(0.12f, c.C * 1.35f);
                layer[k] = fromOklch(c);
            }
        }
        // Several paints poured together, not one hue in many strengths: the element's band a white paint
        // with a breath of the colour, and one band the accent, mixed with a little of the colour so it sits
        // in the pour rather than on it.
        layer[heroLayer] = mix(pal.tone(0.88f), Rgb{1, 1, 1}, 0.3f);
        layer[3] = unmuddy(mix(pal.accent(), layer[3], 0.3f));
        lace = mix(pal.tone(1.f), Rgb{1, 1, 1}, 0.5f);
        laceAlt = pal.tone(0.85f);
    }
    // The flow: fBm warped twice and drawn out along one direction, smooth enough for a coarse grid; the
    // element holds one layer, its edge nudged by the flow so the paint seems to have run around it.
    // Small frames (previews) take a finer grid: their cells would otherwise be coarse in the design and
    // the edges traced from them would kink.
    // The free flow and, for the element, the value it holds and the nudge of its edge; the element's own
    // outline is worked out per pixel from these, so its edges stay crisp however coarse the grid.
    struct FlowCell {
        float free, held, nudgeX, nudgeY;
        float rough; // the element's distance at the grid's own points: where it is plainly far or deep
    };
    // Held a little outside the element's outline, where its distance is rounded: the paint runs round the
    // corners of the shape instead of keeping them, and wanders with the flow.
    constexpr float kHold = 0.04f;
    // Elements of many small drops run together in the pour into one pool: each drop ringed on its own reads
    // as a rash, not as paint.
    static const int kParticles = choices::indexOf(choices::kElements, "Particles"),
                     kDots = choices::indexOf(choices::kElements, "Dots");
    const float pooled =
        hero.element == kParticles || hero.element == kDots ? 0.065f * hero.radius / 0.33f : 0.f;
    // The comb's reach round the outline: the paint follows the shape for a ring or two, then runs free.
    constexpr float kComb = 0.15f;
    const float heroReach = 1.05f * hero.radius + kHold + kComb + 0.01f;
    // The element's layers run outwards from its outline at this many whole cycles per layout unit.
    const float rings = rng.range(4.5f, 6.f);
    // Inside, finer marbling: this many cycles of the fine flow, veins of a contrasting paint between.
    const float cyclesIn = rng.range(6.f, 8.f);
    // The sheet's own coordinates: drawn out along the flow.
    auto sheetAt = [&](Vec2 p) {
        const Vec2 a{dot(p, flowAlong), flowAlong.x * p.y - flowAlong.y * p.x};
        return Vec2{a.x * 0.6f, a.y * 1.4f} * scale + offset;
    };
    // The fine flow inside the element, warped by the sheet's own warp r; it bends within a grid cell, so
    // it is worked out per pixel where it shows.
    auto fineAt = [&](Vec2 s, Vec2 r) {
        return fbm(Vec2{s.y * 3.f, s.x * 2.f} + r * 1.2f + Vec2{3.1f, 7.7f}, 2, ns + 5);
    };
    const auto flow =
        makeField<FlowCell>(canvas, canvas.unitPx < 0.7f * kReferenceUnitPx ? 2 : 4, [&](Vec2 p) {
            const Vec2 s = sheetAt(p);
            const Vec2 q{fbm(s, 3, ns), fbm(s + Vec2{5.2f, 1.3f}, 3, ns)};
            const Vec2 r{fbm(s + q * 3.5f + Vec2{1.7f, 9.2f}, 3, ns + 1),
                         fbm(s + q * 3.5f + Vec2{8.3f, 2.8f}, 3, ns + 1)};
            // Eased rather than clipped at its extremes, so no broad stretch of the sheet is left in one flat
            // ground.
            const float f = fbm(s + r * 3.f, 3, ns + 2);
            const float v = 0.7f * smoothstep(0.24f, 0.76f, f) + 0.3f * (f - 0.24f) / 0.52f;
            // The flow runs on above the clock (its colours are quietened when drawn): holding it to one
            // value there would leave a straight edge where the hold ends.
            const Vec2 nudge = (r - Vec2{0.5f, 0.5f}) * 0.1f, rel = p - hero.centre;
            const float rough =
                dot(rel, rel) > heroReach * heroReach ? 1.f : hero.at(p + nudge).distance - pooled;
            // Combed round the element: near its outline the layers follow it ring after ring, as a comb
            // drawn round a shape in a marbling bath leaves them, easing back into the free flow further out.
            const float comb = 1.f - smoothstep(0.f, kComb, rough);
            const float combed = (ends[heroLayer] - phase + std::max(0.f, rough) * rings) / cycles;
            // Inside, the pour's own flow drawn finer and turned, so the element is marbled, not a flat pool.
            const float fine = fineAt(s, r);
            return FlowCell{mixf(v, combed, comb), fine, nudge.x, nudge.y, rough};
        });
    // Between the grid's points the distance is off by no more than a cell or two: only near the hold's
    // band is it worked out exactly.
    const float roughMargin = 3.f / flow.unitPx;
    auto flowAt = [&](Vec2 p) { return flow.sample(p).free; };
    // The glossy coat: a soft highlight where the flow's surface turns towards a light above and to one side.
    const float lightAngle = rng.range(-2.4f, -0.7f);
    const Vec2 lightDir{std::cos(lightAngle), std::sin(lightAngle)};
    // Worked out over a wide step, so it follows the broad forms and not every edge.
    const auto sheen = makeField<float>(canvas, 8, [&](Vec2 p) {
        const float h = 0.05f;
        const Vec2 g{flowAt(p + Vec2{h, 0}) - flowAt(p - Vec2{h, 0}),
                     flowAt(p + Vec2{0, h}) - flowAt(p - Vec2{0, h})};
        const float facing = dot(g, lightDir) / (2.f * h) * 0.05f;
        return smoothstep(0.f, 1.2f, facing) * scene.calm(p);
    });
    const float detail = canvas.unitPx / canvas.detailUnitPx(); // pixels per reference pixel
    const float laceWidth = 0.9f * detail;
    // On frames smaller than the reference a line a pixel wide would cover more of the design than it
    // should, so it is drawn fainter there, as its true share of the pixel.
    const float thin = std::clamp(canvas.unitPx / (0.6f * kReferenceUnitPx), 0.25f, 1.f);
    const Rgb quiet = layer[0];
    // The veins inside the element: a share of the fine flow's cycle in a paint set against the element's.
    constexpr float kVein = 0.32f;
    const Rgb veinPaint = white ? layer[0] : layer[3];
    auto layerOf = [&](float v) {
        int k = 0;
        while (k < kLayers - 1 && v >= ends[k])
            ++k;
        return k;
    };
    // Each column's and row's place on the two fields worked out once; the flow's slope over a pixel is
    // read from the same four corners as its value (the bilinear patch's own gradient), not from two more
    // samples.
    std::vector<Field<FlowCell>::Step> flowColumns(std::size_t(canvas.width));
    std::vector<Field<float>::Step> sheenColumns(std::size_t(canvas.width));
    for (int x = 0; x < canvas.width; ++x) {
        flowColumns[std::size_t(x)] = flow.step(canvas.columnX[std::size_t(x)], flow.width);
        sheenColumns[std::size_t(x)] = sheen.step(canvas.columnX[std::size_t(x)], sheen.width);
    }
    const float cellsPerPixel = flow.unitPx / canvas.unitPx;
    // A satin coat rather than a wet shine: a glossy sheet reads as liquid, not as poured paint.
    const Rgb glossColor = dark ? pal.glow(0.2f) * 0.06f : Rgb{1, 1, 1} * (white ? 0.08f : 0.14f);
    // Cells: round openings where a lower layer has risen through the one on top, each ringed by a thread
    // of lacing and stretched a little along the flow, as silicone leaves them in a pour. Laid on a jittered
    // grid, each whole inside one layer (never cut by an edge), few large and many small, none in the
    // clock's area.
    struct Cell {
        Vec2 at;
        float radius;
        int fill, layer; // the risen layer, and the layer it rose through
        bool live;
    };
    const float cellSpacing = rng.range(0.075f, 0.095f);
    const Vec2 clusterOffset{rng.range(0.f, 30.f), rng.range(0.f, 30.f)};
    const int cellColumns = int(scene.extent().x / cellSpacing) + 3,
              cellRows = int(scene.extent().y / cellSpacing) + 3;
    const float ringHalf = 0.7f / canvas.detailUnitPx();
    constexpr float kStretch = 1.f / 1.4f; // cells drawn out along the flow
    std::vector<Cell> cells(std::size_t(cellColumns) * cellRows);
    for (int y = 0; y < cellRows; ++y)
        for (int x = 0; x < cellColumns; ++x) {
            const int gx = x - 1, gy = y - 1;
            const std::uint32_t cs = ns ^ 0xce11u;
            const Vec2 at{(float(gx) + 0.15f + 0.7f * hashUnit(gx, gy, cs)) * cellSpacing,
                          (float(gy) + 0.15f + 0.7f * hashUnit(gx, gy, cs + 1)) * cellSpacing};
            // Cells gather in clusters, where they grow until they nearly touch and the lacing between them
            // becomes a web; elsewhere a few small ones.
            // Fewer and smaller clusters: cells everywhere leave the eye nowhere to rest.
            const float cluster = smoothstep(0.48f, 0.66f, fbm(at * 2.4f + clusterOffset, 2, ns + 7));
            const float size = hashUnit(gx, gy, cs + 2);
            const float radius =
                cellSpacing * (0.13f + 0.1f * size * size * size + 0.27f * cluster * (0.6f + 0.4f * size));
            const float h = 0.25f * radius;
            const float w = flowAt(at);
            const float slope = cycles *
                                length(Vec2{flowAt(at + Vec2{h, 0}) - flowAt(at - Vec2{h, 0}),
                                            flowAt(at + Vec2{0, h}) - flowAt(at - Vec2{0, h})}) /
                                (2.f * h);
            const float v = fract(w * cycles + phase);
            const int k = layerOf(v);
            const float gap = std::min(v - (k == 0 ? 0.f : ends[k - 1]), ends[k] - v);
            // Clear of its layer's edges, and of the element's outline, which the hold moves off the flow's.
            const bool room =
                gap > slope * (radius + 4.f * ringHalf) * 1.2f &&
                hero.at(at).distance - pooled > 1.5f * radius + kHold + kComb &&
                std::min({at.x, at.y, scene.extent().x - at.x, scene.extent().y - at.y}) > radius / kStretch;
            const bool live = hashUnit(gx, gy, cs + 3) < 0.04f + 0.9f * cluster && room &&
                              scene.calm(at - Vec2{0, radius}) > 0.95f;
            // The risen paint is a clearly different layer: two along, or the bright one.
            const int fill = k == heroLayer                    ? (k + 2) % kLayers
                             : hashUnit(gx, gy, cs + 4) < 0.5f ? heroLayer
                                                               : (k + 2) % kLayers;
            cells[std::size_t(y) * cellColumns + x] = {at, radius, fill, k, live};
        }
    // For each square of the grid, the few cells whose disc and ring reach into it: most squares hold none,
    // so most pixels test nothing.
    constexpr int kPerSquare = 6;
    struct Square {
        int count = 0;
        std::array<int, kPerSquare> cells{};
    };
    std::vector<Square> squares(cells.size());
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const Cell& cell = cells[i];
        if (!cell.live)
            continue;
        const float reach = (cell.radius + 6.f * ringHalf) / kStretch;
        const int x0 = std::clamp(int((cell.at.x - reach) / cellSpacing) + 1, 0, cellColumns - 1),
                  x1 = std::clamp(int((cell.at.x + reach) / cellSpacing) + 1, 0, cellColumns - 1),
                  y0 = std::clamp(int((cell.at.y - reach) / cellSpacing) + 1, 0, cellRows - 1),
                  y1 = std::clamp(int((cell.at.y + reach) / cellSpacing) + 1, 0, cellRows - 1);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                Square& square = squares[std::size_t(y) * cellColumns + x];
                if (square.count < kPerSquare)
                    square.cells[std::size_t(square.count++)] = int(i);
            }
    }
    parallelRows(canvas.threads, canvas.height, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const float py = canvas.rowY(y);
            const auto fy = flow.step(py, flow.height);
            const auto sy = sheen.step(py, sheen.height);
            const FlowCell* top = &flow.values[std::size_t(fy.low) * flow.width];
            const FlowCell* bottom = &flow.values[std::size_t(fy.high) * flow.width];
            const float calm = scene.calm({0.5f * scene.extent().x, py});
            const float laceCalm = (0.4f + 0.6f * calm) * thin;
            const float haloCalm = 0.15f * (0.3f + 0.7f * calm) * thin;
            const float settle = 0.72f * (1.f - calm);
            Rgb* out = &canvas.at(0, y);
            for (int x = 0; x < canvas.width; ++x) {
                const auto fx = flowColumns[std::size_t(x)];
                // The bilinear patch's value and its change over a pixel, for the free flow and the held
                // value.
                auto patch = [&](auto member, float& value, float& gx, float& gy) {
                    const float a = top[fx.low].*member, b = top[fx.high].*member,
                                cc = bottom[fx.low].*member, d = bottom[fx.high].*member;
                    const float upper = a + (b - a) * fx.t, lowerRow = cc + (d - cc) * fx.t;
                    value = upper + (lowerRow - upper) * fy.t;
                    gx = ((b - a) + ((d - cc) - (b - a)) * fy.t) * cellsPerPixel;
                    gy = (lowerRow - upper) * cellsPerPixel;
                };
                // The paint for a flow value and its change over a pixel: the layer, its edges and lacing.
                auto paint = [&](float w, float gx, float gy) {
                    const float slope = cycles * std::max(1e-6f, std::sqrt(gx * gx + gy * gy));
                    const float v = fract(w * cycles + phase);
                    const int k = layerOf(v);
                    const float lo = k == 0 ? 0.f : ends[k - 1], hi = ends[k];
                    // Distance in pixels to the nearer edge of this layer, and the layer beyond it.
                    const bool lower = v - lo < hi - v;
                    const float gap = lower ? v - lo : hi - v;
                    const float edgePx = gap / slope;
                    const int beyond = (lower ? k + kLayers - 1 : k + 1) % kLayers;
                    // Where the flow barely changes an edge has no clear line, so none is drawn there (no
                    // smears).
                    const float definite = smoothstep(0.3e-3f, 1.2e-3f, slope * detail);
                    // Paint thins towards its edge, a little deeper in tone there: each body has some volume.
                    Rgb c = mix(layer[k] * (dark ? 0.75f : 0.94f), layer[k],
                                1.f - (1.f - smoothstep(0.f, 18.f * detail, edgePx)) * definite);
                    // Anti-aliased edge; where the flow is nearly flat the edge is let soften over a band
                    // instead of stepping along the grid.
                    const float flatFloor = 1.2e-3f / detail;
                    const float aaPx = gap / std::max(slope, flatFloor);
                    c = mix(c, layer[beyond], clamp01(0.5f - aaPx));
                    // The lacing along every edge between layers, the element's own in the second colour.
                    const bool heroEdge = k == heroLayer || beyond == heroLayer;
                    // Lacing where paints meet the pale band only: a line on every edge reads as a contour
                    // map.
                    const float laceCover =
                        clamp01(laceWidth + 0.5f - edgePx) * laceCalm * definite * (heroEdge ? 1.f : 0.25f);
                    const Rgb laceColor = heroEdge ? laceAlt : lace;
                    if (dark) {
                        // Veins of light on black: a hot thread with a soft halo.
                        const float halo = std::exp(-edgePx / (2.5f * detail)) * haloCalm * definite;
                        c = screen(c, laceColor * std::min(1.f, laceCover + halo));
                    } else {
                        c = mix(c, laceColor, 0.85f * laceCover);
                    }
                    return c;
                };
                // Inside the element: the fine flow in two paints, the element's own and veins of a
                // contrasting one, a thread of lacing along each vein.
                auto marbled = [&](float w, float gx, float gy) {
                    const float slope = cyclesIn * std::max(1e-6f, std::sqrt(gx * gx + gy * gy));
                    const float u = fract(w * cyclesIn + phase);
                    const bool inVein = u < kVein;
                    const float gap = inVein ? std::min(u, kVein - u) : std::min(u - kVein, 1.f - u);
                    const float definite = smoothstep(0.3e-3f, 1.2e-3f, slope * detail);
                    const float edgePx = gap / std::max(slope, 1.2e-3f / detail);
                    Rgb c = inVein ? veinPaint : layer[heroLayer];
                    c = mix(c, inVein ? layer[heroLayer] : veinPaint, clamp01(0.5f - edgePx));
                    const float laceCover = clamp01(laceWidth + 0.5f - gap / slope) * laceCalm * definite;
                    return dark ? screen(c, laceAlt * laceCover) : mix(c, laceAlt, 0.85f * laceCover);
                };
                float w, gx, gy;
                patch(&FlowCell::free, w, gx, gy);
                const Vec2 p{canvas.columnX[std::size_t(x)], py};
                const Vec2 rel = p - hero.centre;
                Rgb c = paint(w, gx, gy);
                // The element is a pool of one paint cut crisply into the pour, as a cell is, its own paint
                // marbled inside and a thread of lacing round its edge, so its outline reads as poured on
                // purpose; the outline wanders a little with the flow.
                if (dot(rel, rel) < heroReach * heroReach) {
                    const FlowCell f = flow.blend(fx, fy);
                    if (f.rough < roughMargin) {
                        // Worked out as far in as the rim's deepening reaches, so it fades rather than stops.
                        const float d = f.rough < -0.06f - roughMargin
                                            ? -1.f
                                            : hero.at(p + Vec2{f.nudgeX, f.nudgeY}).distance - pooled;
                        const float inside = coverage(d, canvas);
                        if (inside > 0.f) {
                            float held, hx, hy;
                            patch(&FlowCell::held, held, hx, hy);
                            // The warp is smooth at the grid's scale and read back from the nudge.
                            held = fineAt(sheetAt(p), Vec2{f.nudgeX, f.nudgeY} * 10.f + Vec2{0.5f, 0.5f});
                            // Its own paint marbled finely with veins of a contrasting one, each laced,
                            // a shade deeper towards its rim, where it is thinnest, as the cells are.
                            Rgb pool = marbled(held, hx, hy);
                            pool = mix(pool * (dark ? 0.8f : 0.9f), pool, smoothstep(0.f, 0.06f, -d));
                            c = mix(c, pool, inside);
                        }
                        const float ring = coverage(std::abs(d) - 1.5f * ringHalf, canvas) * thin;
                        c = dark ? screen(c, laceAlt * (0.8f * ring)) : mix(c, lace, 0.9f * ring);
                    }
                }
                {
                    const Vec2 p{canvas.columnX[std::size_t(x)], py};
                    const int cx = std::clamp(int(p.x / cellSpacing) + 1, 0, cellColumns - 1),
                              cy = std::clamp(int(py / cellSpacing) + 1, 0, cellRows - 1);
                    const Square& square = squares[std::size_t(cy) * cellColumns + cx];
                    const Cell* best = nullptr;
                    float bestD = 1e9f;
                    for (int n = 0; n < square.count; ++n) {
                        const Cell& cell = cells[std::size_t(square.cells[std::size_t(n)])];
                        const Vec2 q = p - cell.at;
                        const float u = dot(q, flowAlong) * kStretch,
                                    t = flowAlong.x * q.y - flowAlong.y * q.x;
                        const float dc = std::sqrt(u * u + t * t) - cell.radius;
                        if (dc < bestD)
                            bestD = dc, best = &cell;
                    }
                    if (best && bestD < 6.f * ringHalf) {
                        // The risen paint, a smaller bead of the top layer in its middle on the larger cells,
                        // and the ring of lacing round it.
                        // The risen paint a shade deeper at its rim, where it is thinnest.
                        Rgb inner = layer[best->fill];
                        inner = mix(inner * (dark ? 0.8f : 0.92f), inner,
                                    smoothstep(0.f, 0.45f * best->radius, -bestD));
                        const float bead = bestD + best->radius * 0.72f;
                        if (best->radius > 0.25f * cellSpacing && best->fill != best->layer &&
                            fract(best->at.x * 53.1f + best->at.y * 17.3f) < 0.45f)
                            inner = mix(inner, layer[best->layer], coverage(bead, canvas));
                        c = mix(c, inner, coverage(bestD, canvas));
                        const float ring = coverage(std::abs(bestD) - ringHalf, canvas);
                        // On Black the rings are the paler vein colour: the sheet's colour stays in its
                        // veins.
                        if (dark)
                            c = screen(c, laceAlt * (0.75f * ring));
                        else
                            c = mix(c, best->fill == heroLayer ? laceAlt : lace, 0.85f * ring);
                    }
                }
                const float gloss = sheen.blend(sheenColumns[std::size_t(x)], sy);
                c = screen(c, glossColor * gloss);
                // The clock's area keeps the pour but settles towards the ground colour.
                out[x] = mix(c, quiet, settle);
            }
        }
    });
}

namespace {
// A poster colour: the palette's accent lifted and made purer, so a flat disc of it reads as printed ink
// rather than a dull, muddy tone (deep yellows and greens otherwise sink to olive).
Rgb poster(Rgb c) {
    Lch l = toOklch(c);
    l.L = std::max(l.L, 0.74f);
    l.C *= 1.3f;
    return fromOklch(l);
}
} // namespace

void geometric(Scene& scene) {
    const Palette& pal = scene.palette;
    Canvas& canvas = scene.canvas;
    Rng& rng = scene.rng;
    const Vec2 e = scene.extent();
    const float s = scene.shortSide();
    const bool dark = pal.isDarkGround(), white = pal.isLightGround();
    // A poster of flat, hard-edged figures: a great disc carrying the element, a quarter disc in a corner,
    // orbit lines, a block of bars, a triangle and a grid of dots, each placed clear of the others.
    // Where the ramp's deep end is an ochre (Yellow), the poster is printed on its light end: a deep
    // yellow ground reads as mustard.
    const bool ochre = !dark && !pal.isNeutral() && [&] {
        const Lch d = toOklch(pal.tone(0.1f));
        return d.C > 0.04f && d.h > 55.f && d.h < 120.f;
    }();
    // Rainbow is printed on the light end too: its finish turns the ground through the hues, and a deep
    // ground turned so reads as a garish screen gradient, a pale one as tinted paper under clear inks.
    const bool lightScheme = white || (!dark && rng.unit() < 0.4f) || ochre || pal.isRainbow();
    const float g0 = dark ? 0.f : white ? 0.f : lightScheme ? rng.range(0.82f, 0.9f) : rng.range(0.08f, 0.2f);
    // Rainbow's paper is a soft tint, so the finish's turn through the hues stays a pastel wash.
    const Rgb ground = dark              ? pal.night()
                       : pal.isRainbow() ? mix(Rgb{0.93f, 0.93f, 0.93f}, pal.tone(g0), 0.45f)
                                         : pal.tone(g0);
    auto tone = [&](float t) { return unmuddy(pal.tone(lightScheme && !white ? 1.f - t : t)); };
    Rgb strong = dark    ? pal.glow(rng.range(0.2f, 0.45f))
                 : white ? pal.tone(rng.range(0.75f, 1.f))
                         : tone(rng.range(0.75f, 0.95f));
    Rgb middle = dark ? pal.tone(0.3f) : white ? pal.tone(0.3f) : tone(rng.range(0.45f, 0.6f));
    Rgb accent = pal.isNeutral() ? (dark ? pal.glow(0.6f) : mix(strong, middle, 0.5f))
                 : dark          ? mix(pal.accent(), pal.glow(0.5f), 0.3f)
                                 : unmuddy(poster(pal.accent()));

    // A lime accent beside yellow or green reads as a mistake: it is taken from the palette's other side.
    if (!pal.isNeutral() && !pal.isRainbow() && !dark) {
        const Lch a = toOklch(accent), mid = toOklch(pal.tone(0.6f));
        if (a.C > 0.05f && a.h > 95.f && a.h < 150.f)
            accent = unmuddy(poster(fromOklch({a.L, a.C, 2.f * mid.h - a.h})));
    }
    // On the light end of an ochre ramp the inks are pale and read as muted mustard and peach: a print's
    // yellows and oranges are clear, so there they are made purer.
    if (ochre) {
        auto clear = [](Rgb c) {
            Lch l = toOklch(c);
            l.C = std::max(l.C * 1.5f, 0.12f);
            return fromOklch(l);
        };
        strong = clear(strong), middle = clear(middle), accent = clear(accent);
    }
    // Rainbow's inks are printed a little soft: the finish turns them through the hues, and at full
    // strength the sweep glares like a screen test card.
    if (pal.isRainbow()) {
        auto soften = [](Rgb c) {
            Lch l = toOklch(c);
            l.C *= 0.72f;
            return fromOklch(l);
        };
        strong = soften(strong), middle = soften(middle), accent = soften(accent);
    }
    Motif hero = scene.hero(rng.range(0.16f, 0.24f));
    // The disc lies whole inside the frame and below the clock. The element is set off its centre and
    // breaks out over its rim, printed in a second ink where it overlaps: an element centred in a disc
    // reads as an app's icon.
    const float discR = std::min(hero.radius * rng.range(1.35f, 1.65f), 0.5f * e.x - 0.05f * s);
    hero.radius = std::min(hero.radius, discR / 1.35f);
    hero.centre = {std::clamp(hero.centre.x, discR + 0.05f * s, e.x - discR - 0.05f * s),
                   std::clamp(hero.centre.y, mixf(0.22f * e.y, 0.05f * s, scene.landscape) + discR,
                              e.y - discR - 0.05f * s)};
    const Vec2 discCentre = hero.centre;
    {
        // Towards the frame's middle, so the element never meets its edge.
        const float side = hero.centre.x < 0.5f * e.x ? 1.f : -1.f;
        const float a = rng.range(0.5f, 1.05f);
        // Well out over the rim, so what lies off the disc is a bold part of the figure, not a stray tip.
        hero.radius = discR * rng.range(0.86f, 0.94f);
        hero.centre = hero.centre + Vec2{side * std::cos(a), -std::sin(a)} * (0.62f * discR);
        hero.centre.x = std::clamp(hero.centre.x, hero.radius + 0.05f * s, e.x - hero.radius - 0.05f * s);
        // Nor the frame's top, nor the clock above it.
        hero.centre.y = std::max(hero.centre.y, mixf(0.2f * e.y, 0.04f * s, scene.landscape) + hero.radius);
    }
    std::vector<Figure> figures;
    // The ground is one sheet: a second plane cut across it read as a seam through the frame. Its draws are
    // kept so the rest of the layout for a seed stays where it was.
    for (int n = 0, cut = rng.below(3); n < (cut == 0 ? 5 : 4); ++n)
        rng.unit();
    // On a deep ground of a hue the great disc is often the paper's own cream, left unprinted: one light
    // note among the inks gives the poster its punch, where shades of one ink read as generic.
    const float discPick = rng.unit();
    const Rgb discColor = dark ? mix(pal.night(), pal.glow(0.1f), rng.range(0.3f, 0.4f))
                          : !lightScheme && !pal.isNeutral() && !pal.isRainbow() && discPick > 0.6f
                              ? fromOklch({0.94f, 0.025f, toOklch(ground).h})
                          : discPick < 0.35f && !pal.isNeutral() && !white ? accent
                                                                           : middle;
    figures.push_back({Figure::Disc, discCentre, discR, 0, 0, discColor, true});
    float outer = discR;
    if (rng.unit() < 0.75f) {
        // Orbit lines around the disc, as many as fit inside the frame.
        const Vec2 c = figures.back().centre;
        const float inner = discR * rng.range(1.1f, 1.2f), spacing = rng.range(0.026f, 0.036f) * s;
        const float room =
            std::min({c.x, e.x - c.x, e.y - c.y, c.y - mixf(0.2f, 0.f, scene.landscape) * e.y}) - 0.03f * s;
        const int rings = std::min(3 + rng.below(3), int((room - inner) / spacing) + 1);
        if (rings >= 2) {
            figures.push_back({Figure::Rings, c, inner,
                               rng.range(-0.6f, 0.6f) + (rng.unit() < 0.5f ? kPi : 0.f), spacing,
                               dark ? pal.glow(0.25f) * 0.8f : strong, false, rings});
            outer = inner + float(rings - 1) * spacing;
        }
    }
    // Smaller figures, each at the best of a few tries away from everything placed so far.
    const float top = mixf(0.3f, 0.06f, scene.landscape) * e.y;
    std::vector<std::pair<Vec2, float>> taken = {{figures[0].centre, outer + 0.02f * s},
                                                 {hero.centre, hero.radius + 0.03f * s}};
    // A great quarter disc rising from the lower corner away from the element: a bold block of colour that
    // anchors the poster (a deliberate cut by the frame, as in a printed poster), under everything else.
    {
        // Mostly in the far corner, sometimes the near one, sometimes a half disc rising from the bottom
        // edge.
        // (A half disc from the bottom edge read as a circle the frame happens to cut: the draw is kept so
        // the rest of a seed's layout stays, but the quarter always sits in a corner.)
        const float where = 0.8f * rng.unit();
        const bool right = (hero.centre.x < 0.5f * e.x) == (where < 0.6f);
        const float r = (where < 0.8f ? rng.range(0.42f, 0.62f) : rng.range(0.3f, 0.42f)) * s;
        const float x = where < 0.8f ? (right ? e.x : 0.f) : e.x * rng.range(0.3f, 0.7f);
        // In the palette's own hue, made a clear poster ink: a great block of the accent would pull the
        // picture off its colour.
        const Rgb c = dark                       ? mix(pal.night(), pal.glow(0.2f), 0.35f)
                      : pal.isNeutral() || white ? (lightScheme ? tone(0.45f) : tone(0.7f))
                                                 : poster(pal.tone(rng.range(0.55f, 0.85f)));
        taken.push_back({{x, e.y}, r + 0.02f * s});
        // A second, smaller quarter inside it in another ink: a set of bands reads as a figure designed to
        // meet the frame, where one plain disc reads as a shape the frame happens to cut.
        const Rgb inner = dark                       ? mix(pal.night(), pal.glow(0.35f), 0.5f)
                          : white || pal.isNeutral() ? strong
                          : rng.unit() < 0.5f &&
                                  [&] {
                                      // A great block of a far hue (lime on teal) reads as a muddy clash.
                                      const float d = std::abs(toOklch(accent).h - toOklch(strong).h);
                                      return std::min(d, 360.f - d) < 45.f;
                                  }()
                              ? accent
                              : strong;
        figures.insert(figures.begin(),
                       Figure{Figure::Disc, {x, e.y}, r * rng.range(0.5f, 0.64f), 0, 0, inner, true});
        figures.insert(figures.begin(), Figure{Figure::Disc, {x, e.y}, r, 0, 0, c, !dark});
    }
    const Figure::Kind kinds[] = {Figure::Stripes, Figure::Triangle, Figure::Dots, Figure::Disc};
    const float module = e.x / 6.f;
    // Two or three small figures: more crowd the sheet and the layout reads as scattered rather than set.
    int count = 2 + rng.below(2);
    const int first = rng.below(4);
    for (int n = 0; n < count; ++n) {
        const Figure::Kind kind = kinds[(first + n) % 4];
        float size = (kind == Figure::Disc ? rng.range(0.06f, 0.1f) : rng.range(0.12f, 0.19f)) * s;
        Vec2 best{};
        float bestGap = -1e9f;
        // Where a figure finds no room it tries again smaller, so no poster is left with the disc alone.
        for (int attempt = 0; attempt < 36; ++attempt) {
            if (attempt == 12 || attempt == 24) {
                if (bestGap >= -0.02f * s)
                    break;
                size *= 0.75f;
                bestGap = -1e9f;
            }
            // On the poster's module grid, so the small figures line up with one another and with the
            // frame's divisions rather than floating where they fell.
            const float loX = size * 1.3f + 0.04f * s, hiX = e.x - size * 1.3f - 0.04f * s;
            const float loY = top + size * 1.3f, hiY = e.y - size * 1.3f - 0.04f * s;
            const Vec2 c{std::clamp(std::round(rng.range(loX, hiX) / module) * module, loX, hiX),
                         std::clamp(std::round(rng.range(loY, hiY) / module) * module, loY, hiY)};
            float gap = 1e9f;
            for (const auto& [at, r] : taken)
                gap = std::min(gap, length(c - at) - r - size * 1.3f);
            if (gap > bestGap)
                bestGap = gap, best = c;
        }
        if (bestGap < -0.02f * s)
            continue; // no room: leave it out rather than crowd the disc
        taken.push_back({best, size * 1.3f});
        const Rgb color = n == 0 ? accent : n == 1 ? strong : (dark ? pal.glow(0.1f) : middle);
        const float spin = kind == Figure::Triangle  ? rng.range(-0.5f, 0.5f)
                           : kind == Figure::Stripes ? (rng.unit() < 0.5f ? 0.f : kPi * 0.25f)
                                                     : 0.f;
        figures.push_back({kind, best, size, spin, kind == Figure::Dots ? size * 0.5f : size * 0.22f, color,
                           kind != Figure::Dots});
    }
    // Shadows fall a little away from a seeded light, giving the flat figures a layer each.
    const float lightAngle = rng.range(0.f, kTau);
    const Vec2 cast = Vec2{std::cos(lightAngle), std::sin(lightAngle)} * (0.012f * s);
    const float shadowSoft = 0.02f * s;
    const Scene::Light light = scene.light();
    for (Figure& f : figures)
        f.prepare();
    const float margin = length(cast) + 2.f * shadowSoft + 2.f / canvas.unitPx;
    // Printed, not rendered: the inks lie a little unevenly on the sheet, a slow mottle of a few per cent.
    const std::uint32_t inkSeed = scene.noiseSeed ^ 0x6b1du;
    const auto mottle = makeField<float>(canvas, 6, [&](Vec2 p) {
        return fbm(p * 9.f, 3, inkSeed) - 0.5f + 0.5f * (fbm(p * 34.f + Vec2{7, 3}, 2, inkSeed + 1) - 0.5f);
    });
    // The mottle's place on its grid worked out once per column and row.
    const auto mottleColumns = mottle.columnSteps(canvas);
    auto paint = [&](Vec2 p, const Field<float>::Step& mottleX, const Field<float>::Step& mottleY) {
        const float calm = scene.calm(p);
        const float lit = light.at(p);
        float ink = -1.f; // looked up only where a figure lies
        // Flat paper under a faint light: a strong falloff reads as a soft app backdrop.
        Rgb c = mix(ground, ground * (dark ? 0.8f : 0.95f), 1.f - lit);
        for (const Figure& f : figures) {
            // Far from a figure neither it nor its shadow shows.
            const Vec2 d = p - f.centre;
            if (dot(d, d) > (f.reach + margin) * (f.reach + margin))
                continue;
            if (f.shadow) {
                const float sd = f.distance(p - cast);
                c = mix(c, c * 0.7f, 0.5f * calm * smoothstep(shadowSoft, -shadowSoft, sd));
            }
            const float cover = coverage(f.distance(p), canvas) * calm;
            if (cover <= 0.f)
                continue;
            if (ink < 0.f)
                ink = 1.f + 0.045f * mottle.blend(mottleX, mottleY);
            c = mix(c, f.color * ink, cover);
        }
        return c;
    };
    parallelRows(canvas.threads, canvas.height, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const float py = canvas.rowY(y);
            const auto mottleY = mottle.rowStep(canvas, y);
            Rgb* row = &canvas.at(0, y);
            for (int x = 0; x < canvas.width; ++x)
                row[x] =
                    paint(Vec2{canvas.columnX[std::size_t(x)], py}, mottleColumns[std::size_t(x)], mottleY);
        }
    });
    // Upright in its disc: a badge tilted a few degrees off its own circle reads as set down carelessly.
    Motif upright{hero.element, hero.centre, hero.radius, 0.f};
    upright.grid = hero.grid;
    const std::vector<Motif> heroes = {upright};
    // Whichever of the ramp's ends, deepened or lifted, stands furthest in lightness from what lies under:
    // an element of close tones reads as a blank.
    auto contrasting = [&](Rgb under) {
        // The deepened end keeps its chroma (scaled in RGB a yellow greys to olive) and turns to amber.
        Lch deepened = toOklch(pal.tone(1.f));
        deepened.L *= 0.62f;
        // On an ochre ramp the deep ink is a clear burnt orange rather than a brown.
        const Rgb deepInk = ochre ? fromOklch({0.58f, 0.16f, 50.f}) : unmuddy(fromOklch(deepened));
        const Rgb options[] = {pal.tone(0.03f), pal.tone(1.f), deepInk,
                               mix(pal.tone(0.03f), Rgb{1, 1, 1}, 0.55f)};
        Rgb best = options[0];
        for (const Rgb& o : options)
            if (std::abs(luma(o) - luma(under)) > std::abs(luma(best) - luma(under)))
                best = o;
        return best;
    };
    const float glowPick = rng.range(0.45f, 0.7f);
    const Rgb heroColor = dark ? pal.glow(glowPick) : white ? pal.tone(1.f) * 0.42f : contrasting(discColor);
    // Off the disc the element is printed in the ink that stands out from the ground.
    const Rgb heroOut = dark ? pal.glow(std::max(0.2f, glowPick - 0.3f))
                        // On White a mid grey: a pale one reads as a ghost of the figure left off the disc.
                        : white ? pal.tone(1.f) * 0.68f
                                : [&] {
                                      // The accent where it reads on the ground and differs from the ink on
                                      // the disc.
                                      for (const Rgb& c : {accent, strong})
                                          if (std::abs(luma(c) - luma(ground)) > 0.25f && [](Lab a, Lab b) {
                                                  return std::hypot(a.L - b.L, a.a - b.a, a.b - b.b);
                                              }(toOklab(c), toOklab(heroColor)) > 0.12f)
                                              return c;
                                      return contrasting(ground);
                                  }();
    drawMotifs(canvas, heroes, 0.5f * hero.radius, [&](int, ShapeSample sm, Vec2 p, Rgb under) {
        // The element is one more printed layer: it casts the same short shadow as every other figure, so
        // it lies in the poster rather than floating over it.
        // Only outside the figure and within the shadow's reach of it: elsewhere it is hidden or nil.
        if (sm.distance > 0.f && sm.distance < length(cast) + shadowSoft) {
            const float sd = upright.at(p - cast).distance;
            under = mix(under, under * 0.7f,
                        0.5f * scene.calm(p) * smoothstep(shadowSoft, -shadowSoft, sd) *
                            smoothstep(0.f, 2.f / canvas.unitPx, sm.distance));
        }
        const float onDisc = coverage(length(p - discCentre) - discR, canvas);
        const Rgb ink = mix(heroOut, heroColor, onDisc) * (1.f + 0.045f * mottle.sample(p));
        return mix(under, mix(ink, ink * 0.85f, sm.shade - 0.5f), coverage(sm.distance, canvas));
    });
}

void gradient(Scene& scene) {
    const Palette& pal = scene.palette;
    Canvas& canvas = scene.canvas;
    Rng& rng = scene.rng;
    const Vec2 e = scene.extent();
    const float s = scene.shortSide();
    const float wide = scene.landscape;
    // Folded silk: broad ribbons of smooth, luminous colour sweeping across the frame on a slant, laid one
    // over another, each with a crisp edge, light running across it where it turns and a soft shadow cast on
    // the ribbon beneath. The element is a large cut through the ribbons, crisp-edged, through which a second
    // set of ribbons runs the other way in the gradient's opposite light.
    const bool white = pal.isLightGround(), dark = pal.isDarkGround(), neutral = pal.isNeutral();
    const bool rainbow = pal.isRainbow();
    static const int kYellow = choices::indexOf(choices::kColors, "Yellow");

    // The light's ramp a ribbon's colour is drawn from, 0 deep to 1 luminous; on Rainbow each ribbon takes
    // its own hue, in order round the wheel, on a deep ground.
    using Ramp = std::array<Rgb, 5>;
    auto rampOf = [&](float hue) -> Ramp {
        if (white)
            return {fromOklch({0.7f, 0.018f, 255.f}), fromOklch({0.84f, 0.014f, 250.f}),
                    fromOklch({0.92f, 0.01f, 240.f}), fromOklch({0.97f, 0.008f, 85.f}), Rgb{1, 1, 1}};
        if (dark)
            return {fromOklch({0.06f, 0.006f, 260.f}), fromOklch({0.13f, 0.01f, 255.f}),
                    fromOklch({0.24f, 0.012f, 250.f}), fromOklch({0.48f, 0.012f, 240.f}),
                    fromOklch({0.8f, 0.01f, 80.f})};
        if (neutral)
            return {fromOklch({0.2f, 0.008f, 255.f}), fromOklch({0.36f, 0.012f, 252.f}),
                    fromOklch({0.56f, 0.012f, 245.f}), fromOklch({0.78f, 0.01f, 230.f}),
                    fromOklch({0.96f, 0.012f, 80.f})};
        if (rainbow)
            return {fromOklch({0.2f, 0.08f, hue - 14.f}), fromOklch({0.38f, 0.14f, hue - 8.f}),
                    fromOklch({0.56f, 0.17f, hue - 3.f}), fromOklch({0.72f, 0.16f, hue + 2.f}),
                    fromOklch({0.9f, 0.09f, hue + 6.f})};
        return {unmuddy(scene.params.color == kYellow ? fromOklch({0.5f, 0.13f, 60.f})
                                                      : mix(pal.night(), pal.tone(0.f), 0.3f)),
                unmuddy(pal.tone(0.3f)), unmuddy(pal.tone(0.62f)), unmuddy(pal.glow(0.55f)),
                mix(pal.glow(0.95f), Rgb{1, 1, 1}, 0.25f)};
    };
    auto rampAt = [](const Ramp& r, float g) {
        const float f = clamp01(g) * 3.999f;
        const int i = int(f);
        return mix(r[std::size_t(i)], r[std::size_t(i) + 1], f - float(i));
    };
    const float hueStart = toOklch(pal.tone(0.5f)).h;

    // The sweep: on a slant across the frame, rising one way or the other; flatter on a desktop.
    const float slant =
        (rng.unit() < 0.5f ? -1.f : 1.f) * mixf(rng.range(0.3f, 0.6f), rng.range(0.12f, 0.3f), wide);
    const Vec2 along{std::cos(slant), std::sin(slant)}, across{-along.y, along.x};
    Motif hero = scene.placedHero(rng.range(0.4f, 0.52f));
    hero.grid = std::make_shared<const ShapeGrid>(
        shapeGrid(hero.element, std::min(400.f, hero.radius * 0.4f * kReferenceUnitPx), canvas.threads));
    // The bundle crosses the frame through the element, so the cut lies in the silk.
    const Vec2 origin = hero.centre + across * (rng.range(-0.08f, 0.08f) * s);
    const float reachU = 0.5f * length(e) + 0.1f * s;

    // The ribbons, back to front: each a centre line swelling with the whole bundle and a little on its own,
    // a width that breathes along it (silk narrowing where it turns), and light that slides across it.
    struct Ribbon {
        float offset, width, swell, swellPhase, breath, breathPhase, twist, twistPhase, tone, toneDrift,
            tonePhase;
        Ramp ramp;
    };
    const int count = 5 + rng.below(3);
    const float bundleSwell = rng.range(0.08f, 0.16f) * s, bundleWave = kTau / (rng.range(1.2f, 1.8f) * s),
                bundlePhase = rng.range(0.f, kTau);
    const float spread = rng.range(0.09f, 0.12f) * s;
    const int accentRibbon = neutral || rainbow ? -1 : 1 + rng.below(count - 1);
    std::vector<Ribbon> ribbons;
    for (int i = 0; i < count; ++i) {
        Ribbon r;
        r.offset = (float(i) - 0.5f * float(count - 1)) * spread * (rng.unit() < 0.5f ? 1.f : -1.f) * 0.f +
                   (float(i) - 0.5f * float(count - 1)) * spread + rng.range(-0.3f, 0.3f) * spread;
        r.width = rng.range(0.55f, 1.f) * spread;
        r.swell = rng.range(0.02f, 0.05f) * s;
        r.swellPhase = rng.range(0.f, kTau);
        r.breath = rng.range(0.15f, 0.35f);
        r.breathPhase = rng.range(0.f, kTau);
        r.twist = kTau / (rng.range(0.7f, 1.3f) * s);
        r.twistPhase = rng.range(0.f, kTau);
        // Back ribbons deeper, the front ones more luminous: the bundle comes towards the eye.
        r.tone = mixf(0.25f, 0.62f, float(i) / float(count - 1)) + rng.range(-0.08f, 0.08f);
        r.toneDrift = rng.range(0.12f, 0.22f);
        r.tonePhase = rng.range(0.f, kTau);
        r.ramp = rampOf(hueStart + (rainbow ? float(i) * 260.f / float(count - 1) : 0.f));
        if (i == accentRibbon) {
            // Clear of olive, which a ribbon's shade would sink a yellow-green to.
            const Lch a = accentClearOfOlive(pal, hueStart);
            // Light throughout: an accent's hue in a deep shade reads as brown or khaki.
            r.ramp = {unmuddy(fromOklch({0.44f, 0.75f * a.C, a.h})),
                      unmuddy(fromOklch({0.56f, 0.9f * a.C, a.h})), unmuddy(fromOklch({0.67f, a.C, a.h})),
                      unmuddy(fromOklch({0.78f, 0.9f * a.C, a.h})), fromOklch({0.92f, 0.5f * a.C, a.h})};
            r.width *= 0.55f;
        }
        if (white && i == count - 2) {
            // One crisp deep ribbon on White: graphite, so the porcelain has an accent to read against.
            r.ramp = {fromOklch({0.22f, 0.01f, 255.f}), fromOklch({0.3f, 0.012f, 255.f}),
                      fromOklch({0.4f, 0.012f, 250.f}), fromOklch({0.55f, 0.01f, 245.f}),
                      fromOklch({0.75f, 0.008f, 240.f})};
            r.width *= 0.45f;
        }
        ribbons.push_back(r);
    }

    // Each ribbon's course, colour and light worked out once along the sweep, so a pixel only reads tables.
    constexpr int kSamples = 1024;
    const float step = 2.f * reachU / float(kSamples - 1);
    struct Course {
        float centre, halfWidth, slopeScale, crest;
        Rgb light, deep;
    };
    // Two sets: the silk, and the counter-running set seen through the cut, its tones turned about.
    std::vector<Course> courses[2];
    for (int set = 0; set < 2; ++set) {
        courses[set].resize(std::size_t(count) * kSamples);
        for (int i = 0; i < count; ++i) {
            const Ribbon& r = ribbons[std::size_t(i)];
            for (int k = 0; k < kSamples; ++k) {
                const float u = -reachU + float(k) * step;
                const float a = bundleWave * u + bundlePhase + (set ? 2.2f : 0.f);
                const float b = 2.1f * bundleWave * u + r.swellPhase;
                const float centre = r.offset + bundleSwell * std::sin(a) + r.swell * std::sin(b);
                const float slope =
                    bundleSwell * bundleWave * std::cos(a) + r.swell * 2.1f * bundleWave * std::cos(b);
                const float half =
                    r.width * (1.f + r.breath * std::sin(0.8f * bundleWave * u + r.breathPhase));
                const float g0 = r.tone + r.toneDrift * std::sin(0.7f * bundleWave * u + r.tonePhase);
                const float g = set ? 1.05f - g0 : g0;
                Course& c = courses[set][std::size_t(i) * kSamples + std::size_t(k)];
                c.centre = centre;
                c.halfWidth = half;
                c.slopeScale = 1.f / std::sqrt(1.f + slope * slope);
                c.crest = 0.7f * std::sin(r.twist * u + r.twistPhase);
                c.light = rampAt(r.ramp, g + 0.3f);
                c.deep = rampAt(r.ramp, g - 0.22f);
            }
        }
    }
    // The ground the bundle lies on: deep in the corners, a broad bloom of light behind the silk where it
    // rises; seen through the cut the ground is lit the other way, so the whole figure reads filled.
    // On Rainbow a deep, quiet night under the ribbons, so their hues glow rather than fight the ground.
    const Ramp groundRamp =
        rainbow
            ? Ramp{fromOklch({0.1f, 0.03f, hueStart + 240.f}), fromOklch({0.15f, 0.045f, hueStart + 240.f}),
                   fromOklch({0.2f, 0.055f, hueStart + 245.f}), fromOklch({0.27f, 0.065f, hueStart + 250.f}),
                   fromOklch({0.36f, 0.07f, hueStart + 255.f})}
            : rampOf(hueStart);
    const Vec2 lamp = origin + along * (0.35f * reachU) - across * (0.35f * s);
    const Vec2 lampIn = hero.centre - (lamp - hero.centre) * 0.6f;
    struct Ground {
        Rgb out, in;
    };
    const Field<Ground> ground = makeField<Ground>(canvas, 8, [&](Vec2 p) {
        auto litBy = [&](Vec2 at) {
            const Vec2 d = p - at;
            return 0.7f * std::exp(-dot(d, d) / (0.45f * s * s)) + 0.3f * std::exp(-length(d) / (0.9f * s));
        };
        auto tone = [&](float lit) {
            return white     ? 0.74f + 0.26f * lit
                   : dark    ? 0.04f + 0.4f * lit
                   : rainbow ? 0.05f + 0.6f * lit
                             : 0.02f + 0.62f * lit;
        };
        return Ground{rampAt(groundRamp, tone(litBy(lamp))),
                      rampAt(groundRamp, tone(0.25f + 0.75f * litBy(lampIn)))};
    });
    // The shadow each ribbon casts falls on the side away from the lamp.
    const float shadowSide = dot(lamp - origin, across) > 0.f ? -1.f : 1.f;
    const float shadowReach = 0.035f * s, shadowDepth = white ? 0.16f : 0.45f;

    struct Shaded {
        Rgb colour;
        float edge; // distance to the nearest edge that shows, in layout units
    };
    auto silk = [&](Vec2 p, int set) {
        const Vec2 d = p - origin;
        float u = dot(d, along);
        const float v = dot(d, across);
        if (set)
            u = 2.f * dot(hero.centre - origin, along) - u;
        const float f = std::clamp((u + reachU) / step, 0.f, float(kSamples - 1) - 0.001f);
        const int k = int(f);
        const float t = f - float(k);
        Rgb sum{0, 0, 0};
        float transmit = 1.f, shade = 1.f, edge = 1e9f;
        for (int i = count - 1; i >= 0; --i) {
            const Course& c0 = courses[set][std::size_t(i) * kSamples + std::size_t(k)];
            const Course& c1 = courses[set][std::size_t(i) * kSamples + std::size_t(k) + 1];
            const float centre = mixf(c0.centre, c1.centre, t), half = mixf(c0.halfWidth, c1.halfWidth, t);
            const float off = v - centre;
            const float inside = (half - std::abs(off)) * mixf(c0.slopeScale, c1.slopeScale, t);
            edge = std::min(edge, std::abs(inside));
            if (inside < -shadowReach * 4.f)
                continue;
            const float cover = coverage(-inside, canvas);
            if (cover > 0.f) {
                // Across the ribbon: light on the crest that slides from side to side as it turns, deep at
                // the edges where the silk curls under.
                const float across01 = off / half;
                const float crest = mixf(c0.crest, c1.crest, t);
                const float m = clamp01(1.f - (across01 - crest) * (across01 - crest) * 0.45f);
                const Rgb colour = mix(mix(c0.deep, c1.deep, t), mix(c0.light, c1.light, t), m * m);
                sum = sum + colour * (transmit * shade * cover);
                transmit *= 1.f - cover;
                if (transmit <= 0.f)
                    return Shaded{sum, edge};
            }
            // Outside, on the shadow's side, the ribbon darkens what lies beneath.
            if (off * shadowSide > 0.f)
                shade *= 1.f - shadowDepth * std::exp(std::min(0.f, inside) / shadowReach);
        }
        const Ground g = ground.sample(p);
        return Shaded{sum + (set ? g.in : g.out) * (transmit * shade), edge};
    };

    struct Cell {
        Rgb out, in;
        float distance, edgeOut, edgeIn;
    };
    const float cutShadow = 0.03f * s;
    const Vec2 toLamp = (lamp - hero.centre) * (1.f / std::max(1e-4f, length(lamp - hero.centre)));
    const auto field = makeField<Cell>(canvas, 2, [&](Vec2 p) {
        const float d = softDistance(hero, p);
        const Shaded out = silk(p, 0);
        Shaded in = out;
        if (d < 0.04f * s)
            in = silk(p, 1);
        return Cell{out.colour, in.colour, d, out.edge, in.edge};
    });
    // The cut's own shadow: the silk's cut edge on the lamp's side shades what lies beneath it.
    const Field<float> shadowed = makeField<float>(canvas, 4, [&](Vec2 p) {
        const float d = hero.at(p + toLamp * cutShadow).distance;
        return smoothstep(-0.5f * cutShadow, 0.6f * cutShadow, d);
    });
    const float line = 1.f / canvas.detailUnitPx();
    const Rgb rimLight = white ? Rgb{1, 1, 1} : rampAt(groundRamp, 0.95f);
    const float cellSize = 2.5f / field.unitPx;
    const auto columns = field.columnSteps(canvas);
    const auto shadowColumns = shadowed.columnSteps(canvas);
    parallelRows(canvas.threads, canvas.height, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const auto row = field.rowStep(canvas, y);
            const auto shadowRow = shadowed.rowStep(canvas, y);
            const float py = canvas.rowY(y);
            Rgb* px = &canvas.at(0, y);
            for (int x = 0; x < canvas.width; ++x) {
                const Cell cell = field.blend(columns[std::size_t(x)], row);
                const Vec2 p{canvas.columnX[std::size_t(x)], py};
                const bool nearCut = std::abs(cell.distance) < 0.02f * s;
                float d = cell.distance;
                if (nearCut)
                    d = hero.at(p).distance;
                const float cover = nearCut ? coverage(d, canvas) : d < 0.f ? 1.f : 0.f;
                Rgb out = cell.out, in = cell.in;
                if (cover < 1.f && cell.edgeOut < cellSize)
                    out = silk(p, 0).colour;
                if (cover > 0.f) {
                    if (cell.edgeIn < cellSize)
                        in = silk(p, 1).colour;
                    in = in * (1.f - (white ? 0.18f : 0.5f) *
                                         shadowed.blend(shadowColumns[std::size_t(x)], shadowRow));
                }
                Rgb c = mix(out, in, cover);
                if (nearCut) {
                    // The cut edge catches the lamp: a fine line of light along it.
                    const float rim = std::exp(-d * d / (line * line));
                    c = white ? mix(c, c * 0.7f, 0.5f * rim) : screen(c, rimLight * (0.5f * rim));
                }
                px[x] = c;
            }
        }
    });
}

void minimalist(Scene& scene) {
    const Palette& pal = scene.palette;
    Canvas& canvas = scene.canvas;
    const Vec2 e = scene.extent();
    Rng& rng = scene.rng;
    const float s = scene.shortSide();
    // A poster: two or three large planes of the ramp meeting at one considered cut (a horizon, a
    // diagonal or the rim of a great disc), and the element once, on a strong point, straddling the cut
    // and cut out of the planes: inside it the planes trade tones, so the figure is made of the ground.
    // A lamp lights the gouache sheet, the figure stands a little proud of it and casts a soft shadow, and
    // often a third plane of the accent answers the palette.
    const bool white = pal.isLightGround(), black = pal.isDarkGround(), rainbow = pal.isRainbow();
    static const int kYellow = choices::indexOf(choices::kColors, "Yellow");
    // Yellow's deep end is an ochre: its planes keep to the clear, light part of the ramp.
    const float deepest = scene.params.color == kYellow ? 0.4f : 0.08f;
    const bool darkFirst = !white && !black && rng.unit() < 0.5f; // which plane the eye meets first
    float tA, tB, tC;
    if (white) {
        tA = rng.range(0.f, 0.08f), tB = rng.range(0.45f, 0.65f), tC = rng.range(0.25f, 0.38f);
    } else if (black) {
        tA = rng.range(0.02f, 0.06f), tB = rng.range(0.4f, 0.55f), tC = rng.range(0.14f, 0.22f);
    } else if (darkFirst) {
        tA = rng.range(deepest, deepest + 0.14f), tB = rng.range(0.6f, 0.76f), tC = rng.range(0.86f, 0.96f);
    } else {
        tA = rng.range(0.8f, 0.92f), tB = rng.range(std::max(deepest, 0.3f), 0.46f),
        tC = rng.range(deepest, std::max(deepest, 0.3f) - 0.04f);
    }
    // On Black and White, as on the hues, either plane may be the deeper one.
    if ((white || black) && rng.unit() < 0.5f)
        std::swap(tA, tB);
    // Rainbow: the planes are inks of one softness, as a screen print's. The ground is one ink; beyond the
    // cut the B side is laid in broad bands of the next inks in wheel order, so the poster holds the
    // whole rainbow in flat stripes round the cut instead of a sweep (the finish leaves its hues alone).
    // No olive or lime among the inks, and the gold only ever light.
    static constexpr float kInks[] = {24.f, 68.f, 157.f, 202.f, 248.f, 292.f, 337.f};
    const int firstInk = rng.below(7), inkTurn = rng.unit() < 0.5f ? 1 : 6;
    auto ink = [&](int index) { return kInks[(firstInk + inkTurn * index) % 7]; };
    // Each plane is lit by a soft gradient across the frame: lighter where the lamp falls, deeper and a
    // little cooler in the shade, so light and shadow differ in hue as well as value.
    struct Plane {
        Rgb lit, shade;
    };
    // The planes' lightness, one deep and one light even on the light colors (Cyan, Mint, Yellow): close
    // tones read as an empty, flat sheet.
    auto lightness = [&](float t) { return toOklch(unmuddy(pal.tone(t))).L; };
    float lightA = lightness(tA), lightB = lightness(tB), lightC = lightness(tC);
    if (!white && !black && !rainbow && std::abs(lightA - lightB) < 0.3f) {
        float& deeper = lightA < lightB ? lightA : lightB;
        deeper = std::max(0.2f, std::max(lightA, lightB) - 0.3f);
        if (!darkFirst)
            lightC = std::min(lightC, deeper - 0.08f);
    }
    auto plane = [&](float t, int index, float L = -1.f) {
        Lch l = toOklch(unmuddy(pal.tone(t)));
        if (L >= 0.f)
            l.L = L;
        // White is a pearl sheet: the whitest plane a cool pearl, the others warm light greys.
        if (white)
            l = t < 0.2f ? Lch{0.965f, 0.008f, 250.f} : Lch{0.93f - 0.16f * t, 0.014f, 75.f};
        // Yellow's deeper planes are a clear golden amber, never a mustard.
        if (scene.params.color == kYellow && l.L < 0.8f) {
            const float depth = clamp01((0.85f - l.L) / 0.25f);
            l.h = mixf(l.h, 80.f, depth), l.C = std::max(l.C, 0.13f);
        }
        if (rainbow) {
            const float h = ink(index);
            // Light inks softer, deep ones richer; greens, which glare first, a little softer still.
            const float chroma = mixf(0.14f, 0.1f, t) * (h > 140.f && h < 180.f ? 0.8f : 1.f);
            l = {std::max(mixf(0.5f, 0.84f, t), h < 100.f && h > 60.f ? 0.86f : 0.f), chroma, h};
        }
        const float step = white ? 0.05f : black ? 0.045f : 0.085f;
        const float turn = pal.isNeutral() ? 0.f : 10.f;
        return Plane{unmuddy(fromOklch({l.L + step, l.C * 0.95f, l.h - turn})),
                     unmuddy(fromOklch({l.L - step, l.C * 1.05f, l.h + turn}))};
    };
    const Plane A = plane(tA, 0, lightA), B = plane(tB, 1, lightB), C = plane(tC, 2, lightC);
    // The further bands of Rainbow, lighter than the first.
    const std::array<Plane, 3> inkBands = {plane(0.7f, 2), plane(0.78f, 3), plane(0.72f, 4)};
    // Inside the element the planes trade tones. On White the planes are too close to carry the figure:
    // over the whiter plane it is a cool silver, over the other the white itself, so it reads crisply
    // rather than as one more washed-out grey.
    Plane onA = B, onBPlane = A;
    if (white) {
        // Over the pearl plane the figure is a deep charcoal, over the warm grey a white: one deep note in
        // the pearl range, so it reads crisply rather than as one more washed-out grey.
        const float l = rng.range(0.3f, 0.38f);
        const Plane charcoal{fromOklch({l + 0.05f, 0.008f, 250.f}), fromOklch({l - 0.05f, 0.012f, 255.f})};
        (tA < tB ? onA : onBPlane) = charcoal;
    }
    // On Black the planes are night and the element is the light: two tones of glow, one for each side.
    const Rgb glowA = pal.glow(rng.range(0.55f, 0.8f)), glowB = pal.glow(rng.range(0.15f, 0.35f));

    // The element on a strong point: a third across, a little below the middle on a phone, centre-left on
    // a desktop. Large enough to hold the composition together.
    const bool left = rng.unit() < 0.5f;
    const Vec2 phoneAt{e.x * ((left ? 1.f / 3.f : 2.f / 3.f) + rng.range(-0.07f, 0.07f)),
                       e.y * rng.range(0.44f, 0.7f)};
    const Vec2 deskAt{e.x * rng.range(0.3f, 0.42f), e.y * rng.range(0.42f, 0.58f)};
    // Figures that read as a pictogram at a badge's size (a gear, a bolt, a star) are drawn larger, so
    // they are the poster's architecture rather than an icon laid on it.
    static const std::array<int, 16> kPictograms = [] {
        std::array<int, 16> ids{};
        const char* names[] = {"Gears",  "Bolts",   "Cloud Forms", "Arrows", "Stars",   "Hearts",
                               "Grids",  "Dots",    "Rings",       "Flakes", "Bubbles", "Arches",
                               "Swirls", "Spirals", "Mandalas",    "Rays"};
        for (std::size_t i = 0; i < ids.size(); ++i)
            ids[i] = choices::indexOf(choices::kElements, names[i]);
        return ids;
    }();
    const bool pictogram =
        std::find(kPictograms.begin(), kPictograms.end(), scene.params.element) != kPictograms.end();
    // On Black the figure is the light, and a larger one would light the night.
    const float heroRadius = (pictogram && !black ? rng.range(0.36f, 0.42f) : rng.range(0.25f, 0.34f)) * s *
                             mixf(1.f, 0.9f, scene.landscape);
    const float heroAngle = rng.range(-0.25f, 0.25f);
    Motif hero = scene.keepInFrame(
        {scene.params.element, phoneAt + (deskAt - phoneAt) * scene.landscape, heroRadius, heroAngle});
    {
        // A slender element (a shard, a plume) fills little of its disc: it is drawn larger, so that what
        // shows spans well over a third of the shorter side and reads at once as the subject.
        Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
        float area = 0.f;
        const float cellArea = (2.2f * hero.radius / 40.f) * (2.2f * hero.radius / 40.f);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                const Vec2 p =
                    hero.centre + Vec2{(float(x) + 0.5f) / 20.f - 1.f, (float(y) + 0.5f) / 20.f - 1.f} *
                                      (1.1f * hero.radius);
                if (hero.at(p).distance < 0.f)
                    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)},
                    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)}, area += cellArea;
            }
        const float span = std::max(hi.x - lo.x, hi.y - lo.y);
        if (span > 0.f) {
            const Vec2 centre = hero.centre;
            hero = scene.keepInFrame(
                Motif{hero.element, centre,
                      hero.radius * std::clamp(std::max(0.6f * s * mixf(1.f, 0.9f, scene.landscape) / span,
                                                        std::sqrt(0.09f * s * s / area)),
                                               1.f, 1.5f),
                      heroAngle});
        }
    }
    // On large frames the shape is worked out once on a grid, no finer than an unscaled element's: an
    // enlarged one would otherwise cost several times as many shape samples for no visible gain.
    if (canvas.unitPx > 1.25f * kReferenceUnitPx)
        hero.grid = std::make_shared<const ShapeGrid>(shapeGrid(
            hero.element, std::min({hero.radius, heroRadius, 0.3f * s}) * kReferenceUnitPx, canvas.threads));
    const float r = hero.radius;
    const float clock = mixf(0.2f * e.y, 0.f, scene.landscape) + 0.04f * s;

    static const int kCubes = choices::indexOf(choices::kElements, "Cubes"),
                     kPrisms = choices::indexOf(choices::kElements, "Prisms"),
                     kCrystals = choices::indexOf(choices::kElements, "Crystals");
    const bool solid = hero.element == kCubes || hero.element == kPrisms || hero.element == kCrystals;
    // Fine-grained elements (a fractal's holes, a cloud of particles) are closed up a little into one
    // silhouette: in the poster they are a cut shape, and their fine detail would make the picture theirs.
    static const int kFractals = choices::indexOf(choices::kElements, "Fractals"),
                     kParticles = choices::indexOf(choices::kElements, "Particles");
    const float closeUp = hero.element == kFractals    ? 0.045f * r
                          : hero.element == kParticles ? 0.06f * r
                                                       : 0.f;

    // The cut: a signed distance, positive on the B side. It passes through the element a little off its
    // centre, so the element holds both tones.
    // Waves, ribbons, lines, zigzags and clouds are no figure but the cut itself: the sheets meet along a
    // great swell, a ridge of peaks or a bank of billows across the frame, and a further sheet echoes it
    // nearer, as a paper sea, a range of hills or a cloudscape.
    static const int kWaves = choices::indexOf(choices::kElements, "Waves"),
                     kZigzags = choices::indexOf(choices::kElements, "Zigzags"),
                     kRibbons = choices::indexOf(choices::kElements, "Ribbons"),
                     kLines = choices::indexOf(choices::kElements, "Lines"),
                     kStripes = choices::indexOf(choices::kElements, "Stripes"),
                     kClouds = choices::indexOf(choices::kElements, "Cloud Forms");
    // Lines and stripes as a figure read as a menu button; as the sheets' long edges they are the poster.
    const bool formed = hero.element == kWaves || hero.element == kZigzags || hero.element == kRibbons ||
                        hero.element == kLines || hero.element == kStripes || hero.element == kClouds;
    const bool ridge = hero.element == kZigzags, billow = hero.element == kClouds;
    // A level horizon under a pictogram reads as an app's banner: there the cut slants or is a great rim,
    // and turns level only where nothing else cuts the figure boldly.
    int kind = formed      ? 3
               : pictogram ? 1 + rng.below(2)
                           : rng.below(3); // 0 a horizon, 1 a diagonal, 2 the rim of a great disc, 3 a swell
    const float swellAmp = (ridge    ? rng.range(0.08f, 0.11f)
                            : billow ? rng.range(0.07f, 0.1f)
                                     : rng.range(0.06f, 0.085f)) *
                           s;
    const float swellK = kTau / ((ridge    ? rng.range(0.5f, 0.7f)
                                  : billow ? rng.range(0.8f, 1.1f)
                                           : rng.range(1.f, 1.4f)) *
                                 s);
    const float swellPhase = rng.range(0.f, kTau);
    rng.range(-0.08f,
              0.08f); // once a tilt for the swell, which now runs level: kept so each seed's layout stays
    // The swell's profile, 1 high; its steepest slope, so the cut's value is a distance near the edge.
    // A swell carries a second, shorter swell so its crests differ; a ridge's peaks are uneven the same way.
    // A billow is a row of round bumps, each a different height.
    auto profile = [&](float u) {
        return ridge    ? 0.6366f * (std::asin(std::sin(u)) + 0.3f * std::asin(std::sin(1.7f * u + 1.f)))
               : billow ? std::abs(std::sin(u)) + 0.35f * std::abs(std::sin(1.6f * u + 1.f))
                        : std::sin(u) + 0.3f * std::sin(2.3f * u + 1.f);
    };
    const float swellRise = swellAmp * swellK * (ridge ? 0.6366f * 1.5f : billow ? 1.56f : 1.f);
    const float swellSlope = std::sqrt(1.f + swellRise * swellRise);
    // Never through the middle: a cut across a symmetric figure's centre reads as a reflection, and any
    // unevenness in the figure as a misregistered print.
    const float drawnOff = rng.range(0.28f, 0.5f) * r * (rng.unit() < 0.5f ? -1.f : 1.f);
    // The drawn slant is laid out first; the other only where the drawn one finds no bold place and is
    // tried before a level horizon (so a seed whose drawn cut holds keeps its layout).
    Vec2 diagonalNormal{0, 1}, discNormal{0, 1};
    float discDrawn = 0;
    bool diagonalDrawn = false, discDrawnYet = false;
    auto drawDiagonal = [&] {
        // Steep enough to read as meant, never so steep it climbs into the clock.
        const float room = hero.centre.y - clock;
        const float reach = std::max(hero.centre.x, e.x - hero.centre.x);
        const float angle = std::min(rng.range(0.3f, 0.55f), std::atan(0.9f * room / reach)) *
                            (rng.unit() < 0.5f ? -1.f : 1.f);
        diagonalNormal = {std::sin(angle), std::cos(angle)};
        diagonalDrawn = true;
    };
    auto drawDisc = [&] {
        discDrawn = rng.range(0.9f, 1.5f) * s;
        // The disc rises from below or from a side; its top stays clear of the clock.
        const float topRoom = hero.centre.y + drawnOff - clock;
        const float widest = std::acos(std::clamp(1.f - topRoom / discDrawn, -1.f, 1.f));
        const float angle = std::min(rng.range(0.2f, 1.2f), widest) * (left ? 1.f : -1.f);
        discNormal = {std::sin(angle), std::cos(angle)}; // towards the disc's centre
        discDrawnYet = true;
    };
    Vec2 normal{0, 1};
    float discRadius = 0;
    auto setKind = [&](int k) {
        if (k == 1 && !diagonalDrawn)
            drawDiagonal();
        if (k == 2 && !discDrawnYet)
            drawDisc();
        kind = k;
        normal = k == 1 ? diagonalNormal : k == 2 ? discNormal : Vec2{0, 1};
        discRadius = k == 2 ? discDrawn : 0.f;
    };
    setKind(kind);
    Vec2 through{}, discCentre{};
    auto cutAt = [&](float offset) {
        through = hero.centre + normal * offset;
        discCentre = hero.centre + normal * (discRadius + offset);
    };
    // A swell through `at`, its crests shifted by phase and its height scaled.
    auto swell = [&](Vec2 p, Vec2 at, float phase, float height) {
        const Vec2 d = p - at;
        const float along = d.x * normal.y - d.y * normal.x;
        return (dot(d, normal) + height * swellAmp * profile(swellK * along + phase)) / swellSlope;
    };
    auto cut = [&](Vec2 p) {
        return kind == 3   ? swell(p, through, swellPhase, 1.f)
               : kind == 2 ? discRadius - length(p - discCentre)
                           : dot(p - through, normal);
    };
    // Where the cut may cross the figure. No piece of it may be left a sliver in the other tone (a bolt's
    // tip, the end of an arc): each piece the cut splits must part into bold halves, and a figure the cut
    // passes by keeps a plane's breadth between them. The figure is sampled once on a grid round it.
    constexpr int kCells = 64;
    std::vector<Vec2> cellAt(kCells * kCells);
    std::vector<float> depth(cellAt.size()); // inside the figure, how far from its edge
    for (int y = 0; y < kCells; ++y)
        for (int x = 0; x < kCells; ++x) {
            const Vec2 p = hero.centre + Vec2{(float(x) + 0.5f) / kCells * 2.f - 1.f,
                                              (float(y) + 0.5f) / kCells * 2.f - 1.f} *
                                             (1.15f * r);
            cellAt[std::size_t(y * kCells + x)] = p;
            depth[std::size_t(y * kCells + x)] = closeUp - hero.at(p).distance;
        }
    // Labels the figure's cells into groups joined through neighbours for which joined(a, b) holds.
    std::vector<int> pieceOf, fragmentOf, stack;
    auto label = [&](std::vector<int>& labels, auto joined) {
        labels.assign(cellAt.size(), -1);
        int count = 0;
        for (int i = 0; i < int(cellAt.size()); ++i) {
            if (depth[std::size_t(i)] <= 0.f || labels[std::size_t(i)] >= 0)
                continue;
            labels[std::size_t(i)] = count;
            stack.assign(1, i);
            while (!stack.empty()) {
                const int c = stack.back();
                stack.pop_back();
                const int cx = c % kCells, cy = c / kCells;
                const int around[4][2] = {{cx - 1, cy}, {cx + 1, cy}, {cx, cy - 1}, {cx, cy + 1}};
                for (const auto& [nx, ny] : around) {
                    const int n = ny * kCells + nx;
                    if (nx < 0 || ny < 0 || nx >= kCells || ny >= kCells || depth[std::size_t(n)] <= 0.f ||
                        labels[std::size_t(n)] >= 0 || !joined(c, n))
                        continue;
                    labels[std::size_t(n)] = count;
                    stack.push_back(n);
                }
            }
            ++count;
        }
        return count;
    };
    const int pieces = label(pieceOf, [](int, int) { return true; });
    std::vector<float> pieceArea(std::size_t(pieces), 0.f), pieceDepth(std::size_t(pieces), 0.f);
    for (std::size_t i = 0; i < cellAt.size(); ++i)
        if (pieceOf[i] >= 0) {
            pieceArea[std::size_t(pieceOf[i])] += 1.f;
            pieceDepth[std::size_t(pieceOf[i])] = std::max(pieceDepth[std::size_t(pieceOf[i])], depth[i]);
        }
    // The frame sampled coarsely, for the planes' shares.
    auto shareBeyond = [&](float at) {
        int in = 0, all = 0;
        for (float y = 0.5f; y < 36.f; y += 1.f)
            for (float x = 0.5f; x < 20.f; x += 1.f, ++all)
                in += cut({e.x * x / 20.f, e.y * y / 36.f}) > at;
        return float(in) / float(all);
    };
    std::vector<float> side(cellAt.size());
    // 2 where the cut splits the figure into bold pieces, 1 where it passes clear of it by a plane's
    // breadth, 0 where it would leave a sliver.
    auto judge = [&](float offset) {
        cutAt(offset);
        for (std::size_t i = 0; i < cellAt.size(); ++i)
            side[i] = cut(cellAt[i]);
        // The clock's band stays one calm plane, and each plane is a real share of the frame.
        for (float x = 0.f; x <= 1.f && scene.landscape < 0.5f; x += 0.05f)
            if (cut({x * e.x, clock - 0.04f * s}) > 0.f)
                return 0;
        // The far plane keeps a real share too: a strip of it left over the clock reads as a pale band,
        // a layout slip rather than a cut.
        const float b = shareBeyond(0.f);
        if (b < 0.18f || b > 0.68f)
            return 0;
        const int fragments = label(fragmentOf, [&](int a, int c) {
            return (side[std::size_t(a)] > 0.f) == (side[std::size_t(c)] > 0.f);
        });
        std::vector<float> area(std::size_t(fragments), 0.f), thick(std::size_t(fragments), 0.f);
        std::vector<int> split(std::size_t(pieces), 0);
        std::vector<int> owner(std::size_t(fragments), 0);
        float gap = 1e9f;
        for (std::size_t i = 0; i < cellAt.size(); ++i) {
            const int f = fragmentOf[i];
            if (f < 0)
                continue;
            area[std::size_t(f)] += 1.f;
            thick[std::size_t(f)] = std::max(thick[std::size_t(f)], std::min(depth[i], std::abs(side[i])));
            owner[std::size_t(f)] = pieceOf[i];
            gap = std::min(gap, std::abs(side[i]));
        }
        for (int f = 0; f < fragments; ++f)
            ++split[std::size_t(owner[std::size_t(f)])];
        bool any = false;
        for (int f = 0; f < fragments; ++f) {
            const int piece = owner[std::size_t(f)];
            if (split[std::size_t(piece)] < 2)
                continue;
            any = true;
            // A thin piece (a ray, a ribbon, a line) cut across reads as two scraps.
            if (pieceDepth[std::size_t(piece)] < 0.045f * s ||
                thick[std::size_t(f)] < std::min(0.05f * s, 0.8f * pieceDepth[std::size_t(piece)]) ||
                area[std::size_t(f)] < 0.3f * pieceArea[std::size_t(piece)])
                return 0;
        }
        if (any)
            return 3;
        // A cut clear of the figure is best below it, a floor it stands over: one passing above it leaves
        // the far plane a flat band along the top, taken only where nothing better is found.
        bool over = true;
        for (std::size_t i = 0; i < cellAt.size() && over; ++i)
            over = depth[i] <= 0.f || side[i] < 0.f;
        return gap > 0.1f * s ? (over ? 2 : 1) : 0;
    };
    // The drawn cut if it is bold, else the nearest that is; a cut clear of the figure only where none
    // through it is.
    // Where a slanting cut finds no such place, a level horizon is tried.
    // The other slant is tried before the level horizon.
    float off = drawnOff;
    const int order[3] = {kind, kind == 2 ? 1 : 2, kind == 0 ? 1 : 0};
    for (int bestAll = 0, chosen = kind, attempt = 0; !formed && attempt < 3 && bestAll < 2; ++attempt) {
        setKind(order[attempt]);
        int best = judge(drawnOff);
        float at = drawnOff;
        for (int k = 1; k <= 36 && best < 3; ++k)
            for (const float sign : {1.f, -1.f}) {
                const float o = drawnOff + sign * float(k) * 0.05f * r;
                const int verdict = judge(o);
                if (verdict > best)
                    best = verdict, at = o;
            }
        if (best > bestAll)
            bestAll = best, off = at, chosen = kind;
        if (attempt == 2 || bestAll >= 2)
            setKind(chosen);
    }
    cutAt(off);
    if (formed)
        through = {0.5f * e.x, e.y * mixf(rng.range(0.5f, 0.6f), rng.range(0.45f, 0.55f), scene.landscape)};
    // How far the figure reaches beyond the cut on the B side.
    float figureFar = 0.f;
    for (std::size_t i = 0; i < cellAt.size() && !formed; ++i)
        if (depth[i] > 0.f)
            figureFar = std::max(figureFar, cut(cellAt[i]));
    // A third plane beyond the element on the B side, a band's width on.
    const float band =
        std::max(figureFar, 0.f) + (formed ? rng.range(0.26f, 0.34f) : rng.range(0.15f, 0.3f)) * s;
    // The nearer sheet's edge: along the cut a band on, or for a swell a swell of its own, out of step.
    const float thirdPhase = swellPhase + rng.range(1.8f, 4.4f);
    auto thirdEdge = [&](Vec2 p, float d) {
        return formed ? swell(p, through + normal * band, thirdPhase, 0.8f) : d - band;
    };
    // Only where it is a plane in its own right: a sliver along the frame's edge or a small disc in a
    // corner reads as a clipped leftover.
    // Under a swell, a ridge or billows there is no third sheet: a stack of them reads as layered paper,
    // not a poster of one cut.
    const bool third = !rainbow && rng.unit() < 0.8f && !formed && [&] {
        const float share = shareBeyond(band);
        return share > 0.12f && share < 0.4f;
    }();
    // On a hue the third plane is often the accent: a small share of a second paint.
    const bool accentThird = third && !pal.isNeutral() && rng.unit() < 0.55f;
    const Plane accentPlane = [&] {
        Lch l = toOklch(pal.accent());
        // A lime or olive beside yellow or green reads as a mistake: the accent is taken from the
        // palette's other side.
        if (l.h > 85.f && l.h < 140.f) {
            const float mid = toOklch(pal.tone(0.6f)).h;
            l.h = 2.f * mid - l.h;
        }
        l.L = std::clamp(l.L, 0.45f, 0.8f);
        l.C = std::max(l.C, 0.11f); // a clear paint: a pale accent reads as tan or khaki
        return Plane{unmuddy(fromOklch({l.L + 0.06f, l.C * 0.95f, l.h - 8.f})),
                     unmuddy(fromOklch({l.L - 0.06f, l.C, l.h + 8.f}))};
    }();
    const Plane& thirdPlane = accentThird ? accentPlane : C;
    // Rainbow's bands: from just past the element to the foot of the frame in four even steps, each broad
    // enough to read as a band; where the element leaves too little room they start nearer the cut, and
    // the element crosses them.
    const float foot = cut({0.5f * e.x, e.y});
    const float bandWidth = std::max(0.1f * s, (foot - (figureFar + 0.04f * s)) / 4.f);
    const float bandsFrom = std::max(0.1f * s, std::min(figureFar + 0.04f * s, foot - 3.6f * bandWidth));
    const float diagonal = length(e);
    const float lightAngle = rng.range(0.f, kTau);
    const Vec2 lightDir{std::cos(lightAngle), std::sin(lightAngle)};
    // Broad light from one side, as from a window, and a soft pool of it high on the sheet, as a lamp on a
    // printed poster.
    Vec2 lamp{e.x * rng.range(0.f, 1.f),
              e.y * mixf(rng.range(0.2f, 0.45f), rng.range(0.2f, 0.6f), scene.landscape)};
    // Over a swell or a ridge a low sun, partly set behind the far sheet: the one place the eye rests, and
    // the light of the scene. Light on a deep sky, a deep note on a light one.
    const float sunRadius = rng.range(0.12f, 0.16f) * s;
    Vec2 sun{e.x * (left ? rng.range(0.27f, 0.37f) : rng.range(0.63f, 0.73f)), 0.f};
    if (formed) {
        float above = clock + sunRadius, below = e.y; // the cut's height at the sun's column, by halving
        for (int i = 0; i < 24; ++i)
            (cut({sun.x, 0.5f * (above + below)}) < 0.f ? above : below) = 0.5f * (above + below);
        sun.y = std::max(clock + sunRadius, above - sunRadius * rng.range(0.15f, 0.55f));
        lamp = sun;
    }
    const bool haloed = !white && lightA < 0.6f;
    const Plane sunPlane = [&] {
        if (white)
            return Plane{fromOklch({0.4f, 0.01f, 250.f}), fromOklch({0.3f, 0.014f, 255.f})};
        if (black)
            return Plane{glowA, glowA * 0.85f};
        if (pal.isNeutral()) // Gray: a pearl moon on graphite, a graphite one on silver
            return lightA < 0.6f ? Plane{fromOklch({0.95f, 0.006f, 250.f}), fromOklch({0.86f, 0.008f, 250.f})}
                                 : Plane{fromOklch({0.36f, 0.008f, 250.f}), fromOklch({0.28f, 0.01f, 255.f})};
        if (rainbow)
            return plane(0.92f, 5);
        if (lightA < 0.6f)
            return Plane{pal.glow(0.8f), pal.glow(0.6f)};
        // On a light sky a sun of the sky's own colour, midway in value between the sky and the sheet
        // before it, so it parts from both: a second hue there sat oddly.
        Lch deepSun = toOklch(unmuddy(pal.tone(0.5f)));
        deepSun.L = 0.5f * (lightA + lightB), deepSun.C = std::max(deepSun.C, 0.06f);
        return Plane{unmuddy(fromOklch({deepSun.L + 0.04f, deepSun.C, deepSun.h - 6.f})),
                     unmuddy(fromOklch({deepSun.L - 0.04f, deepSun.C * 1.05f, deepSun.h + 6.f}))};
    }();
    const float lampReach2 = 1.f / (0.8f * s * 0.8f * s);
    // The gouache lies a little unevenly, a slow mottle; smooth at a coarse grid, so worked out once there.
    const std::uint32_t paintSeed = scene.noiseSeed ^ 0x51a7u;
    const Field<float> broadLight = makeField<float>(canvas, 8, [&](Vec2 p) {
        const Vec2 d = p - lamp;
        const float side = dot(p - e * 0.5f, lightDir) / diagonal;
        const float mottle = fbm(p * (7.f / s), 3, paintSeed) - 0.5f;
        return clamp01(0.25f + 0.5f * side + 0.55f * std::exp(-dot(d, d) * lampReach2)) + 0.1f * mottle;
    });
    // The paper's tooth: a fine grain a few reference pixels across, the same size in the design on any
    // frame, folded into the light so each pixel reads one field.
    const float toothScale = kReferenceUnitPx / 3.f;
    const Field<float> litField = makeField<float>(canvas, 3, [&](Vec2 p) {
        const int tx = int(p.x * toothScale), ty = int(p.y * toothScale);
        const float tooth = hashUnit(tx, ty, paintSeed) + 0.5f * hashUnit(tx >> 2, ty >> 2, paintSeed + 1);
        return broadLight.sample(p) + 0.08f * (tooth - 0.75f);
    });
    auto litness = [&](Vec2 p) { return litField.sample(p); };
    // Beyond 0..1 the light runs on along the same line between the plane's shade and lit tones.
    auto planeAt = [&](const Plane& pl, float l) { return pl.shade + (pl.lit + pl.shade * -1.f) * l; };
    // The nearer sheet (the B side, and the third plane over it) lies on the further one and casts a thin
    // soft shadow along its edge.
    const float edgeSoft = 0.012f * s;
    auto edgeShadow = [&](float beyond) {
        const float t = clamp01(1.f + beyond / edgeSoft);
        return 1.f - (white ? 0.05f : 0.1f) * t * t;
    };
    // Each column's place on the light's grid worked out once.
    const auto litColumns = litField.columnSteps(canvas);
    // A swell runs level across the frame, so its two edges' rise is worked out once per column.
    std::vector<float> columnRise(formed ? std::size_t(canvas.width) : 0), columnThirdRise(columnRise.size());
    for (std::size_t x = 0; x < columnRise.size(); ++x) {
        const float along = canvas.columnX[x] - through.x;
        columnRise[x] = swellAmp * profile(swellK * along + swellPhase) / swellSlope;
        columnThirdRise[x] = 0.8f * swellAmp * profile(swellK * along + thirdPhase) / swellSlope;
    }
    parallelRows(canvas.threads, canvas.height, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const float py = canvas.rowY(y);
            const auto litRow = litField.rowStep(canvas, y);
            Rgb* row = &canvas.at(0, y);
            for (int x = 0; x < canvas.width; ++x) {
                const Vec2 p{canvas.columnX[std::size_t(x)], py};
                const float l = litField.blend(litColumns[std::size_t(x)], litRow);
                const float d = formed ? (py - through.y) / swellSlope + columnRise[std::size_t(x)] : cut(p);
                const float onB = coverage(-d, canvas);
                Rgb c = planeAt(A, l);
                // The sun and its light lie on the far sheet only: under the near one they are never seen.
                if (formed && onB < 1.f) {
                    const float fromSun = length(p - sun) - sunRadius;
                    // On a deep sky the sun lights the air round it.
                    if (haloed && fromSun < s)
                        c = screen(c,
                                   sunPlane.lit * (0.22f * std::exp(-std::max(0.f, fromSun) / (0.22f * s))));
                    c = mix(c, planeAt(sunPlane, l), coverage(fromSun, canvas));
                }
                c = mix(c * (d < 0.f ? edgeShadow(d) : 1.f), planeAt(B, l), onB);
                if (third) {
                    const float beyond =
                        formed ? (py - through.y - band) / swellSlope + columnThirdRise[std::size_t(x)]
                               : thirdEdge(p, d);
                    c = mix(c * (beyond < 0.f ? edgeShadow(beyond) : 1.f), planeAt(thirdPlane, l),
                            coverage(-beyond, canvas));
                }
                for (int k = 0; rainbow && !formed && k < 3; ++k)
                    c = mix(c, planeAt(inkBands[std::size_t(k)], l),
                            coverage(bandsFrom + float(k) * bandWidth - d, canvas));
                row[x] = c;
            }
        }
    });
    if (formed)
        return;
    // The figure stands a little off the sheet: its shadow falls away from the lamp, soft and short,
    // and its edge facing the lamp catches a thin line of light.
    Vec2 away = hero.centre - lamp;
    away = away * (1.f / std::max(1e-3f, length(away)));
    // A solid stands on the sheet as on a floor: its shadow falls down and a little away, under it.
    const Vec2 shadowShift =
        solid ? (away * 0.4f + Vec2{0, 1}) * (1.f / length(away * 0.4f + Vec2{0, 1})) * (0.026f * s)
              : away * ((pictogram ? 0.034f : 0.022f) * s);
    // A large figure stands higher off the sheet, so its shadow falls further and softer.
    const float shadowSoft = (pictogram ? 0.042f : 0.03f) * s;
    const Vec2 rimShift = away * (0.005f * s);
    // The shadow deepens the plane in its own deep hue, never towards grey or olive.
    const Rgb deep = unmuddy(pal.tone(white ? 1.f : 0.f));
    const float deepTop = std::max({deep.r, deep.g, deep.b, 1e-3f});
    const Rgb grey{0.7f, 0.7f, 0.72f};
    const Rgb shadowTint = rainbow || pal.isNeutral() ? grey : mix(grey, deep * (0.72f / deepTop), 0.45f);
    // The shadow is soft over tens of pixels: worked out on a coarse grid round the element only.
    const float shadowReach = 2.f * shadowSoft + length(shadowShift);
    const Field<float> shadowField = makeField<float>(canvas, 6, [&](Vec2 p) {
        const Vec2 d = p - hero.centre;
        const float box = 1.15f * hero.radius + shadowReach + 0.1f * s;
        if (std::abs(d.x) > box || std::abs(d.y) > box)
            return 0.f;
        return 1.f - smoothstep(-0.3f * shadowSoft, shadowSoft, hero.at(p - shadowShift).distance - closeUp);
    });
    const std::vector<Motif> shapes = {hero};
    // The motif's own reach (1.15 radii) holds all but the last of the shadow's fall.
    drawMotifs(canvas, shapes, 0.03f * s, [&](int, ShapeSample sample, Vec2 p, Rgb under) {
        sample.distance -= closeUp;
        const float cover = coverage(sample.distance, canvas);
        if (cover < 1.f && sample.distance < shadowReach) {
            // Outside: the soft shadow, or on Black a faint halo of the figure's light.
            const float shade = shadowField.sample(p);
            if (black)
                under = screen(under, glowB * (0.12f * shade));
            else
                under =
                    mix(under, Rgb{under.r * shadowTint.r, under.g * shadowTint.g, under.b * shadowTint.b},
                        (white ? 0.35f : 0.55f) * shade);
        }
        if (cover <= 0.f)
            return under;
        const float l = litness(p);
        const float onB = coverage(-cut(p), canvas);
        Rgb inside = black ? mix(glowA, glowB, onB) * (0.85f + 0.2f * l)
                           : mix(planeAt(onA, l), planeAt(onBPlane, l), onB);
        // Solids keep their faces as clear steps of the same tone; every other element stays one flat cut
        // (a faint step across a flat shape reads as a seam).
        if (solid) {
            inside = inside * (1.06f - 0.24f * sample.shade);
            if (scene.params.color == kYellow)
                inside = unmuddy(inside); // a darkened yellow face would read as olive
        }
        if (sample.distance > -0.012f * s) {
            // The lit rim: inside here, outside a step towards the lamp.
            const float rim = 1.f - coverage(hero.at(p - rimShift).distance - closeUp, canvas);
            inside = mix(inside, white ? Rgb{1, 1, 1} : screen(inside, inside), 0.35f * rim);
        }
        return mix(under, inside, cover);
    });
}

void textured(Scene& scene) {
    const Palette& pal = scene.palette;
    Canvas& canvas = scene.canvas;
    Rng& rng = scene.rng;
    const float s = scene.shortSide();
    const Vec2 e = scene.extent();
    const std::uint32_t ns = scene.noiseSeed;
    const bool dark = pal.isDarkGround(), white = pal.isLightGround();
    static const int kYellow = choices::indexOf(choices::kColors, "Yellow");
    const bool gray = pal.isNeutral() && !dark && !white;
    // Thick paint laid with a palette knife: overlapping flat strokes with ridged lips and fine drag lines,
    // two or three close tones, the element built up in its own smaller strokes that follow its form, all
    // under a light from one side.
    Motif hero = scene.hero(rng.range(0.3f, 0.36f));
    // On large frames hero() has already laid the shape on this grid.
    if (!hero.grid)
        hero.grid = std::make_shared<const ShapeGrid>(
            shapeGrid(hero.element, hero.radius * std::min(canvas.unitPx, kReferenceUnitPx), canvas.threads));
    // A thin element (a line, a wave, a spiral, rings) is laid as one thick, confident knife stroke along
    // its form: its outline is widened to a stroke's breadth, and the paint is dragged along it.
    const float deepest = [&] {
        float most = 0.f;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 48; ++x)
                most = std::max(most, -hero.at(hero.centre + Vec2{(float(x) + 0.5f) / 24.f - 1.f,
                                                                  (float(y) + 0.5f) / 24.f - 1.f} *
                                                                 (1.1f * hero.radius))
                                           .distance);
        return most;
    }();
    const bool thin = deepest < 0.03f * s;
    const float strokeHalf = std::max(deepest, 0.021f * s);
    const float widen = thin ? strokeHalf - deepest : 0.f;
    // The direction along the element's outline at p (the distance's gradient turned a quarter).
    auto tangent = [&](Vec2 p) {
        const float h = 0.004f * s;
        const Vec2 g{softDistance(hero, p + Vec2{h, 0}) - softDistance(hero, p - Vec2{h, 0}),
                     softDistance(hero, p + Vec2{0, h}) - softDistance(hero, p - Vec2{0, h})};
        const float l = length(g);
        return l > 1e-6f ? Vec2{-g.y / l, g.x / l} : Vec2{1, 0};
    };
    const float flowAngle = rng.range(-0.5f, 0.5f) + (scene.landscape > 0.5f ? 0.f : rng.range(-0.4f, 0.4f));
    // The element is laid by the same hand in nearly the same gesture as the ground: strokes crossing the
    // ground's at a steep angle read as a patch stamped on top.
    const float elementAngle = flowAngle + (rng.unit() < 0.5f ? -1.f : 1.f) * rng.range(0.25f, 0.45f);
    const Vec2 elementStroke{std::cos(elementAngle), std::sin(elementAngle)};
    // A stroke: a site, its direction, its half length and width, the order it was laid in and its tone.
    struct Stroke {
        Vec2 site, along;
        float length, width, order, tone;
    };
    struct Layer {
        float spacing;
        int columns, rows;
        std::vector<Stroke> strokes;
        float mottle; // how far the drag lines vary a stroke's tone
        float lip;    // the height of the paint squeezed out along its sides
    };
    const float t0 = dark    ? rng.range(0.2f, 0.26f)
                     : white ? rng.range(0.02f, 0.05f)
                             : rng.range(0.42f, 0.55f);
    // On Rainbow the ramp runs round the wheel: close tones there are a small step along it.
    // On a hue the steps are wide enough that the strokes read as two or three paints, not one flat colour,
    // and close enough that the ground stays quiet behind the element.
    const float tStep = dark ? 0.18f : white ? 0.035f : pal.isRainbow() ? 0.02f : rng.range(0.06f, 0.08f);
    auto makeLayer = [&](float spacing, bool element, std::uint32_t seed) {
        // The element's paint is laid clean, each stroke one paint: dragged tone within its strokes read as
        // a smear.
        Layer layer{spacing, int(e.x / spacing) + 5, int(e.y / spacing) + 5,
                    {},      element ? 0.1f : 0.35f, element ? 0.55f : 0.45f};
        layer.strokes.resize(std::size_t(layer.columns) * layer.rows);
        for (int y = 0; y < layer.rows; ++y)
            for (int x = 0; x < layer.columns; ++x) {
                const int gx = x - 2, gy = y - 2;
                const Vec2 site{(float(gx) + 0.1f + 0.8f * hashUnit(gx, gy, seed)) * spacing,
                                (float(gy) + 0.1f + 0.8f * hashUnit(gx, gy, seed + 1)) * spacing};
                // The ground's strokes sweep one way with a slow wander and bend round the element near it;
                // the element's own run along its outline.
                const float wander = (fbm(site * 1.5f, 2, ns + 11) - 0.5f) * 1.6f;
                // Each stroke also turns a little of its own, so the strokes do not stack in rows like
                // planks.
                const float own = element ? 0.f : (hashUnit(gx, gy, seed + 7) - 0.5f) * 0.5f;
                const Vec2 free{std::cos(flowAngle + wander + own), std::sin(flowAngle + wander + own)};
                const float d = softDistance(hero, site);
                Vec2 along = free;
                if (element) {
                    // The element is laid in broad parallel strokes of its own, crossing the ground's:
                    // strokes chasing its outline pile up into a smeary tangle inside it.
                    along = rotate(elementStroke, (hashUnit(gx, gy, seed + 6) - 0.5f) * 0.25f);
                } else if (d < 0.12f * s) {
                    Vec2 t = tangent(site);
                    if (dot(t, free) < 0)
                        t = t * -1.f;
                    // Round the element the ground's strokes only lean towards its outline, each a little
                    // differently, so they do not line up into a polygon about it.
                    const float w = 0.5f * std::exp(-std::max(0.f, d) / (0.025f * s));
                    t = rotate(t, (hashUnit(gx, gy, seed + 6) - 0.5f) * 0.7f);
                    along = free * (1.f - w) + t * w;
                    const float l = length(along);
                    along = l > 1e-4f ? along * (1.f / l) : t;
                }
                const float pick = hashUnit(gx, gy, seed + 3);
                const float tone = element ? (pick < 0.5f    ? 0.f
                                              : pick < 0.85f ? 1.f
                                                             : 2.f)
                                           : (pick < 0.45f  ? 0.f
                                              : pick < 0.8f ? 1.f
                                                            : 2.f);
                layer.strokes[std::size_t(y) * layer.columns + x] = {
                    site,
                    along,
                    spacing * (element ? rng.range(2.2f, 2.8f) : rng.range(1.3f, 2.4f)),
                    spacing * rng.range(0.32f, 0.56f),
                    hashUnit(gx, gy, seed + 2),
                    tone};
            }
        return layer;
    };
    const Layer ground = makeLayer(0.085f * s, false, ns ^ 0x7a11u);
    const Layer built = makeLayer(0.08f * s, true, ns ^ 0x3c5du);
    // What the knife left at p: the paint's height and its tone on the stroke that lies on top.
    struct Paint {
        float height, tone, inside;
    };
    // Stroke edges soften over about one cell of the paint field: crisp, as a knife leaves them.
    const float cellUnits = float(fieldFactor(canvas, 2)) / canvas.unitPx;
    auto strokeAt = [&](const Layer& layer, Vec2 p, float& height, float& tone) {
        const int cx = int(floorOf(p.x / layer.spacing)) + 2, cy = int(floorOf(p.y / layer.spacing)) + 2;
        // The two strokes laid last over p, and how fully each covers it.
        const Stroke* first = nullptr;
        const Stroke* second = nullptr;
        const Stroke* near = nullptr;
        float firstOrder = -1, secondOrder = -1, nearest = 1e9f, firstCover = 0, secondCover = 0;
        Vec2 firstLocal{0, 0}, secondLocal{0, 0};
        for (int j = -2; j <= 2; ++j)
            for (int i = -2; i <= 2; ++i) {
                const int x = std::clamp(cx + i, 0, layer.columns - 1),
                          y = std::clamp(cy + j, 0, layer.rows - 1);
                const Stroke& k = layer.strokes[std::size_t(y) * layer.columns + x];
                const Vec2 d = p - k.site;
                // A stroke this far off neither covers p nor can be its nearest (its scaled distance is at
                // least the plain one over the half length): skip the rest.
                const float dd = dot(d, d), l2 = k.length * k.length;
                if (dd >= l2 + k.width * k.width && dd >= nearest * l2)
                    continue;
                const Vec2 local{dot(d, k.along) / k.length, (k.along.x * d.y - k.along.y * d.x) / k.width};
                // Squarish at the start, as a knife's flat blade sets down; towards the end the stroke
                // narrows as the paint runs out and leaves off unevenly, one side further than the other.
                // Strokes of one width with the same rounded end at both ends read as stamped capsules;
                // fine streaks at the end read as stair steps.
                const float slant = std::sin(local.y * 2.2f + k.order * 37.f);
                const float reach =
                    local.x > 0.4f ? 1.f - 0.18f * (0.5f + 0.5f * slant) * smoothstep(0.4f, 0.7f, local.x)
                                   : 1.f;
                const float narrow = 1.f - 0.15f * clamp01(local.x);
                const float ux = local.x / reach, vy = local.y / narrow;
                const float u2 = ux * ux;
                const float m = std::sqrt(vy * vy + u2 * u2 * u2 * u2 * u2);
                const float r = local.x * local.x + local.y * local.y;
                if (r < nearest)
                    near = &k, nearest = r;
                if (m >= 1.f)
                    continue;
                // The knife sets down thinly, so a stroke's very start melts into what lies under it; only
                // there, as a long fade shows the strokes beneath switching place cell by cell.
                const float cover =
                    smoothstep(1.f, 1.f - 1.1f * cellUnits / k.width, m) * smoothstep(-1.f, -0.8f, local.x);
                if (k.order > firstOrder) {
                    second = first, secondOrder = firstOrder, secondCover = firstCover,
                    secondLocal = firstLocal;
                    first = &k, firstOrder = k.order, firstCover = cover, firstLocal = local;
                } else if (k.order > secondOrder) {
                    second = &k, secondOrder = k.order, secondCover = cover, secondLocal = local;
                }
            }
        // A flat plateau, a lip of paint squeezed out along each side of the knife, a ridge where it lifted
        // at the end, and fine drag lines along the stroke.
        auto surface = [&](const Stroke& k, Vec2 local, float& h, float& t) {
            const float u = std::clamp(local.x, -1.f, 1.f), v = std::clamp(local.y, -1.f, 1.f);
            const float av = std::abs(v);
            const float lip = smoothstep(0.6f, 0.88f, av) * (1.f - smoothstep(0.88f, 1.f, av));
            const float lift = smoothstep(0.5f, 0.8f, u) * (1.f - smoothstep(0.8f, 1.f, u));
            const float drag = fbm({u * 1.5f + k.order * 17.f, v * 9.f + k.order * 31.f}, 2, ns + 5);
            const float taper = smoothstep(-1.f, -0.5f, u);
            // Some strokes were lifted cleanly, some left a heavy ridge.
            const float lifted = 0.15f + 0.85f * fract(k.order * 7.31f);
            // The lifted ridge is kept low: a tall one read as a notch cut across the stroke's end.
            h = (0.55f + 0.3f * k.order) * taper + layer.lip * lip + 0.3f * lifted * lift +
                (dark ? 0.15f : 0.35f) * (drag - 0.5f);
            t = k.tone + layer.mottle * (drag - 0.5f);
        };
        // Under every stroke a flat bed of paint, in the tone of the nearest stroke.
        float h = 0.3f, t = near->tone;
        // What lies under a stroke matters only where the stroke does not fully cover it.
        if (second && !(first && firstCover >= 1.f)) {
            float h2, t2;
            surface(*second, secondLocal, h2, t2);
            h = mixf(h, h2, secondCover), t = mixf(t, t2, secondCover);
        }
        if (first) {
            float h1, t1;
            surface(*first, firstLocal, h1, t1);
            h = mixf(h, h1, firstCover), t = mixf(t, t1, firstCover);
        }
        height = h, tone = t;
    };
    // The element's edge is where the knife left it, not cut by a stencil; kept close to the outline, as a
    // wobbly or toothed edge reads as crude. A thin element's single stroke keeps a cleaner edge still.
    const float ragged = (thin ? 0.0025f : 0.003f) * s, raggedScale = 28.f / s;
    // Where the knife crossed the outline it dragged the paint out a little along its stroke, and pulled
    // back short of it elsewhere: the edge frays gently along the strokes' direction.
    const float fray = thin ? 0.f : 0.0035f * s;
    // The thin stroke swells and narrows along its length as the knife's pressure changes.
    auto edgeAt = [&](Vec2 p) {
        const float swell = thin ? 0.7f * widen * (fbm(p * (7.f / s), 2, ns + 29) - 0.5f) * 2.f : 0.f;
        float d =
            hero.at(p).distance - widen - swell + ragged * (fbm(p * raggedScale, 2, ns + 23) - 0.5f) * 2.f;
        if (fray > 0.f && d < 2.f * fray && d > -2.f * fray) {
            const Vec2 q{dot(p, elementStroke) * (5.f / s),
                         (elementStroke.x * p.y - elementStroke.y * p.x) * (30.f / s)};
            d += fray * (fbm(q, 2, ns + 43) - 0.5f) * 2.6f;
        }
        return d;
    };
    const float dragAcross = 260.f / s, dragAlong = 5.f / s;
    // Light from one side, a little above: shading from the paint field's own slopes.
    const float angle = rng.unit() < 0.5f ? rng.range(-2.8f, -2.2f) : rng.range(-0.95f, -0.35f);
    const Vec2 towardLight = Vec2{std::cos(angle), std::sin(angle)} * (1.f / hero.radius);
    const auto paint = makeField<Paint>(canvas, 2, [&](Vec2 p) {
        const float d = edgeAt(p);
        const float calm = scene.calm(p);
        float hg, tg, he, te;
        strokeAt(ground, p, hg, tg);
        const float inside = coverage(d, canvas, 1.5f * std::max(1.f, canvas.unitPx / kReferenceUnitPx));
        const float wallFoot = smoothstep(3.f * cellUnits, -3.f * cellUnits, d);
        // Ground paint pushed up against the element's wall.
        float height =
            hg * (0.35f + 0.65f * calm) + 0.12f * std::exp(-std::max(0.f, d) / (0.012f * s)) * calm;
        float tone = tg * (0.4f + 0.6f * calm);
        if (wallFoot > 0.f && thin) {
            // Across the stroke: a lip of paint squeezed up along each side, a lower crown, and drag lines
            // running with the form, varying slowly along it.
            const float across = clamp01(-d / strokeHalf);
            const float lip = smoothstep(0.02f, 0.18f, across) * (1.f - smoothstep(0.2f, 0.45f, across));
            const float along = fbm(p * dragAlong, 2, ns + 31) * 6.f;
            const float drag = fbm({-d * dragAcross, along}, 2, ns + 37);
            // A flat, dragged plateau with a lip at each side; the brush carried a streak of a second,
            // lighter paint, which shows in some of the drag lines.
            const float body = 0.6f + 0.35f * lip + 0.55f * (drag - 0.5f);
            height = mixf(height, body + 0.25f, wallFoot);
            const float streak =
                smoothstep(0.58f, 0.72f, fbm({-d * dragAcross * 0.35f, along * 0.5f}, 2, ns + 41));
            tone = mixf(tone, std::clamp(0.5f + 1.2f * (drag - 0.5f), 0.f, 1.f) + streak, inside);
        } else if (wallFoot > 0.f) {
            strokeAt(built, p, he, te);
            // The element is thicker paint laid over the ground, a low step up, not a stamped plateau.
            const float wall = 0.06f + 0.06f * smoothstep(0.f, 0.03f * s, -d);
            // Parts narrower than a stroke (dots, thin arms) are single dabs of paint: strokes crossing them
            // read as scratches.
            const float body = smoothstep(0.008f * s, 0.022f * s, -d);
            height = mixf(height, he * 0.75f * body + wall, smoothstep(3.f * cellUnits, -3.f * cellUnits, d));
            // The element is modelled as a low dome of paint, lighter on the side the light falls from, and
            // a solid's faces in lighter and deeper paint: not a flat cut-out.
            const float faces = 1.6f * (hero.at(p).shade - 0.5f) +
                                0.7f * std::clamp(dot(p - hero.centre, towardLight), -1.f, 1.f);
            tone = mixf(tone, mixf(1.f, te, body) + faces, inside);
        }
        return Paint{height, tone, inside};
    });
    // On Black the light rakes lower, so the ridges of the paint catch it crisply over the dark ground.
    const float elevation = dark ? 0.4f : 0.55f;
    const float lx = std::cos(angle) * std::cos(elevation), ly = std::sin(angle) * std::cos(elevation),
                lz = std::sin(elevation);
    // The paint's thickness in layout units: a few pixels on the reference frame.
    // On Black it is laid thicker, so the raking light finds its ridges.
    const float thickness = (dark ? 0.0065f : 0.0036f) * s;
    struct Lit {
        float diffuse, gloss;
    };
    // The heights eased by a light 1-4-1 pass each way first: ridges narrower than a cell would otherwise
    // shade as a row of dashes; a wider pass softens the whole relief as if upscaled.
    const int fw = paint.width, fh = paint.height;
    constexpr float kSide = 1.f / 6.f;
    std::vector<float> across(paint.values.size()), eased(paint.values.size());
    parallelRows(canvas.threads, fh, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < fw; ++x) {
                const std::size_t row = std::size_t(y) * fw;
                across[row + x] = kSide * (paint.values[row + std::max(0, x - 1)].height +
                                           paint.values[row + std::min(fw - 1, x + 1)].height) +
                                  (1.f - 2.f * kSide) * paint.values[row + x].height;
            }
    });
    parallelRows(canvas.threads, fh, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < fw; ++x)
                eased[std::size_t(y) * fw + x] =
                    kSide * (across[std::size_t(std::max(0, y - 1)) * fw + x] +
                             across[std::size_t(std::min(fh - 1, y + 1)) * fw + x]) +
                    (1.f - 2.f * kSide) * across[std::size_t(y) * fw + x];
    });
    Field<Lit> lit = {paint.width, paint.height, paint.unitPx, {}};
    lit.values.resize(paint.values.size());
    parallelRows(canvas.threads, paint.height, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < paint.width; ++x) {
                auto h = [&](int i, int j) {
                    return eased[std::size_t(std::clamp(j, 0, fh - 1)) * fw +
                                 std::size_t(std::clamp(i, 0, fw - 1))];
                };
                const float dx = (h(x + 1, y) - h(x - 1, y)) * 0.5f * paint.unitPx * thickness;
                const float dy = (h(x, y + 1) - h(x, y - 1)) * 0.5f * paint.unitPx * thickness;
                const float inv = 1.f / std::sqrt(dx * dx + dy * dy + 1.f);
                const float nx = -dx * inv, ny = -dy * inv, nz = inv;
                const float diffuse = (nx * lx + ny * ly + nz * lz) - lz;
                // Wet gloss: the half-way vector between the light and a viewer straight above.
                const float hx = lx, hy = ly, hz = lz + 1.f,
                            hl = 1.f / std::sqrt(hx * hx + hy * hy + hz * hz);
                const float specular = std::max(0.f, (nx * hx + ny * hy + nz * hz) * hl);
                const float s2 = specular * specular, s4 = s2 * s2, s8 = s4 * s4;
                lit.values[std::size_t(y) * paint.width + x] = {diffuse, dark ? s8 : s8 * s8 * s8};
            }
    });
    const Scene::Light room = scene.light();
    Rgb groundTones[3], heroTones[3];
    for (int k = 0; k < 3; ++k) {
        groundTones[k] = pal.tone(t0 + tStep * float(k - 1));
        // The lightest strokes are a second paint on the knife, part accent: one colour in many strengths
        // reads as dull.
        // On Gray the greys lean a little warm and cool, as real paints do, and stay neutral.
        if (gray)
            groundTones[k] = fromOklch({toOklch(groundTones[k]).L + (k == 2 ? 0.05f : 0.f),
                                        k == 2 ? 0.005f : 0.009f, k == 2 ? 80.f : 250.f});
        if (k == 2 && !pal.isNeutral() && !pal.isRainbow() && !dark) {
            // Never a lime beside yellow or green: there the accent is taken from the palette's other side.
            Lch a = toOklch(pal.accent());
            if (a.h > 95.f && a.h < 150.f)
                a.h = std::fmod(2.f * toOklch(pal.tone(t0)).h - a.h + 360.f, 360.f);
            groundTones[k] = unmuddy(mix(pal.tone(t0 + 1.6f * tStep), fromOklch(a), 0.4f));
            // Yellow's second paint is a pale lemon white: mixed with its accent it dulls to khaki, and
            // the ground reads as straw.
            if (scene.params.color == kYellow)
                groundTones[k] = fromOklch({0.95f, 0.08f, 100.f});
        }
        // The finish turns Rainbow's hues round the frame: a ground in softer, paler paint lets that sweep
        // read as a painted one rather than a garish screen gradient, the element keeping the full colour.
        if (pal.isRainbow())
            groundTones[k] =
                mix(Rgb{1, 1, 1} * (0.15f + 0.85f * luma(groundTones[k])), groundTones[k], 0.62f);
    }
    // The element is the lighter, lit paint: a deep one on a mid ground reads as a dull hole (on Gray, as
    // charcoal mud).
    // Not so light that it pales to a wash: its strokes step on from there, the lightest the ridges.
    const bool lighter = toOklch(pal.tone(std::min(0.88f, t0 + 0.36f))).L - toOklch(pal.tone(t0)).L > 0.08f;
    float te = dark    ? 0.f
               : white ? rng.range(0.72f, 0.8f)
                       : (lighter                         ? std::min(0.88f, t0 + 0.36f)
                          : scene.params.color == kYellow ? t0 - 0.26f
                                                          : t0 - 0.38f);
    if (!dark && !white && te < t0) {
        // Deep oranges and browns sink to mud: there the element is the lighter paint. Yellow's ground is
        // pale already; its element is a deep amber, which unmuddy keeps clear of olive.
        const Lch deep = toOklch(pal.tone(te));
        if (deep.h > 40.f && deep.h < 125.f && scene.params.color != kYellow)
            te = std::min(0.88f, t0 + 0.36f);
    }
    // On a hue the element is laid in a thick, near-white paint tinted with the ground's hue, the way a
    // painter lifts a form with titanium white: a deep contrasting paint read as a crude cut-out. Yellow's
    // ground is too pale for that; its element is a deep amber.
    // On Rainbow a mid paint from the ramp turns to khaki under the finish's sweep; the pale one stays clean.
    const bool creamPaint = !dark && !white && !gray && scene.params.color != kYellow;
    const bool deepPaint = !dark && !white && !pal.isRainbow() && scene.params.color == kYellow;
    if (deepPaint)
        te = std::max(0.f, t0 - 0.4f);
    for (int k = 0; k < 3; ++k) {
        if (dark)
            heroTones[k] = mix(pal.night(), pal.glow(0.2f + 0.15f * float(k)), 0.6f + 0.12f * float(k));
        else if (white)
            // On White the element is a mid-grey that reads at a glance against the near-white ground.
            heroTones[k] = pal.tone(1.f) * ((thin ? 0.5f : 0.7f) + 0.055f * float(k));
        else
            // On Rainbow a step along the ramp is a step round the wheel: the element keeps to a narrow one,
            // or its strokes turn to a garish patchwork of hues.
            heroTones[k] = unmuddy(pal.tone(te + (pal.isRainbow() ? 0.02f : 0.1f) * float(k - 1)));
        if (deepPaint) {
            // Two deep paints and, streaked through them, a light one of the ground's colour. The deep paint
            // is the accent's hue, taken from the side away from ochre and brown (Yellow keeps its amber).
            Lch l = toOklch(pal.tone(std::min(0.95f, t0 + 0.38f)));
            l.C *= 1.2f;
            if (k < 2 || !thin) {
                l = toOklch(pal.tone(te + 0.08f * float(k)));
                if (scene.params.color != kYellow && !pal.isNeutral()) {
                    const Lch a = toOklch(pal.accent()), base = toOklch(pal.tone(t0));
                    // Deep, these hues turn brown or olive: failing both sides, a deep crimson.
                    auto muddy = [](float hue) { return hue > 15.f && hue < 140.f; };
                    const float mirrored = std::fmod(2.f * base.h - a.h + 360.f, 360.f);
                    const float h = !muddy(a.h) ? a.h : !muddy(mirrored) ? mirrored : 352.f;
                    l = {std::clamp(base.L - 0.3f, 0.24f, 0.42f) + (thin ? 0.05f : 0.1f) * float(k),
                         std::max(a.C, 0.13f), h + 4.f * float(k - 1)};
                    // On the warm colours (orange, brown) a plum clashes: the deep paint is a deep cadmium
                    // red.
                    if (base.h > 35.f && base.h < 90.f)
                        l = {std::clamp(base.L - 0.26f, 0.4f, 0.5f) + 0.06f * float(k), 0.17f,
                             27.f + 5.f * float(k)};
                } else if (scene.params.color == kYellow) {
                    // A clear cadmium orange: deeper, this hue turns to a brown that reads as crust on
                    // the yellow.
                    l = {0.64f + 0.05f * float(k), 0.18f, 48.f + 4.f * float(k)};
                }
            }
            heroTones[k] = unmuddy(fromOklch(l));
        }
        if (creamPaint) {
            const Lch base = toOklch(pal.tone(t0));
            // Spread enough in value that a solid's faces still read.
            // On Rainbow a clear pale paint, which the finish turns round the wheel with the ground.
            heroTones[k] = pal.isRainbow()
                               ? fromOklch({0.78f + 0.06f * float(k), 0.11f - 0.02f * float(k), 205.f})
                               : fromOklch({0.8f + 0.07f * float(k), 0.06f - 0.01f * float(k), base.h});
        }
        // On Gray the element is a pearl paint, light against the grey: a charcoal one reads as gloom.
        if (gray)
            heroTones[k] = fromOklch({0.86f + 0.045f * float(k), 0.008f, 250.f - 60.f * float(k)});
    }
    // A few of the element's strokes carry a touch of the accent, a second paint on the knife.
    // Never a lime one: among yellow paint it reads as a stain.
    const float accentHue = toOklch(pal.accent()).h;
    if (!pal.isNeutral() && !pal.isRainbow() && (accentHue < 95.f || accentHue > 150.f))
        heroTones[2] = unmuddy(mix(heroTones[2], pal.accent(), 0.16f));
    auto pickTone = [](const Rgb* tones, float t) {
        t = std::clamp(t, 0.f, 2.f);
        const int i = std::min(1, int(t));
        return mix(tones[i], tones[i + 1], t - float(i));
    };
    const Rgb highlight = dark ? pal.glow(0.5f) : Rgb{1, 1, 1};
    // The paint and its light share one grid: each column's and row's place on it is worked out once.
    std::vector<Field<Paint>::Step> paintColumns(std::size_t(canvas.width));
    std::vector<Field<float>::Step> roomColumns(std::size_t(canvas.width));
    for (int x = 0; x < canvas.width; ++x) {
        paintColumns[std::size_t(x)] = paint.step(canvas.columnX[std::size_t(x)], paint.width);
        roomColumns[std::size_t(x)] = room.field.step(canvas.columnX[std::size_t(x)], room.field.width);
    }
    const float glossScale = white ? 0.5f : 0.8f;
    const bool yellow = scene.params.color == kYellow;
    // The room's shade falls deeper and a little towards the palette's own deep hue, so the lit side and
    // the shaded side differ in hue as well as value.
    const Rgb deep = unmuddy(pal.tone(0.f));
    const float deepTop = std::max({deep.r, deep.g, deep.b, 1e-3f});
    const Rgb shadeTint = pal.isNeutral() || pal.isRainbow()
                              ? Rgb{0.86f, 0.86f, 0.88f}
                              : mix(Rgb{1, 1, 1}, deep * (1.f / deepTop), 0.35f);
    parallelRows(canvas.threads, canvas.height, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const float py = canvas.rowY(y);
            const auto row = paint.step(py, paint.height);
            const auto roomRow = room.field.step(py, room.field.height);
            Rgb* out = &canvas.at(0, y);
            for (int x = 0; x < canvas.width; ++x) {
                const auto column = paintColumns[std::size_t(x)];
                const Paint q = paint.blend(column, row);
                const Lit l = lit.blend({column.low, column.high, column.t}, {row.low, row.high, row.t});
                const float lamp = room.field.blend(roomColumns[std::size_t(x)], roomRow);
                // The element's edge read from its outline at the pixel itself: taken from the paint's grid
                // it is a blur two cells wide and the element looks upscaled.
                const float inside = q.inside > 0.f && q.inside < 1.f
                                         ? coverage(edgeAt({canvas.columnX[std::size_t(x)], py}), canvas)
                                         : q.inside;
                Rgb c = mix(pickTone(groundTones, q.tone), pickTone(heroTones, q.tone), inside);
                if (dark)
                    c = c * (0.6f + 0.8f * lamp);
                else {
                    const float fall = white ? 0.95f + 0.08f * lamp : 0.74f + 0.38f * lamp;
                    const float tint = 1.f - lamp;
                    c = Rgb{c.r * mixf(1.f, shadeTint.r, tint), c.g * mixf(1.f, shadeTint.g, tint),
                            c.b * mixf(1.f, shadeTint.b, tint)} *
                        fall;
                }
                const float shade = l.diffuse * 1.6f;
                if (shade > 0)
                    c = dark ? pal.shine(c, highlight, std::min(0.9f, (1.3f + 0.5f * inside) * shade))
                             : mix(c, Rgb{1, 1, 1}, std::min(0.5f, 0.45f * shade));
                else if (yellow) {
                    // Yellow's shaded paint deepens towards amber: darkened evenly it turns olive.
                    const float x = std::min(0.6f, -shade * 0.9f);
                    c = Rgb{c.r * (1.f - 0.45f * x), c.g * (1.f - 0.8f * x), c.b * (1.f - x)};
                } else
                    c = c * (1.f - std::min(0.6f, -shade * (white ? 0.7f + 0.5f * inside : 0.9f)));
                const float gloss = std::min(1.f, l.gloss) * (0.45f + 0.55f * lamp) * glossScale;
                out[x] = dark ? pal.shine(c, highlight, 0.9f * gloss) : mix(c, Rgb{1, 1, 1}, 0.6f * gloss);
            }
        }
    });
}

namespace {

// v scaled to unit length; straight up for the zero vector.
Vec2 unitVector(Vec2 v) {
    const float l = length(v);
    return l > 0.f ? v * (1.f / l) : Vec2{0.f, -1.f};
}

} // namespace

void dynamic(Scene& scene) {
    const Palette& pal = scene.palette;
    Canvas& canvas = scene.canvas;
    Rng& rng = scene.rng;
    const bool dark = pal.isDarkGround(), white = pal.isLightGround(), neutral = pal.isNeutral();
    const Vec2 e = scene.extent();
    const float s = scene.shortSide();
    const float wide = scene.landscape;
    // A long exposure of the element in flight: it sweeps along a curve from a lower corner, leaving echoes
    // of itself that fade and stretch towards the tail, and trails of light at several depths following the
    // same curve; the head is crisp and bright.
    static const int kArrows = choices::indexOf(choices::kElements, "Arrows");
    // The head anywhere across the middle of a phone below the clock, centre-left on a desktop. The path
    // comes from any way below the level (so its trails keep clear of the clock): the side nearer the head's
    // far side more often, so a strong diagonal crosses the frame.
    // The side from the seed's own hash rather than the shared generator's next draw, so neighbouring seeds
    // take either side evenly.
    const float third =
        (hash32(std::uint32_t(scene.params.seed) ^ 0x51deu) >> 7) & 1u ? 1.f / 3.f : 2.f / 3.f;
    Vec2 head{e.x * mixf(third + rng.range(-0.09f, 0.09f), rng.range(0.3f, 0.4f), wide),
              e.y * mixf(rng.range(0.42f, 0.6f), rng.range(0.36f, 0.56f), wide)};
    // Whole inside the frame at the largest size the head is drawn at: near a side it was cut by the edge.
    const float sideMargin = 1.08f * 0.27f * s * mixf(1.f, 0.85f, wide);
    head.x = std::clamp(head.x, sideMargin, e.x - sideMargin);
    const float away = wide > 0.5f ? 0.f : head.x < 0.5f * e.x ? 0.f : kPi; // towards the farther side
    const float from = wide > 0.5f ? rng.range(0.35f, 1.f) : mixf(away, kPi - away, rng.range(0.1f, 0.42f));
    const Vec2 tail =
        head + Vec2{std::cos(from), std::max(0.12f, std::sin(from))} * (rng.range(1.4f, 2.f) * s);
    // The path: an arc through tail and head, bulging to a seeded side.
    const Vec2 chord = head - tail;
    const float chordLength = length(chord);
    const float sweep = rng.range(0.2f, 0.6f); // the arc's angle in radians: gentle, so one diagonal reads
    const float radius = 0.5f * chordLength / std::sin(0.5f * sweep);
    const Vec2 normal = unitVector({-chord.y, chord.x}) * (rng.unit() < 0.5f ? 1.f : -1.f);
    const Vec2 centre = (head + tail) * 0.5f + normal * (radius * std::cos(0.5f * sweep));
    const Vec2 mid = unitVector((head + tail) * 0.5f - centre); // from the centre to the arc's middle
    auto angleOf = [&](Vec2 p) {
        const Vec2 q = p - centre;
        return std::atan2(mid.x * q.y - mid.y * q.x, dot(mid, q));
    };
    const float tailAngle = angleOf(tail), headAngle = angleOf(head);
    const float pathLength = radius * std::abs(headAngle - tailAngle);
    // Position along the path (0 at the tail) and across it (signed), for any point.
    auto pathAt = [&](Vec2 p) {
        return Vec2{(angleOf(p) - tailAngle) / (headAngle - tailAngle) * pathLength,
                    length(p - centre) - radius};
    };
    // The direction of travel at a share t of the path.
    auto tangentAt = [&](float t) {
        const float a = mixf(tailAngle, headAngle, t);
        const Vec2 radial = rotate(mid, a);
        const float turn = headAngle > tailAngle ? 1.f : -1.f;
        return Vec2{-radial.y, radial.x} * turn;
    };
    const Vec2 heading = tangentAt(1.f);
    // An element with a heading points the way it travels; others keep a seeded tilt to it.
    const float tilt = scene.params.element == kArrows ? 0.f : rng.range(-0.5f, 0.5f);
    // A flame flies full end first, its tip trailing into the exposure as a comet's does (point first it
    // read as flying backwards), and a brush stroke lies along its flight (across it, it read as a bar
    // pushed sideways).
    static const int kFlames = choices::indexOf(choices::kElements, "Flames"),
                     kBrushStrokes = choices::indexOf(choices::kElements, "Brush Strokes");
    const float turn = scene.params.element == kFlames         ? kPi
                       : scene.params.element == kBrushStrokes ? 0.5f * kPi
                                                               : 0.f;
    auto frameAngle = [&](Vec2 tangent) {
        return std::atan2(tangent.y, tangent.x) + 0.5f * kPi + tilt + turn;
    };
    const float headRadius = rng.range(0.21f, 0.27f) * s * mixf(1.f, 0.85f, wide);
    Motif lead{scene.params.element, head, headRadius, frameAngle(heading)};
    // On large frames the head's shape is read from a grid at 0.4 of the reference density: its distance is
    // smooth, so the edge stays crisp.
    if (canvas.unitPx > 1.25f * kReferenceUnitPx)
        lead.grid = std::make_shared<const ShapeGrid>(
            shapeGrid(lead.element, headRadius * 0.4f * kReferenceUnitPx, canvas.threads));
    const Motif halo{scene.params.element, head, headRadius, frameAngle(heading)};

    // Colours: a deep ground, the light of the trails, the echoes from a deeper tone at the tail to the glow.
    // On White a pale ground and the flight in the deeper greys, so it holds its contrast.
    // Deep enough that the exposure's light is the brightest thing in the frame: on Gray graphite, on
    // Rainbow a dark haze the finish turns through the hues.
    const bool rainbow = pal.isRainbow();
    const Rgb deep = white     ? pal.tone(0.f)
                     : dark    ? pal.night() * 0.25f
                     : rainbow ? pal.night()
                     : neutral ? pal.tone(0.f) * 0.55f
                               : mix(pal.night(), pal.tone(0.f), 0.2f) * 0.8f;
    const Rgb ground2 = white     ? pal.tone(0.3f)
                        : dark    ? pal.night()
                        : rainbow ? mix(pal.night(), pal.tone(0.1f), 0.6f)
                        : neutral ? pal.tone(0.12f)
                                  : pal.tone(rng.range(0.26f, 0.34f));
    const Rgb light = white  ? pal.glow(0.35f)
                      : dark ? pal.glow(0.6f) * 0.85f
                             : pal.glow(rng.range(0.55f, 0.8f));
    const Rgb hot = white ? pal.glow(1.f) * 0.8f : mix(light, Rgb{1, 1, 1}, neutral ? 0.6f : 0.45f);
    // Clear of olive, which a yellow-green sinks to beside warm light.
    const Rgb accent = neutral ? light : fromOklch(accentClearOfOlive(pal, toOklch(pal.tone(0.5f)).h));
    // The head's outline in the colour at its purest, so the body reads as light rather than a pale plane.
    const Rgb edgeGlow = neutral ? light * 0.8f : pal.glow(0.05f);
    auto add = [&](Rgb under, Rgb c, float amount) {
        return white ? mix(under, c, clamp01(amount)) : screen(under, c * amount);
    };

    // The ground: deep, lifting towards the head along the diagonal, a broad haze of light round the head.
    const float liftAngle = rng.range(0.f, kTau);
    const Vec2 lift{std::cos(liftAngle), std::sin(liftAngle)};
    // A pool of light and one of shade at seeded places, so the ground is never a plain slide.
    const Vec2 pool{e.x * rng.range(0.f, 1.f), e.y * rng.range(0.35f, 1.f)};
    const Vec2 pool2{e.x * rng.range(0.f, 1.f), e.y * rng.range(0.35f, 1.f)};
    const Vec2 shade{e.x * rng.range(0.f, 1.f), e.y * rng.range(0.3f, 1.1f)};
    const float poolReach = rng.range(0.4f, 0.6f) * s, shadeReach = rng.range(0.4f, 0.6f) * s;
    const float beamAngle = rng.range(0.f, kPi);
    const Vec2 beamAcross{std::cos(beamAngle), std::sin(beamAngle)};
    const Vec2 beamAt{e.x * rng.range(0.15f, 0.85f), e.y * rng.range(0.4f, 0.9f)};
    auto groundAt = [&](Vec2 p) {
        const float toward = smoothstep(-0.4f, 0.4f, dot(p - e * 0.5f, lift) / length(e));
        Rgb c = mix(deep, ground2, 0.1f + 0.6f * toward);
        // A broad shaft of light across the ground at its own slant.
        const float beam = dot(p - beamAt, beamAcross) / (0.3f * s);
        c = add(c, white ? pal.tone(0.15f) : light * 0.5f,
                (white  ? 0.5f
                 : dark ? 0.12f
                        : 0.35f) *
                    std::exp(-beam * beam));
        c = mix(c, deep, 0.75f * std::exp(-dot(p - shade, p - shade) / (shadeReach * shadeReach)));
        c = add(c, white ? pal.tone(0.2f) : light * (dark ? 0.3f : 0.45f),
                (white  ? 0.5f
                 : dark ? 0.22f
                        : 0.6f) *
                    (std::exp(-dot(p - pool, p - pool) / (poolReach * poolReach)) +
                     0.7f * std::exp(-dot(p - pool2, p - pool2) / (shadeReach * shadeReach))));
        const float haze = std::exp(-length(p - pool2) / (0.3f * s));
        c = add(c, light, (white ? 0.2f : dark ? 0.1f : 0.15f) * haze);
        // The head's own glow, soft enough for the grid.
        const float d = std::max(0.f, softDistance(halo, p));
        c = add(c, light,
                white  ? 0.f
                : dark ? std::exp(-d / (0.025f * s)) * 0.25f + std::exp(-d / (0.09f * s)) * 0.12f
                       : std::exp(-d / (0.02f * s)) * 0.3f + std::exp(-d / (0.07f * s)) * 0.1f);
        if (neutral || pal.isRainbow())
            return c;
        // The ground holds its colour under the light: a little purer than the tones mixed.
        const float l = luma(c);
        return unmuddy(
            {clamp01(l + 1.45f * (c.r - l)), clamp01(l + 1.45f * (c.g - l)), clamp01(l + 1.45f * (c.b - l))});
    };

    // Trails at three depths: far ones thin and crisp, near ones wide and soft, all following the path,
    // each from its own start, brightest near the head.
    struct Trail {
        float offset, width, start, strength;
        bool accent;
    };
    std::vector<Trail> trails;
    const float px = 1.f / canvas.detailUnitPx();
    // The bundle of light lies to one side of the head's line or spreads about it.
    const float spread = rng.range(0.8f, 1.6f), lean = rng.range(-0.6f, 0.6f);
    for (int i = 0; i < 3; ++i) // far
        trails.push_back({(rng.range(-1.f, 1.f) * spread + lean) * headRadius, rng.range(0.8f, 1.6f) * px,
                          rng.range(0.f, 0.5f), rng.range(0.5f, 0.9f), false});
    for (int i = 0; i < 4; ++i) // middle
        trails.push_back({rng.range(-1.1f, 1.1f) * headRadius, rng.range(0.004f, 0.008f) * s,
                          rng.range(0.f, 0.4f), rng.range(0.35f, 0.55f), !neutral && i == 0});
    const int near = 1 + rng.below(3);
    for (int i = 0; i < near; ++i) // near, out of focus
        trails.push_back({(rng.unit() < 0.5f ? -1.f : 1.f) * rng.range(1.1f, 3.6f) * headRadius,
                          rng.range(0.03f, 0.07f) * s, rng.range(0.f, 0.3f), rng.range(0.25f, 0.45f), false});
    float trailReach = 0.f;
    for (const Trail& t : trails)
        if (t.width <= 0.003f * s) // the crisp ones, drawn per pixel
            trailReach = std::max(trailReach, std::abs(t.offset) + 3.f * t.width);

    // The long exposure: the shutter open while the element flew and a flash freezing it at the end, so its
    // own light is drawn out along the path behind it. Each point of its outline sweeps a line: where the
    // outline runs with the path (a tip, a flank) the line is bright, so the trails are the element's own
    // profile, and its body leaves a faint veil between them. Worked out once across the path.
    constexpr int kBins = 512, kSteps = 192;
    const float binReach = 1.12f * headRadius;
    const Vec2 outward = unitVector(head - centre); // the way the path's across coordinate grows at the head
    const float rimWidth = 0.006f * s;
    std::vector<float> rimProfile(kBins), bodyProfile(kBins);
    {
        float rimPeak = 1e-6f, bodyPeak = 1e-6f;
        for (int j = 0; j < kBins; ++j) {
            const float b = -binReach + (float(j) + 0.5f) * 2.f * binReach / float(kBins);
            float rim = 0.f, body = 0.f;
            for (int i = 0; i < kSteps; ++i) {
                const float a = -binReach + (float(i) + 0.5f) * 2.f * binReach / float(kSteps);
                const float d = lead.at(head + heading * a + outward * b).distance / rimWidth;
                rim += std::exp(-d * d);
                body += d < 0.f ? 1.f : 0.f;
            }
            rimProfile[std::size_t(j)] = rim;
            bodyProfile[std::size_t(j)] = body;
            rimPeak = std::max(rimPeak, rim);
            bodyPeak = std::max(bodyPeak, body);
        }
        for (int j = 0; j < kBins; ++j) {
            // A square root keeps the outline's crossings visible beside its tangent lines.
            rimProfile[std::size_t(j)] = std::sqrt(rimProfile[std::size_t(j)] / rimPeak);
            bodyProfile[std::size_t(j)] /= bodyPeak;
        }
    }
    // On White the exposure is drawn in deep ink on bright paper; elsewhere in the element's light, its hue
    // turning towards the accent at the tail, where the flight began.
    const Rgb smearHead = white ? fromOklch({0.3f, 0.015f, 255.f}) : mix(light, hot, 0.35f);
    const Rgb smearTail = white     ? fromOklch({0.55f, 0.012f, 250.f})
                          : neutral ? light
                                    : mix(light, accent, 0.6f);
    auto smearLight = [&](Rgb c, Vec2 q) {
        if (!(std::abs(q.y) < binReach) || !(q.x >= 0.f) || q.x > pathLength + headRadius)
            return c;
        const float f = std::clamp((q.y + binReach) / (2.f * binReach) * float(kBins) - 0.5f, 0.f,
                                   float(kBins - 1) - 0.001f);
        const int j = int(f);
        const float w = f - float(j);
        const float rim = mixf(rimProfile[std::size_t(j)], rimProfile[std::size_t(j) + 1], w);
        const float body = mixf(bodyProfile[std::size_t(j)], bodyProfile[std::size_t(j) + 1], w);
        const float t = q.x / pathLength;
        // Faint where the flight began, strongest just behind the frozen element, ending under it.
        // Brightest a little behind the element and thinning towards it, so the frozen body stands clear of
        // its trail: at full strength there the trail's edges read as the body's own, cut straight.
        const float near = smoothstep(pathLength - 2.4f * headRadius, pathLength, q.x);
        const float fade =
            smoothstep(0.f, 0.8f, t) * smoothstep(0.f, 0.8f, t) * (1.f - 0.65f * near) *
            (1.f - smoothstep(pathLength - 0.2f * headRadius, pathLength + 0.5f * headRadius, q.x));
        const Rgb colour = mix(mix(smearTail, smearHead, smoothstep(0.2f, 0.8f, t)), smearTail, 0.5f * near);
        return add(c, colour, (white ? 0.85f : dark ? 0.36f : 0.8f) * fade * (0.85f * rim + 0.22f * body));
    };
    // Across the path, the reach of the crisp trails and of the exposure and the light of its edges.
    const float reach = std::max(trailReach, binReach + 0.015f * s);

    // Trails and echoes soft enough for a grid are drawn with the ground on one; the path's coordinates go
    // with them, smooth everywhere the path reaches, so sampled they are exact to a fraction of a pixel.
    struct Cell {
        Rgb color;
        Vec2 path;
    };
    auto isSoft = [&](const Trail& t) { return t.width > 0.003f * s; };
    auto trailLight = [&](Rgb c, Vec2 q, bool soft) {
        const float t = q.x / pathLength;
        if (t < -0.05f || t > 1.02f)
            return c;
        // Trails end just behind the head, faded in from their start.
        const float along = smoothstep(0.f, 0.25f, t) * (1.f - smoothstep(0.985f, 1.02f, t));
        for (const Trail& trail : trails) {
            if (isSoft(trail) != soft)
                continue;
            const float d = (q.y - trail.offset) / trail.width;
            if (std::abs(d) > 3.f)
                continue;
            // Trails wide of the head's line have no head to end at: they fade out before it instead.
            const float end =
                std::abs(trail.offset) > 1.1f * headRadius
                    ? 1.f - smoothstep(0.7f, 0.97f,
                                       t + 0.2f * (std::abs(trail.offset) / headRadius - 1.1f) / 2.5f)
                    : 1.f;
            const float fade =
                along * end * smoothstep(trail.start, trail.start + 0.5f, t) * (0.6f + 0.4f * t);
            c = add(c, trail.accent ? accent : mix(light, hot, 0.5f),
                    std::exp(-d * d) * trail.strength * fade);
        }
        return c;
    };
    // The whole frame moves with the flight: streaks of light parallel to it at several depths, far ones
    // fine and crisp, near ones broad and soft, each a dash of its own length and strength, as the lights of
    // a scene drawn out in a long exposure.
    const Vec2 flightAlong = unitVector(chord), flightAcross{-flightAlong.y, flightAlong.x};
    const std::uint32_t streakSeed = scene.noiseSeed ^ 0x57e4u;
    struct Depth {
        float spacing, width, strength;
        std::uint32_t seed;
    };
    const Depth far{0.045f * s, 1.1f * px, 0.3f, streakSeed},
        nearer{0.11f * s, 0.012f * s, 0.22f, streakSeed + 7};
    // Each lane's streak worked out once: where it lies in its lane, its width, its dashes and strength.
    struct Lane {
        float centre, inverseWidth, phase, inversePeriod, end, strength;
    };
    const float acrossLow = std::min({dot(e, flightAcross), e.x * flightAcross.x, e.y * flightAcross.y, 0.f}),
                acrossHigh =
                    std::max({dot(e, flightAcross), e.x * flightAcross.x, e.y * flightAcross.y, 0.f});
    struct Lanes {
        int first;
        std::vector<Lane> lanes;
    };
    auto lanesOf = [&](const Depth& depth) {
        Lanes out{int(floorOf(acrossLow / depth.spacing)) - 1, {}};
        const int last = int(floorOf(acrossHigh / depth.spacing)) + 1;
        for (int line = out.first; line <= last; ++line) {
            const float h1 = hashUnit(line, 1, depth.seed), h2 = hashUnit(line, 2, depth.seed),
                        h3 = hashUnit(line, 3, depth.seed);
            // Not every lane holds a streak.
            out.lanes.push_back({0.2f + 0.6f * h1, depth.spacing / (depth.width * (0.7f + 0.6f * h2)),
                                 7.f * h2, 1.f / (1.4f + 1.6f * h1), 0.62f + 0.3f * h3,
                                 h3 < 0.35f ? 0.f : depth.strength * (0.4f + 0.6f * h3)});
        }
        return out;
    };
    const Lanes farLanes = lanesOf(far), nearLanes = lanesOf(nearer);
    auto streaks = [&](Vec2 p, const Depth& depth, const Lanes& lanes) {
        const float a = dot(p, flightAcross) / depth.spacing, k = floorOf(a);
        const int index = std::clamp(int(k) - lanes.first, 0, int(lanes.lanes.size()) - 1);
        const Lane& lane = lanes.lanes[std::size_t(index)];
        if (lane.strength <= 0.f)
            return 0.f;
        const float d = (a - k - lane.centre) * lane.inverseWidth;
        if (std::abs(d) > 3.f)
            return 0.f;
        // A dash along the flight: its own length and place, faded in at its tail, quick at its head.
        const float u = fract((dot(p, flightAlong) / s + lane.phase) * lane.inversePeriod);
        const float dash = smoothstep(0.f, 0.6f, u) * (1.f - smoothstep(lane.end, lane.end + 0.08f, u));
        return std::exp(-d * d) * dash * lane.strength;
    };
    // On Black fainter, so the ground stays black.
    const Rgb streakLight = mix(light, hot, 0.4f) * (dark ? 0.45f : 1.f);
    const auto field = makeField<Cell>(canvas, 2, [&](Vec2 p) {
        const Vec2 q = pathAt(p);
        Rgb c = groundAt(p);
        c = add(c, streakLight, streaks(p, nearer, nearLanes) * scene.calm(p));
        return Cell{trailLight(c, q, true), q};
    });
    const auto columns = field.columnSteps(canvas);
    // The head's distance on a coarse grid round it, for the way each of its edges faces.
    constexpr int kGhostSteps = 4;
    const float ghostStep = 0.065f * s / float(kGhostSteps);
    const float ghostStrength = white ? 0.5f : dark ? 0.55f : 0.7f;
    Field<float> headShape;
    {
        const int factor = fieldFactor(canvas, 4);
        headShape.width = (canvas.width + factor - 1) / factor + 1;
        headShape.height = (canvas.height + factor - 1) / factor + 1;
        headShape.unitPx = canvas.unitPx / float(factor);
        headShape.values.assign(std::size_t(headShape.width) * headShape.height, 1.f);
        const float boxReach = 1.5f * headRadius;
        const int x0 = std::max(0, int((head.x - boxReach) * headShape.unitPx)),
                  x1 = std::min(headShape.width - 1, int((head.x + boxReach) * headShape.unitPx) + 1),
                  cy0 = std::max(0, int((head.y - boxReach) * headShape.unitPx)),
                  cy1 = std::min(headShape.height - 1, int((head.y + boxReach) * headShape.unitPx) + 1);
        parallelRows(canvas.threads, std::max(0, cy1 - cy0 + 1), [&](int r0, int r1) {
            for (int y = cy0 + r0; y < cy0 + r1; ++y)
                for (int x = x0; x <= x1; ++x)
                    headShape.values[std::size_t(y) * headShape.width + x] =
                        lead.at({(float(x) + 0.5f) / headShape.unitPx, (float(y) + 0.5f) / headShape.unitPx})
                            .distance;
        });
    }
    parallelRows(canvas.threads, canvas.height, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const auto row = field.rowStep(canvas, y);
            const float py = canvas.rowY(y);
            const float calmRow = scene.calm({0.5f * e.x, py});
            // The columns this row's fine streaks cross, lane by lane in order along the row: only there is
            // a streak worked out.
            std::vector<std::pair<int, int>> crossings;
            if (calmRow > 0.f && std::abs(flightAcross.x) > 0.05f) {
                const float halfWidth = 3.f * far.width * 1.3f / std::abs(flightAcross.x);
                for (std::size_t k = 0; k < farLanes.lanes.size(); ++k) {
                    if (farLanes.lanes[k].strength <= 0.f)
                        continue;
                    const float at =
                        ((float(farLanes.first + int(k)) + farLanes.lanes[k].centre) * far.spacing -
                         py * flightAcross.y) /
                        flightAcross.x;
                    const int x0 = std::max(0, int((at - halfWidth) * canvas.unitPx) - 1),
                              x1 = std::min(canvas.width - 1, int((at + halfWidth) * canvas.unitPx) + 1);
                    if (x0 <= x1)
                        crossings.push_back({x0, x1});
                }
                std::sort(crossings.begin(), crossings.end());
            }
            const bool everyColumn = calmRow > 0.f && std::abs(flightAcross.x) <= 0.05f;
            std::size_t crossing = 0;
            Rgb* out = &canvas.at(0, y);
            for (int x = 0; x < canvas.width; ++x) {
                const Cell cell = field.blend(columns[std::size_t(x)], row);
                Rgb c = cell.color;
                const Vec2 q = cell.path;
                const Vec2 p{canvas.columnX[std::size_t(x)], py};
                const bool nearHead = dot(p - head, p - head) < 2.f * headRadius * headRadius;
                while (crossing < crossings.size() && crossings[crossing].second < x)
                    ++crossing;
                if (everyColumn || (crossing < crossings.size() && crossings[crossing].first <= x))
                    c = add(c, streakLight, streaks(p, far, farLanes) * calmRow);
                if (std::abs(q.y) < reach) {
                    c = trailLight(c, q, false);
                    c = smearLight(c, q);
                }
                if (nearHead) {
                    // The head: crisp, bright, lit from the way it travels, with a halo of light. Behind it a
                    // ghost of its body drawn out along the flight for a smear's length, as the open shutter
                    // left it before the flash froze it: the element moves with its trail rather than
                    // sitting on it as a sticker.
                    const float d = lead.at(p).distance;
                    float ghost = 0.f;
                    // Only within a smear's length outside the outline can the body lie ahead.
                    if (d > 0.f && d < ghostStep * float(kGhostSteps + 1))
                        for (int k = 1; k <= kGhostSteps; ++k)
                            ghost += clamp01(0.5f - headShape.sample(p + heading * (ghostStep * float(k))) /
                                                        ghostStep);
                    ghost *= 1.f / float(kGhostSteps);
                    const float cover = std::max(coverage(d, canvas), ghostStrength * ghost);
                    if (cover > 0.f) {
                        const float front = clamp01(0.5f + 0.5f * dot(p - head, heading) / headRadius);
                        const float depth = clamp01(-d / (0.025f * s));
                        // A body of light, not a pane: its colour at the rim, burning white-hot inwards and
                        // on the leading side.
                        Rgb body = mix(edgeGlow, hot, clamp01(0.75f * depth + 0.3f * front));
                        // On Black a silver rather than a white-hot body, so the ground stays black.
                        if (dark)
                            body = body * (0.55f + 0.3f * front);
                        if (white)
                            body = mix(fromOklch({0.42f, 0.012f, 250.f}), fromOklch({0.2f, 0.015f, 255.f}),
                                       clamp01(0.4f * depth + 0.6f * front));
                        // Its trailing side a little in its own exposure, the trail faintly through it.
                        c = mix(c, body, cover * (0.82f + 0.18f * smoothstep(0.f, 0.7f, front)));
                    }
                    // A fine rim of white light round the outline, fading on the trailing side.
                    const float rim = std::exp(-d * d / (px * px * 2.f));
                    const float lead01 = clamp01(0.5f + 0.5f * dot(p - head, heading) / headRadius);
                    c = add(c, hot, (0.25f + 0.35f * lead01) * rim);
                }
                out[x] = c;
            }
        }
    });
}

void mosaic(Scene& scene) {
    const Palette& pal = scene.palette;
    Canvas& canvas = scene.canvas;
    const float cell = scene.rng.range(0.04f, 0.06f);
    // Open marks (lines, a grid) drawn at icon size read as a menu button: laid large, running off the
    // frame's sides, they become bands and a lattice of glass across the whole window. (Closed figures such
    // as a striped disc or a block stay whole: cut by the frame they read as clipped.)
    static const int kLines = choices::indexOf(choices::kElements, "Lines"),
                     kGrids = choices::indexOf(choices::kElements, "Grids");
    const int element = scene.params.element;
    const bool marks = element == kLines || element == kGrids;
    Motif hero =
        marks
            ? scene.precomputed(Motif{
                  element,
                  {scene.extent().x * mixf(0.5f, 0.42f, scene.landscape),
                   std::max(scene.extent().y * mixf(0.62f, 0.5f, scene.landscape),
                            mixf(0.2f * scene.extent().y + 0.72f * scene.shortSide(), 0.f, scene.landscape))},
                  scene.shortSide() * scene.rng.range(0.62f, 0.68f) * mixf(1.f, 0.72f, scene.landscape),
                  scene.rng.range(-0.45f, 0.45f)})
            : scene.hero(0.38f * [&] {
                  // A slender element (a shard, a feather) fills little of its disc: drawn larger, its glass
                  // holds enough panes to read as the window's subject rather than a splinter in it.
                  int in = 0;
                  for (int y = 0; y < 32; ++y)
                      for (int x = 0; x < 32; ++x)
                          in += elementShape(element, Vec2{(float(x) + 0.5f) / 16.f - 1.f,
                                                           (float(y) + 0.5f) / 16.f - 1.f})
                                    .distance < 0.f;
                  const float share = float(in) / (32.f * 32.f);
                  return share > 0.f ? std::clamp(std::sqrt(0.3f / share), 1.f, 1.45f) : 1.f;
              }());
    // On large frames hero() has already laid the shape on this grid.
    if (!hero.grid)
        hero.grid = std::make_shared<const ShapeGrid>(
            shapeGrid(hero.element, hero.radius * std::min(canvas.unitPx, kReferenceUnitPx), canvas.threads));
    // A slender figure (a snowflake's arms, a feather's vane) is laid a little fuller: arms narrower than
    // two of its tiles break into single chips with the lead crossing them at random, and read as crude.
    // Its mean half width is its area over its perimeter, measured on a grid round it.
    const float halfWidth = [&] {
        if (marks)
            return cell;
        constexpr int kN = 64;
        std::vector<char> in(kN * kN);
        for (int y = 0; y < kN; ++y)
            for (int x = 0; x < kN; ++x)
                in[std::size_t(y * kN + x)] = hero.at(hero.centre + Vec2{(float(x) + 0.5f) / kN * 2.f - 1.f,
                                                                         (float(y) + 0.5f) / kN * 2.f - 1.f} *
                                                                        (1.1f * hero.radius))
                                                  .distance < 0.f;
        int area = 0, rim = 0;
        for (int y = 1; y < kN - 1; ++y)
            for (int x = 1; x < kN - 1; ++x)
                if (in[std::size_t(y * kN + x)]) {
                    ++area;
                    rim += !in[std::size_t(y * kN + x - 1)] + !in[std::size_t(y * kN + x + 1)] +
                           !in[std::size_t((y - 1) * kN + x)] + !in[std::size_t((y + 1) * kN + x)];
                }
        if (rim == 0)
            return cell;
        // Counted along the grid's axes a slanted outline is about 4/pi times its true length.
        const float step = 2.2f * hero.radius / kN;
        return float(area) * step / (float(rim) * 0.785f);
    }();
    // Laid fuller only a little (more closes a flake's branches into a blob), and in smaller tiles.
    const float widen = std::clamp(0.55f * cell - halfWidth, 0.f, 0.1f * cell);
    const float figureTile = std::clamp((halfWidth + widen) / (0.55f * cell), 0.6f, 1.f);
    auto figureDistance = [&](Vec2 p) { return softDistance(hero, p) - widen; };
    const std::uint32_t seed = scene.noiseSeed;
    const float grout = 0.07f * cell;
    // Laid as a mosaicist lays a figure: rows of small tiles following its outline inside it, rows of the
    // ground's tiles flowing round it outside, and plain irregular tiles beyond.
    const float figureRow = 0.55f * cell * figureTile, groundRow = 0.8f * cell;
    // One row each side of the outline: more concentric rows cut the irregular tiles into arcs that run out
    // of register with them and read as doubled outlines. On White the rows are the only dark drawing round
    // the figure (the ground is near white), so there they stay.
    const bool whiteGround = pal.isLightGround();
    // Off White the ground keeps no row of its own round the figure: its line, cutting the irregular tiles a
    // row out, read as a faint ghost ring.
    const int figureRows = whiteGround ? 2 : 1, groundRows = whiteGround ? 3 : 0;
    // Jittered sites whose cells cut the rows into tiles.
    struct Sites {
        float spacing;
        int columns, rows;
        std::vector<Vec2> at;
    };
    auto makeSites = [&](float spacing, std::uint32_t sd) {
        Sites g{spacing, int(canvas.extent.x / spacing) + 3, int(canvas.extent.y / spacing) + 3, {}};
        g.at.resize(std::size_t(g.columns) * g.rows);
        for (int y = 0; y < g.rows; ++y)
            for (int x = 0; x < g.columns; ++x) {
                const int gx = x - 1, gy = y - 1;
                g.at[std::size_t(y) * g.columns + x] = {
                    (float(gx) + 0.15f + 0.7f * hashUnit(gx, gy, sd)) * spacing,
                    (float(gy) + 0.15f + 0.7f * hashUnit(gx, gy, sd + 1)) * spacing};
            }
        return g;
    };
    // The ground's panes are larger than the figure's, so the ground is calm and the figure finely made.
    const Sites coarse = makeSites(2.f * cell, seed), fine = makeSites(0.7f * cell * figureTile, seed + 17);
    // Where rows from two sides meet (a ridge of the distance), a row line would close into little rings,
    // slivers and hooks. A tile whose centre lies on such a ridge is laid whole, across the rows, in the tone
    // of the row at its centre: the row lines then stop cleanly at its joints.
    struct SiteRow {
        bool merged;
        int row;
    };
    auto siteRows = [&](const Sites& g, bool figure) {
        std::vector<SiteRow> rows(g.at.size());
        const float width = figure ? figureRow : groundRow, h = 0.25f * width;
        for (std::size_t i = 0; i < g.at.size(); ++i) {
            const Vec2 c = g.at[i];
            const float xp = figureDistance(c + Vec2{h, 0}), xm = figureDistance(c - Vec2{h, 0});
            const float yp = figureDistance(c + Vec2{0, h}), ym = figureDistance(c - Vec2{0, h});
            const float slope = std::sqrt((xp - xm) * (xp - xm) + (yp - ym) * (yp - ym)) / (2.f * h);
            const float d = 0.25f * (xp + xm + yp + ym);
            const int row = figure ? -1 - int(std::min(std::max(0.f, -d) / figureRow, float(figureRows)))
                                   : int(std::min(std::max(0.f, d) / groundRow, float(groundRows)));
            // Tiles on the outline's own row keep their lines: the outline is never broken.
            rows[i] = {slope < 0.75f && std::abs(d) > 0.5f * width, row};
        }
        return rows;
    };
    const std::vector<SiteRow> coarseRows = siteRows(coarse, false), fineRows = siteRows(fine, true);
    struct Cut {
        float edge; // layout units to the nearest cut
        int x, y;
        Vec2 site;
    };
    auto cutAt = [](const Sites& g, Vec2 p) {
        const int gx = std::clamp(int(p.x / g.spacing) + 1, 1, g.columns - 2),
                  gy = std::clamp(int(p.y / g.spacing) + 1, 1, g.rows - 2);
        float f1 = 1e9f, f2 = 1e9f;
        Cut cut{0, 0, 0, {0, 0}};
        // Squared distances compared, only the two nearest rooted.
        for (int j = -1; j <= 1; ++j)
            for (int i = -1; i <= 1; ++i) {
                const Vec2 site = g.at[std::size_t(gy + j) * g.columns + gx + i];
                const Vec2 d = p - site;
                const float d2 = dot(d, d);
                if (d2 < f1)
                    f2 = f1, f1 = d2, cut = {0, gx + i, gy + j, site};
                else if (d2 < f2)
                    f2 = d2;
            }
        cut.edge = (std::sqrt(f2) - std::sqrt(f1)) * 0.5f;
        return cut;
    };
    const bool dark = pal.isDarkGround(), light = pal.isLightGround(), rainbow = pal.isRainbow();
    static const int kYellow = choices::indexOf(choices::kColors, "Yellow");
    const bool yellow = scene.params.color == kYellow;
    // A deep color's glass is laid from a lighter, more luminous part of its ramp: from its deepest end it
    // reads heavy. A light color's keeps the deeper glass that sets its light figure off.
    const bool deepColor = toOklch(pal.tone(0.3f)).L < 0.55f;
    const float groundFrom = deepColor ? 0.27f : 0.22f;
    auto groundColor = [&](Vec2 site, float jitter, int row) {
        const float calm = 0.3f + 0.7f * scene.calm(site);
        // On White the ground stays nearly white and the element's tiles carry the contrast. On Rainbow the
        // tiles keep to a narrow stretch of the ramp: the finish already sweeps the hues across the frame.
        // The ground's panes are close in value, so the window is quiet round its figure.
        // On Rainbow the ground is a deep, softened glass: the finish sweeps it round the wheel, and the
        // figure's brighter panes carry the color.
        Rgb c = rainbow ? mix(Rgb{0.27f, 0.27f, 0.28f}, pal.tone(0.25f + 0.08f * jitter * calm), 0.55f)
                : light ? pal.tone(0.1f * jitter * calm)
                        : pal.tone(groundFrom + 0.06f * jitter * calm + 0.08f * site.y / canvas.extent.y);
        // On Black the ground is near-black glass rather than grey, so the lit panes and the figure carry
        // the light.
        if (dark)
            c = pal.tone(0.06f + 0.22f * jitter * calm + 0.06f * site.y / canvas.extent.y);
        // The tiles round the figure are set deeper, the row hugging it most and the next ones less, so the
        // figure stands out of the ground in a shadow that fades out rather than a ring that stops.
        if (light && row == 0)
            c = pal.tone(0.22f + 0.1f * jitter);
        else if (!light && !dark)
            c = c * (1.f - 0.3f * std::exp(-std::max(0.f, figureDistance(site)) / (1.4f * groundRow)));
        else if (dark && figureDistance(site) < 3.f * groundRow)
            // The tiles round the figure on Black catch its light, fading outwards: a halo, not faint
            // arcs of grout in a grey field.
            c = mix(c, pal.glow(0.1f),
                    (figureDistance(site) < 2.f * groundRow ? 0.42f : 0.2f) * (0.7f + 0.3f * jitter) *
                        scene.calm(site));
        // Each pane passes the light a little differently: some clearer, some denser glass.
        if (!light) {
            const float clarity = hashUnit(int(site.x * 613.f), int(site.y * 617.f), seed + 9);
            c = c * (0.88f + 0.24f * clarity * calm);
        }
        // Deep yellow glass turns mustard: warmed towards amber and kept clear, a deep golden glass under
        // the light figure.
        if (yellow) {
            Lch g = toOklch(c);
            const float depth = clamp01((0.88f - g.L) / 0.3f);
            g.h = mixf(g.h, 76.f, depth), g.C = std::max(g.C, 0.13f), g.L -= 0.06f * depth;
            c = fromOklch(g);
        }
        return unmuddy(c);
    };
    // The color's glass at its purest: chroma raised towards the middle of the ramp, where pigments are
    // richest, and kept clear of olive.
    auto jewel = [&](float t) {
        Lch l = toOklch(pal.tone(t));
        l.C *= 1.25f;
        return unmuddy(fromOklch(l));
    };
    auto figureColor = [&](float jitter, float pick, int row) {
        // The outline row in the strongest colour, the rows within it a little lighter and varied.
        if (row == -1)
            return rainbow ? pal.tone(0.92f + 0.06f * jitter)
                   : dark  ? pal.glow(0.45f + 0.2f * jitter)
                   : light ? pal.tone(0.95f + 0.05f * jitter)
                           : jewel(0.88f + 0.1f * jitter);
        // A clear glass of the accent, half the figure's own tone so it reads as a variation within the
        // glass: pure, a few panes of it looked like misplaced tiles (its deep form reads as mud).
        // Jewel glass: rich mid tones of the color with the light coming through them, not a pale wash.
        if (pick < 0.22f && !pal.isNeutral() && !rainbow)
            return unmuddy(mix(poster(pal.accent()), jewel(0.6f + 0.2f * jitter), 0.5f));
        return rainbow ? pal.tone(0.55f + 0.3f * jitter)
               : dark  ? pal.glow(0.12f + 0.3f * jitter)
               : light ? pal.tone(0.7f + 0.25f * jitter)
                       : jewel(0.52f + 0.36f * jitter);
    };
    const Rgb groutColor = rainbow ? pal.tone(0.3f) * 0.3f : pal.tone(light ? 0.38f : 0.05f);
    // A tile's colour depends only on its site and its row: worked out once for every row a site can take.
    auto tileJitter = [&](const Cut& cut, int row) {
        // Mostly the cell's own tone, a little of the row's: where two rows run into each other the tiles
        // agree.
        return 0.75f * hashUnit(cut.x, cut.y, seed + 5) +
               0.25f * hashUnit(cut.x, cut.y * 16 + row + 8, seed + 2);
    };
    auto tileTable = [&](const Sites& g, bool figure) {
        const int rowsPerSite = figure ? figureRows + 1 : groundRows + 1;
        std::vector<Rgb> colors(g.at.size() * std::size_t(rowsPerSite));
        parallelRows(canvas.threads, g.rows, [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y)
                for (int x = 0; x < g.columns; ++x) {
                    const std::size_t i = std::size_t(y) * g.columns + x;
                    const Cut cut{0, x, y, g.at[i]};
                    for (int k = 0; k < rowsPerSite; ++k) {
                        const int row = figure ? -1 - k : k;
                        colors[i * rowsPerSite + k] =
                            figure ? figureColor(tileJitter(cut, row),
                                                 hashUnit(x, y * 16 + row + 8, seed + 3), row)
                                   : groundColor(cut.site, tileJitter(cut, row), row);
                    }
                }
        });
        return colors;
    };
    std::vector<Rgb> coarseColors = tileTable(coarse, false), fineColors = tileTable(fine, true);
    // Light behind the window, strongest a little off the figure's centre: the figure's glass glows with
    // it and the ground's panes catch a little of it nearby, fading to deep glass at the frame's edges.
    // Each pane passes the light at its own centre, so it is worked out once per pane.
    const Vec2 lightAt =
        hero.centre + Vec2{scene.rng.range(-0.3f, 0.3f), scene.rng.range(-0.4f, 0.1f)} * hero.radius;
    const float lightReach2 = 1.f / (1.6f * hero.radius * 1.6f * hero.radius);
    auto lightThrough = [&](Vec2 site) {
        const Vec2 d = site - lightAt;
        return light ? 0.f : std::exp(-dot(d, d) * lightReach2);
    };
    // Daylight falls across the whole panel from one side, so the window runs from a deep to a lit glass.
    const float panelAngle = scene.rng.range(0.f, kTau);
    const Vec2 panelLight{std::cos(panelAngle), std::sin(panelAngle)};
    const float panelSpan = 1.f / length(canvas.extent);
    // The light behind the window spreads wide through the ground's glass round the figure, so the whole
    // window is lit from one source, brightest at the figure and deepening evenly to the frame's edges (a
    // few lighter panes strewn near the figure read as random).
    const float spreadReach2 = 1.f / (3.f * hero.radius * 3.f * hero.radius);
    for (std::size_t i = 0; i < coarseColors.size(); ++i) {
        const std::size_t siteIndex = i / std::size_t(groundRows + 1);
        const Vec2 site = coarse.at[siteIndex];
        const float across = clamp01(0.5f + 1.2f * dot(site - canvas.extent * 0.5f, panelLight) * panelSpan);
        const Vec2 d = site - lightAt;
        const float spread = std::exp(-dot(d, d) * spreadReach2);
        if (!light)
            coarseColors[i] = coarseColors[i] *
                              (0.8f + (0.3f * lightThrough(site) + 0.25f * spread) * scene.calm(site)) *
                              (0.82f + 0.28f * across);
        // Near the light the glass turns towards the light's own warmer, clearer colour; away from it it
        // keeps its deep tone, so lit and shaded glass differ in hue as well as value.
        if (!light && !dark && !rainbow && !pal.isNeutral() && deepColor)
            coarseColors[i] = mix(coarseColors[i], screen(coarseColors[i], pal.glow(0.4f) * 0.45f),
                                  0.7f * spread * scene.calm(site));
    }
    // The figure's panes: their glass lit through, and how much more light their hearts pass.
    std::vector<float> fineHearts(fine.at.size());
    for (std::size_t i = 0; i < fine.at.size(); ++i) {
        const float glow = lightThrough(fine.at[i]);
        fineHearts[i] = 0.45f * glow;
        for (int k = 0; k <= figureRows && !light; ++k)
            fineColors[i * std::size_t(figureRows + 1) + std::size_t(k)] =
                fineColors[i * std::size_t(figureRows + 1) + std::size_t(k)] * (0.8f + 0.36f * glow);
    }
    // The ground's joints, one per tile, in the tile's own shade.
    std::vector<Rgb> groundJoints(coarseColors.size());
    for (std::size_t i = 0; i < coarseColors.size(); ++i) {
        const float d = figureDistance(coarse.at[i / std::size_t(groundRows + 1)]);
        // Fine dark lead throughout, only a little shallower away from the figure.
        groundJoints[i] =
            mix(groutColor, coarseColors[i] * 0.6f, 0.65f * smoothstep(1.5f * groundRow, 5.f * groundRow, d));
    }
    canvas.fill([&](Vec2 p) {
        const float d = figureDistance(p);
        const bool inside = d < 0.f;
        const Cut cut = cutAt(inside ? fine : coarse, p);
        int row;
        float rowEdge, width;
        bool outline; // the nearest row line is the figure's own outline
        if (inside) {
            const float depth = -d / figureRow;
            // Held in range before the cast: some elements give no real distance far from their parts.
            row = -1 - int(std::min(depth, float(figureRows)));
            rowEdge = (depth < float(figureRows) ? std::min(fract(depth), 1.f - fract(depth))
                                                 : depth - float(figureRows)) *
                      figureRow;
            outline = depth < 0.5f, width = figureRow;
        } else {
            const float k = d / groundRow;
            row = int(std::min(k, float(groundRows)));
            rowEdge = (k < float(groundRows) ? std::min(fract(k), 1.f - fract(k)) : k - float(groundRows)) *
                      groundRow;
            outline = k < 0.5f, width = groundRow;
        }
        const SiteRow site =
            (inside ? fineRows : coarseRows)[std::size_t(cut.y) * (inside ? fine : coarse).columns + cut.x];
        if (inside && !whiteGround) {
            // Off White the figure's tiles are cut only by their own joints and the outline: a second row
            // line inside a narrow band (an arch, a ribbon) runs beside the outline as a doubled, wavering
            // line. Each tile takes its row's colour whole, from where its centre lies.
            rowEdge = -d, row = site.row;
        } else if (site.merged && !outline)
            rowEdge += width, row = site.row;
        const float edge = std::min(cut.edge, rowEdge);
        const std::size_t siteIndex = std::size_t(cut.y) * (inside ? fine : coarse).columns + cut.x;
        const Rgb base = inside ? fineColors[siteIndex * std::size_t(figureRows + 1) + std::size_t(-1 - row)]
                                : coarseColors[siteIndex * std::size_t(groundRows + 1) + std::size_t(row)];
        // Glazed tiles: a touch darker where they dip towards the grout.
        const float calm = scene.calm(p);
        Rgb tile = base * (1.f - 0.1f * calm * (1.f - smoothstep(0.f, 0.3f * cell, edge)));
        // The light comes through each pane a little unevenly, brighter on the side it falls from.
        if (!light)
            tile = tile * (1.f + 0.09f * calm *
                                     std::clamp(dot(p - cut.site, panelLight) / (inside ? 0.5f * cell : cell),
                                                -1.f, 1.f));
        // Each pane is brightest at its heart, where the glass is thickest and the light comes through.
        if (inside && !light)
            tile = screen(tile, tile * (fineHearts[siteIndex] * smoothstep(0.f, 0.45f * cell, edge)));
        // On White the joints are the busiest thing in the ground: above the clock they are let into the
        // tiles' own tone, so the clock's area stays quiet.
        Rgb joint = light ? mix(tile, groutColor, 0.3f + 0.7f * calm) : groutColor;
        // Away from the figure the ground's joints are shallower, a shade of their tiles rather than dark
        // lead: a field of equally strong joints everywhere drowns the figure in texture.
        // Above the clock they are let halfway into their tiles' tone, so the clock's area stays quiet.
        if (!light && !dark && !inside)
            joint = mix(tile, groundJoints[siteIndex * std::size_t(groundRows + 1) + std::size_t(row)],
                        0.5f + 0.5f * calm);
        // On White the lead round and within the figure is set dark, so the figure reads at a glance.
        if (light)
            joint = mix(joint, pal.tone(1.f) * 0.45f,
                        (inside ? 1.f : 0.75f * std::exp(-d / (1.2f * groundRow))) * (0.4f + 0.6f * calm));
        return mix(joint, tile, coverage((inside ? grout : 0.75f * grout) - edge, canvas));
    });
}

namespace {

// Stops of light from the deep shadow to the hot core of a light, blended in OKLab and looked up from a
// table, so a melt keeps its hue and depth from shadow to light instead of greying between stops.
class LightRamp {
  public:
    explicit LightRamp(std::initializer_list<Rgb> stops) {
        std::vector<Lab> labs;
        for (Rgb c : stops)
            labs.push_back(toOklab(c));
        const int last = int(labs.size()) - 1;
        for (int k = 0; k < kSteps; ++k) {
            const float f = float(k) / float(kSteps - 1) * float(last);
            const int i = std::min(int(f), last - 1);
            const float t = f - float(i);
            const Lab a = labs[std::size_t(i)], b = labs[std::size_t(i + 1)];
            const Rgb c = fromOklab({mixf(a.L, b.L, t), mixf(a.a, b.a, t), mixf(a.b, b.b, t)});
            table_[std::size_t(k)] = {clamp01(c.r), clamp01(c.g), clamp01(c.b)};
        }
    }
    Rgb at(float t) const {
        const float f = clamp01(t) * float(kSteps - 1);
        const int i = std::min(int(f), kSteps - 2);
        return mix(table_[std::size_t(i)], table_[std::size_t(i + 1)], f - float(i));
    }

  private:
    static constexpr int kSteps = 256;
    std::array<Rgb, kSteps> table_{};
};

} // namespace

void blurred(Scene& scene) {
    const Palette& pal = scene.palette;
    Canvas& canvas = scene.canvas;
    Rng& rng = scene.rng;
    const Vec2 e = scene.extent();
    const float s = scene.shortSide();
    const float wide = scene.landscape;
    // Glass over light: a field of light melted far out of focus, composed like a photograph (one luminous
    // source off the frame's edge, a shaft of its light falling diagonally across, a mass of shadow in the
    // far corner) and the element a large pane of frosted glass standing in the shaft, its edge a crisp line
    // of light with a thin fringe of split colour, its shadow and the light it focuses cast on the ground.
    const bool white = pal.isLightGround(), dark = pal.isDarkGround(), neutral = pal.isNeutral();

    // The light at the frame's edge anywhere but straight above, so the clock sits in its soft haze rather
    // than on its core.
    const float lightAngle = -0.5f * kPi + (rng.unit() < 0.5f ? -1.f : 1.f) * rng.range(0.55f, 2.4f);
    const Vec2 lightAt{e.x * (0.5f + rng.range(0.46f, 0.56f) * std::cos(lightAngle)),
                       e.y * (0.5f + mixf(0.4f, 0.46f, wide) * std::sin(lightAngle))};
    const float side = lightAt.x < 0.5f * e.x ? -1.f : 1.f;

    // The pane, large, in the middle third, a little to the side away from the light.
    Motif front = scene.keepInFrame(
        {scene.params.element,
         {e.x * (0.5f - side * mixf(rng.range(-0.1f, 0.16f), rng.range(-0.04f, 0.16f), wide)),
          e.y * mixf(rng.range(0.46f, 0.68f), rng.range(0.42f, 0.6f), wide)},
         rng.range(0.32f, 0.47f) * s * mixf(1.f, 0.86f, wide),
         rng.range(-0.4f, 0.4f)});
    if (canvas.unitPx > 1.25f * kReferenceUnitPx)
        front.grid = std::make_shared<const ShapeGrid>(
            shapeGrid(front.element, front.radius * 0.3f * kReferenceUnitPx, canvas.threads));
    const Vec2 toLight = unitVector(lightAt - front.centre);
    // The shaft runs from the light through the pane and on into the shadow's corner.
    const Vec2 shaft = rotate(unitVector(front.centre - lightAt), rng.range(-0.45f, 0.45f));
    const Vec2 across{-shaft.y, shaft.x};
    const Vec2 shadowAt = front.centre + rotate(shaft, side * rng.range(0.5f, 0.9f)) *
                                             (rng.range(0.75f, 0.95f) * length(e) * 0.5f);

    // The ground's light, from the deep shadow to the light's white-hot core. Light and shadow take hues a
    // little apart (shadows turned one way, light the other), so the melt is never one flat tone; neutrals
    // take value and a silver or pearl light instead of hue.
    const Lch anchor = toOklch(pal.tone(0.5f));
    auto tint = [&](float L, float C, float turn) { return unmuddy(fromOklch({L, C, anchor.h + turn})); };
    const LightRamp ramp = [&] {
        if (white)
            return LightRamp{fromOklch({0.62f, 0.03f, 255.f}),  fromOklch({0.76f, 0.024f, 250.f}),
                             fromOklch({0.87f, 0.014f, 240.f}), fromOklch({0.95f, 0.01f, 85.f}),
                             fromOklch({0.985f, 0.012f, 80.f}), Rgb{1, 1, 1}};
        if (dark)
            return LightRamp{fromOklch({0.04f, 0.004f, 260.f}), fromOklch({0.08f, 0.008f, 255.f}),
                             fromOklch({0.14f, 0.01f, 250.f}),  fromOklch({0.3f, 0.012f, 240.f}),
                             fromOklch({0.6f, 0.012f, 80.f}),   fromOklch({0.94f, 0.008f, 80.f})};
        if (neutral)
            return LightRamp{fromOklch({0.17f, 0.008f, 255.f}), fromOklch({0.35f, 0.012f, 252.f}),
                             fromOklch({0.56f, 0.012f, 245.f}), fromOklch({0.76f, 0.01f, 230.f}),
                             fromOklch({0.88f, 0.012f, 80.f}),  fromOklch({0.985f, 0.008f, 80.f})};
        const Lch g = toOklch(pal.glow(0.5f));
        // Rainbow: a deep, calm ground whose shadows the finish turns through dark hues, and the light
        // carrying the spectrum, so the colour lives in the shaft and the lights rather than in a wash.
        if (pal.isRainbow())
            // The shadows only just tinted: turned through the yellows by the finish, deep colour reads as
            // olive.
            return LightRamp{tint(0.08f, 0.02f, -24.f), tint(0.14f, 0.035f, -14.f),
                             tint(0.25f, 0.065f, -6.f), fromOklch({0.6f, 0.17f, g.h}),
                             pal.glow(0.85f),           mix(pal.glow(1.f), Rgb{1, 1, 1}, 0.4f)};
        const float depth = std::max(0.14f, 0.5f * toOklch(pal.tone(0.f)).L);
        return LightRamp{
            tint(depth, std::min(0.08f, 0.6f * anchor.C), -16.f), tint(depth + 0.13f, 0.8f * anchor.C, -9.f),
            tint(std::max(anchor.L, depth + 0.28f), anchor.C, -3.f),
            // No lighter than the glow beyond it: on a pale colour it went to white, and the
            // light showed a white ring between the colour and its core.
            unmuddy(
                fromOklch({std::min(std::max(g.L - 0.06f, anchor.L + 0.14f), std::max(g.L, anchor.L + 0.04f)),
                           g.C, g.h + 4.f})),
            unmuddy(pal.glow(0.85f)), mix(pal.glow(1.f), Rgb{1, 1, 1}, 0.3f)};
    }();
    // A second light of the accent's hue in the shadow's side: a small share of the frame, so the shadow is
    // coloured rather than merely dark.
    const Rgb second = white     ? fromOklch({0.8f, 0.035f, 290.f})
                       : dark    ? fromOklch({0.32f, 0.014f, 250.f})
                       : neutral ? fromOklch({0.55f, 0.014f, 260.f})
                                 : unmuddy(mix(pal.accent(), pal.tone(0.5f), 0.25f));
    const Rgb flare = ramp.at(0.8f);
    const Vec2 secondAt =
        shadowAt + rotate(across * side, rng.range(-0.4f, 0.4f)) * (rng.range(0.25f, 0.4f) * s);
    const float secondReach = rng.range(0.22f, 0.3f) * s;
    // Smaller lights, one further along the shaft and two anywhere below the clock, melted as far as the
    // rest: the scene the light falls on.
    std::vector<Vec2> flares{lightAt + shaft * (rng.range(0.6f, 1.4f) * s) +
                             across * (rng.range(-0.3f, 0.3f) * s)};
    for (int i = 0; i < 2; ++i)
        flares.push_back({e.x * rng.range(0.05f, 0.95f), e.y * rng.range(mixf(0.3f, 0.1f, wide), 0.95f)});
    const float flareReach = rng.range(0.12f, 0.2f) * s;

    // The ground, worked out coarsely: it is all out of focus. Coordinates are bent a little by slow noise,
    // so the light melts like a real out-of-focus scene rather than perfect Gaussians.
    const std::uint32_t seed = scene.noiseSeed ^ 0xb1u;
    const Vec2 drift{rng.range(0.f, 40.f), rng.range(0.f, 40.f)};
    const float shaftWidth = rng.range(0.16f, 0.22f) * s;
    const float diagonal = length(e);
    // The shaft falls through slats (a blind or a louvred window): rays of light and shadow fanning a little
    // from the light, their edges soft over a few pixels as real shadows are; the ground holds the scene both
    // unlit and lit by the shaft. Outside the pane the rays are sharp; the glass melts them into the glow
    // they average to.
    struct Lit {
        Rgb dark, lit;
    };
    const float slatTurns = 1.f / rng.range(0.1f, 0.16f), slatOpen = rng.range(0.6f, 0.72f); // per radian
    const float slatShift = rng.range(0.f, 1.f);
    Field<Lit> ground = makeField<Lit>(canvas, 4, [&](Vec2 p) {
        const Vec2 q = p + Vec2{fbm(p * (1.3f / s) + drift, 2, seed) - 0.5f,
                                fbm(p * (1.3f / s) + drift + Vec2{17.f, 5.f}, 2, seed) - 0.5f} *
                               (0.3f * s);
        const Vec2 d = q - lightAt;
        const float r = length(d);
        const float along = dot(d, shaft), off = dot(d, across);
        const float width = shaftWidth + 0.16f * std::max(0.f, along);
        const float o2 = off * off / (width * width);
        // The shaft fades out within the frame rather than crossing it as a long ruled line.
        const float beam = std::exp(-o2 * o2) * std::exp(-std::max(0.f, along) / (1.8f * s)) *
                           smoothstep(-0.15f * s, 0.25f * s, along);
        // Light falls away across the frame from the light's side; the shadow's mass darkens its corner.
        const float ambient = clamp01(0.55f - 0.9f * dot(q - e * 0.5f, shaft) / diagonal);
        const Vec2 ds = q - shadowAt;
        const float mass = std::exp(-dot(ds, ds) / (0.4f * s * s));
        const float base = 0.05f + 0.22f * ambient + 0.45f * std::exp(-r / (0.32f * s)) +
                           0.4f * std::exp(-r * r / (0.025f * s * s));
        const float lift = (1.f - 0.8f * mass) * (0.75f + 0.5f * fbm(q * (2.2f / s) + drift, 2, seed ^ 0x5u));
        float flareWeights[3];
        for (std::size_t i = 0; i < 3; ++i) {
            const Vec2 df = q - flares[i];
            flareWeights[i] = 0.55f * std::exp(-dot(df, df) / (flareReach * flareReach));
        }
        const Vec2 da = q - secondAt;
        const float secondWeight = 0.55f * std::exp(-dot(da, da) / (secondReach * secondReach));
        // The lights are added as light, not mixed in as paint: mixed over a dark ray they left a milky,
        // greyed smear; on White, where light cannot show, they are laid on as before.
        auto shade = [&](float light) {
            Rgb c = ramp.at(1.f - std::exp(-1.7f * light * lift));
            for (const float w : flareWeights)
                c = white ? mix(c, flare, w) : screen(c, flare * (0.75f * w));
            return white ? mix(c, second, secondWeight) : screen(c, second * (0.7f * secondWeight));
        };
        return Lit{shade(base), shade(base + 0.7f * beam)};
    });
    // The slats' light at p: open between them, shut behind them. The slats lie far out of focus, so their
    // edges melt over a broad band and light scattered in the room fills their shade: crisp, high-contrast
    // rays across the frame read as speed streaks rather than defocus.
    const float slatSoft = std::max(0.05f * s, 10.f / canvas.unitPx); // over two cells of the grid at least
    // The rays come from well beyond the frame, as sunlight through a window does: they spread only a little.
    const Vec2 rayOrigin = lightAt - shaft * (rng.range(0.9f, 1.4f) * s);
    auto slats = [&](Vec2 p) {
        const Vec2 d = p - rayOrigin;
        // Across the shaft as an angle seen from the light (its tangent, cheaper than the angle itself), so
        // the rays run straight out from it; the origin lies well behind the frame, so the distance along
        // the shaft is never small.
        const float inverse = slatTurns / std::max(0.2f * s, dot(d, shaft));
        const float v = fract(dot(d, across) * inverse + slatShift);
        const float edge = std::min(0.3f, slatSoft * inverse), ramp = 1.f / edge;
        const float open = clamp01(v * ramp) * clamp01((slatOpen - v) * ramp);
        // Close to the light the slats' shade melts into its glow: cut there, the shaft's rounded start
        // showed as a bright loop round a dark stripe.
        const float near = 1.f - smoothstep(0.1f * s, 0.6f * s, dot(p - lightAt, shaft));
        return mixf(0.12f + 0.88f * open * open * (3.f - 2.f * open), 1.f, near);
    };
    // Frosted glass lifts what it blurs: light scattered in the glass.
    const Rgb lamp = ramp.at(0.85f), bright = ramp.at(0.6f);
    auto frosted = [&](Rgb c) {
        if (white)
            return mix(c, Rgb{1, 1, 1}, 0.22f);
        if (dark)
            return screen(c, Rgb{0.05f, 0.05f, 0.055f} + lamp * 0.05f);
        return mix(screen(c, lamp * 0.12f), bright, 0.05f);
    };
    Field<Rgb> glass{ground.width, ground.height, ground.unitPx, std::vector<Rgb>(ground.values.size())};
    // Behind the glass the rays still show, melted into soft bands: the pane reads as frosted glass in the
    // light rather than a flat shape on it.
    for (int y = 0; y < glass.height; ++y)
        for (int x = 0; x < glass.width; ++x) {
            const std::size_t i = std::size_t(y) * glass.width + std::size_t(x);
            const float open = slats({(float(x) + 0.5f) / glass.unitPx, (float(y) + 0.5f) / glass.unitPx});
            glass.values[i] = mix(ground.values[i].dark, ground.values[i].lit, mixf(slatOpen, open, 0.8f));
        }
    blur(glass.values, glass.width, glass.height, 0.016f * s * glass.unitPx, canvas.threads);
    for (Rgb& c : glass.values)
        c = frosted(c);
    // The front pane's distance, coarsely: for its shadow, its caustic and the direction its edges face.
    const Field<float> shape = makeField<float>(canvas, 4, [&](Vec2 p) { return front.at(p).distance; });
    Field<Vec2> normals{shape.width, shape.height, shape.unitPx, std::vector<Vec2>(shape.values.size())};
    for (int y = 0; y < shape.height; ++y)
        for (int x = 0; x < shape.width; ++x) {
            auto at = [&](int u, int v) {
                return shape.values[std::size_t(std::clamp(v, 0, shape.height - 1)) * shape.width +
                                    std::size_t(std::clamp(u, 0, shape.width - 1))];
            };
            // The distance's slope: a unit vector on a clean edge, shorter on the ridge of a thin stroke,
            // where the edges' light and shade fade out rather than flicker between the two sides.
            const Vec2 slope =
                Vec2{at(x + 1, y) - at(x - 1, y), at(x, y + 1) - at(x, y - 1)} * (0.5f * shape.unitPx);
            normals.values[std::size_t(y) * shape.width + x] = slope * (1.f / std::max(1.f, length(slope)));
        }
    // A broad glancing sheen across the pane, as on any sheet of glass turned to a light, and the pane a
    // little lighter towards the light.
    const Vec2 sheenAcross = unitVector(toLight + Vec2{-toLight.y, toLight.x} * rng.range(-0.6f, 0.6f));
    const float sheenAt = rng.range(0.1f, 0.5f);
    const Field<float> sheen = makeField<float>(canvas, 8, [&](Vec2 p) {
        const float towards = clamp01(0.5f + 0.5f * dot(p - front.centre, toLight) / front.radius);
        const float off = dot(p - front.centre, sheenAcross) / front.radius - sheenAt;
        const float streak = off - 0.28f;
        return 0.6f * towards + std::exp(-off * off * 6.f) + 0.7f * std::exp(-streak * streak * 90.f);
    });

    const float px = 1.f / canvas.detailUnitPx();
    const float rimWidth = 1.1f * px;
    const float shadowReach = 0.05f * s;
    const float bevelWidth = 0.028f * s; // the glass's thick edge, within the per-pixel band
    const Vec2 shadowShift = toLight * (0.035f * s);
    // The light the pane gathers falls further off, beyond its shadow.
    const Vec2 causticShift = toLight * (0.07f * s);
    const Rgb rimLight = white ? Rgb{1, 1, 1} : dark ? pal.glow(1.f) : mix(lamp, Rgb{1, 1, 1}, 0.55f);
    const Rgb caustic = white ? Rgb{1, 1, 1} : dark ? pal.glow(0.6f) * 0.4f : lamp * 0.8f;
    const float shadowDepth = white ? 0.12f : dark ? 0.3f : 0.26f;
    // The split colour at the rim: the light's hue turned either way, as a bevel splits white light.
    const float split = neutral ? 0.35f : 0.7f;
    const Rgb fringeWarm = turnHue(rimLight, std::cos(split), std::sin(split)),
              fringeCool = turnHue(rimLight, std::cos(-split), std::sin(-split));
    const auto shapeColumns = shape.columnSteps(canvas);
    const std::uint32_t frost = scene.noiseSeed ^ 0xf057u;
    // Behind the glass: the ground blurred further and lifted, seen a little magnified, bent outwards near
    // the edge as a thick pane bends it.
    auto pane = [&](Vec2 p, float d, Vec2 normal) {
        // The thick edge bends the view outwards most at the rim, compressing what lies beyond.
        const float edge = smoothstep(-bevelWidth, 0.f, d);
        const Rgb g =
            glass.sample(front.centre + (p - front.centre) * 0.78f + normal * (0.06f * s * edge * edge));
        const float lift = sheen.sample(p);
        return white ? mix(g, Rgb{1, 1, 1}, 0.2f * lift) : screen(g, rimLight * (0.12f * lift));
    };
    // Deep inside, where the edge bends nothing, the pane is smooth: worked out on the ground's grid.
    const Field<Rgb> inner = makeField<Rgb>(canvas, 4, [&](Vec2 p) { return pane(p, -1.f, {}); });
    auto grain = [&](int x, std::uint32_t rowHash) {
        return Rgb{1, 1, 1} *
               (0.03f / 16777216.f * float(hash32(std::uint32_t(x) * 0x9E3779B1U ^ rowHash) >> 8) - 0.015f);
    };
    // Only columns within reach of the pane need more than the ground.
    const float reach = front.radius * 1.1f + 0.01f * s;
    const int left = std::max(0, int((front.centre.x - reach) * canvas.unitPx)),
              right = std::min(canvas.width, int((front.centre.x + reach) * canvas.unitPx) + 1);
    // The pane stands off the ground: its shadow falls away from the light, soft and close, and beyond it
    // the light the glass gathers; soft enough to lay on the ground's grid (under the pane the glass covers
    // them).
    for (int y = 0; y < ground.height; ++y)
        for (int x = 0; x < ground.width; ++x) {
            const Vec2 p{(float(x) + 0.5f) / ground.unitPx, (float(y) + 0.5f) / ground.unitPx};
            const float cast = shape.sample(p + shadowShift);
            const float gathered = shape.sample(p + causticShift);
            const float focus = smoothstep(0.05f * s, -0.06f * s, gathered);
            Lit& l = ground.values[std::size_t(y) * ground.width + x];
            for (Rgb* c : {&l.dark, &l.lit})
                *c = *c * (1.f - shadowDepth * (1.f - smoothstep(-0.04f * s, shadowReach, cast)));
            // The gathered light came through the slats like the rest, so it falls only where they are open:
            // laid over the shut rays too it read as a pale smear beside the pane.
            l.lit = white ? mix(l.lit, caustic, 0.4f * focus) : screen(l.lit, caustic * (0.45f * focus));
            // Deep inside, the pane too is smooth enough for the grid; nearer the edge it is drawn per pixel.
            if (shape.values[std::size_t(y) * shape.width + x] < -0.018f * s)
                l.dark = l.lit = inner.values[std::size_t(y) * ground.width + x];
        }
    {
        // The rays' edges are soft over several of the ground's cells, so they are laid on its grid too.
        Field<Rgb> lit{ground.width, ground.height, ground.unitPx, std::vector<Rgb>(ground.values.size())};
        parallelRows(canvas.threads, ground.height, [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y)
                for (int x = 0; x < ground.width; ++x) {
                    const std::size_t i = std::size_t(y) * ground.width + std::size_t(x);
                    const Lit l = ground.values[i];
                    lit.values[i] =
                        mix(l.dark, l.lit,
                            slats({(float(x) + 0.5f) / ground.unitPx, (float(y) + 0.5f) / ground.unitPx}));
                }
        });
        fillFrom(canvas, lit);
    }
    const int top = std::max(0, int((front.centre.y - reach) * canvas.unitPx)),
              bottom = std::min(canvas.height, int((front.centre.y + reach) * canvas.unitPx) + 1);
    parallelRows(canvas.threads, bottom - top, [&](int r0, int r1) {
        for (int y = top + r0; y < top + r1; ++y) {
            const auto shapeRow = shape.rowStep(canvas, y);
            const float py = canvas.rowY(y);
            const std::uint32_t rowHash = hash32(std::uint32_t(y) ^ frost);
            Rgb* out = &canvas.at(0, y);
            for (int x = left; x < right; ++x) {
                const float coarse = shape.blend(shapeColumns[std::size_t(x)], shapeRow);
                if (coarse > 0.005f * s)
                    continue;
                const Vec2 p{canvas.columnX[std::size_t(x)], py};
                if (coarse < -0.03f * s) // deep inside: drawn from the grid
                    continue;
                Rgb c = out[x];
                const float d = front.at(p).distance;
                const Vec2 normal = normals.sample(p);
                const float facing = dot(normal, toLight);
                const float cover = coverage(d, canvas);
                if (cover > 0.f) {
                    Rgb g = pane(p, d, normal) + grain(x, rowHash);
                    // The bevel: the edge facing the light catches it, the other side falls into shade.
                    const float band = smoothstep(-bevelWidth, 0.f, d);
                    const float bevel =
                        0.55f * band * band + 0.45f * std::exp(std::min(0.f, d) / (0.006f * s));
                    g = white ? mix(g * (1.f - 0.12f * bevel * std::max(0.f, -facing)), Rgb{1, 1, 1},
                                    0.6f * bevel * std::max(0.f, facing))
                              : screen(g * (1.f - 0.3f * bevel * std::max(0.f, -facing)),
                                       rimLight * (0.45f * bevel * std::max(0.f, facing)));
                    // The thin split fringe just inside the rim, strongest where the edge turns from the
                    // light, as refraction splits colour most at a glancing edge.
                    const float strength = 0.25f + 0.3f * std::max(0.f, -facing);
                    // One band running on from the rim, its hue turning across it, so it reads as the
                    // rim's own colour split rather than a second outline.
                    const float t = (d + 2.2f * px) / (1.7f * px);
                    const float f = strength * std::exp(-t * t);
                    const Rgb split = mix(fringeCool, fringeWarm, smoothstep(-4.f * px, -1.f * px, d));
                    g = white ? mix(g, g * 0.9f, f) : screen(g, split * f);
                    c = mix(c, g, cover);
                }
                // The rim: a crisp line of light, brightest where the edge faces the light; on White a fine
                // grey line on the shaded side and white light on the lit one give the pane its edge.
                const float rim = std::exp(-(d * d) / (rimWidth * rimWidth));
                if (white)
                    c = mix(c * (1.f - rim * (0.1f + 0.22f * std::max(0.f, -facing))), Rgb{1, 1, 1},
                            0.9f * rim * std::max(0.f, facing));
                else
                    c = screen(c, rimLight * (rim * (0.4f + 0.6f * std::max(0.f, facing))));
                out[x] = c;
            }
        }
    });
}

} // namespace orvanel::render::styles
