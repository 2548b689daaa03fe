/*
 * Maps a prompt to a Design: first an exact parse of the template sentence, whose lead strings
 * must appear in order; failing that, whole-word mentions in lower-cased text; failing that, per
 * list, a draw from a generator seeded by the caller. designName turns the indices back into
 * words.
 */
#include "prompt.h"

#include "prompt_template.h"
#include "text.h"
#include "wallpaper_choices.h"

#include <cctype>
#include <optional>
#include <random>

namespace orvanel::server {
namespace {

// Returns the text between lead, searched from at, and the next end; on success at moves to that
// end, so the next call can use end as its lead.
std::optional<std::string_view> between(std::string_view text, std::size_t& at, std::string_view lead,
                                        std::string_view end) {
    const auto start = text.find(lead, at);
    if (start == std::string_view::npos)
        return std::nullopt;
    const auto valueStart = start + lead.size();
    const auto valueEnd = text.find(end, valueStart);
    if (valueEnd == std::string_view::npos)
        return std::nullopt;
    at = valueEnd;
    return text.substr(valueStart, valueEnd - valueStart);
}

// The design the template sentence names, or none when the prompt lacks it or names an unknown choice.
std::optional<Design> fromTemplate(std::string_view prompt) {
    std::size_t at = 0;
    const auto style = between(prompt, at, prompt::kStyleLead, prompt::kColorLead);
    const auto color = style ? between(prompt, at, prompt::kColorLead, prompt::kElementLead) : std::nullopt;
    const auto element =
        color ? between(prompt, at, prompt::kElementLead, prompt::kElementEnd) : std::nullopt;
    // Element is searched only after style and color were found, so one check covers all three.
    if (!element)
        return std::nullopt;
    Design design{choices::indexOf(choices::kStyles, *style), choices::indexOf(choices::kColors, *color),
                  choices::indexOf(choices::kElements, *element), 0};
    // A negative index means the name is not in its list, so designFromPrompt falls back to the
    // free-text path.
    if (design.style < 0 || design.color < 0 || design.element < 0)
        return std::nullopt;
    return design;
}

bool isWordCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

// Index of the first choice (in the order the text mentions them) found as a whole word, or -1.
// Plural choices also match their singular ("circle").
template <std::size_t N> int mentioned(const std::string& text, const std::array<std::string_view, N>& list) {
    std::size_t best = std::string::npos;
    int found = -1;
    for (std::size_t i = 0; i < N; ++i) {
        std::string name = lowerCase(list[i]);
        for (int form = 0; form < 2; ++form) {
            // Every occurrence is tested, as an early one may sit inside a longer word while a
            // later one stands alone.
            for (auto at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
                const auto after = at + name.size();
                const bool whole = (at == 0 || !isWordCharacter(text[at - 1])) &&
                                   (after >= text.size() || !isWordCharacter(text[after]));
                // Keeps the earliest position over all choices; on a tie the lower index wins, as
                // the comparison is strict.
                if (whole && at < best) {
                    best = at;
                    found = static_cast<int>(i);
                }
            }
            // The second pass searches the name minus its final s; names shorter than two
            // characters or not ending in s get only one pass.
            if (name.size() < 2 || name.back() != 's')
                break;
            name.pop_back();
        }
    }
    return found;
}

} // namespace

Design designFromPrompt(std::string_view prompt, std::uint64_t seed) {
    if (auto design = fromTemplate(prompt)) {
        design->seed = seed;
        return *design;
    }
    const std::string text = lowerCase(prompt);
    std::mt19937_64 random(seed);
    auto pick = [&](int found, std::size_t count) {
        const auto randomPick = static_cast<int>(random() % count); // drawn always, so picks stay stable
        return found >= 0 ? found : randomPick;
    };
    Design design;
    // If only a color is mentioned, style and element take the first and third draws while the
    // second draw is discarded.
    design.style = pick(mentioned(text, choices::kStyles), choices::kStyles.size());
    design.color = pick(mentioned(text, choices::kColors), choices::kColors.size());
    design.element = pick(mentioned(text, choices::kElements), choices::kElements.size());
    design.seed = seed;
    return design;
}

std::string designName(const Design& design) {
    // at() throws std::out_of_range for an index outside its list.
    return std::string(choices::kStyles.at(static_cast<std::size_t>(design.style))) + " " +
           std::string(choices::kColors.at(static_cast<std::size_t>(design.color))) + " " +
           std::string(choices::kElements.at(static_cast<std::size_t>(design.element)));
}

} // namespace orvanel::server
