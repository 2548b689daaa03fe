// The generation queue: jobs live in the store; worker threads claim the oldest queued job, draw it,
// store the picture and mark the job succeeded or failed.
#pragma once

#include "http/limits.h"
#include "jobs/renderer.h"
#include "store/imagefiles.h"
#include "store/store.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace orvanel::server {

struct QueuedJob {
    Job job;
    std::int64_t pollAfterMs = 0;
};

// What submit() did: queued the job, or refused it because the queue or the client's share is full.
struct Submission {
    enum class Refusal { none, queueFull, clientAtLimit };
    std::optional<QueuedJob> queued;
    Refusal refusal = Refusal::none;
};

struct JobProgress {
    Job job;
    std::optional<std::int64_t> queuePosition; // while queued; 1 = next
    std::int64_t retryAfterMs = 0;
};

struct RenderStats {
    std::int64_t count = 0;
    double totalSeconds = 0;
};

class GenerationQueue {
  public:
    using Clock = std::function<std::int64_t()>; // milliseconds since 1970

    // capacity: queued jobs in all; perClient: jobs queued or processing for one client.
    GenerationQueue(Store& store, ImageFiles& images, Renderer& renderer, int workers, int capacity,
                    Clock clock, int perClient = limits::kDefaultMaxJobsPerClient);
    ~GenerationQueue();

    // Puts jobs a crash interrupted back in line and starts the workers.
    void start();
    // Stops claiming jobs and waits for the jobs in hand to finish.
    void stop();

    // The new job and when to look again, or why it was refused. Throws when the store cannot
    // record the job.
    Submission submit(const std::string& prompt, const std::string& client);
    std::optional<JobProgress> progress(const std::string& id);
    // Expected wait before the job at this queue position (1 = next) is done.
    std::int64_t expectedWaitMs(std::int64_t position) const;
    RenderStats renderStats() const;

  private:
    void work();
    void runJob(const Job& job);
    void recordRenderTime(double seconds);

    Store& store_;
    ImageFiles& images_;
    Renderer& renderer_;
    const int workerCount_;
    const int capacity_;
    const int perClient_;
    Clock clock_;

    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::uint64_t submissions_ = 0; // counts submit() calls, so a waiting worker can tell it missed none
    std::vector<std::thread> workers_;

    mutable std::mutex statsMutex_;
    RenderStats stats_;
    double estimateMs_;
};

} // namespace orvanel::server
