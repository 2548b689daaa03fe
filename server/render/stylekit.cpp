#include "styles.h"
#include "wallpaper_choices.h"

namespace orvanel::render {

Scene::Scene(const WallpaperParams& s, Canvas& c)
    : params(s), canvas(c), palette(s.color, s.seed * 31 + std::uint64_t(s.style)),
      rng(s.seed ^ (std::uint64_t(s.style) << 40) ^ (std::uint64_t(s.color) << 48) ^
          (std::uint64_t(s.element) << 56)),
      noiseSeed(std::uint32_t(s.seed ^ (s.seed >> 32)) * 2654435761u + std::uint32_t(s.style) * 97u),
      landscape(smoothstep(0.8f, 1.25f, float(c.width) / float(c.height))) {}

Vec2 Scene::focus() {
    const Vec2 e = extent();
    const float x = rng.range(mixf(0.32f, 0.3f, landscape), mixf(0.68f, 0.44f, landscape));
    const float y = rng.range(mixf(0.44f, 0.42f, landscape), mixf(0.7f, 0.58f, landscape));
    return {e.x * x, e.y * y};
}

Motif Scene::hero(float radius) {
    return precomputed(placedHero(radius));
}

Motif Scene::placedHero(float radius) {
    const Vec2 at = focus();
    // A desktop's element leaves more of the shorter side free than a phone's.
    const float size = radius * shortSide() * mixf(1.f, 0.85f, landscape) * rng.range(0.85f, 1.1f);
    return keepInFrame({params.element, at, size, rng.range(-0.3f, 0.3f)});
}

Scene::Light Scene::light() {
    const float angle = rng.range(0, kTau);
    const Vec2 e = extent(), direction{std::cos(angle), std::sin(angle)};
    const Vec2 pool{e.x * rng.range(0.1f, 0.9f), e.y * rng.range(mixf(0.3f, 0.15f, landscape), 0.9f)};
    const float poolRadius = rng.range(0.25f, 0.45f) * shortSide();
    const Vec2 offset{rng.range(0, 50), rng.range(0, 50)};
    const std::uint32_t seed = noiseSeed ^ 0x9e37u;
    return {direction, makeField<float>(canvas, 16, [&](Vec2 p) {
                // The side light reaches over a little more than the shorter side, so it falls off across it
                // too.
                const float side = clamp01(0.5f + dot(p - e * 0.5f, direction) / (1.2f * shortSide()));
                const Vec2 d = p - pool;
                const float spot = std::exp(-dot(d, d) / (poolRadius * poolRadius));
                const float uneven = fbm(p * (1.6f / shortSide()) + offset, 3, seed) - 0.5f;
                return smoothstep(-0.2f, 1.2f, 0.1f + 0.4f * side + 0.35f * spot + 2.2f * uneven);
            })};
}

Motif Scene::precomputed(Motif m) const {
    // Above the reference size the shape is precomputed at the reference density.
    if (canvas.unitPx > 1.25f * kReferenceUnitPx)
        m.grid = std::make_shared<const ShapeGrid>(
            shapeGrid(m.element, m.radius * kReferenceUnitPx, canvas.threads));
    return m;
}

ShapeGrid shapeGrid(int element, float cellsPerUnit, int threads) {
    ShapeGrid grid;
    grid.cells = std::max(1, int(std::ceil(2.f * ShapeGrid::kReach * cellsPerUnit)));
    grid.perUnit = float(grid.cells) / (2.f * ShapeGrid::kReach);
    grid.values.resize(std::size_t(grid.cells + 1) * std::size_t(grid.cells + 1));
    parallelRows(threads, grid.cells + 1, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x <= grid.cells; ++x)
                grid.values[std::size_t(y) * std::size_t(grid.cells + 1) + std::size_t(x)] =
                    elementShape(element, grid.corner(x, y));
    });
    return grid;
}

Motif Scene::keepInFrame(Motif m) const {
    const Vec2 e = extent();
    const float margin = 0.05f * shortSide();
    const float clock = mixf(0.18f * e.y, 0.f, landscape);
    // Shapes reach a little past their unit disc.
    const float reach = std::min({m.radius * 1.05f, 0.5f * e.x - margin, 0.5f * (e.y - clock) - margin});
    m.radius = reach / 1.05f;
    m.centre = {std::clamp(m.centre.x, reach + margin, e.x - reach - margin),
                std::clamp(m.centre.y, std::max(clock, margin) + reach, e.y - reach - margin)};
    return m;
}

std::vector<Motif> Scene::scatter(int count, float minRadius, float maxRadius) {
    const Vec2 e = extent();
    const float top = mixf(0.24f, -0.02f, landscape);
    std::vector<Motif> motifs;
    for (int i = 0; i < count; ++i) {
        const float size = std::pow(rng.unit(), 2.2f); // many small, few large
        motifs.push_back({params.element,
                          {rng.range(-0.05f, 1.05f) * e.x, rng.range(top, 1.02f) * e.y},
                          mixf(minRadius, maxRadius, size) * shortSide(),
                          rng.range(-0.6f, 0.6f)});
    }
    return motifs;
}

