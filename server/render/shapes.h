// The 41 elements as signed distance functions in a unit frame (the shape fits the unit disc,
// y points down), so every style can fill, stroke, glow, emboss or tile them.
#pragma once

#include "geometry.h"

#include <memory>
#include <vector>

namespace orvanel::render {

struct ShapeSample {
    float distance; // negative inside
    float shade;    // 0..1: the face or facet a point lies on, for shapes with depth; 0.5 when flat
};

ShapeSample elementShape(int element, Vec2 p);

// An element's shape worked out once on a grid over its unit frame and sampled
// bilinearly: on large frames a large element covers millions of pixels, and the distance is smooth
// enough that a grid at the reference frame's density keeps its edges crisp.
struct ShapeGrid {
    static constexpr float kReach = 1.6f; // the grid spans [-kReach, kReach] on both axes: all a motif draws

    int cells = 0;     // per side; values holds (cells + 1)^2 corners
    float perUnit = 0; // cells per unit of the shape's frame
    std::vector<ShapeSample> values;

    Vec2 corner(int x, int y) const { return {float(x) / perUnit - kReach, float(y) / perUnit - kReach}; }
    // The shape at p, which must lie inside the grid.
    ShapeSample sample(Vec2 p) const {
        const float fx = (p.x + kReach) * perUnit, fy = (p.y + kReach) * perUnit;
        const int ix = std::min(int(fx), cells - 1), iy = std::min(int(fy), cells - 1);
        const float tx = fx - float(ix), ty = fy - float(iy);
        const ShapeSample* row = &values[std::size_t(iy) * std::size_t(cells + 1) + std::size_t(ix)];
        const ShapeSample* next = row + cells + 1;
        auto lerp = [](float a, float b, float t) { return a + (b - a) * t; };
        return {lerp(lerp(row[0].distance, row[1].distance, tx), lerp(next[0].distance, next[1].distance, tx),
                     ty),
                lerp(lerp(row[0].shade, row[1].shade, tx), lerp(next[0].shade, next[1].shade, tx), ty)};
    }
    bool covers(Vec2 p) const { return std::abs(p.x) < kReach && std::abs(p.y) < kReach; }
};

// One placed element: centre and radius in layout units, rotation in radians.
struct Motif {
    Motif(int element, Vec2 centre, float radius, float angle)
        : element(element), centre(centre), radius(radius), undo{std::cos(-angle), std::sin(-angle)} {}

    int element;
    Vec2 centre;
    float radius;
    std::shared_ptr<const ShapeGrid> grid; // the shape precomputed, when it pays

    // The shape at layout position p, its distance in layout units.
    ShapeSample at(Vec2 p) const {
        const Vec2 d = p - centre;
        const float far2 = dot(d, d);
        // Far from the disc every shape is empty: a cheap bound instead of the shape.
        if (far2 > kFar * kFar * radius * radius)
            return {farBound(far2), 0.5f};
        const Vec2 local{undo.x * d.x - undo.y * d.y, undo.y * d.x + undo.x * d.y};
        const Vec2 unit = local * (1.f / radius);
        ShapeSample s = grid && grid->covers(unit) ? grid->sample(unit) : elementShape(element, unit);
        s.distance *= radius;
        // Ease into the bound before it takes over, so glows and fields built on the distance show no
        // ring where the two meet.
        if (far2 > kBlend * kBlend * radius * radius)
            s.distance += (farBound(far2) - s.distance) * smoothstep(kBlend, kFar, std::sqrt(far2) / radius);
        return s;
    }

  private:
    static constexpr float kBlend = 1.2f, kFar = 1.6f; // radii: where the bound starts to blend in, and rules
    float farBound(float far2) const { return std::sqrt(far2) - 1.05f * radius; }

    Vec2 undo; // cosine and sine of the inverse rotation, worked out once
};

} // namespace orvanel::render
