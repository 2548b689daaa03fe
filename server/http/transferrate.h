// The minimum transfer rate rule: from its start, a transfer must move at least a minimum number of
// bytes per second over every window of a given length. Slow but steady clients pass; a client that
// trickles bytes to hold a connection fails once a window has passed. Pure: the caller passes the time.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>

namespace orvanel::server {

class TransferRate {
  public:
    using Clock = std::chrono::steady_clock;

    TransferRate(std::size_t minBytesPerSecond, Clock::duration window);

    void start(Clock::time_point now);
    void add(std::size_t bytes, Clock::time_point now);
    // True once a whole window has passed since start() and the last window moved too few bytes.
    bool tooSlow(Clock::time_point now) const;

  private:
    // Arrivals close together are kept as one, stamped with the latest (in the client's favour), so
    // a window holds at most about kSlots entries however small the reads are.
    static constexpr int kSlots = 16;
    struct Arrival {
        Clock::time_point at;
        std::size_t bytes;
    };

    std::size_t minBytesPerWindow_;
    Clock::duration window_;
    Clock::time_point started_;
    std::deque<Arrival> arrivals_;
};

} // namespace orvanel::server
