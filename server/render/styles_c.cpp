// Styles Cosmic to Woven.
#include "styles.h"

namespace orvanel::render::styles {

void cosmic(Scene& scene) {
    const Palette& pal = scene.palette;
    Canvas& canvas = scene.canvas;
    Rng& rng = scene.rng;
    const std::uint32_t ns = scene.noiseSeed;
    const Motif constellation = scene.hero(0.3f);
    const float scale = rng.range(1.5f, 2.4f);
    const Rgb night = pal.night();
    // The nebula is brightest about the constellation, so the eye finds it; dust lanes cut across the glow.
    const float coreReach = constellation.radius * rng.range(1.2f, 1.8f);
    const Rgb dustTint = pal.isNeutral() ? pal.glow(0.5f) : pal.accent();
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
        const Rgb gas = mix(mix(pal.tone(0.35f), pal.glow(q.x), q.y), dustTint, 0.3f * smoothstep(0.55f, 0.8f, q.x));
        return pal.shine(night, gas, std::min(1.f, density));
    });
    const std::uint32_t starSeed = ns + 11;
    const float starCell = 6.f / canvas.detailUnitPx();
    const Rgb warm = pal.isNeutral() ? pal.glow(0.9f) : mix(pal.glow(0.9f), Rgb{1.f, 0.9f, 0.8f}, 0.5f);
    const Rgb cool = pal.isNeutral() ? pal.glow(0.9f) : mix(pal.glow(0.9f), Rgb{0.8f, 0.88f, 1.f}, 0.5f);
    canvas.fill([&](Vec2 p) {
        Rgb c = nebula.sample(p);
        const int sx = int(floorOf(p.x / starCell)), sy = int(floorOf(p.y / starCell));
        const float chance = hashUnit(sx, sy, starSeed);
        if (chance > 0.92f) {
            const Vec2 at{(float(sx) + 0.3f + 0.4f * hashUnit(sx, sy, starSeed + 1)) * starCell,
                          (float(sy) + 0.3f + 0.4f * hashUnit(sx, sy, starSeed + 2)) * starCell};
            const float brightness = std::pow((chance - 0.92f) / 0.08f, 2.5f);
            const float d = length(p - at) * canvas.detailUnitPx();
            c = pal.shine(c, mix(warm, cool, hashUnit(sx, sy, starSeed + 3)), brightness * std::exp(-d * d * 0.8f));
        }
        const float d = constellation.at(p).distance;
        if (std::abs(d) > 0.2f)
            return c; // the halo has faded below one 8-bit step
        return pal.shine(c, pal.glow(0.8f), glowAround(d, 0.0008f, 0.004f, 0.04f) * 0.6f);
    });
    // The constellation's stars: points found on the outline, spaced apart, each a bright star.
    std::vector<Motif> stars;
    const int tries = 64;
    const float e = 0.5f / canvas.unitPx, spacing = constellation.radius * 0.32f;
    const float turn = rng.range(0, kTau);
    for (int k = 0; k < tries && stars.size() < 14; ++k) {
        const float a = turn + kTau * float((k * 37) % tries) / float(tries);
        Vec2 p = constellation.centre + Vec2{std::cos(a), std::sin(a)} * (constellation.radius * rng.range(0.3f, 1.f));
        for (int step = 0; step < 8; ++step) {
            const float d = constellation.at(p).distance;
            const Vec2 g{constellation.at(p + Vec2{e, 0}).distance - d, constellation.at(p + Vec2{0, e}).distance - d};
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
    // And a few bright stars about the sky.
    for (const Motif& m : scene.scatter(10, 0.02f, 0.05f))
        stars.push_back(m);
    const Rgb starLight = pal.glow(0.95f);
    drawMotifs(canvas, stars, 0.f, [&](int i, ShapeSample, Vec2 p, Rgb under) {
        const Motif& m = stars[std::size_t(i)];
        const Vec2 d = (p - m.centre) * (1.f / m.radius);
        const float core = std::exp(-dot(d, d) * 60.f);
        const float spikes = std::exp(-std::abs(d.x) * 40.f) * std::exp(-std::abs(d.y) * 3.f) +
                             std::exp(-std::abs(d.y) * 40.f) * std::exp(-std::abs(d.x) * 3.f);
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
    // Black: light gouache on black paper, laid on rather than glazed.
    const bool dark = pal.isDarkGround();
    const Rgb paper = dark                  ? pal.tone(0.03f)
                      : pal.isLightGround() ? pal.tone(0.f)
                      : pal.isNeutral()     ? pal.tone(1.f)
                                            : mix(Rgb{0.97f, 0.96f, 0.93f}, pal.tone(0.9f), 0.65f);
    // Far washes first, large and loose; the element last, in the strongest pigment; then a few splashes.
    struct Wash {
        Motif shape;
        Rgb pigment;
        float strength, looseness, pooling;
    };
    std::vector<Wash> washes;
    const Motif hero = scene.hero(0.34f);
    // The far washes gather around the element rather than over it, so it keeps the strongest colour.
    const int far = 2 + rng.below(2);
    const float turn = rng.range(0, kTau);
    for (int i = 0; i < far; ++i) {
        const float size = scene.shortSide() * rng.range(0.22f, 0.4f);
        const float angle = turn + kTau * (float(i) + rng.range(-0.2f, 0.2f)) / float(far);
        const Vec2 at = hero.centre + Vec2{std::cos(angle), std::sin(angle)} * (hero.radius + size * rng.range(0.3f, 0.8f));
        washes.push_back({{7, {at.x, std::max(at.y, e.y * 0.3f)}, size, rng.range(0, kTau)},
                          i == 1 && !pal.isNeutral() ? pal.accent()
                          : dark                     ? pal.glow(rng.range(0.3f, 0.55f))
                                                     : pal.tone(rng.range(0.35f, 0.6f)),
                          dark ? rng.range(0.4f, 0.55f) : rng.range(0.3f, 0.45f),
                          0.05f,
                          0.2f});
    }
    const Rgb heroPigment = dark ? pal.glow(0.85f) : pal.tone(rng.range(0.8f, 0.95f));
    // White's pigments are greys, so its element takes a heavier glaze to hold its own.
    washes.push_back({hero, heroPigment, dark ? 1.f : pal.isLightGround() ? 1.35f : 0.95f, 0.02f, 0.6f});
    const float heroIndex = float(washes.size() - 1);
    // Splashes flicked off the brush near the element, kept whole inside the frame.
    for (int i = 0, count = 4 + rng.below(5); i < count; ++i) {
        const float angle = rng.range(0, kTau), reach = hero.radius * rng.range(1.15f, 1.9f);
        Motif drop{0, hero.centre + Vec2{std::cos(angle), std::sin(angle)} * reach,
                   scene.shortSide() * (std::pow(rng.unit(), 2.f) * 0.012f + 0.006f), 0};
        if (drop.centre.x < 0.03f || drop.centre.x > e.x - 0.03f || drop.centre.y > e.y - 0.03f ||
            scene.calm(drop.centre) < 1.f)
            continue;
        washes.push_back({drop, heroPigment, 0.9f, 0.f, 0.f});
    }
    const float groundWash = dark ? 0.f : rng.range(0.65f, 0.9f);
    const Rgb groundPigment = pal.tone(pal.isNeutral() ? 0.4f : 0.65f);
    const Rgb secondPigment = pal.isNeutral() || dark ? pal.tone(pal.isNeutral() ? 0.5f : 0.2f) : pal.accent();
    auto lay = [&](Rgb c, Rgb pigment, float amount) {
        if (dark)
            return mix(c, pigment, clamp01(amount * 0.85f));
        // Glazing multiplies, as transparent pigment does.
        return Rgb{c.r * mixf(1.f, pigment.r, amount), c.g * mixf(1.f, pigment.g, amount),
                   c.b * mixf(1.f, pigment.b, amount)};
    };
    struct Paint {
        Rgb color;
        float pigment; // how much paint lies here, for granulation
    };
    const Vec2 bloomAt{rng.range(0, 40), rng.range(0, 40)};
    struct Slow {
        float n1, n2, bloom, bleed, mid;
    };
    // The slow unevenness of the washes, cheap on a coarse grid.
    const auto slow = makeField<Slow>(canvas, 8, [&](Vec2 p) {
        return Slow{fbm(p * 4.f, 3, ns) - 0.5f, fbm(p * 4.f + Vec2{9, 4}, 3, ns) - 0.5f,
                    fbm(p * 2.2f + Vec2{3, 11}, 3, ns + 3), smoothstep(0.35f, 0.65f, fbm(p * 1.3f + bloomAt, 3, ns + 8)),
                    fbm(p * 9.f, 2, ns + 6) - 0.5f};
    });
    const auto field = makeField<Paint>(canvas, 3, [&](Vec2 p) {
        const float calm = scene.calm(p);
        const Slow s = slow.sample(p);
        const float n1 = s.n1, n2 = s.n2, bloom = s.bloom, bleed = s.bleed, mid = s.mid;
        const float fine = valueNoise(p * 22.f, ns + 5) - 0.5f;
        // A wet-in-wet wash over the whole sheet, two pigments bleeding into each other, heavier low down.
        const float groundAmount = groundWash * (0.35f + 0.65f * bloom) * (0.55f + 0.45f * p.y / e.y) *
                                   (0.5f + 0.5f * calm);
        Rgb c = lay(paper, mix(groundPigment, secondPigment, bleed * 0.5f * calm), groundAmount);
        float pigment = groundAmount * 0.5f;
        for (std::size_t i = 0; i < washes.size(); ++i) {
            const Wash& wash = washes[i];
            const float d = wash.shape.at(p).distance;
            const float reach = wash.looseness * 0.6f + 0.02f;
            if (d > reach)
                continue;
            const float dk = d + wash.looseness * (n1 + 0.6f * n2) + 0.01f * fine + 0.012f * mid;
            const float inside = smoothstep(0.0025f, -0.0025f, dk);
            if (inside <= 0)
                continue;
            // Pigment drifts to the drying edge and dries there in a darker line.
            const float rim = std::exp(std::min(0.f, dk) / 0.004f);
            // It pools low in the shape, where the wash stood longest, and a backrun pushed some aside.
            const float low = wash.shape.radius > 0 ? clamp01((p.y - wash.shape.centre.y) / wash.shape.radius) : 0.f;
            const float back = float(i) == heroIndex ? fbm(p * 3.5f, 3, ns + 13) : 0.f;
            const float backrun = float(i) == heroIndex ? smoothstep(0.6f, 0.615f, back) * (dark ? 0.5f : 1.f) : 0.f;
            const float backEdge = float(i) == heroIndex ? std::exp(-std::abs(back - 0.607f) / 0.01f) : 0.f;
            const float fade = 0.35f + 0.65f * calm;
            const float body = inside * (0.35f + 0.5f * bloom + 0.5f * mid + wash.pooling * 0.5f * low) *
                               (1.f - 0.45f * backrun);
            const float laid = clamp01(body * wash.strength) * fade;
            // Wet-in-wet, the second pigment creeps into the wash here and there.
            const Rgb tint = pal.isNeutral() || dark ? wash.pigment : mix(wash.pigment, secondPigment, 0.35f * bleed);
            c = lay(c, tint, laid);
            // The drying edge and the backrun's line are a second, thin layer of the same pigment.
            const float edge = inside * (1.2f * rim + 0.5f * backEdge) * std::min(1.f, wash.strength) * fade;
            c = dark ? mix(c, tint * 1.25f, clamp01(edge * 0.6f)) : lay(c, tint, std::min(1.f, edge));
            pigment = std::max(pigment, clamp01(laid + edge));
        }
        return Paint{c, pigment};
    });
    // Cold-pressed paper: a tooth of irregular bumps, lit from the upper left; pigment settles in its hollows.
    const std::uint32_t paperSeed = ns + 21;
    const auto tooth = makeField<float>(canvas, 2, [&](Vec2 p) {
        const Vec2 r = rotate(p, 0.6f);
        return 0.7f * fbm(r * 75.f, 2, paperSeed) + 0.3f * valueNoise(p * 18.f, paperSeed + 1);
    });
    const float toothStep = 0.0015f;
    const float paperLuma = luma(paper);
    canvas.fill([&](Vec2 p) {
        const Paint paint = field.sample(p);
        const float h = tooth.sample(p);
        const Vec2 t{h, (tooth.sample(p - Vec2{toothStep, toothStep}) - h) / toothStep};
        const float hollow = clamp01((0.5f - t.x) * 3.f + 0.5f);
        // Granulation: pigment grains clump in the hollows into a fine speckle.
        const float grains = valueNoise(rotate(p, 0.3f) * 380.f, paperSeed + 2);
        const float granulate = paint.pigment * (0.6f * (hollow - 0.5f) + 0.45f * (grains - 0.5f));
        Rgb c = dark ? paint.color * (1.f + 0.5f * granulate) : lay(paint.color, paint.color, 0.35f * granulate);
        // The paper's relief shows most where it is bare.
        const float bare = 1.f - clamp01(std::abs(paperLuma - luma(paint.color)) * 2.f);
        const float relief = std::clamp(t.y * 0.004f, -1.f, 1.f) * (dark ? 0.04f : 0.05f + 0.03f * bare);
        return c * (1.f + relief);
    });
}

void hologram(Scene& scene) {
    const Palette& pal = scene.palette;
    Canvas& canvas = scene.canvas;
    Rng& rng = scene.rng;
    const std::uint32_t ns = scene.noiseSeed;
    const Motif hero = scene.hero(0.33f);
    const Lch anchor = toOklch(pal.tone(0.6f));
    const float spread = pal.isRainbow() ? 180.f : 26.f;
    const float chroma = pal.isNeutral() ? 0.015f : 0.13f;
    // Pastel, but no lighter than the color's own light tones allow its chroma to show.
    const float light = pal.isDarkGround()    ? 0.19f
                        : pal.isLightGround() ? 0.9f
                        : pal.isNeutral()     ? 0.3f
                                              : std::clamp(toOklch(pal.tone(0.8f)).L, 0.7f, 0.8f);
    const float swing = pal.isDarkGround() ? 0.11f : 0.07f;
    // A band of light sweeping across the foil, as from a window.
    const float sweepAngle = rng.range(0.4f, 1.1f) * (rng.unit() < 0.5f ? 1.f : -1.f);
    const Vec2 sweepDir{std::cos(sweepAngle), std::sin(sweepAngle)};
    const float sweepAt = dot(hero.centre, sweepDir) + rng.range(-0.15f, 0.15f);
    // The emblem's rainbow rings centre off the element, as on a stamped foil seal.
    const Vec2 ringsAt = hero.centre + Vec2{rng.range(-1.f, 1.f), rng.range(-1.f, 1.f)} * hero.radius;
    const float ringScale = rng.range(18.f, 30.f) / hero.radius;
    // Each sheet of foil is pressed differently: the size of its bumps and the way its colour bands run.
    const float bumpScale = rng.range(1.3f, 2.6f), flowAngle = rng.range(0, kTau), flowFreq = rng.range(2.5f, 6.f);
    const Vec2 flow{std::cos(flowAngle) * flowFreq, std::sin(flowAngle) * flowFreq};
    const Vec2 bumpAt{rng.range(0, 50), rng.range(0, 50)};
    const float slopeAngle = rng.range(0, kTau);
    const Vec2 slopeDir{std::cos(slopeAngle), std::sin(slopeAngle)}; // the side the light comes from
    struct Foil {
        Rgb ground, emblem;
    };
    // Both foils are smooth (the rings span dozens of pixels), so their colours are worked out on a grid.
    const auto field = makeField<Foil>(canvas, 4, [&](Vec2 p) {
        // Foil: the hue turns with the slope of a gently bumped surface, like light on a diffraction film.
        const Vec2 b = p * bumpScale + bumpAt;
        // Three octaves: finer bumps would read as a mottle rather than a pressed film.
        const float h = fbm(b, 3, ns);
        const float gx = fbm(b + Vec2{0.02f, 0}, 3, ns) - h, gy = fbm(b + Vec2{0, 0.02f}, 3, ns) - h;
        const float raw = std::sin((gx * slopeDir.x + gy * slopeDir.y) * 60.f + dot(p, flow) + h * 5.f);
        const float s = dot(p, sweepDir) - sweepAt;
        const float lift = std::exp(-s * s / 0.02f);
        const float calm = 0.4f + 0.6f * scene.calm(p);
        const float sheen = raw * calm;
        const Rgb ground = fromOklch({light + swing * sheen + 0.06f * lift * calm, chroma * (0.8f + 0.2f * sheen),
                                      anchor.h + spread * sheen});
        // The emblem is stamped with rings of rainbow centred off the element, as on a foil seal.
        const float ring = std::sin(length(p - ringsAt) * ringScale + raw * 1.5f);
        const Rgb emblem = fromOklch({light + swing * (0.6f * ring + 0.3f) + 0.1f * lift, chroma * (0.85f + 0.15f * ring),
                                      anchor.h + spread * (pal.isRainbow() ? 1.f : 1.2f) * ring});
        return Foil{ground, emblem};
    });
    const Rgb line = pal.isNeutral() && !pal.isLightGround() ? pal.glow(0.9f) : pal.tone(0.2f);
    const float shift = 3.f / canvas.detailUnitPx();
    const float grating = 5.f / canvas.detailUnitPx(); // fine ruling of the emblem, never below five pixels
    const Vec2 lightDir{-0.6f, -0.8f};
    canvas.fill([&](Vec2 p) {
        const float d = hero.at(p).distance;
        const float inside = coverage(d, canvas);
        if (inside <= 0 && d > 0.01f)
            return field.sample(p).ground;
        const Foil f = field.sample(p);
        Rgb c = f.ground;
        if (inside > 0) {
            // Inside, a fine grating rules the foil, and a bevel catches the light along the rim.
            const float rule = std::sin(kTau * dot(p, Vec2{0.8f, 0.6f}) / grating);
            float bevel = 0;
            if (d > -0.02f) {
                const float e = 0.5f / canvas.unitPx;
                const float bx = hero.at(p + Vec2{e, 0}).distance - d, by = hero.at(p + Vec2{0, e}).distance - d;
                bevel = (bx * lightDir.x + by * lightDir.y) / std::max(1e-6f, std::sqrt(bx * bx + by * by)) *
                        smoothstep(-0.02f, -0.004f, d);
            }
            c = mix(c, f.emblem * (1.f + 0.03f * rule + 0.15f * bevel), inside);
        }
        // The outline split into its colour channels, as a hologram's misregistered layers.
        if (std::abs(d) < 0.01f) {
            const float r = coverage(std::abs(hero.at(p - Vec2{shift, 0}).distance) - 0.002f, canvas);
            const float g = coverage(std::abs(d) - 0.002f, canvas);
            const float b = coverage(std::abs(hero.at(p + Vec2{shift, 0}).distance) - 0.002f, canvas);
            c = {mixf(c.r, line.r, r * 0.8f), mixf(c.g, line.g, g * 0.8f), mixf(c.b, line.b, b * 0.8f)};
        }
        return c;
    });
    // Glints where the foil's ridges catch the light: small four-point flashes, most on the emblem.
    std::vector<Motif> glints;
    for (int i = 0, count = 6 + rng.below(6); i < count; ++i) {
        const float a = rng.range(0, kTau), r = hero.radius * std::sqrt(rng.unit()) * 1.3f;
        Motif g{0, hero.centre + Vec2{std::cos(a), std::sin(a)} * r, scene.shortSide() * rng.range(0.015f, 0.04f), 0};
        if (scene.calm(g.centre) >= 1.f)
            glints.push_back(g);
    }
    const Rgb flash = pal.isLightGround() ? Rgb{1, 1, 1} : pal.glow(0.95f);
    drawMotifs(canvas, glints, 0.f, [&](int i, ShapeSample, Vec2 p, Rgb under) {
        const Motif& m = glints[std::size_t(i)];
        const Vec2 d = (p - m.centre) * (1.f / m.radius);
        const float core = std::exp(-dot(d, d) * 25.f);
        const float spikes = std::exp(-std::abs(d.x) * 25.f) * std::exp(-std::abs(d.y) * 3.f) +
                             std::exp(-std::abs(d.y) * 25.f) * std::exp(-std::abs(d.x) * 3.f);
        return screen(under, flash * (0.85f * std::min(1.f, core + 0.7f * spikes)));
    });
}

void digital(Scene& scene) {
    const Palette& pal = scene.palette;
    Canvas& canvas = scene.canvas;
    const std::uint32_t ns = scene.noiseSeed;
    const Motif hero = scene.hero(0.36f);
    const float block = scene.rng.range(0.012f, 0.02f);
    // A rainbow screen glows in its hues even where it is dark.
    const Rgb ground = pal.isRainbow() ? mix(pal.night(), pal.tone(0.3f), 0.4f) : pal.night();
    // A screen of square pixels: the element lit solidly (its edge by how much of a pixel it covers), around
    // it sparse data running in horizontal streams.
    // Data runs along the rows in packets, each brightest at its head, as if streaming rightwards; they thin
    // out near the element so it stands clear.
    const float packetLength = scene.rng.range(4.f, 9.f);
    const BlockGrid blocks = makeBlocks(canvas, block, [&](int bx, int by, Vec2 centre) {
        const float d = hero.at(centre).distance;
        const float inside = clamp01(0.5f - d / block);
        // A one-block rim around the element, brighter, so its outline reads at a glance.
        const float rim = inside * clamp01(1.5f + d / block);
        const float stream = fbm({centre.x * 1.5f, centre.y * 9.f}, 2, ns);
        const float clear = smoothstep(0.015f, 0.07f, d);
        const float rowShift = hashUnit(by, 5, ns + 3) * 40.f;
        const float run = (float(bx) + rowShift) / packetLength;
        const int packet = int(floorOf(run));
        const float head = fract(run);
        const float chance = (0.12f + 0.65f * smoothstep(0.45f, 0.75f, stream)) * scene.calm(centre) * clear;
        Rgb c = hashUnit(packet, by, ns) < chance && hashUnit(bx, by, ns + 4) < 0.85f
                    ? pal.tone(0.3f + 0.65f * head * head)
                    : ground;
        const float lit = 0.8f + 0.2f * hashUnit(bx, by, ns + 1);
        const Rgb figure = mix(pal.glow(0.75f * lit), pal.glow(0.92f), rim);
        return mix(c, figure, inside);
    });
    const Rgb halo = pal.glow(0.6f);
    canvas.fill([&](Vec2 p) {
        // Each pixel lights a square core with a dark gap around it, its edges anti-aliased.
        const float u = fract(p.x / block) - 0.5f, v = fract(p.y / block) - 0.5f;
        const float core = coverage((std::max(std::abs(u), std::abs(v)) - 0.38f) * block, canvas);
        const Rgb c = mix(ground, blocks.at(p), core);
        // The lit element glows through the screen's glass.
        const float d = std::max(0.f, hero.at(p).distance);
        return pal.shine(c, halo, (pal.isLightGround() ? 0.15f : 0.35f) * std::exp(-d / 0.04f));
    });
    // Glitch: a few bands across the element slid sideways, their channels pulled apart.
    struct Band {
        int top, bottom, shift, split;
    };
    std::vector<Band> bands;
    const int count = 2 + scene.rng.below(3);
    for (int i = 0; i < count; ++i) {
        // Whole rows of screen pixels slip, so no pixel is cut in two.
        const float centre = hero.centre.y + hero.radius * scene.rng.range(-1.1f, 1.1f);
        const float row = floorOf(centre / block), rows = float(1 + scene.rng.below(3));
        const int top = std::clamp(int(std::lround(row * block * canvas.unitPx)), 0, canvas.height - 1);
        bands.push_back(
            {top, std::clamp(int(std::lround((row + rows) * block * canvas.unitPx)), top + 1, canvas.height),
             // Slid by whole screen pixels, so the grid stays true and the slip reads as a designed glitch.
             int(std::lround(scene.rng.range(-3.f, 3.f)) * block * canvas.unitPx),
             // A fringe of a few pixels: colour slips, the blocks stay whole.
             pal.isNeutral() ? 0 : int(scene.rng.range(1.5f, 3.5f) * canvas.unitPx / kReferenceUnitPx) + 1});
    }
    // Every band reads the row as it was before any band moved it.
    parallelRows(canvas.threads, canvas.height, [&](int y0, int y1) {
        std::vector<Rgb> source(std::size_t(canvas.width));
        for (int y = y0; y < y1; ++y) {
            std::copy_n(&canvas.at(0, y), canvas.width, source.begin());
            for (const Band& band : bands) {
                if (y < band.top || y >= band.bottom)
                    continue;
                auto from = [&](int x) { return source[std::size_t(std::clamp(x, 0, canvas.width - 1))]; };
                for (int x = 0; x < canvas.width; ++x) {
                    const int sx = x - band.shift;
                    canvas.at(x, y) = {from(sx - band.split).r, from(sx).g, from(sx + band.split).b};
                }
            }
        }
    });
}

void metallic(Scene& scene) {
    const Palette& pal = scene.palette;
    Canvas& canvas = scene.canvas;
    Rng& rng = scene.rng;
    const std::uint32_t ns = scene.noiseSeed;
    const Motif plate = scene.hero(0.36f);
    const Vec2 e = scene.extent();
    const Scene::Light light = scene.light();
    // Brushed sheet: the brushing spreads light into a soft band across the strokes; a second, fainter band
    // and slow unevenness keep it from looking printed.
    // Brushed along a seeded direction: level, upright or on a slant.
    const float brushAngles[] = {0.f, 1.5708f, 0.5f, -0.5f, 0.25f};
    const float brush = brushAngles[rng.below(5)] + rng.range(-0.05f, 0.05f);
    const float brushCos = std::cos(brush), brushSin = std::sin(brush);
    auto brushed = [&](Vec2 p) { // along the strokes in x, across them in y
        const Vec2 q = p - e * 0.5f;
        return Vec2{brushCos * q.x + brushSin * q.y, -brushSin * q.x + brushCos * q.y};
    };
    const float span = length(e);
    const float bandX = rng.range(-0.3f, 0.3f) * span, bandWidth = rng.range(0.1f, 0.2f) * span;
    const float band2X = rng.range(-0.5f, 0.5f) * span, band2Width = rng.range(0.03f, 0.07f) * span;
    const float gradient = rng.range(-0.3f, 0.3f);
    const auto sheet = makeField<float>(canvas, 8, [&](Vec2 p) {
        const float x = brushed(p).x;
        const float a = (x - bandX) / bandWidth, b = (x - band2X) / band2Width;
        return 0.3f + 0.42f * std::exp(-a * a) + 0.18f * std::exp(-b * b) + gradient * x / span +
               0.4f * (light.at(p) - 0.5f) + 0.12f * (fbm(p * 1.5f, 3, ns) - 0.5f);
    });
    // The plate is polished: it mirrors a studio, a bright sky over a dark floor, its horizon tilted and sharp.
    const float horizon = rng.range(-0.25f, 0.2f), horizonTilt = rng.range(-0.5f, 0.5f);
    const Vec2 lightRaw{-0.6f + rng.range(-0.3f, 0.3f), -0.8f};
    const Vec2 lightDir = lightRaw * (1.f / length(lightRaw));
    const Vec2 shadowOffset = lightDir * (-0.018f * scene.shortSide());
    const float bevel = 0.022f * plate.radius / 0.3f;
    canvas.fill([&](Vec2 p) {
        const float calm = 0.3f + 0.7f * scene.calm(p);
        const Vec2 b = brushed(p);
        const float grain = valueNoise({b.y * 900.f, b.x * 3.f}, ns + 4) - 0.5f;
        const float fine = valueNoise({b.y * 2600.f, b.x * 1.f}, ns + 5) - 0.5f;
        float t = sheet.sample(p) + (0.12f * grain + 0.05f * fine) * calm;
        const ShapeSample s = plate.at(p);
        // A soft shadow of the plate on the sheet, away from the light.
        if (s.distance < 0.08f) {
            const float ds = plate.at(p - shadowOffset).distance;
            t *= 1.f - 0.45f * std::exp(-std::max(0.f, ds) / 0.012f) * (1.f - coverage(s.distance, canvas));
        }
        const float inside = coverage(s.distance, canvas);
        if (inside > 0) {
            const Vec2 d = (p - plate.centre) * (1.f / plate.radius);
            const float y = d.y + horizonTilt * d.x - horizon;
            // Sky above the horizon, brightest near it; floor below, darkening away.
            const float sky = 0.95f - 0.3f * clamp01(-y), floor = 0.18f + 0.25f * clamp01(y * 0.8f);
            float face = mixf(sky, floor, smoothstep(-0.015f, 0.015f, y));
            // Spun finish: fine rings about the centre.
            face += 0.06f * (valueNoise({length(d) * 250.f, 0.5f}, ns + 3) - 0.5f);
            // The bevel turns to the light: bright on its lit side, dark on the other.
            if (s.distance > -bevel) {
                const float h = 0.5f / canvas.unitPx;
                const float gx = plate.at(p + Vec2{h, 0}).distance - s.distance,
                            gy = plate.at(p + Vec2{0, h}).distance - s.distance;
                const float slope = (gx * lightDir.x + gy * lightDir.y) / std::max(1e-6f, std::sqrt(gx * gx + gy * gy));
                const float onBevel = smoothstep(-bevel, -bevel * 0.6f, s.distance);
                face = mixf(face, 0.5f + 0.55f * slope, onBevel);
                // A hairline highlight on the bevel's outer lip.
                face += 0.25f * std::exp(-std::abs(s.distance + 0.0015f) * canvas.unitPx / 1.5f) * std::max(0.f, slope);
            }
            t = mixf(t, face, inside);
        }
        const Rgb c = pal.tone(clamp01(t) * 0.94f + 0.03f);
        // Black's ramp stays dim, so its brightest reflections are added as light.
        return pal.isDarkGround() ? pal.shine(c, pal.glow(0.9f), clamp01((t - 0.7f) * 2.f)) : c;
    });
}

void grunge(Scene& scene) {
    const Palette& pal = scene.palette;
    Canvas& canvas = scene.canvas;
    Rng& rng = scene.rng;
    const std::uint32_t ns = scene.noiseSeed;
    const Vec2 e = scene.extent();
    const Motif stencil = scene.hero(0.36f);
    const bool dark = pal.isDarkGround(), lightGround = pal.isLightGround();
    // A screen-printed poster, worn: paper, a ground ink that fades out in a halftone, the element in a
    // second ink printed a little out of register over a third, then scuffs, scratches and a fold.
    const Rgb paper = dark ? pal.tone(0.32f) : lightGround ? pal.tone(0.f) : pal.tone(rng.range(0.86f, 0.94f));
    const Rgb groundInk = dark ? pal.tone(0.f) : lightGround ? pal.tone(0.3f) : pal.tone(rng.range(0.12f, 0.25f));
    const Rgb figureInk = dark ? pal.glow(0.9f) : lightGround ? pal.tone(1.f) * 0.55f : pal.tone(0.97f);
    const Rgb offsetInk = pal.isNeutral() ? (dark ? pal.glow(0.35f) : lightGround ? pal.tone(0.6f) : pal.tone(0.55f))
                                          : pal.accent();
    const Vec2 registration = Vec2{rng.range(-1.f, 1.f), rng.range(0.4f, 1.f)} * (0.011f * scene.shortSide());
    // The halftone fades the ground ink out towards one side; the clock's corner stays solid.
    const float fadeAngle = rng.range(0, kTau);
    const Vec2 fadeDir{std::cos(fadeAngle), std::sin(fadeAngle)};
    const float fadeAt = rng.range(0.1f, 0.35f) * scene.shortSide();
    const float cell = rng.range(0.009f, 0.014f);
    const float screenAngle = 0.785f + rng.range(-0.1f, 0.1f);
    const float screenCos = std::cos(screenAngle), screenSin = std::sin(screenAngle);
    struct Wear {
        float level, scuff, figureScuff, mottle, grit;
    };
    const auto wear = makeField<Wear>(canvas, 3, [&](Vec2 p) {
        const float calm = scene.calm(p);
        const float along = dot(p - e * 0.5f, fadeDir);
        const float level = mixf(1.f, smoothstep(fadeAt + 0.35f, fadeAt - 0.25f, along + 0.15f * (fbm(p * 2.f, 2, ns + 7) - 0.5f)), calm);
        // Scuffs gather towards the edges of the sheet, where posters wear first.
        const Vec2 c = (p - e * 0.5f);
        const float edge = clamp01(std::max(std::abs(c.x) / (0.5f * e.x), std::abs(c.y) / (0.5f * e.y)));
        const float scuff = fbm(p * 8.f, 4, ns) + 0.2f * std::pow(edge, 4.f) - 0.1f * (1.f - calm);
        return Wear{level, scuff, fbm(p * 10.f + Vec2{7, 3}, 4, ns + 1), fbm(p * 3.f, 3, ns + 2),
                    fbm(p * 45.f, 2, ns + 12)};
    });
    // Scratches: long thin strokes, nearly parallel, as from a blade dragged over the wall.
    struct Scratch {
        Vec2 a, dir;
        float length, width;
        float top, bottom, left, right; // its bounds, to pass most pixels by cheaply
    };
    std::vector<Scratch> scratches;
    const float scratchAngle = rng.range(-0.5f, 0.5f) + (rng.unit() < 0.5f ? 1.5708f : 0.f);
    for (int i = 0, count = 5 + rng.below(7); i < count; ++i) {
        const float a = scratchAngle + rng.range(-0.12f, 0.12f);
        Scratch sc{{rng.range(0.f, e.x), rng.range(0.25f, 1.f) * e.y},
                   {std::cos(a), std::sin(a)},
                   rng.range(0.1f, 0.45f),
                   rng.range(0.0006f, 0.0014f),
                   0, 0, 0, 0};
        const Vec2 end = sc.a + sc.dir * sc.length;
        const float pad = 0.003f;
        sc.top = std::min(sc.a.y, end.y) - pad, sc.bottom = std::max(sc.a.y, end.y) + pad;
        sc.left = std::min(sc.a.x, end.x) - pad, sc.right = std::max(sc.a.x, end.x) + pad;
        scratches.push_back(sc);
    }
    // A fold across the sheet: a pale crease with a shadow on one side.
    const float foldY = rng.range(0.45f, 0.85f) * e.y, foldTilt = rng.range(-0.04f, 0.04f);
    // The figure's distance is smooth, so a grid of it serves both of its inks.
    const auto shape = makeField<float>(canvas, 2, [&](Vec2 p) { return stencil.at(p).distance; });
    const std::uint32_t fineSeed = ns + 9;
    const float fineScale = 0.9f * canvas.detailUnitPx() / 6.f;
    canvas.fill([&](Vec2 p) {
        const Wear w = wear.sample(p);
        const float calm = scene.calm(p);
        // Torn, ragged edges: fine noise on the scuff outlines.
        const float foldD = p.y - foldY - foldTilt * (p.x - 0.5f * e.x);
        const float foldWear = std::abs(foldD) < 0.08f ? std::exp(-std::abs(foldD) / 0.012f) * 0.12f * calm : 0.f;
        const float dNear = shape.sample(p);
        // Only edges need the fine noise: of the chips and of the figure.
        const bool edgy = std::abs(w.scuff + foldWear - 0.772f) < 0.05f || std::abs(w.figureScuff - 0.727f) < 0.04f ||
                          std::abs(dNear) < 0.02f;
        const float rough = edgy ? valueNoise(p * fineScale, fineSeed) - 0.5f : 0.f;
        const float roughEdge = 0.0012f * rough;
        const float dOff = shape.sample(p - registration) + roughEdge;
        const float d = dNear + roughEdge;
        // The figure's inks held the ground ink under them to the paper.
        const float held = coverage(std::min(d, dOff) - 0.004f, canvas);
        const float gone = smoothstep(0.765f, 0.78f, w.scuff + 0.08f * rough + foldWear) * (1.f - held);
        // Halftone dots of the ground ink, as big as the level asks.
        const Vec2 s = Vec2{screenCos * p.x - screenSin * p.y, screenSin * p.x + screenCos * p.y} * (1.f / cell);
        const Vec2 f{fract(s.x) - 0.5f, fract(s.y) - 0.5f};
        const float radius = std::sqrt(clamp01(w.level)) * 0.75f;
        const float dot_ = w.level > 0.97f ? 1.f : coverage((length(f) - radius) * cell, canvas);
        const float ink = dot_ * (1.f - gone);
        // Ink pulled through a worn screen lies in a faint grit, heavier where the ink ran thin.
        const float grit = 1.f + (0.1f + 0.15f * (0.5f - w.mottle)) * (w.grit - 0.5f) * 2.f * calm;
        // On White the ink is a pale grey, where mottling would only read as dirt.
        const float unevenness = lightGround ? 0.3f : 1.f;
        Rgb c = mix(paper, groundInk * (1.f + unevenness * ((0.2f * w.mottle - 0.1f) + (grit - 1.f))), ink);
        // The figure: a third ink laid first, the figure's ink over it out of register, each worn on its own.
        const float figureGone = smoothstep(0.72f, 0.735f, w.figureScuff + 0.06f * rough);
        if (dOff < 0.01f)
            c = mix(c, offsetInk, coverage(dOff, canvas) * (1.f - figureGone) * 0.9f);
        if (d < 0.01f)
            c = mix(c, figureInk * (0.94f + 0.1f * w.mottle), coverage(d, canvas) * (1.f - figureGone));
        // Scratches cut through every ink to the paper.
        for (const Scratch& sc : scratches) {
            if (p.y < sc.top || p.y > sc.bottom || p.x < sc.left || p.x > sc.right)
                continue;
            const Vec2 q = p - sc.a;
            const float across = std::abs(q.x * sc.dir.y - q.y * sc.dir.x);
            const float t = dot(q, sc.dir);
            if (across > sc.width + 2.f / canvas.unitPx || t < 0 || t > sc.length)
                continue;
            const float taper = std::sin(kPi * t / sc.length);
            const float cut = coverage(across - sc.width * taper, canvas) * smoothstep(0.35f, 0.55f, valueNoise({t * 60.f, 0.f}, ns + 11));
            c = mix(c, paper, cut * 0.85f * calm);
        }
        // The crease catches light on one side and shades the other.
        const float crease = foldD * canvas.unitPx;
        if (std::abs(crease) < 30.f)
            c = c * (1.f + calm * (0.12f * std::exp(-crease * crease / 6.f) - 0.1f * std::exp(-(crease - 4.f) * (crease - 4.f) / 40.f)));
        return c;
    });
}

void woven(Scene& scene) {
    const Palette& pal = scene.palette;
    Canvas& canvas = scene.canvas;
    Rng& rng = scene.rng;
    const std::uint32_t ns = scene.noiseSeed;
    const float pitch = rng.range(0.013f, 0.019f);
    const Motif hero = scene.hero(0.36f);
    const int weave = rng.below(3); // plain, 2/2 twill, 3/1 twill
    const bool dark = pal.isDarkGround(), lightGround = pal.isLightGround();
    // Thread colours: the warp a deep tone, the weft lighter in a few seeded bands, the figure's weft in
    // the strongest colour the palette has (on Black it glows).
    const float warpT = lightGround ? rng.range(0.08f, 0.18f) : dark ? rng.range(0.35f, 0.5f) : rng.range(0.3f, 0.45f);
    const float weftT = lightGround ? rng.range(0.f, 0.08f) : rng.range(0.55f, 0.7f);
    const Rgb figureWeft = dark ? pal.glow(0.85f)
                           : lightGround ? pal.tone(1.f) * 0.82f
                           : pal.isNeutral() ? pal.tone(0.97f)
                                             : mix(pal.tone(0.97f), pal.accent(), rng.range(0.f, 0.35f));
    const float bandWidth = rng.range(4.f, 12.f); // in threads
    const int bandSeed = int(rng.below(1000));
    const int columns = int(std::ceil(canvas.extent.x / pitch)) + 2, rows = int(std::ceil(canvas.extent.y / pitch)) + 2;
    // Which cells lie in the figure, worked out once per crossing.
    std::vector<std::uint8_t> figure(std::size_t(columns) * std::size_t(rows));
    parallelRows(canvas.threads, rows, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < columns; ++x)
                figure[std::size_t(y) * columns + x] =
                    // Grown by half a thread, so fine strokes of the element stay unbroken in the cloth.
                    hero.at({(float(x) + 0.5f) * pitch, (float(y) + 0.5f) * pitch}).distance < 0.55f * pitch;
    });
    auto inFigure = [&](int x, int y) {
        return figure[std::size_t(std::clamp(y, 0, rows - 1)) * columns + std::clamp(x, 0, columns - 1)] != 0;
    };
    // Warp up at a crossing: the ground's own weave, and in the figure a weft-faced satin so its colour floats.
    auto warpUp = [&](int x, int y) {
        if (inFigure(x, y))
            return ((x * 2 + y) % 5 + 5) % 5 == 0;
        switch (weave) {
        case 0: return ((x + y) & 1) == 0;
        case 1: return ((x + y) & 3) < 2;
        default: return ((x - y) & 3) != 0;
        }
    };
    auto weftColor = [&](int y) {
        const float band = std::floor(float(y) / bandWidth);
        const float h = hashUnit(int(band), bandSeed, ns + 7);
        const float t = weftT + (h < 0.3f ? -0.18f : h > 0.8f ? 0.12f : 0.f) + 0.05f * hashUnit(y, 3, ns + 2);
        return pal.tone(lightGround ? std::max(0.f, t) : t);
    };
    // Soft folds in the cloth and the room's light on them, smooth enough for a coarse grid.
    const Scene::Light light = scene.light();
    const float foldAngle = rng.range(-0.6f, 0.6f), foldScale = rng.range(2.f, 3.5f);
    const auto folds = makeField<float>(canvas, 8, [&](Vec2 p) {
        const Vec2 r = rotate(p, foldAngle);
        const float f = std::sin(r.x * foldScale * kTau * 0.5f + 3.f * fbm(p * 1.2f, 3, ns + 5));
        const float lit = lightGround ? 0.93f + 0.07f * light.at(p) : 0.7f + 0.45f * light.at(p);
        return lit * (1.f + (lightGround ? 0.03f : 0.1f) * f);
    });
    const float half = 0.42f; // half a thread's width, in cells
    // Each thread's colour, worked out once per warp end and weft pick.
    std::vector<Rgb> warpColors(std::size_t{std::size_t(columns)}), weftColors(std::size_t{std::size_t(rows)});
    for (int x = 0; x < columns; ++x)
        warpColors[std::size_t(x)] = pal.tone(warpT + 0.06f * (hashUnit(x, 1, ns + 1) - 0.5f));
    for (int y = 0; y < rows; ++y)
        weftColors[std::size_t(y)] = weftColor(y);
    const Rgb between = pal.tone(mixf(warpT, weftT, 0.5f));
    canvas.fill([&](Vec2 p) {
        const float fx = p.x / pitch, fy = p.y / pitch;
        const int cx = std::clamp(int(floorOf(fx)), 0, columns - 1), cy = std::clamp(int(floorOf(fy)), 0, rows - 1);
        const float u = fx - float(cx), v = fy - float(cy);
        const bool warp = warpUp(cx, cy);
        const bool fig = inFigure(cx, cy);
        const Rgb warpColor = warpColors[std::size_t(cx)];
        const Rgb weftC = fig ? figureWeft : mix(between, weftColors[std::size_t(cy)], 0.55f + 0.45f * scene.calm(p));
        // The thread on top covers its band; beside it the crossing thread shows, sunk in shadow, and at the
        // corners a gap.
        const float across = warp ? u : v, along = warp ? v : u;
        const float topCover = coverage((std::abs(across - 0.5f) - half) * pitch, canvas);
        const float underCover = coverage((std::abs(along - 0.5f) - half) * pitch, canvas);
        // A figure pick passing under a warp end shows only as a sliver; in the ground colour it does not
        // speckle the figure's outline.
        const Rgb top = warp ? warpColor : weftC, under = warp ? (fig ? weftColors[std::size_t(cy)] : weftC) : warpColor;
        // A thread is a twisted cylinder: lit along its crown, shaded to its sides, its plies catching the
        // light in diagonal ridges; where it dives under a neighbour it falls into shadow.
        const float xu = (along - 0.5f) / half;
        Rgb c = mix(top * 0.12f, under * (0.25f * (0.45f + 0.55f * std::sqrt(std::max(0.f, 1.f - xu * xu)))),
                    underCover);
        if (topCover > 0) {
            const bool lowDive = warp ? !warpUp(cx, cy - 1) : warpUp(cx - 1, cy);
            const bool highDive = warp ? !warpUp(cx, cy + 1) : warpUp(cx + 1, cy);
            const float x = (across - 0.5f) / half;
            const float crown = std::sqrt(std::max(0.f, 1.f - x * x)), crown2 = crown * crown;
            const float ply = 0.5f + 0.5f * std::sin(kTau * (along * 2.5f + across * 1.3f) + float(warp ? cx : cy));
            const float dip = std::min(lowDive ? smoothstep(0.f, 0.45f, along) : 1.f,
                                       highDive ? smoothstep(1.f, 0.55f, along) : 1.f);
            const float slub = valueNoise({float(warp ? cx : cy) * 7.3f, (warp ? p.y : p.x) * 40.f}, ns + 9);
            const float shade = (0.45f + 0.55f * crown) * (0.55f + 0.45f * dip) * (0.9f + 0.1f * ply) *
                                    (0.93f + 0.14f * slub) +
                                0.22f * crown2 * crown2 * crown2 * dip * (0.6f + 0.4f * ply);
            c = mix(c, top * shade, topCover);
        }
        // White cloth keeps its shadows shallow, or it turns grey; the clock's corner is woven flatter.
        c = mix(top * (lightGround ? 1.f : 0.6f), c, (lightGround ? 0.22f : 1.f) * (0.75f + 0.25f * scene.calm(p)));
        return c * folds.sample(p);
    });
}

} // namespace orvanel::render::styles
