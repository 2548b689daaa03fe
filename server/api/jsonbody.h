// Reading the one string member of a small JSON request body.
#pragma once

#include "http/message.h"

#include <string>
#include <variant>

namespace orvanel::server {

// The member's value, or the 400 answer naming what is wrong (not JSON, not an object, the member
// missing or not a string).
std::variant<std::string, Response> stringMember(const std::string& body, const std::string& member);

} // namespace orvanel::server
