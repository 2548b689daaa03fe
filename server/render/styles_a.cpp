// Styles Fluid to Blur.
#include "styles.h"

namespace orvanel::render::styles {

void fluid(Scene& scene) {
    const Palette& pal = scene.palette;
    Canvas& canvas = scene.canvas;
    const Motif hero = scene.hero(0.36f);
    const std::uint32_t ns = scene.noiseSeed;
    const float scale = scene.rng.range(1.2f, 1.9f);
    const float hueBias = scene.rng.range(0.f, 0.3f);
    const float bands = scene.rng.range(5.f, 9.f);
    // The warp is smooth, so it is worked out on a coarse grid; the ink lines along its contours are drawn
    // per pixel, which keeps the picture sharp.
    const auto field = makeField<float>(canvas, 4, [&](Vec2 p) {
        const Vec2 s = p * scale;
        const Vec2 q{fbm(s, 4, ns), fbm(s + Vec2{5.2f, 1.3f}, 4, ns)};
        const Vec2 r{fbm(s + q * 4.f + Vec2{1.7f, 9.2f}, 4, ns + 1),
                     fbm(s + q * 4.f + Vec2{8.3f, 2.8f}, 4, ns + 1)};
        const float f = fbm(s + r * 4.f, 4, ns + 2);
        const ShapeSample m = hero.at(p + (r - Vec2{0.5f, 0.5f}) * 0.07f);
        float t = smoothstep(0.25f, 0.8f, f) * 0.75f + 0.25f * length(q) * 0.6f + hueBias * r.x;
        t = mixf(t, 0.88f + 0.1f * f, 0.85f * smoothstep(0.015f, -0.03f, m.distance));
        return mixf(0.45f + 0.15f * f, t, 0.35f + 0.65f * scene.calm(p));
    });
    const float pixel = 1.f / canvas.unitPx;
    const float lineWidth = 0.9f * canvas.unitPx / canvas.detailUnitPx();
    canvas.fill([&](Vec2 p) {
        float t = field.sample(p);
        const float slope = std::abs(field.sample(p + Vec2{pixel, 0}) - t) +
                            std::abs(field.sample(p + Vec2{0, pixel}) - t) + 1e-6f;
        const float u = fract(t * bands);
        const float line = clamp01(lineWidth - std::min(u, 1.f - u) / (slope * bands)) * scene.calm(p);
        // Black and White keep most of the sheet at their ground's end of the ramp, the element at the other.
        if (pal.isDarkGround())
            t = t * t * 0.9f;
        else if (pal.isLightGround())
            t = smoothstep(0.1f, 0.95f, t * t);
        return mix(pal.tone(t), pal.tone(t + (t < 0.6f ? 0.3f : -0.3f)), 0.55f * line);
    });
}

void geometric(Scene& scene) {
    const Palette& pal = scene.palette;
    Canvas& canvas = scene.canvas;
    const float tile = scene.rng.range(0.11f, 0.16f);
    const float gap = 0.06f;
    const float tones[] = {scene.rng.range(0.05f, 0.2f), scene.rng.range(0.35f, 0.5f),
                           scene.rng.range(0.6f, 0.75f), scene.rng.range(0.85f, 1.f)};
    const std::uint32_t seed = scene.noiseSeed;
    // Every tile holds the same shape, so it is worked out once at the tiles' pixel density.
    constexpr float kShapeScale = 0.72f;
    const ShapeGrid shape =
        shapeGrid(scene.params.element, kShapeScale * tile * 0.5f * canvas.unitPx, canvas.threads);
    canvas.fill([&](Vec2 p) {
        const int cx = int(floorOf(p.x / tile)), cy = int(floorOf(p.y / tile));
        const Vec2 local = (p - Vec2{(float(cx) + 0.5f) * tile, (float(cy) + 0.5f) * tile}) * (2.f / tile);
        const std::uint32_t h = hash2(cx, cy, seed);
        const float calm = scene.calm(p);
        const int back = int(h % 3u), front = (back + 1 + int((h >> 4) % 3u)) % 4;
        const float boxDistance = std::max(std::abs(local.x), std::abs(local.y)) - (1.f - gap);
        Rgb ground = pal.tone(0.02f);
        Rgb cell = pal.tone(mixf(tones[0], tones[back], calm));
        if (((h >> 8) & 15u) == 0 && calm > 0.5f)
            cell = pal.accent();
        const float quarter = kPi * 0.5f * float((h >> 12) & 3u);
        const ShapeSample s = shape.sample(rotate(local, quarter) * (1.f / kShapeScale));
        const Rgb figure = pal.tone(mixf(tones[1], tones[front], calm));
        cell = mix(cell, figure,
                   coverage(s.distance * kShapeScale * tile * 0.5f, canvas) * (0.25f + 0.75f * calm));
        return mix(cell, ground, clamp01(0.5f + boxDistance * tile * 0.5f * canvas.unitPx));
    });
}

void gradient(Scene& scene) {
    const Palette& pal = scene.palette;
    const Vec2 e = scene.extent();
    struct Point {
        Vec2 at;
        Lab color;
    };
    std::vector<Point> points;
    const int count = 3 + scene.rng.below(3);
    for (int i = 0; i < count; ++i)
        points.push_back(
            {{scene.rng.range(-0.1f, 1.1f) * e.x, scene.rng.range(-0.05f, 1.05f) * e.y},
             toOklab(i == count - 1 && pal.isDarkGround() ? mix(pal.tone(0.5f), pal.glow(0.f), 0.35f)
                     : i == count - 1 && !pal.isNeutral()
                         ? pal.accent()
                         : pal.tone(scene.rng.range(0.15f, pal.isDarkGround() ? 0.6f : 1.f)))});
    const std::uint32_t ns = scene.noiseSeed;
    const auto field = makeField<Rgb>(scene.canvas, 4, [&](Vec2 p) {
        const Vec2 w =
            p + Vec2{fbm(p * 1.5f, 3, ns) - 0.5f, fbm(p * 1.5f + Vec2{3, 7}, 3, ns) - 0.5f} * 0.25f;
        Lab sum{};
        float total = 0;
        for (const Point& point : points) {
            const Vec2 d = w - point.at;
            const float weight = 1.f / (dot(d, d) + 0.02f);
            sum = {sum.L + point.color.L * weight, sum.a + point.color.a * weight,
                   sum.b + point.color.b * weight};
            total += weight;
        }
        return fromOklab({sum.L / total, sum.a / total, sum.b / total});
    });
    fillFrom(scene.canvas, field);
    // The element as a pane of frosted glass: lighter inside, a bright rim, a soft shadow below.
    const std::vector<Motif> panes = {scene.hero(0.34f)};
    drawMotifs(scene.canvas, panes, 0.06f, [&](int, ShapeSample s, Vec2 p, Rgb under) {
        const ShapeSample below = panes[0].at(p - Vec2{0.012f, 0.025f});
        under = mix(under, under * 0.8f, 0.5f * (1.f - smoothstep(-0.02f, 0.05f, below.distance)));
        const Rgb glass = mix(under, Rgb{1, 1, 1}, 0.16f + 0.1f * s.shade);
        const float rim = coverage(std::abs(s.distance) - 0.0015f, scene.canvas) * 0.55f;
        return mix(mix(under, glass, coverage(s.distance, scene.canvas)), Rgb{1, 1, 1}, rim);
    });
}

void minimalist(Scene& scene) {
    const Palette& pal = scene.palette;
    Canvas& canvas = scene.canvas;
    const Vec2 e = scene.extent();
    Rng& rng = scene.rng;
    // Two fields of colour meet on a golden section (a horizon, an upright edge or the crest of a great
    // arc); one large figure stands on a third, a small counterweight on the opposite one.
    const bool darkGround = pal.isDarkGround() || (!pal.isLightGround() && rng.unit() < 0.45f);
    const float groundT = darkGround ? rng.range(0.02f, 0.12f) : rng.range(0.8f, 0.9f);
    const float fieldT = pal.isDarkGround() ? rng.range(0.5f, 0.65f)
                         : darkGround       ? groundT + rng.range(0.2f, 0.4f)
                                            : groundT - rng.range(0.14f, 0.24f);
    const float groundTone = pal.isLightGround() ? 0.f : groundT;
    const float fieldTone = pal.isLightGround() ? rng.range(0.2f, 0.35f) : fieldT;
    // Each field is lit towards the light by a step of its ramp: lighter on a dark ground, and on a light
    // one the shade is the darker step (on White, whose ramp runs from light to dark, a step up).
    const float step = darkGround ? 0.15f : pal.isLightGround() ? 0.25f : -0.15f;
    const Rgb ground = pal.tone(groundTone);
    const bool lightUp = darkGround; // whether the lit step is the higher one
    const Rgb groundLit = pal.tone(lightUp ? groundTone + step : groundTone),
              groundShade = pal.tone(lightUp ? groundTone : groundTone + step);
    const Rgb fieldLit = pal.tone(lightUp ? fieldTone + step : fieldTone),
              fieldShade = pal.tone(lightUp ? fieldTone : fieldTone + step);
    const Rgb figure = pal.isDarkGround() ? pal.glow(rng.range(0.2f, 0.6f))
                       : pal.isLightGround()
                           ? pal.tone(1.f)
                           : pal.tone(darkGround ? rng.range(0.8f, 0.95f) : rng.range(0.15f, 0.3f));
    const Rgb counter = pal.isNeutral() ? mix(figure, ground, 0.35f) : pal.accent();
    const int split = rng.below(3);
    const float section = rng.unit() < 0.5f ? 0.618f : 0.382f;
    const float slope = rng.range(0.08f, 0.35f) * (rng.unit() < 0.5f ? -1.f : 1.f);
    const float horizon = e.y * rng.range(0.62f, 0.8f), panelTop = e.y * mixf(0.22f, 0.f, scene.landscape);
    const Vec2 arcCentre{e.x * rng.range(0.1f, 0.9f), e.y + rng.range(0.6f, 1.1f)};
    const float arcRadius = arcCentre.y - e.y * rng.range(0.62f, 0.78f);
    auto inField = [&](Vec2 p) {
        switch (split) {
        case 0:
            return coverage(horizon + slope * (p.x - 0.5f * e.x) - p.y, canvas);
        case 1:
            return coverage(e.x * section - p.x, canvas) * coverage(panelTop - p.y, canvas);
        default:
            return coverage(length(p - arcCentre) - arcRadius, canvas);
        }
    };
    const bool left = scene.landscape > 0.5f || rng.unit() < 0.5f;
    const float third = left ? 1.f / 3.f : 2.f / 3.f;
    const float s = scene.shortSide();
    std::vector<Motif> shapes = {
        scene.keepInFrame({scene.params.element,
                           {e.x * (third + rng.range(-0.08f, 0.08f)),
                            e.y * mixf(rng.range(0.42f, 0.64f), 0.5f, scene.landscape)},
                           rng.range(0.2f, 0.32f) * s,
                           rng.range(-0.35f, 0.35f)})};
    if (rng.unit() < 0.75f)
        shapes.push_back(scene.keepInFrame(
            {0,
             {e.x * (1.f - third + rng.range(-0.08f, 0.08f)),
              shapes[0].centre.y + e.y * rng.range(0.16f, 0.26f) * (rng.unit() < 0.5f ? -1.f : 1.f)},
             rng.range(0.025f, 0.05f) * s,
             0.f}));
    // The ground darkens away from the light; a long soft shadow falls away from it.
    const Scene::Light light = scene.light();
    const Vec2 cast = light.direction * (-0.05f * s);
    canvas.fill([&](Vec2 p) {
        const float l = light.at(p);
        return mix(mix(groundShade, groundLit, l), mix(fieldShade, fieldLit, l), inField(p));
    });
    drawMotifs(canvas, shapes, 0.12f, [&](int i, ShapeSample sample, Vec2 p, Rgb under) {
        const float shadow = 1.f - smoothstep(-0.02f, 0.05f, shapes[std::size_t(i)].at(p - cast).distance);
        under = mix(under, under * (darkGround ? 0.6f : 0.78f), 0.6f * shadow);
        const Rgb fill = i == 0 ? mix(figure, figure * 0.9f, 0.5f * sample.shade) : counter;
        return mix(under, fill, coverage(sample.distance, canvas));
    });
}

void textured(Scene& scene) {
    const Palette& pal = scene.palette;
    Canvas& canvas = scene.canvas;
    // Hand-finished plaster: trowel sweeps and a fine tooth, the element modelled in relief with rounded
    // edges, two or three small ones beside it, all under a raking light from a seeded side.
    std::vector<Motif> raised = scene.scatter(2 + scene.rng.below(2), 0.05f, 0.1f);
    for (Motif& m : raised)
        m = scene.keepInFrame(m);
    raised.push_back(scene.hero(0.32f));
    const std::uint32_t ns = scene.noiseSeed;
    const float grainScale = scene.rng.range(14.f, 22.f), sweepScale = scene.rng.range(2.f, 3.5f);
    const auto height = makeField<float>(canvas, 2, [&](Vec2 p) {
        const float relief = smoothstep(0.025f, -0.02f, nearest(raised, p).distance);
        const Vec2 sweep{p.x * sweepScale, p.y * sweepScale * 0.45f};
        return 0.1f * fbm(p * grainScale, 3, ns) + 0.3f * fbm(sweep, 3, ns + 7) +
               0.5f * relief * scene.calm(p);
    });
    const float angle = scene.rng.range(-2.6f, -0.5f); // from above, to one side or the other
    const Vec2 towards = Vec2{std::cos(angle), std::sin(angle)} * (3.f / canvas.unitPx);
    const float baseTone = scene.rng.range(0.4f, 0.6f);
    canvas.fill([&](Vec2 p) {
        const float h = height.sample(p);
        // The slope towards the light over three pixels.
        const float rise = height.sample(p + towards) - h;
        const float light = clamp01(0.5f + rise * canvas.unitPx * 0.06f);
        const Rgb c = pal.tone(baseTone + (h - 0.4f) * 0.35f + (light - 0.5f) * 0.8f);
        // On Black the edges facing the light catch it brightly: the ramp alone is too dim to model them.
        return pal.isDarkGround() ? pal.shine(c, pal.glow(0.f), 0.6f * smoothstep(0.55f, 0.9f, light)) : c;
    });
}

void dynamic(Scene& scene) {
    const Palette& pal = scene.palette;
    Canvas& canvas = scene.canvas;
    // Steep on a phone, shallow on a desktop: the streaks run along the frame's longer side.
    const float steep = scene.rng.range(0.6f, 1.05f);
    const float angle =
        (scene.landscape > 0.5f ? kPi * 0.5f - steep : steep) * (scene.rng.unit() < 0.5f ? -1.f : 1.f);
    const Vec2 along{std::cos(angle), std::sin(angle)}, across{-along.y, along.x};
    const std::uint32_t ns = scene.noiseSeed;
    const auto streaks = makeField<float>(canvas, 2, [&](Vec2 p) {
        return fbm({dot(p, along) * 1.2f, dot(p, across) * 38.f}, 3, ns);
    });
    const Vec2 e = scene.extent();
    const Vec2 middle{e.x * mixf(0.5f, 0.42f, scene.landscape), e.y * mixf(0.6f, 0.5f, scene.landscape)};
    const float bandOffset = scene.rng.range(-0.4f, 0.4f);
    canvas.fill([&](Vec2 p) {
        const float sweep = dot(p - middle, across) - bandOffset;
        const float t =
            0.18f + 0.55f * streaks.sample(p) * scene.calm(p) + 0.3f * std::exp(-sweep * sweep * 8.f);
        return pal.tone(pal.isDarkGround() ? t * 0.5f : t);
    });
    // One large element rushing along the diagonal and a few small ones, each trailed by echoes that
    // fade and soften behind it.
    const Motif lead = scene.hero(scene.rng.range(0.24f, 0.32f));
    std::vector<Motif> flying = {lead};
    const int companions = 2 + scene.rng.below(3);
    for (int i = 0; i < companions; ++i)
        flying.push_back(scene.keepInFrame(
            {scene.params.element,
             // Beside the lead, clear of it.
             lead.centre + along * (lead.radius * scene.rng.range(-1.5f, 1.5f)) +
                 across * (lead.radius * scene.rng.range(1.4f, 2.2f) * (i % 2 == 0 ? 1.f : -1.f)),
             lead.radius * scene.rng.range(0.2f, 0.4f), angle + kPi * 0.5f}));
    const Rgb body = pal.isDarkGround() ? pal.glow(0.3f) : pal.tone(0.95f);
    // The echoes behind are soft, so how much of each covers a point is worked out on a coarse grid, their
    // shapes once on a grid of two pixels; the element and its companions in front are drawn sharp.
    std::vector<Motif> echoes = flying;
    for (Motif& m : echoes)
        m.grid = std::make_shared<const ShapeGrid>(shapeGrid(
            m.element, 0.5f * m.radius * std::min(canvas.unitPx, kReferenceUnitPx), canvas.threads));
    constexpr int kEchoes = 7;
    const auto trail = makeField<Vec2>(canvas, 3, [&](Vec2 p) {
        Vec2 cover{0, 0}; // the lead's echoes, the companions'
        for (int echo = kEchoes; echo >= 1; --echo) {
            const float fade = 1.f - float(echo) / float(kEchoes + 1);
            const float softPx = 1.f + float(echo) * 2.5f;
            for (std::size_t i = 0; i < echoes.size(); ++i) {
                const Motif& m = echoes[i];
                const float d = m.at(p + along * (float(echo) * m.radius * 0.4f)).distance;
                const float alpha = coverage(d, canvas, softPx) * 0.35f * fade * fade;
                float& into = i == 0 ? cover.x : cover.y;
                into += alpha * (1.f - into);
            }
        }
        return cover;
    });
    const Rgb companion = pal.isNeutral() ? body : pal.accent();
    canvas.apply([&](Vec2 p, Rgb c) {
        const Vec2 cover = trail.sample(p) * (0.5f + 0.5f * scene.calm(p));
        return mix(mix(c, companion, cover.y), body, cover.x);
    });
    drawMotifs(canvas, flying, 0.f, [&](int i, ShapeSample s, Vec2 p, Rgb under) {
        const Rgb fill = i > 0 ? companion : mix(body, body * 0.85f, s.shade);
        return mix(under, fill, coverage(s.distance, canvas) * (0.5f + 0.5f * scene.calm(p)));
    });
}

void mosaic(Scene& scene) {
    const Palette& pal = scene.palette;
    Canvas& canvas = scene.canvas;
    const float cell = scene.rng.range(0.04f, 0.06f);
    const std::vector<Motif> figures = {scene.hero(0.38f)};
    const std::uint32_t seed = scene.noiseSeed;
    const float grout = 0.07f * cell;
    // Each tile's site and colour, worked out once: a jittered grid with a border of one cell.
    struct Tile {
        Vec2 site;
        Rgb color;
    };
    const int columns = int(canvas.extent.x / cell) + 3, rows = int(canvas.extent.y / cell) + 3;
    std::vector<Tile> tiles(std::size_t(columns) * rows);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x) {
            const int gx = x - 1, gy = y - 1;
            const Vec2 site{(float(gx) + 0.15f + 0.7f * hashUnit(gx, gy, seed)) * cell,
                            (float(gy) + 0.15f + 0.7f * hashUnit(gx, gy, seed + 1)) * cell};
            const float jitter = hashUnit(gx, gy, seed + 2);
            Rgb color = pal.tone(0.2f + 0.45f * jitter * (0.3f + 0.7f * scene.calm(site)) +
                                 0.15f * site.y / canvas.extent.y);
            if (nearest(figures, site).distance < 0)
                color = (hashUnit(gx, gy, seed + 3) < 0.3f && !pal.isNeutral())
                            ? pal.accent()
                            : pal.tone(0.82f + 0.18f * jitter);
            tiles[std::size_t(y) * columns + x] = {site, color};
        }
    const Rgb groutColor = pal.tone(0.05f);
    canvas.fill([&](Vec2 p) {
        const int gx = std::clamp(int(p.x / cell) + 1, 1, columns - 2),
                  gy = std::clamp(int(p.y / cell) + 1, 1, rows - 2);
        float f1 = 1e9f, f2 = 1e9f;
        const Tile* nearestTile = nullptr;
        for (int j = -1; j <= 1; ++j)
            for (int i = -1; i <= 1; ++i) {
                const Tile& tile = tiles[std::size_t(gy + j) * columns + gx + i];
                const float d = length(p - tile.site);
                if (d < f1) {
                    f2 = f1, f1 = d, nearestTile = &tile;
                } else if (d < f2) {
                    f2 = d;
                }
            }
        const float edge = (f2 - f1) * 0.5f;
        const Rgb tileColor = nearestTile->color * (0.92f + 0.1f * clamp01(1.f - f1 / cell)); // a glazed dome
        return mix(groutColor, tileColor, coverage(grout - edge, canvas));
    });
}

