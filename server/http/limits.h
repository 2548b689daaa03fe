// Every limit and time-out of the HTTP front end, in one place. Values that operators may change are
// defaults of a setting (see settings.h); the rest are fixed here.
#pragma once

#include <chrono>
#include <cstddef>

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

// Uploads with more pixels than this are refused (413) before their pixels are decoded: room for an
// 8K wallpaper (7680 x 4320, 33 MP) and a 36 MP camera photo, while one decode stays well under a
// second and a picture claiming 8192 x 8192 costs nothing.
inline constexpr long long kMaxImagePixels = 40'000'000;

// Scans of a progressive JPEG, counted before decoding (422 above): libjpeg's standard progression
// uses 10 (6 for grey), optimising encoders a few dozen; each scan is another pass over the
// picture's coefficients, so a file of thousands of tiny scans keeps a decoder busy for a minute.
inline constexpr int kMaxJpegScans = 100;

// Memory one JPEG decode may take (422 above). A progressive JPEG keeps all its coefficients while
// it decodes, two bytes per sample: 40 MP at 4:2:0 needs 120 MiB; 4:4:4 at 40 MP (240 MiB) is refused.
inline constexpr long kMaxDecodeBytes = 160L * 1024 * 1024;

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

// Fair use, per client address (see api/clientaddress.h). Generation jobs queued or processing for
// one client (--max-jobs-per-client; 429 above): a user waits for one picture at a time, so 8
// leaves room for retries and several windows while no client can fill the queue for the others.
inline constexpr int kDefaultMaxJobsPerClient = 8;

// Generations and uploads one client may start a minute, also the burst (--client-rate; 429 with
// Retry-After beyond): a person choosing and sharing wallpapers starts a few a minute; 0 turns it off.
inline constexpr int kDefaultClientRatePerMinute = 30;

// Clients whose rate is remembered before those with a full bucket are forgotten: about 100 bytes
// each, so the table stays under 10 MB whatever the addresses.
inline constexpr std::size_t kMaxRateLimitedClients = 100'000;

// Jobs and private (never published) generated wallpapers older than this are deleted
// (--retain-private): a week to come back for a picture; published wallpapers stay.
inline constexpr auto kDefaultRetainPrivate = std::chrono::hours(24 * 7);

// How often the retention sweep runs; it also removes image files that no row references, once they
// are this old (younger ones may be an upload between its file and its row).
inline constexpr auto kRetentionSweepInterval = std::chrono::hours(1);
inline constexpr auto kOrphanFileAge = std::chrono::hours(1);

// Generation attempts: a job interrupted by a crash is retried until it has been started this often.
inline constexpr int kMaxJobAttempts = 3;

} // namespace orvanel::server::limits
