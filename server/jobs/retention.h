// Retention: jobs and private (never published) generated wallpapers older than the configured
// age are deleted, with their image files; published wallpapers stay. The same sweep removes image
// files that no row names (a save that failed half-way or a crash between file and row). It runs
// once at start and then every kRetentionSweepInterval on a thread of its own.
#pragma once

#include "store/imagefiles.h"
#include "store/store.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace orvanel::server {

class Retention {
  public:
    using Clock = std::function<std::int64_t()>; // milliseconds since 1970

    Retention(Store& store, ImageFiles& images, std::chrono::milliseconds maxAge, Clock clock);
    ~Retention();

    struct Swept {
        int wallpapers = 0; // private wallpapers deleted with their files
        int orphans = 0;    // files no row named
    };
    // One sweep, now.
    Swept sweep();

    // Sweeps now (before returning) and then periodically until stop().
    void start();
    void stop();

  private:
    void sweepAndReport();

    Store& store_;
    ImageFiles& images_;
    const std::chrono::milliseconds maxAge_;
    Clock clock_;

    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace orvanel::server