void blurred(Scene& scene) {
    const Palette& pal = scene.palette;
    Canvas& canvas = scene.canvas;
    const Rgb lit = pal.tone(0.35f), shaded = pal.tone(0.05f);
    const Scene::Light light = scene.light();
    canvas.fill([&](Vec2 p) { return mix(shaded, lit, light.at(p)); });
    std::vector<Motif> shapes = scene.scatter(2 + scene.rng.below(4), 0.2f, 0.45f);
    shapes.push_back(scene.hero(0.34f));
    drawMotifs(canvas, shapes, 0.f, [&](int i, ShapeSample s, Vec2, Rgb under) {
        const bool last = i + 1 == int(shapes.size());
        const Rgb fill =
            (i == 1 && !pal.isNeutral()) ? pal.accent()
            : pal.isDarkGround() && last ? pal.glow(0.3f)
            // White's ramp is short: its shapes take the grey end, or they vanish under the blur.
            : pal.isLightGround() ? pal.tone(0.8f + 0.04f * float(i))
                                  : pal.tone(0.45f + 0.13f * float(i));
        return mix(under, fill, coverage(s.distance, canvas) * 0.9f);
    });
    blurReduced(canvas, 4, 0.03f * canvas.unitPx);
}

} // namespace orvanel::render::styles
