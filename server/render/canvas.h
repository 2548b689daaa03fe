// The float frame the styles paint into, and the row-parallel loops they paint with. Work is split by
// rows and every pixel depends only on its inputs, so the bytes do not depend on the thread count.
#pragma once

#include "color.h"
#include "framememory.h"
#include "geometry.h"

#include <functional>
#include <vector>

namespace orvanel::render {

// Runs body(y0, y1) over [0, rows) split into contiguous bands, on `threads` threads in all.
void parallelRows(int threads, int rows, const std::function<void(int y0, int y1)>& body);

// The frame designs are drawn for: a 1080 x 1920 phone, whose shorter side is one layout unit. Every
// frame keeps that frame's diagonal in layout units, so fields and patterns scale with the diagonal and a
// design keeps its grain at any size and aspect; elements are sized from the shorter side instead.
inline constexpr float kReferenceUnitPx = 1080.f;
inline const float kReferenceDiagonal = std::hypot(1.f, 16.f / 9.f);

struct Canvas {
    Canvas(int width, int height, int threads);

    int width, height, threads;
    float unitPx;               // pixels per layout unit
    Vec2 extent;                // the frame in layout units
    FrameArray<Rgb> pixels;     // starts black
    std::vector<float> columnX; // layout x of each column's pixel centres, worked out once

    // Pixels per layout unit for fine detail (stars, scanlines, fibres, specks): the frame's own up to
    // the reference size, so detail never falls below a pixel, and the reference's above it, so detail
    // keeps its size in the design on larger frames.
    float detailUnitPx() const { return std::min(unitPx, kReferenceUnitPx); }

    Rgb& at(int x, int y) { return pixels[std::size_t(y) * width + x]; }
    Rgb at(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
    // Layout position of a pixel's centre; also for pixels past the edges, as grids of nodes reach there.
    Vec2 point(int x, int y) const { return {(float(x) + 0.5f) / unitPx, rowY(y)}; }
    float rowY(int y) const { return (float(y) + 0.5f) / unitPx; }
    // Bilinear sample at a layout position, clamped to the edge.
    Rgb sample(Vec2 p) const;

    // Sets every pixel to shade(layout position).
    template <typename Shade> void fill(Shade shade) {
        apply([&](Vec2 p, Rgb) { return shade(p); });
    }
    // Replaces every pixel with shade(layout position, current color).
    template <typename Shade> void apply(Shade shade) {
        parallelRows(threads, height, [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y) {
                const float py = rowY(y);
                Rgb* row = &at(0, y);
                for (int x = 0; x < width; ++x)
                    row[x] = shade(Vec2{columnX[std::size_t(x)], py}, row[x]);
            }
        });
    }
};

// A grid of values at a reduced resolution, sampled smoothly: for fields too costly per pixel.
template <typename T> struct Field {
    int width = 0, height = 0;
    float unitPx = 1; // field cells per layout unit
    std::vector<T> values;

    T sample(Vec2 p) const { return blend(step(p.x, width), step(p.y, height)); }

    // Where a coordinate falls between two cells (of `cells` along its axis), clamped to the field.
    struct Step {
        int low, high;
        float t;
    };
    Step step(float coordinate, int cells) const {
        const float f = coordinate * unitPx - 0.5f, f0 = floorOf(f);
        const int i = int(f0);
        return {std::clamp(i, 0, cells - 1), std::clamp(i + 1, 0, cells - 1), f - f0};
    }
    // Each column's step on this canvas, worked out once for painting row by row.
    std::vector<Step> columnSteps(const Canvas& canvas) const {
        std::vector<Step> columns(std::size_t(canvas.width));
        for (int x = 0; x < canvas.width; ++x)
            columns[std::size_t(x)] = step(canvas.columnX[std::size_t(x)], width);
        return columns;
    }
    // This row's step.
    Step rowStep(const Canvas& canvas, int y) const { return step(canvas.rowY(y), height); }
    T blend(Step x, Step y) const {
        const T top = lerp(values[std::size_t(y.low) * width + x.low],
                           values[std::size_t(y.low) * width + x.high], x.t);
        const T bottom = lerp(values[std::size_t(y.high) * width + x.low],
                              values[std::size_t(y.high) * width + x.high], x.t);
        return lerp(top, bottom, y.t);
    }

  private:
    static float lerp(float a, float b, float t) { return a + (b - a) * t; }
    static Rgb lerp(Rgb a, Rgb b, float t) { return mix(a, b, t); }
    static Vec2 lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
    template <typename Plain>
    static Plain lerp(const Plain& a, const Plain& b, float t) { // any struct of floats
        static_assert(sizeof(Plain) % sizeof(float) == 0);
        Plain out = a;
        auto* o = reinterpret_cast<float*>(&out);
        const auto* x = reinterpret_cast<const float*>(&a);
        const auto* y = reinterpret_cast<const float*>(&b);
        for (std::size_t i = 0; i < sizeof(Plain) / sizeof(float); ++i)
            o[i] = x[i] + (y[i] - x[i]) * t;
        return out;
    }
};

// Fills the canvas with field.sample at every pixel, each column's and row's step worked out once.
template <typename T> void fillFrom(Canvas& canvas, const Field<T>& field) {
    const auto columns = field.columnSteps(canvas);
    parallelRows(canvas.threads, canvas.height, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const auto row = field.rowStep(canvas, y);
            Rgb* out = &canvas.at(0, y);
            for (int x = 0; x < canvas.width; ++x)
                out[x] = field.blend(columns[std::size_t(x)], row);
        }
    });
}

// Pixels per field cell for a field drawn with cells of `factor` pixels on the reference frame: on larger
// frames the same cells in layout units, so they cost no more field samples than the reference.
inline int fieldFactor(const Canvas& canvas, int factor) {
    return std::max(factor, int(std::lround(float(factor) * canvas.unitPx / kReferenceUnitPx)));
}

// Evaluates fn over the canvas's frame with cells of `factor` pixels at the reference size.
template <typename T, typename Fn> Field<T> makeField(const Canvas& canvas, int referenceFactor, Fn fn) {
    const int factor = fieldFactor(canvas, referenceFactor);
    Field<T> field;
    field.width = (canvas.width + factor - 1) / factor + 1;
    field.height = (canvas.height + factor - 1) / factor + 1;
    field.unitPx = canvas.unitPx / float(factor);
    field.values.resize(std::size_t(field.width) * field.height);
    parallelRows(canvas.threads, field.height, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < field.width; ++x)
                field.values[std::size_t(y) * field.width + x] =
                    fn({(float(x) + 0.5f) / field.unitPx, (float(y) + 0.5f) / field.unitPx});
    });
    return field;
}

// Approximates a Gaussian blur of the given radius (pixels) with three box passes.
void blur(std::vector<Rgb>& pixels, int width, int height, float radius, int threads);

// Three box passes of `box` cells each way over a grid of floats: close to a Gaussian at a box's cost.
void boxBlur(std::vector<float>& values, int width, int height, int box, int threads);

// Blurs a canvas with cells of `factor` pixels at the reference size and writes the result back (wide
// blurs are costly).
void blurReduced(Canvas& canvas, int referenceFactor, float radius);

} // namespace orvanel::render
