/*
 * Appends one line per request to a buffer owned by one thread. The buffer goes to stdout once it
 * reaches the batch size or when a short timer fires, whichever comes first.
 */
#include "http/requestlog.h"

#include "http/limits.h"

#include <algorithm>
#include <cstdio>

namespace orvanel::server {

void RequestLog::add(std::string_view method, std::string_view path, int status, std::size_t bytes,
                     double seconds) {
    char tail[64];
    const int length = std::snprintf(tail, sizeof tail, " %d %zu %.2fms\n", status, bytes, seconds * 1000);
    pending_.append(method.empty() ? "-" : method).append(" ").append(path.empty() ? "-" : path);
    // snprintf returns the length it wanted, so a truncated tail is cut to the 63 bytes in the
    // buffer, and an error to nothing.
    pending_.append(tail, std::size_t(std::clamp(length, 0, int(sizeof tail) - 1)));
    if (pending_.size() >= limits::kRequestLogBatchBytes)
        return flush();
    // Only one timer runs at a time, and lines added while it is armed go out with its flush.
    if (timerArmed_)
        return;
    timerArmed_ = true;
    timer_.expires_after(limits::kRequestLogDelay);
    timer_.async_wait([this](boost::system::error_code ec) {
        // Cleared first so the next add arms a new timer. A cancelled wait does not flush.
        timerArmed_ = false;
        if (!ec)
            flush();
    });
}

void RequestLog::flush() {
    if (pending_.empty())
        return;
    std::fwrite(pending_.data(), 1, pending_.size(), stdout);
    std::fflush(stdout);
    pending_.clear();
}

} // namespace orvanel::server
