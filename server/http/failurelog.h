// Server-side I/O failures (accept, read, write) on stderr, each with its cause, at most one line per
// kind and interval: a storm of failures costs one line a second, not a disk full of log.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace orvanel::server {

// Admits one event per interval and counts the others. Pure: the caller passes the time.
class LogThrottle {
  public:
    using Clock = std::chrono::steady_clock;
    explicit LogThrottle(Clock::duration interval) : interval_(interval) {}

    // True when this event may be written now; suppressed() then tells how many were held back since
    // the last admitted one.
    bool admit(Clock::time_point now);
    std::uint64_t suppressed() const { return reported_; }

  private:
    Clock::duration interval_;
    bool any_ = false;
    Clock::time_point last_{};
    std::uint64_t held_ = 0;
    std::uint64_t reported_ = 0;
};

class FailureLog {
  public:
    enum class Kind { accept, read, write };
    using Sink = std::function<void(const std::string& line)>;
    using Now = std::function<LogThrottle::Clock::time_point()>;

    // By default, lines go to stderr and the time is the steady clock's.
    FailureLog();
    FailureLog(Sink sink, Now now);

    // Thread-safe.
    void report(Kind kind, std::string_view cause);

  private:
    Sink sink_;
    Now now_;
    std::mutex mutex_;
    std::array<LogThrottle, 3> throttles_;
};

} // namespace orvanel::server
