// Styles Pixelated to Liquid.
#include "styles.h"
#include "text.h"
#include "wallpaper_choices.h"

#include <cctype>
#include <string>

namespace orvanel::render::styles {

namespace {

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
    const float pixel = scene.rng.range(0.022f, 0.035f);
    std::vector<Motif> figures = scene.scatter(5, 0.05f, 0.12f);
    figures.push_back(scene.hero(0.3f));
    const std::uint32_t ns = scene.noiseSeed;
    const Vec2 e = scene.extent();
    static constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    constexpr int kLevels = 5;
    // Each block is worked out once, then the frame is filled by nearest-neighbour upscaling.
    const BlockGrid blocks = makeBlocks(canvas, pixel, [&](int bx, int by, Vec2 centre) {
        float t = 0.15f + 0.45f * centre.y / e.y + 0.2f * fbm(centre * 2.f, 3, ns);
        const ShapeSample s = nearest(figures, centre);
        if (s.distance < 0)
            t = 0.8f + 0.2f * s.shade;
        // Under the clock the blocks settle on one palette step, which the dither leaves flat.
        t = mixf(0.25f, t, scene.calm(centre));
        // Ordered dither onto a few palette steps, as an old screen would show it.
        const float threshold = (float(kBayer[by & 3][bx & 3]) + 0.5f) / 16.f - 0.5f;
        const float level =
            std::clamp(floorOf(t * (kLevels - 1) + 0.5f + threshold * 0.9f), 0.f, float(kLevels - 1));
        return pal.tone(level / (kLevels - 1));
    });
    canvas.fill([&](Vec2 p) { return blocks.at(p); });
}

void textual(Scene& scene) {
    const Palette& pal = scene.palette;
    Canvas& canvas = scene.canvas;
    Rng& rng = scene.rng;
    const std::string word = upper(choices::kElements[std::size_t(scene.params.element)]);
    const std::string caption = upper(choices::kColors[std::size_t(scene.params.color)]) + "   " + word;
    // One display line of the element's name, set to run off the frame's edge at times, with a few
    // fading echoes stacked behind it; on a phone the line may stand upright along a side.
    const bool upright = scene.landscape < 0.5f && rng.unit() < 0.4f;
    Mask line(upright ? canvas.height : canvas.width, upright ? canvas.width : canvas.height);
    Mask echoes(line.width, line.height);
    const int natural = std::max(1, textWidth(word, 100));
    const int cap = std::clamp(int(100.f * rng.range(0.9f, 1.3f) * float(line.width) / float(natural)), 2,
                               std::max(2, int(0.3f * float(line.height))));
    const int width = textWidth(word, cap);
    const int left = int(float(line.width - width) * rng.range(0.f, 1.f));
    const bool upwards = rng.unit() < 0.6f;
    const int step = cap * 6 / 5 + 1;
    const int echoCount = 1 + rng.below(2);
    // Upright, the baseline is a distance from the left edge; flat, from the top (below the clock).
    const int baseline =
        upright ? int(float(line.height) * rng.range(0.08f, 0.92f)) + cap / 2
                : int(float(line.height) * rng.range(upwards ? 0.62f : 0.42f, upwards ? 0.85f : 0.6f));
    drawText(line, word, left, baseline, cap);
    // The element stands across the line, somewhere along it.
    const float along =
        float(std::clamp(left + int(float(width) * rng.range(0.2f, 0.8f)), 0, line.width)) / canvas.unitPx;
    const float across = float(baseline - cap / 2) / canvas.unitPx;
    const Motif hero = scene.precomputed(scene.keepInFrame(
        {scene.params.element, upright ? Vec2{across, canvas.extent.y - along} : Vec2{along, across},
         scene.shortSide() * rng.range(0.26f, 0.36f), rng.range(-0.3f, 0.3f)}));
    for (int i = 1; i <= echoCount; ++i)
        drawText(echoes, word, left, baseline + (upwards ? -i : i) * step, cap);
    Mask small(canvas.width, canvas.height);
    const int captionCap = std::max(2, int(0.014f * canvas.unitPx));
    const int margin = int(0.07f * std::min(canvas.width, canvas.height));
    drawText(small, caption, margin, canvas.height - margin, captionCap);
    // The mask's own pixel for a canvas pixel: upright lines read from the bottom up.
    auto inLine = [&](const Mask& mask, int x, int y) {
        return upright ? mask.at(canvas.height - 1 - y, x) : mask.at(x, y);
    };
    const bool dark = pal.isDarkGround();
    const Rgb ground = pal.tone(0.f), groundLow = pal.tone(pal.isNeutral() ? 0.5f : 0.15f),
              shape = pal.tone(dark ? 0.8f : 0.3f);
    const Rgb ink = dark ? pal.glow(0.1f) : pal.tone(0.6f), echo = pal.tone(0.3f);
    const Rgb bright = dark ? pal.glow(0.9f) : pal.isNeutral() ? pal.tone(1.f) : pal.accent();
    const float fade = 0.7f / float(echoCount);
    const Scene::Light light = scene.light();
    canvas.apply([&](Vec2 p, Rgb) {
        const int x = std::min(canvas.width - 1, int(p.x * canvas.unitPx)),
                  y = std::min(canvas.height - 1, int(p.y * canvas.unitPx));
        const float inside = coverage(hero.at(p).distance, canvas);
        Rgb c = mix(ground, groundLow, light.at(p));
        c = mix(c, shape, 0.8f * inside);
        const float echoIndex = upright ? 1.f : std::abs(p.y * canvas.unitPx - float(baseline)) / float(step);
        c = mix(c, echo, inLine(echoes, x, y) * clamp01(1.f - echoIndex * fade) * scene.calm(p));
        // The element cuts the display line: inside it the letters light up.
        c = mix(c, mix(ink, bright, inside), inLine(line, x, y) * (0.3f + 0.7f * scene.calm(p)));
        return mix(c, ink, small.at(x, y) * 0.8f);
    });
}

void vintage(Scene& scene) {
    const Palette& pal = scene.palette;
    Canvas& canvas = scene.canvas;
    const Vec2 e = scene.extent();
    const Motif hero = scene.hero(0.34f);
    const Vec2 sun{hero.centre.x, hero.centre.y + 0.1f};
    const std::uint32_t ns = scene.noiseSeed;
    // On Black a dark sheet printed in light ink.
    const bool dark = pal.isDarkGround();
    const Rgb paper = dark ? pal.tone(0.1f)
                           : mix(pal.tone(0.85f), Rgb{0.93f, 0.87f, 0.74f}, pal.isNeutral() ? 0.15f : 0.12f);
    const Rgb rayTone = dark                  ? pal.tone(0.75f)
                        : pal.isLightGround() ? pal.tone(0.6f)
                                              : mix(pal.tone(0.7f), paper, 0.2f);
    const Rgb ink = dark ? pal.glow(0.35f) : pal.tone(0.3f), shadow = pal.tone(dark ? 0.f : 0.12f);
    const float halftone = 0.012f;
    const Scene::Light light = scene.light();
    const float rays = float(12 + 2 * scene.rng.below(8)), turn = scene.rng.unit();
    const auto stains = makeField<float>(canvas, 8, [&](Vec2 p) { return fbm(p * 4.f, 3, ns); });
    canvas.fill([&](Vec2 p) {
        const Vec2 d = p - sun;
        const float a = std::atan2(d.y, d.x);
        const float ray =
            coverage((std::abs(fract(a / kTau * rays + turn) - 0.5f) - 0.25f) * length(d) * 0.3f, canvas);
        Rgb c = mix(paper, rayTone, ray * (dark ? 0.9f : 0.6f) * scene.calm(p));
        const float offset = hero.at(p - Vec2{0.012f, 0.012f}).distance;
        c = mix(c, shadow, coverage(offset, canvas) * 0.8f);
        const ShapeSample s = hero.at(p);
        if (s.distance < 0.001f) {
            // Halftone dots grow with the ink's depth, on a 45-degree screen.
            const Vec2 r = rotate(p, kPi / 4.f) * (1.f / halftone);
            const Vec2 cellPos{fract(r.x) - 0.5f, fract(r.y) - 0.5f};
            const float depth = 0.3f + 0.5f * (1.f - s.shade) + 0.2f * p.y / e.y;
            const float dot = coverage((length(cellPos) - 0.62f * std::sqrt(depth)) * halftone, canvas);
            c = mix(c, mix(ink, shadow, dot), coverage(s.distance, canvas));
        }
        // Age: lowered chroma, warm highlights, lifted blacks, a stained sheet.
        const float stain = stains.sample(p);
        const float grey = luma(c);
        c = mix(Rgb{grey, grey, grey}, c, 0.8f);
        c = {c.r * 1.02f + 0.03f, c.g + 0.025f, c.b * 0.95f + 0.02f};
        // The sheet has yellowed more on the side that faced the light.
        return c * (0.87f + 0.08f * stain + 0.16f * light.at(p));
    });
}

void neon(Scene& scene) {
    const Palette& pal = scene.palette;
    Canvas& canvas = scene.canvas;
    const Vec2 e = scene.extent();
    const Rgb night = pal.night();
    const float floor = e.y * 0.86f;
    const Scene::Light light = scene.light();
    const Rgb wall = mix(night, pal.tone(0.25f), pal.isDarkGround() ? 0.3f : 0.6f);
    canvas.fill([&](Vec2 p) {
        const float fade = smoothstep(floor - 0.3f, e.y, p.y);
        return mix(mix(night, wall, light.at(p) * light.at(p)), pal.tone(0.2f) * 0.6f, fade * 0.5f);
    });
    std::vector<Motif> tubes = {scene.hero(0.33f)};
    for (Motif& m : scene.scatter(3, 0.05f, 0.1f))
        tubes.push_back(m);
    const Rgb colors[] = {pal.glow(0.45f), pal.isNeutral() ? pal.glow(0.7f) : pal.accent(), pal.glow(0.75f),
                          pal.glow(0.3f)};
    drawMotifs(canvas, tubes, 0.22f, [&](int i, ShapeSample s, Vec2 p, Rgb under) {
        const float scale = tubes[std::size_t(i)].radius / tubes[0].radius;
        const float core = coverage(std::abs(s.distance) - 0.0035f * scale, canvas);
        const float halo = glowAround(s.distance, 0.0035f * scale, 0.008f * scale, 0.05f * scale);
        const Rgb tube = colors[i % 4];
        const Rgb lit = pal.shine(under, tube, std::min(1.f, halo * 0.9f) * (0.4f + 0.6f * scene.calm(p)));
        return mix(lit, pal.isLightGround() ? pal.glow(1.f) : mix(tube, Rgb{1, 1, 1}, 0.65f), core);
    });
}

void retro(Scene& scene) {
    const Palette& pal = scene.palette;
    Canvas& canvas = scene.canvas;
    const Vec2 e = scene.extent();
    const float horizon = e.y * scene.rng.range(0.5f, 0.78f);
    const float sunRadius =
        scene.rng.range(0.2f, 0.42f) * scene.shortSide() * mixf(1.f, 0.75f, scene.landscape);
    const float sunX = scene.landscape > 0.5f ? scene.rng.range(0.28f, 0.45f) : scene.rng.range(0.15f, 0.85f);
    // The sun rises at most until its top is a margin below the clock (the frame's top on a desktop).
    const float sky = mixf(0.2f * e.y, 0.05f * scene.shortSide(), scene.landscape);
    const float rise = std::min(scene.rng.range(0.2f, 1.1f), (horizon - sky) / sunRadius - 1.f);
    // Whole inside the frame, sides included.
    const float sunCentreX =
        std::clamp(e.x * sunX, 1.1f * sunRadius + 0.03f * e.x, e.x - 1.1f * sunRadius - 0.03f * e.x);
    const Motif sun{scene.params.element, {sunCentreX, horizon - sunRadius * rise}, sunRadius, 0};
    // A small planet hangs high on the other side of the sky.
    const float planetRadius = scene.rng.range(0.04f, 0.09f) * scene.shortSide();
    const Vec2 planet{sun.centre.x < 0.5f * e.x ? e.x * scene.rng.range(0.6f, 0.88f)
                                                : e.x * scene.rng.range(0.12f, 0.4f),
                      mixf(sky + 2.f * planetRadius, horizon - 0.15f * e.y, scene.rng.range(0.f, 0.6f))};
    const Vec2 planetLight = Vec2{sun.centre.x - planet.x, sun.centre.y - planet.y} *
                             (planetRadius * 0.5f / std::max(1e-3f, length(sun.centre - planet)));
    // Mountains on either side of the sun, their ridges from seeded noise.
    const float ridgeHeight = scene.rng.range(0.06f, 0.22f) * e.y;
    const std::uint32_t ridgeSeed = scene.noiseSeed + 5;
    const Rgb mountain = pal.tone(0.15f);
    std::vector<float> ridgeNoise(std::size_t(canvas.width));
    for (int x = 0; x < canvas.width; ++x)
        ridgeNoise[std::size_t(x)] = fbm({(float(x) + 0.5f) / canvas.unitPx * 6.f, 0.f}, 4, ridgeSeed);
    const Rgb skyTop = pal.tone(0.04f), skyLow = pal.tone(pal.isDarkGround() ? 0.15f : 0.5f);
    const bool dark = pal.isDarkGround();
    const Rgb sunTop = dark              ? pal.glow(0.8f)
                       : pal.isNeutral() ? pal.tone(1.f)
                                         : pal.glow(0.95f),
              sunLow = dark              ? pal.glow(0.2f)
                       : pal.isNeutral() ? pal.tone(0.7f)
                                         : pal.accent();
    const Rgb floorTone = pal.tone(0.08f), gridTone = pal.glow(0.6f);
    const float vanishX = sun.centre.x;
    const bool water = scene.rng.unit() < 0.4f; // a sea instead of the grid floor
    // Long thin clouds drift across the sky, some in front of the sun.
    struct Cloud {
        float y, left, right, thickness;
    };
    std::vector<Cloud> clouds;
    const int cloudCount = 2 + scene.rng.below(4);
    for (int i = 0; i < cloudCount; ++i) {
        const float left = scene.rng.range(-0.3f, 0.7f) * e.x;
        clouds.push_back({mixf(sky + 0.05f * e.y, horizon - 0.02f * e.y, scene.rng.unit()), left,
                          left + scene.rng.range(0.2f, 0.6f) * e.x, scene.rng.range(0.004f, 0.03f) * e.y});
    }
    const Rgb cloudTone = mix(skyLow, skyTop, 0.5f);
    const Scene::Light afterglow = scene.light();
    const bool massifRight = scene.rng.unit() < 0.5f; // the mountains rise towards one side
    const float burstRays = float(8 + 2 * scene.rng.below(7)), burstTurn = scene.rng.unit();
    // 1 below the sun, falling off across the frame.
    auto sunSide = [&](Vec2 p) {
        const float off = 1.f - std::abs(p.x - sun.centre.x) / e.x;
        return off * off;
    };
    // The sky with its sun, clouds and mountains, for a point above the horizon.
    auto skyAt = [&](Vec2 p) {
        Rgb c = mix(skyTop, skyLow, std::pow(p.y / horizon, 2.f));
        const Vec2 fromSun = p - sun.centre;
        // The sun lights its side of the sky.
        c = mix(c, sunLow,
                (dark ? 0.25f : 0.45f) * std::exp(-dot(fromSun, fromSun) / (sunRadius * sunRadius * 9.f)));
        c = mix(c, skyLow, 0.25f * sunSide(p) + (dark ? 0.3f : 0.75f) * afterglow.at(p));
        // A sunburst fans out behind the sun.
        const float angle = std::atan2(fromSun.y, fromSun.x) / kTau * burstRays + burstTurn;
        c = mix(c, skyLow,
                0.3f * coverage((std::abs(fract(angle) - 0.5f) - 0.25f) * length(fromSun) * 0.4f, canvas));
        const ShapeSample s = sun.at(p);
        const float v = clamp01((p.y - (sun.centre.y - sun.radius)) / (2.f * sun.radius));
        // Bands cut from the lower half of the sun, widening towards the horizon.
        const float band =
            v > 0.5f ? coverage((fract((v - 0.5f) * 7.f) - (v - 0.5f) * 1.3f - 0.05f) * 0.02f, canvas) : 1.f;
        c = mix(c, mix(sunTop, sunLow, v), coverage(s.distance, canvas) * band);
        // The planet is lit on the side facing the sun: a bright disc less a shadowed one.
        const float lit = coverage(length(p - planet) - planetRadius, canvas) *
                          (1.f - 0.75f * coverage(length(p - planet + planetLight) - planetRadius, canvas));
        c = mix(c, sunTop, lit * 0.9f);
        const float away = clamp01(std::abs(p.x - sun.centre.x) / (sunRadius * 1.6f));
        const float noise = ridgeNoise[std::size_t(std::min(canvas.width - 1, int(p.x * canvas.unitPx)))];
        const float massif = massifRight ? p.x / e.x : 1.f - p.x / e.x;
        const float ridge =
            horizon - ridgeHeight * (0.3f + 0.7f * away) * (0.2f + 1.4f * massif) * noise * noise;
        for (const Cloud& cloud : clouds) {
            // Soft, with rounded ends.
            const float along = std::min(p.x - cloud.left, cloud.right - p.x);
            const float half = cloud.thickness * 0.5f * std::sqrt(clamp01(along / (0.06f * e.x)));
            const float soft = 1.f + cloud.thickness * 0.3f * canvas.unitPx;
            c = mix(c, cloudTone, coverage(std::abs(p.y - cloud.y) - half, canvas, soft) * 0.7f);
        }
        return mix(c, mountain, coverage(ridge - p.y, canvas));
    };
    // The floor is glossy: it mirrors the whole sky, squeezed into its depth, softly enough to be worked
    // out on a coarse grid.
    const auto reflection = makeField<Rgb>(canvas, 4, [&](Vec2 p) {
        return skyAt(
            {p.x, std::max(0.f, horizon - std::max(0.f, p.y - horizon) * horizon / (e.y - horizon + 0.001f) -
                                    1e-4f)});
    });
    canvas.fill([&](Vec2 p) {
        if (p.y < horizon)
            return skyAt(p);
        const Rgb mirror = reflection.sample(p);
        const float depth = (p.y - horizon) / (e.y - horizon + 0.001f);
        // The floor catches the sky's light as well as the sun's.
        const Rgb lit = mix(floorTone, skyLow, 0.15f * sunSide(p) + (dark ? 0.25f : 0.6f) * afterglow.at(p));
        if (water) {
            // Still water: the sun mirrored in broken horizontal streaks.
            const Vec2 mirrored{p.x + 0.01f * std::sin(p.y * 400.f), 2.f * horizon - p.y};
            const float streak = smoothstep(-0.3f, 0.6f, std::sin(p.y * 260.f * (1.f + depth)));
            const Rgb sea = mix(mirror * 0.7f, lit, 0.3f + 0.5f * std::sqrt(depth));
            return mix(sea, sunLow,
                       coverage(sun.at(mirrored).distance, canvas) * streak * (0.8f - 0.5f * depth));
        }
        const float z = 1.f / (depth + 0.04f);
        const float gx = (p.x - vanishX) * z * 2.f;
        const float lineX = std::abs(fract(gx) - 0.5f) / (z * 2.f);
        const float lineZ = std::abs(fract(z * 0.5f) - 0.5f) / (z * z * 0.5f) * (e.y - horizon);
        const float grid = std::max(coverage(lineX - 0.0012f, canvas),
                                    coverage(lineZ - 0.0012f, canvas) * smoothstep(0.f, 0.1f, depth));
        // The sun's light runs down the floor towards the viewer.
        const float path = std::exp(-std::pow((p.x - sun.centre.x) / (sunRadius * (1.f + 2.f * depth)), 2.f));
        const Rgb gloss = mix(lit, mirror, (dark ? 0.15f : 0.3f) * (1.f - 0.6f * depth));
        return mix(mix(gloss, sunLow, 0.3f * path), gridTone, grid * (0.4f + 0.6f * depth));
    });
}

void cubist(Scene& scene) {
    const Palette& pal = scene.palette;
    Canvas& canvas = scene.canvas;
    const Vec2 e = scene.extent();
    struct Cut {
        Vec2 at, normal;
    };
    std::vector<Cut> cuts;
    const int count = 10 + scene.rng.below(5);
    for (int i = 0; i < count; ++i) {
        const float a = scene.rng.range(0, kPi);
        cuts.push_back({{e.x * scene.rng.range(0.f, 1.f), e.y * scene.rng.range(0.2f, 1.f)},
                        {std::cos(a), std::sin(a)}});
    }
    const Motif hero = scene.hero(0.36f);
    const std::uint32_t ns = scene.noiseSeed;
    const Rgb lineTone = pal.tone(0.05f);
    canvas.fill([&](Vec2 p) {
        std::uint32_t region = 0;
        float nearestCut = 1e9f;
        for (std::size_t i = 0; i < cuts.size(); ++i) {
            const float side = dot(p - cuts[i].at, cuts[i].normal);
            region = region * 2u + (side > 0 ? 1u : 0u);
            nearestCut = std::min(nearestCut, std::abs(side));
        }
        const ShapeSample s = hero.at(p);
        const bool inside = s.distance < 0;
        region = hash32(region + (inside ? 0x5bd1e995u : 0u) + ns);
        const float base = inside ? 0.65f + 0.3f * float(region & 255u) / 255.f
                                  : 0.15f + 0.5f * float(region & 255u) / 255.f;
        const float facetAngle = float((region >> 8) & 255u) / 255.f * kTau;
        const float t = base + 0.25f * dot(p, {std::cos(facetAngle), std::sin(facetAngle)}) - 0.1f;
        Rgb c = (((region >> 16) & 7u) == 0 && !pal.isNeutral()) ? pal.accent() : pal.tone(t);
        c = mix(pal.tone(0.35f), c, 0.3f + 0.7f * scene.calm(p));
        c = mix(c, lineTone, coverage(nearestCut - 0.0012f, canvas) * 0.7f);
        return mix(c, lineTone, coverage(std::abs(s.distance) - 0.002f, canvas) * 0.85f);
    });
}

void pinstripe(Scene& scene) {
    const Palette& pal = scene.palette;
    Canvas& canvas = scene.canvas;
    std::vector<Motif> figures = {scene.hero(0.36f)};
    for (Motif& m : scene.scatter(1 + scene.rng.below(4), 0.06f, 0.16f))
        figures.push_back(m);
    const float pitch = scene.rng.range(0.014f, 0.02f);
    const float outerAngle = scene.rng.range(0.f, kPi), innerAngle = outerAngle + scene.rng.range(0.8f, 1.6f);
    const Vec2 outer{std::cos(outerAngle), std::sin(outerAngle)},
        inner{std::cos(innerAngle), std::sin(innerAngle)};
    const Rgb groundLit = pal.tone(pal.isLightGround() ? 0.7f : 0.4f), groundShade = pal.tone(0.f);
    const Scene::Light light = scene.light();
    // On Black the lines are light: the ramp's own figures are too dim to read as thin lines.
    const bool dark = pal.isDarkGround();
    const Rgb inkOut = dark ? mix(pal.tone(0.5f), pal.glow(0.2f), 0.5f) : pal.tone(0.55f);
    const Rgb inkIn = dark ? pal.glow(0.9f) : pal.isNeutral() ? pal.tone(1.f) : pal.glow(0.5f);
    const Rgb accent = pal.isNeutral() ? pal.tone(0.8f) : pal.accent();
    canvas.fill([&](Vec2 p) {
        const ShapeSample s = nearest(figures, p);
        const float in = coverage(s.distance, canvas);
        auto stripe = [&](Vec2 dir, float width) {
            const float u = dot(p, dir) / pitch;
            return coverage((std::abs(fract(u) - 0.5f) * pitch) - width, canvas);
        };
        const float outside = stripe(outer, 0.0009f) * (0.35f + 0.65f * scene.calm(p));
        const float inside = stripe(inner, 0.0013f);
        const Rgb ground = mix(groundShade, groundLit, light.at(p));
        const Rgb outerInk = int(floorOf(dot(p, outer) / pitch)) % 7 == 0 ? accent : inkOut;
        const Rgb a = mix(ground, outerInk, outside), b = mix(ground * 1.2f, inkIn, inside);
        return mix(a, b, in);
    });
}

void liquid(Scene& scene) {
    const Palette& pal = scene.palette;
    Canvas& canvas = scene.canvas;
    const Vec2 e = scene.extent();
    const Motif hero = scene.hero(0.3f);
    // Drops kept clear of the element, so it never melts into one with a pinched neck; drops may merge
    // with one another.
    std::vector<Motif> drops;
    for (int i = 0, tries = 0; i < 8 && tries < 64; ++tries) {
        const Motif drop{0,
                         {e.x * scene.rng.range(0.f, 1.f), e.y * scene.rng.range(0.32f, 1.f)},
                         scene.shortSide() * scene.rng.range(0.04f, 0.14f),
                         0};
        if (hero.at(drop.centre).distance > drop.radius + 0.12f) {
            drops.push_back(drop);
            ++i;
        }
    }
    // The distance field is smooth, so a half-resolution copy keeps edges crisp when sampled.
    const auto field = makeField<float>(canvas, 2, [&](Vec2 p) {
        float d = hero.at(p).distance;
        for (const Motif& m : drops)
            d = smin(d, length(p - m.centre) - m.radius, 0.09f);
        return d;
    });
    const Rgb groundTop = pal.tone(0.12f), groundLow = pal.tone(0.3f);
    const Vec2 light = Vec2{-0.5f, -0.7f} * (1.f / length({-0.5f, -0.7f}));
    const float pixel = 1.f / canvas.unitPx;
    canvas.fill([&](Vec2 p) {
        const float d = field.sample(p);
        Rgb ground = mix(groundTop, groundLow, p.y / e.y);
        const float shadow = field.sample(p - Vec2{0.015f, 0.03f});
        ground = ground * (1.f - 0.35f * smoothstep(0.04f, -0.02f, shadow));
        if (d > 0.01f)
            return ground;
        const float gx = field.sample(p + Vec2{pixel * 2, 0}) - field.sample(p - Vec2{pixel * 2, 0});
        const float gy = field.sample(p + Vec2{0, pixel * 2}) - field.sample(p - Vec2{0, pixel * 2});
        const float g = std::max(1e-6f, std::sqrt(gx * gx + gy * gy));
        // A rounded surface: the normal tilts outward near the rim.
        const float rim = std::exp(d / 0.03f);
        const Vec2 n2 = Vec2{gx / g, gy / g} * rim;
        const float nz = std::sqrt(std::max(0.f, 1.f - dot(n2, n2)));
        const float diffuse = clamp01(0.5f + 0.5f * (n2.x * light.x + n2.y * light.y) + 0.3f * nz);
        const float params = std::pow(clamp01(-(n2.x * light.x + n2.y * light.y) * 0.5f + nz * 0.85f), 40.f);
        Rgb c = pal.tone(0.35f + 0.6f * diffuse);
        c = screen(c, Rgb{1, 1, 1} * (params * 0.9f + 0.2f * std::pow(rim, 3.f)));
        return mix(ground, c, coverage(d, canvas));
    });
}

} // namespace orvanel::render::styles
