// Composition at any frame size: the focal element is measured in the rendered pixels of styles that
// draw it plainly (Neon's bright tube on a dark ground, Minimalist's light figure on Black) on
// frames from 9:21 portrait to 32:9 landscape.
#include "imagemeasures.h"
#include "renderer.h"
#include "wallpaper_choices.h"

#include <gtest/gtest.h>
#include <sstream>

namespace orvanel::render::test {
namespace {

struct Figure {
    const char* style;
    const char* color;
    double low, high; // the luma band the element's pixels fall in
};

struct Frame {
    int width, height;
};

std::string describe(const Region& r) {
    std::ostringstream out;
    out << "box x " << r.left << ".." << r.right << ", y " << r.top << ".." << r.bottom << " (" << r.pixels
        << " pixels)";
    return out.str();
}

TEST(Composition, TheElementStaysWholeAndSizedByTheShorterSideOnEveryFrame) {
    const Figure figures[] = {{"Neon", "Blue", 200, 255}, {"Minimalist", "Black", 150, 255}};
    const Frame frames[] = {{360, 840}, {360, 640}, {480, 480}, {640, 360}, {840, 360}, {1280, 360}};
    for (const Figure& figure : figures)
        for (const Frame& frame : frames)
            for (std::uint64_t seed : {1, 2, 3, 4}) {
                const WallpaperParams params{choices::indexOf(choices::kStyles, figure.style),
                                             choices::indexOf(choices::kColors, figure.color),
                                             choices::indexOf(choices::kElements, "Hearts"),
                                             seed,
                                             frame.width,
                                             frame.height};
                const Region r = largestRegion(render(params), figure.low, figure.high);
                const int shorter = std::min(frame.width, frame.height);
                const int margin = shorter / 50;
                SCOPED_TRACE(std::string(figure.style) + " " + std::to_string(frame.width) + "x" +
                             std::to_string(frame.height) + " seed " + std::to_string(seed) + ": " +
                             describe(r));
                // Whole: clear of every edge by a margin.
                EXPECT_GE(r.left, margin);
                EXPECT_GE(r.top, margin);
                EXPECT_LT(r.right, frame.width - margin);
                EXPECT_LT(r.bottom, frame.height - margin);
                // Sized by the shorter side: neither a speck on a wide frame nor larger than the frame.
                const int extent = std::max(r.right - r.left, r.bottom - r.top) + 1;
                EXPECT_GE(extent, shorter * 3 / 10);
                EXPECT_LE(extent, shorter);
                const double centreX = 0.5 * (r.left + r.right) / frame.width;
                if (frame.width > frame.height) {
                    // A desktop's focus is centre-left.
                    EXPECT_LT(centreX, 0.5);
                    EXPECT_GT(centreX, 0.2);
                } else if (frame.height > frame.width) {
                    // A phone's clock, in the top fifth, stays clear.
                    EXPECT_GT(r.top, frame.height / 6);
                }
            }
}

} // namespace
} // namespace orvanel::render::test
