// Every limit and time-out of the HTTP front end, in one place. Values that operators may change are
// defaults of a setting (see settings.h); the rest are fixed here.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace orvanel::server::limits {

using namespace std::chrono_literals;

// Request line plus headers. Browsers and the app send well under 2 KiB; 16 KiB leaves room for long
// cookies set by proxies in front of us while keeping a slow-loris head small.
inline constexpr std::size_t kMaxHeadBytes = 16 * 1024;

// JSON request bodies carry one short member (a prompt of at most 4,000 characters or an address).
inline constexpr std::size_t kMaxJsonBodyBytes = 64 * 1024;

// Default for the upload size setting: a 1080 x 1920 PNG is 2 to 6 MiB; phone photos reach 15 MiB.
inline constexpr std::size_t kDefaultMaxUploadBytes = 25 * 1024 * 1024;

// Uploads larger than this in either dimension are refused before their pixels are decoded.
inline constexpr int kMaxImageDimension = 8192;

// Prompt length in characters (code points).
inline constexpr std::size_t kMaxPromptChars = 4000;

// Time to receive one whole request once its first byte arrived (a 25 MiB upload at 1 MiB/s fits).
inline constexpr auto kReadTimeout = 30s;

// A keep-alive connection that sends nothing for this long is closed without an answer.
inline constexpr auto kIdleTimeout = 60s;

// Time to deliver one answer; a client that does not read is dropped.
inline constexpr auto kWriteTimeout = 30s;

// On SIGINT or SIGTERM requests in flight get this long to finish before the process stops anyway.
inline constexpr auto kShutdownDrain = 5s;

// Generation attempts: a job interrupted by a crash is retried until it has been started this often.
inline constexpr int kMaxJobAttempts = 3;

// Default for the job lease setting: a claimed job whose node has not renewed its lease for this long
// is taken over by another worker. Renders take seconds; renewals come three times per lease.
inline constexpr std::int64_t kDefaultJobLeaseMs = 30000;

// Connections one server keeps to PostgreSQL: I/O threads and render workers each hold one briefly,
// and the database's own limit (100 by default) is shared by every node.
inline constexpr int kDatabaseConnections = 8;

} // namespace orvanel::server::limits
