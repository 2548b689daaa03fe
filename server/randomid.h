// Unguessable identifiers for jobs and stored images.
#pragma once

#include <string>

namespace orvanel::server {

// 128 random bits from the system's entropy source, as 32 lower-case hex digits.
std::string randomHexId();

} // namespace orvanel::server
