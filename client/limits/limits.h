// Every time-out and size the app works within, in one place, each with its reason. Clocks that only
// pace an animation or a screen (ticks, bounces, the launch screen) stay with the screen they pace.
#pragma once

#include <chrono>
#include <cstdint>

namespace orvanel::limits {

using namespace std::chrono_literals;
using Duration = std::chrono::milliseconds;

// --- Requests to the backend ---------------------------------------------------------------------

// A request that asks for nothing quicker waits this long, the desktop's usual default: a dead server
// ends a feed load (screen, `orvanel feed`, the shortcut), a popular page, the read of an image to save
// or upload, and the upload itself within a minute instead of never.
inline constexpr Duration kRequestTimeout = 60s;
// An upvote shows at the tap and is taken back when unanswered; a user waits a few seconds for the
// count to settle, not a minute.
inline constexpr Duration kUpvoteTimeout = 6s;
// A usage signal is worth nothing late, and nobody waits for it.
inline constexpr Duration kUsageSignalTimeout = 10s;
// Submitting a prompt and each poll of its job: the generation service may take well over a minute
// to accept a job under load, and a time-out fails the whole attempt.
inline constexpr Duration kGenerationRequestTimeout = 90s;

// --- Polling a generation job --------------------------------------------------------------------

// The longest wait between polls: a larger delay the backend suggests is waited as this, so a job
// that ends meanwhile is seen within a minute.
inline constexpr Duration kLongestPollDelay = 60s;
// The shortest waits the backend may ask for after a queued create answer and a "queued" status; a
// smaller suggestion would only load the server with polls.
inline constexpr Duration kFirstPollFloor = 500ms;
inline constexpr Duration kQueuedPollFloor = 750ms;
// The waits when the backend suggests none, and between polls while the job is processing.
inline constexpr Duration kDefaultPollDelay = 1500ms;
inline constexpr Duration kProcessingPollDelay = 1s;

// --- Threads and storage -------------------------------------------------------------------------

// Threads that may block on a whole-resource read (saves, uploads). Their own pool, so the feed's
// decoding, sorting and vote merging on the global pool never wait behind a slow download.
inline constexpr int kBlockingReadThreads = 2;
// The disk cache of wallpapers that image views load: a few hundred full-screen wallpapers; the
// oldest entries go beyond it.
inline constexpr std::int64_t kImageCacheBytes = 200LL * 1024 * 1024;
// Names tried for one saved photo: far more than one second can bring; the bound only keeps a broken
// pictures folder from looping forever.
inline constexpr int kMaxPhotoNameAttempts = 1000;

// --- The desktop wallpaper ------------------------------------------------------------------------

// Pictures set as the desktop's background stay in the data folder, the newest this many: enough to
// go back a few days by hand.
inline constexpr int kKeptDesktopWallpapers = 8;
// A desktop's tool that does not return (a dead session bus) is given up after this long.
inline constexpr Duration kDesktopToolTimeout = 30s;
// Popular pages `orvanel daily` reads looking for a wallpaper it has not used: 1,200 at 24 a page.
inline constexpr int kMaxDailyPopularPages = 50;

} // namespace orvanel::limits
