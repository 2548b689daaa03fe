// The 41 elements as signed distance functions in a unit frame (the shape fits the unit disc,
// y points down), so every style can fill, stroke, glow, emboss or tile them.
#pragma once

#include "geometry.h"

namespace orvanel::render {

struct ShapeSample {
    float distance; // negative inside
    float shade;    // 0..1: the face or facet a point lies on, for shapes with depth; 0.5 when flat
};

ShapeSample elementShape(int element, Vec2 p);

// One placed element: centre and radius in layout units, rotation in radians.
struct Motif {
    Motif(int element, Vec2 centre, float radius, float angle)
        : element(element), centre(centre), radius(radius), undo{std::cos(-angle), std::sin(-angle)} {}

    int element;
    Vec2 centre;
    float radius;

    // The shape at layout position p, its distance in layout units.
    ShapeSample at(Vec2 p) const {
        const Vec2 d = p - centre;
        // Far from the disc every shape is empty: a cheap bound instead of the shape.
        if (dot(d, d) > 2.56f * radius * radius)
            return {length(d) - 1.05f * radius, 0.5f};
        const Vec2 local{undo.x * d.x - undo.y * d.y, undo.y * d.x + undo.x * d.y};
        ShapeSample s = elementShape(element, local * (1.f / radius));
        s.distance *= radius;
        return s;
    }

  private:
    Vec2 undo; // cosine and sine of the inverse rotation, worked out once
};

} // namespace orvanel::render
