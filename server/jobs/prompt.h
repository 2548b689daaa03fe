// Turns a prompt into the design to draw: the app's template and its default prompt name a style, a
// color and an element exactly; free text contributes the choice names it mentions; whatever is
// still open is picked at random from the seed.
#pragma once

#include "store/store.h"

#include <cstdint>
#include <string_view>

namespace orvanel::server {

Design designFromPrompt(std::string_view prompt, std::uint64_t seed);

// "Fluid White Circles": how a design is named in the feed.
std::string designName(const Design& design);

} // namespace orvanel::server
