/*
 * Keeps one token bucket per client key under a single mutex. take refills a bucket by elapsed
 * time, then either spends a token or reports the wait, and it prunes full buckets once the table
 * reaches its cap. tooManyRequests turns such a wait into a 429.
 */
#include "api/fairuse.h"

#include "http/limits.h"
#include "http/message.h"

#include <algorithm>
#include <cmath>

namespace orvanel::server {

ClientRateLimit::ClientRateLimit(int perMinute, Clock clock)
    : perMinute_(perMinute), clock_(std::move(clock)) {}

std::optional<std::int64_t> ClientRateLimit::take(const std::string& client) {
    if (perMinute_ <= 0)
        return std::nullopt;
    const double msPerToken = 60000.0 / perMinute_;
    const auto now = clock_();
    std::lock_guard lock(mutex_);
    if (buckets_.size() >= limits::kMaxRateLimitedClients)
        forgetFullBuckets(now);
    // A client seen for the first time starts with a full bucket.
    auto& state = buckets_.try_emplace(client, Bucket{double(perMinute_), now}).first->second;
    // Refill is lazy: elapsed ms divided by msPerToken, capped at perMinute. Example: perMinute 30
    // gives 2000 ms per token, and with 0.25 tokens left the wait is ceil(0.75 × 2000) = 1500 ms.
    state.tokens = std::min<double>(perMinute_, state.tokens + double(now - state.updatedMs) / msPerToken);
    state.updatedMs = now;
    if (state.tokens >= 1) {
        state.tokens -= 1;
        return std::nullopt;
    }
    return static_cast<std::int64_t>(std::ceil((1 - state.tokens) * msPerToken));
}

// A full bucket is the same as none, so it can go; this keeps the table to clients active lately.
void ClientRateLimit::forgetFullBuckets(std::int64_t nowMs) {
    const double msPerToken = 60000.0 / perMinute_;
    std::erase_if(buckets_, [&](const auto& entry) {
        return entry.second.tokens + double(nowMs - entry.second.updatedMs) / msPerToken >= perMinute_;
    });
}

} // namespace orvanel::server

namespace orvanel::server {

Response tooManyRequests(std::int64_t retryAfterMs, const std::string& message) {
    // Rounds up to whole seconds with a floor of 1, so 1500 ms gives 2 and 0 ms gives 1.
    const auto seconds = std::to_string(std::max<std::int64_t>(1, (retryAfterMs + 999) / 1000));
    return Response::error(429, "Too many requests", message + " Try again in " + seconds + " seconds.")
        .withHeader("Retry-After", seconds);
}

} // namespace orvanel::server
