// Prompts become designs: the app's template and default prompt exactly, free text by its words.
#include "jobs/prompt.h"
#include "wallpaper_choices.h"

#include <gtest/gtest.h>

namespace orvanel::server {
namespace {

using choices::indexOf;
using choices::kColors;
using choices::kElements;
using choices::kStyles;

std::string composed(std::string_view style, std::string_view color, std::string_view element) {
    return "Create a high resolution, edge-to-edge abstract wallpaper that's easy on the eyes. It should "
           "feature a " +
           std::string(style) + " design, using cool " + std::string(color) + " colors and ultra beautiful " +
           std::string(element) + ". It must be a 9:16 aspect ratio.";
}

Design design(std::string_view style, std::string_view color, std::string_view element, std::uint64_t seed) {
    return {indexOf(kStyles, style), indexOf(kColors, color), indexOf(kElements, element), seed};
}

TEST(DesignFromPrompt, ReadsTheAppsDefaultPrompt) {
    const std::string defaultPrompt = "Create an edge-to-edge abstract wallpaper that's easy on the eyes. It "
                                      "should feature a Fluid design, using "
                                      "cool White colors and ultra beautiful Circles. It must be high "
                                      "resolution, and a 9:16 aspect ratio. Please "
                                      "ensure the entire design fits within the 9:16 aspect ratio. It should "
                                      "also have a balanced compression to "
                                      "quality ratio, where the file size is reduced, but the user can't "
                                      "tell the difference in visual quality.";
    ASSERT_EQ(defaultPrompt.size(), 424u);
    EXPECT_EQ(designFromPrompt(defaultPrompt, 7), design("Fluid", "White", "Circles", 7));
}

TEST(DesignFromPrompt, ReadsEveryChoiceOfTheTemplate) {
    for (auto style : kStyles)
        EXPECT_EQ(designFromPrompt(composed(style, "Rainbow", "Brush Strokes"), 1),
                  design(style, "Rainbow", "Brush Strokes", 1));
    for (auto color : kColors)
        EXPECT_EQ(designFromPrompt(composed("Neon", color, "Cloud Forms"), 1),
                  design("Neon", color, "Cloud Forms", 1));
    for (auto element : kElements)
        EXPECT_EQ(designFromPrompt(composed("Retro", "Black", element), 1),
                  design("Retro", "Black", element, 1));
}

TEST(DesignFromPrompt, FreeTextUsesTheChoiceWordsItContains) {
    // Case and singular forms count; the first mention wins; "blurry" and "reds" are other words.
    EXPECT_EQ(designFromPrompt("a NEON spiral over purple, then some blue marble", 3),
              design("Neon", "Purple", "Spirals", 3));
    const auto partly = designFromPrompt("blurry reds with hearts", 3);
    EXPECT_EQ(partly.element, indexOf(kElements, "Hearts"));
}

TEST(DesignFromPrompt, OpenChoicesFollowTheSeed) {
    const auto picked = designFromPrompt("something nice", 42);
    EXPECT_EQ(designFromPrompt("something nice", 42), picked);
    EXPECT_EQ(designFromPrompt("something else", 42), picked); // the words play no part
    bool anyDiffers = false;
    for (std::uint64_t seed = 1; seed < 10; ++seed) {
        const auto other = designFromPrompt("something nice", seed);
        anyDiffers = anyDiffers || other.style != picked.style || other.color != picked.color ||
                     other.element != picked.element;
        EXPECT_LT(other.style, static_cast<int>(kStyles.size()));
        EXPECT_GE(other.style, 0);
    }
    EXPECT_TRUE(anyDiffers);
}

TEST(DesignFromPrompt, ATemplateWithAnUnknownNameFallsBackToItsWords) {
    const auto read = designFromPrompt(composed("Shiny", "Teal", "Waves"), 5);
    EXPECT_EQ(read.color, indexOf(kColors, "Teal"));
    EXPECT_EQ(read.element, indexOf(kElements, "Waves"));
}

TEST(DesignName, JoinsTheThreeChoices) {
    EXPECT_EQ(designName(design("Fluid", "White", "Brush Strokes", 0)), "Fluid White Brush Strokes");
}

} // namespace
} // namespace orvanel::server
