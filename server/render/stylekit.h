// What every style paints with: the scene (choices, palette, seeded randomness) and helpers for
// placing and compositing elements.
#pragma once

#include "canvas.h"
#include "color.h"
#include "noise.h"
#include "renderer.h"
#include "shapes.h"

#include <vector>

namespace orvanel::render {

struct Scene {
    Scene(const WallpaperParams& params, Canvas& canvas);

    const WallpaperParams& params;
    Canvas& canvas;
    Palette palette;
    Rng rng;
    std::uint32_t noiseSeed;

    // 0 on a portrait frame, 1 on a landscape one, blended between 4:5 and 5:4.
    float landscape;

    Vec2 extent() const { return canvas.extent; }
    // The shorter side in layout units: what elements are sized by.
    float shortSide() const { return std::min(extent().x, extent().y); }
    // On a phone 0 in the top fifth (kept calm for the clock), rising to 1 below it; 1 on a desktop.
    float calm(Vec2 p) const {
        return mixf(smoothstep(0.12f * extent().y, 0.27f * extent().y, p.y), 1.f, landscape);
    }
    // A point for the picture's focus: below the clock and a little off centre on a phone, centre-left
    // on a desktop.
    Vec2 focus();
    // One large element at the focus, radius a share of the shorter side, whole inside the frame.
    Motif hero(float radius);
    // The same element placed, its shape left unprecomputed: for painters that read it only on coarse
    // fields, where a fine grid would cost more than it saves.
    Motif placedHero(float radius);
    // m with its shape worked out once on a grid when the frame is large enough for that to pay.
    Motif precomputed(Motif m) const;
    // Light on the ground, as on a mottled backdrop: broad from a seeded side, a soft pool at a seeded
    // spot and slow unevenness, worked out on a coarse grid.
    struct Light {
        Vec2 direction; // towards the light
        Field<float> field;
        // 0 in the shade, 1 where the light is strongest.
        float at(Vec2 p) const { return field.sample(p); }
    };
    Light light();
    // m moved, and shrunk if need be, so that it lies whole inside the frame with a margin and clear of
    // the clock.
    Motif keepInFrame(Motif m) const;
    // count elements below the clock, radii (shares of the shorter side) on a power law between
    // minRadius and maxRadius.
    std::vector<Motif> scatter(int count, float minRadius, float maxRadius);
};

// Coverage of a shape edge at distance d (layout units), anti-aliased over softPx pixels.
inline float coverage(float d, const Canvas& canvas, float softPx = 1.f) {
    return clamp01(0.5f - d * canvas.unitPx / softPx);
}

// Light from a shape's outline: a thin hot core and a two-scale exponential halo.
inline float glowAround(float distance, float core, float nearReach, float farReach) {
    const float d = std::max(0.f, std::abs(distance) - core);
    return 0.7f * std::exp(-d / nearReach) + 0.35f * std::exp(-d / farReach);
}

// Calls paint(index, sample, position, current color) -> new color for each pixel near each motif
// (within margin layout units of its disc), in list order. Rows are split across threads.
template <typename Paint>
void drawMotifs(Canvas& canvas, const std::vector<Motif>& motifs, float margin, Paint paint) {
    parallelRows(canvas.threads, canvas.height, [&](int y0, int y1) {
        for (std::size_t i = 0; i < motifs.size(); ++i) {
            const Motif& m = motifs[i];
            const float reach = (m.radius * 1.15f + margin) * canvas.unitPx;
            const int top = std::max(y0, int(m.centre.y * canvas.unitPx - reach));
            const int bottom = std::min(y1, int(m.centre.y * canvas.unitPx + reach) + 1);
            const int left = std::max(0, int(m.centre.x * canvas.unitPx - reach));
            const int right = std::min(canvas.width, int(m.centre.x * canvas.unitPx + reach) + 1);
            for (int y = top; y < bottom; ++y) {
                const float py = canvas.rowY(y);
                Rgb* row = &canvas.at(0, y);
                for (int x = left; x < right; ++x) {
                    const Vec2 p{canvas.columnX[std::size_t(x)], py};
                    row[x] = paint(int(i), m.at(p), p, row[x]);
                }
            }
        }
    });
}

// The element's shape on a grid of cellsPerUnit cells per unit of its frame (see ShapeGrid).
ShapeGrid shapeGrid(int element, float cellsPerUnit, int threads);

// Minimum distance to any of the motifs, and the sample of the nearest.
ShapeSample nearest(const std::vector<Motif>& motifs, Vec2 p);

// Colours worked out once per square block of `size` layout units, for styles built of blocks.
struct BlockGrid {
    int columns, rows;
    float size;
    std::vector<Rgb> colors;

    Rgb at(Vec2 p) const {
        return colors[std::size_t(std::min(rows - 1, int(p.y / size))) * columns +
                      std::size_t(std::min(columns - 1, int(p.x / size)))];
    }
};

// cell(column, row, centre) gives each block's colour; rows are split across threads.
template <typename Cell> BlockGrid makeBlocks(const Canvas& canvas, float size, Cell cell) {
    BlockGrid grid{
        int(std::ceil(canvas.extent.x / size)) + 1, int(std::ceil(canvas.extent.y / size)) + 1, size, {}};
    grid.colors.resize(std::size_t(grid.columns) * grid.rows);
    parallelRows(canvas.threads, grid.rows, [&](int y0, int y1) {
        for (int by = y0; by < y1; ++by)
            for (int bx = 0; bx < grid.columns; ++bx)
                grid.colors[std::size_t(by) * grid.columns + bx] =
                    cell(bx, by, Vec2{(float(bx) + 0.5f) * size, (float(by) + 0.5f) * size});
    });
    return grid;
}

struct StyleTraits {
    bool fullChroma; // thin coloured edges that 4:2:0 chroma would smear
    float grain;     // film grain amplitude in 8-bit steps
    float vignette;  // darkening at the corners, 0..1
    // How far a Rainbow wallpaper's finish sweeps the hues across the frame, as a share of the full
    // sweep: styles built of flat planes take less, so a plane stays one color rather than a gradient.
    float rainbowSweep = 1;
};

void paintStyle(Scene& scene);
StyleTraits styleTraits(int style);

} // namespace orvanel::render
