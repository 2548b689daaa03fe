// Every limit and time-out of orvanel-server, in one place, each with its reason. A value that
// operators may change is the default of a setting: its comment names the flag (every flag also has
// an ORVANEL_* variable, see settings.cpp), and the setting's bounds are here too, so that no setting
// asks for more than the other limits can serve.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace orvanel::server::limits {

using namespace std::chrono_literals;

// ---- Requests ----

// Request line plus headers. Browsers and the app send well under 2 KiB; 16 KiB leaves room for long
// cookies set by proxies in front of us while keeping a slow-loris head small. Over it: 431.
inline constexpr std::size_t kMaxHeadBytes = 16 * 1024;

// JSON request bodies carry one short member (a prompt of at most 4,000 characters or an address).
// Over it: 413.
inline constexpr std::size_t kMaxJsonBodyBytes = 64 * 1024;

// Upload body (--max-upload-bytes): a 1080 x 1920 PNG is 2 to 6 MiB; phone photos reach 15 MiB.
// Over it: 413. The body is held in memory while it is checked, so the setting stops at a size that a
// few uploads at once cannot turn into an out-of-memory kill; the transfer rate rule below puts no
// ceiling on size, only on slowness.
inline constexpr std::size_t kDefaultMaxUploadBytes = 25 * 1024 * 1024;
inline constexpr std::size_t kMinUploadBytesSetting = 1024;
inline constexpr std::size_t kMaxUploadBytesSetting = 256 * 1024 * 1024;

// Uploads larger than this in either dimension are refused before their pixels are decoded (413).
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

// Wallpapers at a requested size (/images/<id>/<W>x<H>.jpg), over these 400: each side at least
// this many pixels ...
inline constexpr int kMinSizedImageSide = 16;
// ... and at most 8K UHD either way round (7680 x 4320 or 4320 x 7680) ...
inline constexpr int kMaxSizedImageLongSide = 7680;
inline constexpr int kMaxSizedImageShortSide = 4320;
// ... no longer than 4:1 (32:9 super-wide monitors fit), so no request asks for a sliver.
inline constexpr int kMaxSizedImageAspect = 4;
// Sized images drawn or scaled at the same time (on the worker pool); more get 503 with Retry-After,
// so a flood of new sizes cannot take every pool thread (a 7680 x 4320 one takes seconds).
inline constexpr int kMaxConcurrentSizedImages = 2;
// The disk cache of sized images; the least recently served go first beyond this.
inline constexpr std::uintmax_t kSizedImageCacheBytes = 1024ull * 1024 * 1024;

// Prompt length in characters (code points). Over it: 400.
inline constexpr std::size_t kMaxPromptChars = 4000;

// ---- Time-outs on the wire ----

// Once a request's first byte arrived, at least kMinTransferBytesPerSecond must arrive in every
// kTransferRateWindow until the request is complete. A 25 MiB upload over a 1 Mbit/s uplink passes;
// a client that trickles bytes to hold a connection is cut off after one window (408 when it sent a
// part of a request). A head of a few hundred bytes therefore has one window to arrive.
inline constexpr std::size_t kMinTransferBytesPerSecond = 16 * 1024;
inline constexpr auto kTransferRateWindow = 10s;

// A keep-alive connection that sends nothing for this long is closed without an answer.
inline constexpr auto kIdleTimeout = 60s;

// Time to deliver one answer; a client that does not read is dropped. The largest answers are
// hosted images (a few MiB), which take under 30 s down to about 1 Mbit/s.
inline constexpr auto kWriteTimeout = 30s;

// Time a refused client gets to stop sending before the connection is dropped, so that it can read
// the refusal instead of a reset.
inline constexpr auto kLingerAfterRejection = 2s;

// How often the connections' deadlines and transfer rates are checked: every time-out is kept to
// within this.
inline constexpr auto kDeadlineSweep = 1s;

// On SIGINT or SIGTERM requests in flight get this long to finish before the process stops anyway.
inline constexpr auto kShutdownDrain = 5s;

// ---- Connections and descriptors ----

// At start the soft descriptor limit is raised to the hard one. Open connections
// (--max-connections) default to half of that limit, at most kDefaultMaxConnectionsCeiling: the other
// half stays for the database, image files, feed bodies and the threads' own descriptors. A
// connection over the cap is closed at once. The setting may not exceed the descriptor limit minus
// kReservedDescriptors (the server refuses to start otherwise).
inline constexpr int kDefaultMaxConnectionsCeiling = 10000;
inline constexpr int kReservedDescriptors = 24;

// When accept() fails for want of descriptors (EMFILE, ENFILE), accepting pauses this long, doubling
// up to the maximum while it keeps failing: no spinning on a listen queue that cannot be served.
inline constexpr auto kAcceptBackoffFirst = 10ms;
inline constexpr auto kAcceptBackoffMax = 1s;

// Each kind of I/O failure (accept, read, write) is logged at most once per this interval, with the
// number of failures of the kind not shown.
inline constexpr auto kFailureLogInterval = 1s;

// ---- Handlers ----

// Handlers that may take more than a millisecond (image checks, hashing, SQLite writes, file reads)
// run on a pool of --handler-threads threads (default: one per core, at least this many) so that no
// I/O thread waits for them.
inline constexpr int kMinDefaultHandlerThreads = 2;
// Requests waiting for a pool thread (--handler-queue). When the queue is full the request is
// answered 503 at once with Retry-After: kBusyRetryAfter.
inline constexpr int kDefaultHandlerQueue = 64;
inline constexpr auto kBusyRetryAfter = 1s;

// ---- Request log ----

// A request's log line reaches stdout at most this late, or as soon as this many bytes of lines wait.
inline constexpr auto kRequestLogDelay = 100ms;
inline constexpr std::size_t kRequestLogBatchBytes = 16 * 1024;

// ---- Fair use and retention ----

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

// ---- Generation jobs ----

// A job interrupted by a crash is retried until it has been started this often.
inline constexpr int kMaxJobAttempts = 3;

// Queued jobs before create-images answers 503 (--queue-capacity).
inline constexpr int kDefaultQueueCapacity = 100;

// Until the first render is measured, a render is guessed to take this long; the running estimate
// gives the newest measurement this weight. Both only shape the suggested poll delay.
inline constexpr double kFirstRenderEstimateMs = 2000;
inline constexpr double kRenderEstimateWeight = 0.3;

// Bounds of the delay suggested to pollers: not busier than the minimum, never absurdly long.
inline constexpr std::int64_t kMinPollMs = 250;
inline constexpr std::int64_t kMaxPollMs = 60000;

// An idle render worker looks for jobs queued by another process this often.
inline constexpr auto kWorkerIdlePoll = 1s;

// ---- Store ----

// A write that finds the database locked by another connection retries for this long before it fails
// (the request then answers 500): a commit with synchronous=FULL takes milliseconds, so only a stuck
// process holds the lock this long.
inline constexpr auto kDatabaseBusyTimeout = 5s;

// Default for the job lease setting: a claimed job whose node has not renewed its lease for this long
// is taken over by another worker. Renders take seconds; renewals come three times per lease.
inline constexpr std::int64_t kDefaultJobLeaseMs = 30000;

// Connections one server keeps to PostgreSQL: I/O threads and render workers each hold one briefly,
// and the database's own limit (100 by default) is shared by every node.
inline constexpr int kDatabaseConnections = 8;

} // namespace orvanel::server::limits
