/*
 * Records byte arrivals in time-stamped buckets and decides, from times the caller supplies,
 * whether the last window moved fewer bytes than the per-second floor scaled to that window.
 */
#include "http/transferrate.h"

namespace orvanel::server {

// Floor per window: 100 bytes per second over a 5 s window gives 500 bytes; any fraction
// truncates.
TransferRate::TransferRate(std::size_t minBytesPerSecond, Clock::duration window)
    : minBytesPerWindow_(
          std::size_t(double(minBytesPerSecond) * std::chrono::duration<double>(window).count())),
      window_(window) {}

void TransferRate::start(Clock::time_point now) {
    started_ = now;
    arrivals_.clear();
}

void TransferRate::add(std::size_t bytes, Clock::time_point now) {
    while (!arrivals_.empty() && arrivals_.front().at <= now - window_)
        arrivals_.pop_front();
    // A read within window/16 of the last entry joins it.
    if (!arrivals_.empty() && now - arrivals_.back().at < window_ / kSlots) {
        arrivals_.back().at = now;
        arrivals_.back().bytes += bytes;
    } else {
        arrivals_.push_back({now, bytes});
    }
}

bool TransferRate::tooSlow(Clock::time_point now) const {
    if (now - started_ < window_)
        return false;
    std::size_t moved = 0;
    for (const auto& arrival : arrivals_)
        if (arrival.at > now - window_)
            moved += arrival.bytes;
    return moved < minBytesPerWindow_;
}

} // namespace orvanel::server
