// Fair use: each client (by address) may start generations and uploads at a steady rate with a
// burst, a token bucket per client. The queue's per-client job cap lives with the queue.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace orvanel::server {

class ClientRateLimit {
  public:
    using Clock = std::function<std::int64_t()>; // milliseconds, any epoch

    // Each client's bucket holds up to perMinute tokens and gains perMinute a minute; 0 means no limit.
    ClientRateLimit(int perMinute, Clock clock);

    // Takes a token from the client's bucket: none when it had one, else milliseconds until it will.
    std::optional<std::int64_t> take(const std::string& client);

  private:
    struct Bucket {
        double tokens;
        std::int64_t updatedMs;
    };
    void forgetFullBuckets(std::int64_t nowMs);

    const int perMinute_;
    Clock clock_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
};

} // namespace orvanel::server

namespace orvanel::server {

struct Response;

// 429 with Retry-After (whole seconds, at least 1) and the JSON error.
Response tooManyRequests(std::int64_t retryAfterMs, const std::string& message);

} // namespace orvanel::server
