// Styles Cosmic to Liquid.
#include "styles.h"
#include "text.h"
#include "wallpaper_choices.h"

#include <cctype>
#include <string>

namespace orvanel::render::styles {

namespace {

// Light from a shape's outline: a thin hot core and a two-scale exponential halo.
float glowAround(float distance, float core, float nearReach, float farReach) {
    const float d = std::max(0.f, std::abs(distance) - core);
    return 0.7f * std::exp(-d / nearReach) + 0.35f * std::exp(-d / farReach);
}

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

} // namespace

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
