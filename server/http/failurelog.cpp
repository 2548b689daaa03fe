/*
 * Keeps one LogThrottle per Kind, indexed by the enum's value and guarded by a single mutex.
 * report() decides admission and builds the line under the lock, then hands it to the sink.
 */
#include "http/failurelog.h"

#include "http/limits.h"

#include <cstdio>

namespace orvanel::server {

// The first event is always admitted. With a 1 s interval and events at 0, 0.3, 0.6 and 1.2 s, the
// events at 0.3 and 0.6 s are held back, and the one at 1.2 s is admitted with suppressed() equal
// to 2.
bool LogThrottle::admit(Clock::time_point now) {
    if (any_ && now - last_ < interval_) {
        ++held_;
        return false;
    }
    any_ = true;
    last_ = now;
    reported_ = held_;
    held_ = 0;
    return true;
}

FailureLog::FailureLog()
    : FailureLog([](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); },
                 [] { return LogThrottle::Clock::now(); }) {}

FailureLog::FailureLog(Sink sink, Now now)
    : sink_(std::move(sink)), now_(std::move(now)), throttles_{LogThrottle(limits::kFailureLogInterval),
                                                               LogThrottle(limits::kFailureLogInterval),
                                                               LogThrottle(limits::kFailureLogInterval)} {}

void FailureLog::report(Kind kind, std::string_view cause) {
    // The order of these names must match the order of the Kind enumerators.
    static constexpr std::array<const char*, 3> kNames = {"accept", "read", "write"};
    std::string line;
    {
        std::lock_guard lock(mutex_);
        auto& throttle = throttles_[std::size_t(kind)];
        if (!throttle.admit(now_()))
            return;
        line = std::string("http ") + kNames[std::size_t(kind)] + " failed: " + std::string(cause);
        if (throttle.suppressed() > 0)
            line += " (" + std::to_string(throttle.suppressed()) + " more not shown)";
    }
    // The sink runs outside the lock, so a slow write to stderr does not block other reporters.
    sink_(line);
}

} // namespace orvanel::server
