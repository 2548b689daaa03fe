// The prompt the app composes from three choices, and the sentence in it that names them. The app
// composes prompts with it; the server reads the three choices back out of the same sentence.
#pragma once

#include <string>
#include <string_view>

namespace orvanel::prompt {

// The sentence naming the choices: ...feature a STYLE design, using cool COLOR colors and ultra
// beautiful ELEMENT. No choice contains a lead or the end mark, so each reads back unambiguously.
inline constexpr std::string_view kStyleLead = "feature a ";
inline constexpr std::string_view kColorLead = " design, using cool ";
inline constexpr std::string_view kElementLead = " colors and ultra beautiful ";
inline constexpr std::string_view kElementEnd = ".";

inline constexpr std::string_view kOpening =
    "Create a high resolution, edge-to-edge abstract wallpaper that's easy on the eyes. It should ";
inline constexpr std::string_view kClosing = " It must be a 9:16 aspect ratio.";

// The prompt of a Generate tap before any choice was made (the defaults Fluid, White, Circles in a
// longer wording); it names the choices with the same sentence.
inline constexpr std::string_view kDefaultPrompt =
    "Create an edge-to-edge abstract wallpaper that's easy on the eyes. It should feature a Fluid design, "
    "using cool White colors and ultra beautiful Circles. It must be high resolution, and a 9:16 aspect "
    "ratio. Please ensure the entire design fits within the 9:16 aspect ratio. It should also have a "
    "balanced compression to quality ratio, where the file size is reduced, but the user can't tell the "
    "difference in visual quality.";

inline std::string compose(std::string_view style, std::string_view color, std::string_view element) {
    std::string text;
    text.reserve(kOpening.size() + kStyleLead.size() + kColorLead.size() + kElementLead.size() +
                 kElementEnd.size() + kClosing.size() + style.size() + color.size() + element.size());
    for (std::string_view part :
         {kOpening, kStyleLead, style, kColorLead, color, kElementLead, element, kElementEnd, kClosing})
        text += part;
    return text;
}

} // namespace orvanel::prompt