ShapeSample nearest(const std::vector<Motif>& motifs, Vec2 p) {
    ShapeSample best{1e9f, 0.5f};
    for (const Motif& m : motifs) {
        const ShapeSample s = m.at(p);
        if (s.distance < best.distance)
            best = s;
    }
    return best;
}

namespace {

using Painter = void (*)(Scene&);
constexpr Painter kPainters[] = {
    styles::fluid,   styles::geometric,  styles::gradient,  styles::minimalist, styles::textured,
    styles::dynamic, styles::mosaic,     styles::blurred,   styles::bokeh,      styles::marble,
    styles::vortex,  styles::fractal,    styles::trippy,    styles::layered,    styles::floral,
    styles::cosmic,  styles::watercolor, styles::hologram,  styles::digital,    styles::metallic,
    styles::grunge,  styles::woven,      styles::pixelated, styles::textual,    styles::vintage,
    styles::neon,    styles::retro,      styles::cubist,    styles::pinstripe,  styles::liquid,
};
static_assert(std::size(kPainters) == choices::kStyles.size());

} // namespace

void paintStyle(Scene& scene) {
    kPainters[scene.params.style](scene);
}

namespace {

// One row per style, in the order of the style list.
constexpr StyleTraits kTraits[] = {
    // Fluid: on Rainbow its paints take their own hues, so the finish turns them only a little
    {false, 2.f, 0.2f, 0.75f},
    // Geometric: flat inks on a sheet; on Rainbow the finish turns them part way, so the sheet holds a run
    // of hues rather than a screen's full spectrum behind the figures
    {false, 2.f, 0.2f, 0.55f},
    // Gradient: a fine grain keeps the smooth ramps from banding; on Rainbow its ribbons take their own hues
    // in order, so the finish turns them only a little
    {false, 3.f, 0.22f, 0.6f},
    // Minimalist: a printed sheet lit by its own lamp, a fine paper grain and hardly any vignette; its planes
    // take their own inks on Rainbow, so the finish leaves their hues alone
    {false, 2.5f, 0.06f, 0.f},
    // Textured: a little more grain, the tooth of the paint, so the relief does not look upscaled
    {false, 3.f, 0.2f},
    // Dynamic: on Rainbow the finish sweeps its light part way round the wheel, so the flight holds a run of
    // neighbouring hues rather than every hue at once
    {false, 2.f, 0.2f, 0.8f},
    {false, 2.f, 0.2f}, // Mosaic
    // Blur: a fine film grain keeps the defocus crisp; its own dark shape at the lens shades a corner
    {false, 3.5f, 0.18f},
    {false, 2.f, 0.2f}, // Bokeh
    {false, 2.f, 0.2f}, // Marble
    // Vortex: on Rainbow its water turns through the hues round the eye itself
    {false, 2.f, 0.2f, 0.f},
    {false, 2.f, 0.2f}, // Fractal
    // Trippy: on Rainbow its inks already step through neighbouring hues, so the finish turns them less and
    // the sheet holds a run of hues, not the wheel twice
    {false, 2.f, 0.2f, 0.7f},
    {false, 2.f, 0.2f}, // Layered
    {false, 2.f, 0.2f}, // Floral
    {false, 2.f, 0.2f}, // Cosmic
    {false, 2.f, 0.2f}, // Watercolor
    // Hologram: its foil turns the hues itself on Rainbow, so the finish sweeps them only part way
    {true, 1.5f, 0.15f, 0.6f},
    {true, 1.5f, 0.15f}, // Digital
    {false, 2.f, 0.2f},  // Metallic
    // Grunge: on Rainbow a print of a few inks, so the finish turns its hues only part way
    {false, 4.f, 0.35f, 0.5f},
    // Woven: on Rainbow its warp and weft are already dyed in a slow run of hues, so the finish turns them
    // only part way, a shot silk rather than the whole wheel across the cloth
    {false, 2.f, 0.2f, 0.75f},
    {true, 1.5f, 0.15f}, // Pixelated
    // Textual: a fine board's tooth
    {true, 2.f, 0.15f},
    // Vintage: the sheet's worn edges are painted, so the vignette is light
    {false, 4.f, 0.15f},
    {true, 1.5f, 0.15f}, // Neon
    {false, 2.f, 0.2f},  // Retro
    // Cubist: the tooth of a painted canvas and a darker surround that holds the planes together; on Rainbow
    // its planes take their own hues, turned a little
    {false, 6.f, 0.3f, 0.1f},
    // Pinstripe: on Rainbow the plate runs through most of the wheel, not all of it, so it reads as one
    // dyed cloth rather than a spectrum
    {true, 1.5f, 0.15f, 0.75f},
    // Liquid: on Rainbow its water takes a lagoon's own order of hues, turned a little
    {false, 2.f, 0.2f, 0.1f},
};
static_assert(std::size(kTraits) == choices::kStyles.size());

} // namespace

StyleTraits styleTraits(int style) {
    return kTraits[style];
}

} // namespace orvanel::render
