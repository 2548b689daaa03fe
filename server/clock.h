// Wall-clock time as stored and served: milliseconds since 1970.
#pragma once

#include <chrono>
#include <cstdint>

namespace orvanel::server {

inline std::int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace orvanel::server
