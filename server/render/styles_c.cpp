// Styles Cosmic to Woven.
#include "styles.h"

namespace orvanel::render::styles {

void cosmic(Scene& scene) {
    const Palette& pal = scene.palette;
    Canvas& canvas = scene.canvas;
    const std::uint32_t ns = scene.noiseSeed;
    const Motif constellation = scene.hero(0.3f);
    const float scale = scene.rng.range(1.5f, 2.4f);
    const Rgb night = pal.night();
    const auto nebula = makeField<Rgb>(canvas, 4, [&](Vec2 p) {
        const Vec2 s = p * scale;
        const Vec2 q{fbm(s, 4, ns), fbm(s + Vec2{5.2f, 1.3f}, 4, ns)};
        const float f = fbm(s + q * 3.5f, 5, ns + 3);
        const float density = std::pow(smoothstep(0.35f, 0.85f, f), 1.6f) * (0.35f + 0.65f * scene.calm(p));
        return pal.shine(night, mix(pal.tone(0.35f), pal.glow(q.x), q.y), density * 0.95f);
    });
    const std::uint32_t starSeed = ns + 11;
    const float starCell = 6.f / canvas.detailUnitPx();
    canvas.fill([&](Vec2 p) {
        Rgb c = nebula.sample(p);
        const int sx = int(floorOf(p.x / starCell)), sy = int(floorOf(p.y / starCell));
        const float chance = hashUnit(sx, sy, starSeed);
        if (chance > 0.93f) {
            const Vec2 at{(float(sx) + 0.3f + 0.4f * hashUnit(sx, sy, starSeed + 1)) * starCell,
                          (float(sy) + 0.3f + 0.4f * hashUnit(sx, sy, starSeed + 2)) * starCell};
            const float brightness = std::pow((chance - 0.93f) / 0.07f, 3.f);
            const float d = length(p - at) * canvas.detailUnitPx();
            c = pal.shine(c, pal.glow(0.9f), brightness * std::exp(-d * d * 0.8f));
        }
        const float d = constellation.at(p).distance;
        if (std::abs(d) > 0.2f)
            return c; // the halo has faded below one 8-bit step
        return pal.shine(c, pal.glow(0.8f), glowAround(d, 0.0008f, 0.004f, 0.04f) * 0.6f);
    });
    // A few bright stars with diffraction spikes.
    std::vector<Motif> bright = scene.scatter(12, 0.02f, 0.05f);
    drawMotifs(canvas, bright, 0.f, [&](int i, ShapeSample, Vec2 p, Rgb under) {
        const Motif& m = bright[std::size_t(i)];
        const Vec2 d = (p - m.centre) * (1.f / m.radius);
        const float core = std::exp(-dot(d, d) * 60.f);
        const float spikes = std::exp(-std::abs(d.x) * 40.f) * std::exp(-std::abs(d.y) * 3.f) +
                             std::exp(-std::abs(d.y) * 40.f) * std::exp(-std::abs(d.x) * 3.f);
        return pal.shine(under, pal.glow(0.95f), std::min(1.f, core + 0.5f * spikes) * scene.calm(p));
    });
}

void watercolor(Scene& scene) {
    const Palette& pal = scene.palette;
    Canvas& canvas = scene.canvas;
    const Vec2 e = scene.extent();
    Rng& rng = scene.rng;
    // Black: light gouache on black paper, laid on rather than glazed.
    const bool dark = pal.isDarkGround();
    const Rgb paper = dark                  ? pal.tone(0.02f)
                      : pal.isLightGround() ? pal.tone(0.f)
                      : pal.isNeutral()     ? pal.tone(1.f)
                                            : mix(Rgb{0.97f, 0.96f, 0.93f}, pal.tone(0.9f), 0.4f);
    // Far washes first, large and loose; the element last, in the strongest pigment.
    struct Wash {
        Motif shape;
        Rgb pigment;
        float strength, looseness;
    };
    std::vector<Wash> washes;
    const int far = 2 + rng.below(3);
    for (int i = 0; i < far; ++i)
        washes.push_back({{7,
                           {e.x * rng.range(-0.1f, 1.1f), e.y * rng.range(0.3f, 1.05f)},
                           scene.shortSide() * rng.range(0.25f, 0.5f),
                           rng.range(0, kTau)},
                          i == 1 && !pal.isNeutral() ? pal.accent()
                          : dark                     ? pal.glow(rng.range(0.f, 0.4f))
                                                     : pal.tone(rng.range(0.3f, 0.6f)),
                          rng.range(0.4f, 0.6f),
                          0.12f});
    washes.push_back(
        {scene.hero(0.34f), dark ? pal.glow(0.6f) : pal.tone(rng.range(0.75f, 0.95f)), 0.9f, 0.07f});
    const std::uint32_t ns = scene.noiseSeed;
    const float groundWash = dark ? 0.f : rng.range(0.45f, 0.7f);
    const Rgb groundPigment = pal.tone(pal.isNeutral() ? 0.4f : 0.65f);
    constexpr int kLayers = 8;
    auto lay = [&](Rgb c, Rgb pigment, float amount) {
        if (dark)
            return mix(c, pigment, amount * 0.8f);
        // Glazing multiplies, as transparent pigment does.
        return Rgb{c.r * mixf(1.f, pigment.r, amount), c.g * mixf(1.f, pigment.g, amount),
                   c.b * mixf(1.f, pigment.b, amount)};
    };
    const auto field = makeField<Rgb>(canvas, 3, [&](Vec2 p) {
        const float n1 = fbm(p * 5.f, 4, ns) - 0.5f, n2 = fbm(p * 5.f + Vec2{9, 4}, 4, ns) - 0.5f;
        const float bloom = fbm(p * 2.2f + Vec2{3, 11}, 3, ns + 3);
        // A wet-in-wet wash over the whole sheet, darker where it pooled towards the bottom.
        Rgb c = lay(paper, groundPigment, groundWash * (0.4f + 0.6f * bloom) * (0.6f + 0.4f * p.y / e.y));
        for (const Wash& wash : washes) {
            const float d = wash.shape.at(p).distance;
            if (d > 0.15f)
                continue;
            float density = 0, rim = 0;
            for (int k = 0; k < kLayers; ++k) {
                const float a = float(k) * 2.4f + wash.strength * 7.f;
                const float dk = d + wash.looseness * (n1 * std::cos(a) + n2 * std::sin(a));
                const float inside = smoothstep(0.005f, -0.005f, dk);
                density += inside;
                // Pigment drifts to the drying edge and dries there darker.
                rim += inside * std::exp(std::min(0.f, dk) / 0.01f);
            }
            const float amount = (density * (0.55f + 0.45f * bloom) + 1.2f * rim) / float(kLayers);
            c = lay(c, wash.pigment, clamp01(amount * wash.strength) * (0.35f + 0.65f * scene.calm(p)));
        }
        return c;
    });
    const std::uint32_t paperSeed = ns + 21;
    const float paperLuma = luma(paper);
    canvas.fill([&](Vec2 p) {
        const Rgb c = field.sample(p);
        // Pigment settles into the paper's tooth: grain shows where there is paint.
        const float tooth = valueNoise(p * 140.f, paperSeed) - 0.5f;
        const float fibre = valueNoise(p * 420.f, paperSeed + 1) - 0.5f;
        const float paint = clamp01(std::abs(paperLuma - luma(c)) * 3.f);
        return c * (1.f + 0.04f * fibre + tooth * (0.03f + (dark ? 0.2f : -0.25f) * paint));
    });
}

void hologram(Scene& scene) {
    const Palette& pal = scene.palette;
    Canvas& canvas = scene.canvas;
    const std::uint32_t ns = scene.noiseSeed;
    const Motif hero = scene.hero(0.33f);
    const Lch anchor = toOklch(pal.tone(0.6f));
    const float spread = pal.isRainbow() ? 180.f : 24.f;
    const float chroma = pal.isNeutral() ? 0.015f : 0.13f;
    // Pastel, but no lighter than the color's own light tones allow its chroma to show.
    const float light = pal.isDarkGround()    ? 0.19f
                        : pal.isLightGround() ? 0.9f
                        : pal.isNeutral()     ? 0.3f
                                              : std::clamp(toOklch(pal.tone(0.8f)).L, 0.7f, 0.8f);
    const float swing = pal.isDarkGround() ? 0.11f : 0.07f;
    const auto field = makeField<Rgb>(canvas, 4, [&](Vec2 p) {
        // Foil: the hue turns with the slope of a gently bumped surface, like light on a diffraction film.
        const float h = fbm(p * 1.8f, 4, ns);
        const float gx = fbm(p * 1.8f + Vec2{0.02f, 0}, 4, ns) - h,
                    gy = fbm(p * 1.8f + Vec2{0, 0.02f}, 4, ns) - h;
        const float inside = smoothstep(0.01f, -0.01f, hero.at(p).distance);
        const float sheen = std::sin((gx - gy) * 50.f + (p.y - p.x * 0.5f) * 4.f + h * 5.f + inside * 2.5f);
        const float calm = 0.4f + 0.6f * scene.calm(p);
        return fromOklch({light + swing * sheen * calm, chroma * (0.75f + 0.25f * sheen),
                          anchor.h + spread * sheen * calm});
    });
    const float shift = 3.f / canvas.detailUnitPx();
    const Rgb line = pal.isNeutral() && !pal.isLightGround() ? pal.glow(0.9f) : pal.tone(0.2f);
    canvas.fill([&](Vec2 p) {
        Rgb c = field.sample(p);
        const float scan = (int(p.y * canvas.detailUnitPx()) % 4 == 0) ? 0.94f : 1.f;
        // The outline split into its colour channels, as a hologram's misregistered layers.
        const float d = hero.at(p).distance;
        if (std::abs(d) < 0.01f) {
            const float r = coverage(std::abs(hero.at(p - Vec2{shift, 0}).distance) - 0.002f, canvas);
            const float g = coverage(std::abs(d) - 0.002f, canvas);
            const float b = coverage(std::abs(hero.at(p + Vec2{shift, 0}).distance) - 0.002f, canvas);
            c = {mixf(c.r, line.r, r * 0.8f), mixf(c.g, line.g, g * 0.8f), mixf(c.b, line.b, b * 0.8f)};
        }
        return c * scan;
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
    const BlockGrid blocks = makeBlocks(canvas, block, [&](int bx, int by, Vec2 centre) {
        const float inside = clamp01(0.5f - hero.at(centre).distance / block);
        const float stream = fbm({centre.x * 1.5f, centre.y * 9.f}, 2, ns);
        const float chance = (0.05f + 0.55f * smoothstep(0.5f, 0.75f, stream)) * scene.calm(centre);
        Rgb c = hashUnit(bx, by, ns) < chance ? pal.tone(0.35f + 0.6f * hashUnit(bx, by, ns + 2)) : ground;
        return mix(c, pal.glow(0.75f + 0.25f * hashUnit(bx, by, ns + 1)), inside);
    });
    const Rgb halo = pal.glow(0.6f);
    canvas.fill([&](Vec2 p) {
        // Each pixel lights a square core with a dark gap around it, its edges anti-aliased.
        const float u = fract(p.x / block) - 0.5f, v = fract(p.y / block) - 0.5f;
        const float core = coverage((std::max(std::abs(u), std::abs(v)) - 0.38f) * block, canvas);
        const Rgb c = mix(ground, blocks.at(p), core);
        // The lit element glows through the screen's glass.
        const float d = std::max(0.f, hero.at(p).distance);
        return pal.shine(c, halo, 0.35f * std::exp(-d / 0.04f));
    });
    // Glitch: a few bands across the element slid sideways, their channels pulled apart.
    struct Band {
        int top, bottom, shift, split;
    };
    std::vector<Band> bands;
    const int count = 3 + scene.rng.below(4);
    for (int i = 0; i < count; ++i) {
        const float centre = hero.centre.y + hero.radius * scene.rng.range(-1.1f, 1.1f);
        const int top = std::clamp(int(centre * canvas.unitPx), 0, canvas.height - 1);
        bands.push_back(
            {top,
             std::min(canvas.height, top + int(scene.rng.range(0.004f, 0.025f) * float(canvas.height)) + 1),
             int(scene.rng.range(-0.05f, 0.05f) * float(canvas.width)),
             pal.isNeutral() ? 0 : int(scene.rng.range(0.003f, 0.008f) * float(canvas.width)) + 1});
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
    const std::uint32_t ns = scene.noiseSeed;
    const Motif plate = scene.hero(0.36f);
    const float horizon = scene.rng.range(0.3f, 0.65f), tilt = scene.rng.range(-0.8f, 0.8f);
    const Scene::Light light = scene.light();
    // The reflected environment is soft: a sky, a horizon and a slow wave, worked out at low resolution.
    const auto environment = makeField<Vec2>(canvas, 8, [&](Vec2 p) {
        const float env = fbm(p * 2.f, 3, ns);
        const float band =
            0.5f + 0.5f * std::tanh(((p.y + tilt * (p.x - 0.5f * canvas.extent.x)) / canvas.extent.y -
                                     horizon + 0.2f * (env - 0.5f)) *
                                    9.f);
        return Vec2{band, std::sin(p.x * 3.f + env * 4.f)};
    });
    const Vec2 lightDir{-0.6f, -0.8f};
    canvas.fill([&](Vec2 p) {
        const ShapeSample s = plate.at(p);
        const float inside = coverage(s.distance, canvas);
        // Brushed: straight streaks outside, spun in circles on the plate.
        float grain = valueNoise({p.x * 3.f, p.y * 900.f}, ns + 4);
        if (inside > 0) {
            const Vec2 d = p - plate.centre;
            grain = mixf(grain, valueNoise({length(d) * 900.f, std::atan2(d.y, d.x) * 2.f}, ns + 3), inside);
        }
        const Vec2 env = environment.sample(p);
        float t = mixf(0.85f, 0.25f, env.x) + 0.7f * (light.at(p) - 0.5f) +
                  (0.1f * (grain - 0.5f) + 0.15f * env.y) * (0.3f + 0.7f * scene.calm(p));
        t = mixf(t, 1.1f - t * 0.8f, inside * 0.6f);
        // The plate's bevel catches the light by the slope of its edge.
        if (s.distance < 0 && s.distance > -0.02f) {
            const float e = 0.5f / canvas.unitPx;
            const float gx = plate.at(p + Vec2{e, 0}).distance - s.distance,
                        gy = plate.at(p + Vec2{0, e}).distance - s.distance;
            const float slope =
                (gx * lightDir.x + gy * lightDir.y) / std::max(1e-6f, std::sqrt(gx * gx + gy * gy));
            t += smoothstep(-0.018f, -0.004f, s.distance) * inside * slope * 0.45f;
        }
        const float rimShadow = (1.f - inside) * std::exp(-std::max(0.f, s.distance) / 0.006f) * 0.25f;
        const Rgb c = pal.tone(clamp01(t) * 0.92f + 0.04f) * (1.f - rimShadow);
        const float glint = clamp01(1.f - std::abs(p.y / canvas.extent.y - horizon + 0.05f) * 20.f);
        return screen(c, Rgb{1, 1, 1} * (glint * glint * glint * 0.35f * (1.f - inside)));
    });
}

void grunge(Scene& scene) {
    const Palette& pal = scene.palette;
    Canvas& canvas = scene.canvas;
    const std::uint32_t ns = scene.noiseSeed;
    const Motif stencil = scene.hero(0.36f);
    const float tilt = scene.rng.range(-0.15f, 0.15f);
    struct Wear {
        float stain, blotch, scratchable;
    };
    const auto wear = makeField<Wear>(canvas, 4, [&](Vec2 p) {
        return Wear{fbm(p * 3.f, 5, ns), fbm(p * 9.f, 4, ns + 1),
                    smoothstep(0.5f, 0.7f, valueNoise(rotate(p, tilt) * 6.f, ns + 3))};
    });
    const Rgb paint = pal.isDarkGround() ? pal.glow(0.3f)
                      : pal.isNeutral()  ? pal.tone(pal.isLightGround() ? 1.f : 0.9f)
                                         : pal.tone(0.85f);
    canvas.fill([&](Vec2 p) {
        const Wear w = wear.sample(p);
        const Vec2 st{w.stain, w.blotch};
        float t = 0.42f + 0.25f * st.x + 0.25f * smoothstep(0.55f, 0.75f, st.y) -
                  0.15f * smoothstep(0.6f, 0.3f, st.y);
        // Black's wall stays in the dark end of its ramp.
        Rgb c = pal.tone(pal.isDarkGround() ? t * 0.7f : t);
        const Vec2 r = rotate(p, tilt);
        const float scratch =
            w.scratchable > 0
                ? smoothstep(0.93f, 0.99f, valueNoise({r.x * 2.f, r.y * 260.f}, ns + 2)) * w.scratchable
                : 0.f;
        c = mix(c, pal.tone(0.95f), scratch * 0.6f);
        const int px = int(p.x * canvas.detailUnitPx() / 3.f), py = int(p.y * canvas.detailUnitPx() / 3.f);
        const float speck = hashUnit(px, py, ns + 4);
        if (speck > 0.996f)
            c = c * 0.35f;
        // Sprayed through a stencil: a hard core with an overspray of droplets.
        const float d = stencil.at(p).distance;
        const float droplets =
            hashUnit(int(p.x * canvas.detailUnitPx()), int(p.y * canvas.detailUnitPx()), ns + 5);
        const float overspray = smoothstep(0.03f, 0.f, d) * (droplets > 0.8f ? 1.f : 0.f) * 0.8f;
        const float sprayed =
            std::max(coverage(d + 0.002f * (st.y - 0.5f), canvas) * (0.75f + 0.25f * st.x), overspray);
        // Paint ran down from the stencil's lower edges in a few thin drips.
        const int column = int(floorOf(p.x / 0.006f));
        const float dripLength =
            hashUnit(column, 7, ns + 6) < 0.3f ? 0.03f + 0.12f * hashUnit(column, 9, ns + 6) : 0.f;
        float drip = 0;
        if (dripLength > 0 && d > 0 && d < dripLength) {
            const float x = (float(column) + 0.5f) * 0.006f;
            const float width = 0.0014f * (1.f - d / dripLength);
            const bool under = stencil.at({x, p.y - d}).distance < 0;
            drip = under ? coverage(std::abs(p.x - x) - width, canvas) : 0.f;
        }
        c = mix(c, paint, std::max(sprayed, drip) * (1.f - 0.4f * smoothstep(0.6f, 0.8f, st.y)));
        const float grey = luma(c);
        return mix(Rgb{grey, grey, grey}, c, 0.85f);
    });
}

void woven(Scene& scene) {
    const Palette& pal = scene.palette;
    Canvas& canvas = scene.canvas;
    const float pitch = scene.rng.range(0.028f, 0.04f);
    const Motif hero = scene.hero(0.37f);
    const bool twill = scene.rng.unit() < 0.5f;
    const std::uint32_t ns = scene.noiseSeed;
    // White cloth keeps to the light end of its ramp.
    const float lift = pal.isLightGround() ? 0.2f : 0.f;
    const float warpTone = scene.rng.range(0.2f, 0.4f) - lift, weftTone = scene.rng.range(0.5f, 0.7f) - lift;
    canvas.fill([&](Vec2 p) {
        const int cx = int(floorOf(p.x / pitch)), cy = int(floorOf(p.y / pitch));
        const float u = p.x / pitch - float(cx), v = p.y / pitch - float(cy);
        const bool warpOnTop = twill ? ((cx + cy) & 3) < 2 : ((cx + cy) & 1) == 0;
        const Vec2 centre{(float(cx) + 0.5f) * pitch, (float(cy) + 0.5f) * pitch};
        const bool inFigure = hero.at(centre).distance < 0;
        const float calm = scene.calm(centre);
        // Threads are cylinders: brightest along their middle, dark in the gaps.
        const float across = warpOnTop ? u : v, along = warpOnTop ? v : u;
        const float round = std::sin(kPi * clamp01((across - 0.08f) / 0.84f));
        const float tuck = 0.75f + 0.25f * std::sin(kPi * along);
        const float fibre =
            0.06f *
            (hashUnit(warpOnTop ? cx : cy, int((warpOnTop ? p.y : p.x) * canvas.detailUnitPx() / 2.f), ns) -
             0.5f);
        float t = warpOnTop ? warpTone + 0.08f * hashUnit(cx, 0, ns + 1)
                            : weftTone + 0.08f * hashUnit(cy, 0, ns + 2);
        Rgb c = pal.tone(mixf(0.4f, t, 0.4f + 0.6f * calm));
        if (inFigure && !warpOnTop)
            c = pal.isNeutral() ? pal.tone(0.95f) : pal.accent();
        if (inFigure && warpOnTop)
            c = pal.tone(0.9f);
        // On White the gaps stay light: deep shading would turn the cloth grey.
        const float relief = pal.isLightGround() ? 0.18f : 0.65f;
        return c * (1.f - relief + relief * round * tuck + fibre);
    });
}

} // namespace orvanel::render::styles
