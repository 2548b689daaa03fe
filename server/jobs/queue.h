// The generation queue: jobs live in the store; worker threads claim the oldest queued job, draw it,
// store the picture and mark the job succeeded or failed. A claim is a lease the queue renews while
// the job is drawn; a job whose lease ran out (its worker died, on this node or another) is queued
// again by whichever worker looks next.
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
#include <set>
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
    std::int64_t jobsCompleted = 0; // jobs this node took to success
    std::int64_t jobsInHand = 0;    // jobs being drawn here now
};

struct QueueLimits {
    // How long a claimed job stays this node's without a renewal.
    std::int64_t leaseMs = limits::kDefaultJobLeaseMs;
    // Jobs one client may have queued or processing (under a lease, on any node) at once.
    int perClient = limits::kDefaultMaxJobsPerClient;
};

class GenerationQueue {
  public:
    using Clock = std::function<std::int64_t()>; // milliseconds since 1970

    // capacity: queued jobs in all.
    GenerationQueue(Store& store, ImageFiles& images, Renderer& renderer, int workers, int capacity,
                    Clock clock, QueueLimits queueLimits = {});
    ~GenerationQueue();

    // Puts jobs a crash interrupted back in line and starts the workers.
    void start();
    // Stops claiming jobs and waits for the jobs in hand to finish.
    void stop();
    // A job was queued elsewhere: idle workers look at once.
    void wake();

    // The new job and when to look again, or why it was refused. Throws when the store cannot
    // record the job.
    Submission submit(const std::string& prompt, const std::string& client);
    std::optional<JobProgress> progress(const std::string& id);
    // Expected wait before the job at this queue position (1 = next) is done.
    std::int64_t expectedWaitMs(std::int64_t position) const;
    RenderStats renderStats() const;

  private:
    void work();
    void renewLeases();
    void runJob(const Job& job);
    void recordRenderTime(double seconds);
    void requeueExpired();

    Store& store_;
    ImageFiles& images_;
    Renderer& renderer_;
    const int workerCount_;
    const int capacity_;
    const int perClient_;
    Clock clock_;
    const std::int64_t leaseMs_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable leaseTick_; // the lease keeper's, so a submission never wakes it
    bool stopping_ = false;
    std::uint64_t submissions_ = 0; // counts submit() calls, so a waiting worker can tell it missed none
    std::vector<std::thread> workers_;
    std::set<std::string> inHand_; // ids of the jobs being drawn here
    std::thread leaseKeeper_;

    mutable std::mutex statsMutex_;
    RenderStats stats_;
    double estimateMs_;
};

} // namespace orvanel::server
