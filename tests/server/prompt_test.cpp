// Prompts become designs: the app's template and default prompt exactly, free text by its words.
#include "jobs/prompt.h"
#include "prompt_template.h"
#include "wallpaper_choices.h"

#include <gtest/gtest.h>

namespace orvanel::server {
namespace {

using choices::indexOf;
using choices::kColors;
using choices::kElements;
using choices::kStyles;
using prompt::compose;

// Builds the expected Design from choice names through indexOf. The fields run style, colour,
// element, seed.
Design design(std::string_view style, std::string_view color, std::string_view element, std::uint64_t seed) {
    return {indexOf(kStyles, style), indexOf(kColors, color), indexOf(kElements, element), seed};
}

TEST(DesignFromPrompt, ReadsTheAppsDefaultPrompt) {
    const std::string_view defaultPrompt = prompt::kDefaultPrompt;
    // Pins the app's default prompt length, so any edit to that text fails here before the parse
    // is checked.
    ASSERT_EQ(defaultPrompt.size(), 424u);
    EXPECT_EQ(designFromPrompt(defaultPrompt, 7), design("Fluid", "White", "Circles", 7));
}

// Varies one choice at a time with the other two fixed, so every name of every list must survive
// compose followed by designFromPrompt.
TEST(DesignFromPrompt, ReadsEveryChoiceOfTheTemplate) {
    for (auto style : kStyles)
        EXPECT_EQ(designFromPrompt(compose(style, "Rainbow", "Brush Strokes"), 1),
                  design(style, "Rainbow", "Brush Strokes", 1));
    for (auto color : kColors)
        EXPECT_EQ(designFromPrompt(compose("Neon", color, "Cloud Forms"), 1),
                  design("Neon", color, "Cloud Forms", 1));
    for (auto element : kElements)
        EXPECT_EQ(designFromPrompt(compose("Retro", "Black", element), 1),
                  design("Retro", "Black", element, 1));
}

TEST(DesignFromPrompt, FreeTextUsesTheChoiceWordsItContains) {
    // Case and singular forms count; the first mention wins; "blurry" and "reds" are other words.
    EXPECT_EQ(designFromPrompt("a NEON spiral over purple, then some blue marble", 3),
              design("Neon", "Purple", "Spirals", 3));
    const auto partly = designFromPrompt("blurry reds with hearts", 3);
    // Only the element is pinned, since "blurry" and "reds" name no choice and those picks are
    // left to the seed.
    EXPECT_EQ(partly.element, indexOf(kElements, "Hearts"));
}

TEST(DesignFromPrompt, OpenChoicesFollowTheSeed) {
    // Choices no word names come from the seed alone. The same seed gives the same design whatever
    // the text, while seeds 1 to 9 must not all agree and must stay in range.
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
    // "Shiny" names no style, so the prompt is read by its words and colour and element still come
    // out. The style is left unchecked.
    const auto read = designFromPrompt(compose("Shiny", "Teal", "Waves"), 5);
    EXPECT_EQ(read.color, indexOf(kColors, "Teal"));
    EXPECT_EQ(read.element, indexOf(kElements, "Waves"));
}

TEST(DesignName, JoinsTheThreeChoices) {
    // The three names are joined with single spaces, in the order style, colour, element.
    EXPECT_EQ(designName(design("Fluid", "White", "Brush Strokes", 0)), "Fluid White Brush Strokes");
}

} // namespace
} // namespace orvanel::server
