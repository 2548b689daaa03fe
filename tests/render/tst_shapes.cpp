// The elements' distance functions, which every style fills, strokes, glows or tiles from.
#include "shapes.h"
#include "wallpaper_choices.h"

#include <cmath>
#include <gtest/gtest.h>
#include <sstream>

using namespace orvanel::render;

// A jump in the distance shows as a hard edge wherever a style draws a glow, an outline or a bevel from
// it (a scatter's halo cut square along the cells it was measured in, say). Where a glow reaches outside
// the outline, and a bevel inside it, neighbouring samples must differ by little more than their spacing.
// The slack lets a distance that is only a close bound, or steep near a coil's centre or a fine tip,
// pass; the spacing is fine enough that a seam of a fiftieth of the element's radius does not.
TEST(ElementShapes, DistanceHasNoJumps) {
    constexpr float kStep = 0.005f, kReach = ShapeGrid::kReach, kSlack = 3.5f, kGlowReach = 0.25f,
                    kBevelReach = 0.1f;
    std::ostringstream failures;
    for (int element = 0; element < int(orvanel::choices::kElements.size()); ++element) {
        float worst = 0;
        Vec2 where{};
        for (float y = -kReach; y < kReach; y += kStep)
            for (float x = -kReach; x < kReach; x += kStep) {
                const float d = elementShape(element, {x, y}).distance;
                for (const Vec2 next : {Vec2{x + kStep, y}, Vec2{x, y + kStep}}) {
                    const float other = elementShape(element, next).distance;
                    const float jump = std::abs(other - d);
                    const bool shows = std::min(d, other) < kGlowReach && std::max(d, other) > -kBevelReach;
                    if (shows && jump > worst) {
                        worst = jump;
                        where = {x, y};
                    }
                }
            }
        if (worst > kSlack * kStep)
            failures << "  element " << element << ": a step of " << worst / kStep << " spacings at ("
                     << where.x << ", " << where.y << ")\n";
    }
    EXPECT_TRUE(failures.str().empty()) << failures.str();
}
