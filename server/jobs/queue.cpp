/*
 * Runs store-backed generation jobs on worker threads plus one lease-keeper thread. submit checks
 * limits under mutex_ and bumps submissions_; workers claim from the store, list the id in inHand_
 * while rendering and storing it, and otherwise sleep on wake_ until submissions_ changes or the
 * idle poll ends. The lease keeper renews each id in inHand_ on its own timer. statsMutex_
 * separately guards the render estimate and counters.
 */
#include "jobs/queue.h"

#include "http/limits.h"
#include "jobs/prompt.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>
#include <random>

namespace orvanel::server {
namespace {

// Two random_device draws make one 64-bit seed; the first is widened before the shift.
std::uint64_t freshSeed() {
    std::random_device device;
    return (std::uint64_t{device()} << 32) | device();
}

} // namespace

GenerationQueue::GenerationQueue(Store& store, ImageFiles& images, Renderer& renderer, int workers,
                                 int capacity, Clock clock, QueueLimits queueLimits)
    : store_(store), images_(images), renderer_(renderer), workerCount_(workers), capacity_(capacity),
      perClient_(queueLimits.perClient), clock_(std::move(clock)), leaseMs_(queueLimits.leaseMs),
      estimateMs_(limits::kFirstRenderEstimateMs) {}

GenerationQueue::~GenerationQueue() {
    stop();
}

void GenerationQueue::start() {
    requeueExpired();
    for (int i = 0; i < workerCount_; ++i)
        workers_.emplace_back([this] { work(); });
    leaseKeeper_ = std::thread([this] { renewLeases(); });
}

void GenerationQueue::requeueExpired() {
    if (const int requeued = store_.requeueInterrupted(limits::kMaxJobAttempts, clock_()))
        std::cout << "requeued " << requeued << " interrupted generation job(s)" << std::endl;
}

void GenerationQueue::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    leaseTick_.notify_all();
    for (auto& worker : workers_)
        worker.join();
    // Clearing the list and checking joinable let the destructor's second call do nothing more.
    workers_.clear();
    if (leaseKeeper_.joinable())
        leaseKeeper_.join();
}

void GenerationQueue::wake() {
    {
        std::lock_guard lock(mutex_);
        // Bumping the counter, not only notifying, lets a worker not yet waiting see the call.
        ++submissions_;
    }
    wake_.notify_all();
}

// Renews the leases of the jobs in hand three times per lease, so one late renewal loses nothing.
void GenerationQueue::renewLeases() {
    std::unique_lock lock(mutex_);
    // wait_for returns true only once stopping_ is set; otherwise it times out every third of a
    // lease, e.g. every 10000 ms for a 30000 ms lease.
    while (
        !leaseTick_.wait_for(lock, std::chrono::milliseconds(leaseMs_ / 3), [this] { return stopping_; })) {
        // Copies the ids and unlocks, so slow store calls never hold up workers or submitters.
        const std::vector<std::string> ids(inHand_.begin(), inHand_.end());
        lock.unlock();
        for (const auto& id : ids) {
            try {
                store_.renewLease(id, clock_() + leaseMs_);
            } catch (const std::exception& error) {
                std::cerr << "renew lease of job " << id << ": " << error.what() << std::endl;
            }
        }
        lock.lock();
    }
}

Submission GenerationQueue::submit(const std::string& prompt, const std::string& client) {
    Job job;
    std::int64_t position = 0;
    {
        // Serialised so that concurrent submissions cannot overshoot the capacity or a client's share.
        std::lock_guard lock(mutex_);
        // The client check runs first, so a client at its limit hears that even when the queue is
        // also full.
        if (store_.activeJobCount(client) >= perClient_)
            return {std::nullopt, Submission::Refusal::clientAtLimit};
        // Example: 4 jobs queued gives position 5, refused when capacity is 4.
        position = store_.queuedCount() + 1;
        if (position > capacity_)
            return {std::nullopt, Submission::Refusal::queueFull};
        const auto seed = freshSeed();
        // The seed is fixed before storing, so the stored design already includes its random
        // picks.
        job = store_.addJob(prompt, designFromPrompt(prompt, seed), clock_(), client);
        ++submissions_;
    }
    wake_.notify_one();
    return {QueuedJob{job, expectedWaitMs(position)}};
}

std::optional<JobProgress> GenerationQueue::progress(const std::string& id) {
    auto job = store_.job(id);
    if (!job)
        return std::nullopt;
    JobProgress progress{*job, std::nullopt, 0};
    if (job->status == JobStatus::queued) {
        progress.queuePosition = store_.queuePosition(id);
        // Without a position the wait is estimated as for the next job.
        progress.retryAfterMs = expectedWaitMs(progress.queuePosition.value_or(1));
    } else if (job->status == JobStatus::processing) {
        progress.retryAfterMs = expectedWaitMs(1);
    }
    return progress;
}

std::int64_t GenerationQueue::expectedWaitMs(std::int64_t position) const {
    double estimate = 0;
    {
        std::lock_guard lock(statsMutex_);
        estimate = estimateMs_;
    }
    // The workers take the queue in rounds of workerCount_ jobs; this job finishes with its round.
    const auto rounds = (position - 1) / workerCount_ + 1;
    // Example: 3 workers, position 7, estimate 2000 ms: rounds = 3, so 6000 ms before clamping to
    // the poll limits.
    return std::clamp(static_cast<std::int64_t>(std::llround(static_cast<double>(rounds) * estimate)),
                      limits::kMinPollMs, limits::kMaxPollMs);
}

RenderStats GenerationQueue::renderStats() const {
    RenderStats stats;
    {
        std::lock_guard lock(statsMutex_);
        stats = stats_;
    }
    std::lock_guard lock(mutex_);
    stats.jobsInHand = static_cast<std::int64_t>(inHand_.size());
    return stats;
}

void GenerationQueue::recordRenderTime(double seconds) {
    std::lock_guard lock(statsMutex_);
    ++stats_.count;
    stats_.totalSeconds += seconds;
    // The first sample replaces the starting estimate; later ones move it part way, e.g. with
    // weight 0.2, estimate 1000 ms and a 2 s render: 1000 + 0.2 × 1000 = 1200 ms.
    estimateMs_ = stats_.count == 1
                      ? seconds * 1000
                      : estimateMs_ + limits::kRenderEstimateWeight * (seconds * 1000 - estimateMs_);
}

void GenerationQueue::work() {
    for (;;) {
        std::uint64_t submissionsSeen = 0;
        {
            std::unique_lock lock(mutex_);
            if (stopping_)
                return;
            // Snapshot taken before claiming; the wait below compares against it.
            submissionsSeen = submissions_;
        }
        std::optional<Job> job;
        try {
            // Each pass first requeues jobs whose lease ran out, then claims with a lease ending
            // leaseMs_ from now; on a store error the worker waits as if nothing were queued.
            requeueExpired();
            job = store_.claimJob(clock_() + leaseMs_);
        } catch (const std::exception& error) {
            std::cerr << "claim job: " << error.what() << std::endl;
        }
        if (job) {
            {
                std::lock_guard lock(mutex_);
                // Listed before rendering so the lease keeper renews it; runJob handles
                // std::exception itself, so the erase below follows.
                inHand_.insert(job->id);
            }
            runJob(*job);
            std::lock_guard lock(mutex_);
            inHand_.erase(job->id);
            continue;
        }
        std::unique_lock lock(mutex_);
        // A submission since the claim (here, or on another node when the store reports those) wakes
        // the worker at once, even one made before this wait began; the time-out also finds leases
        // that ran out.
        wake_.wait_for(lock, limits::kWorkerIdlePoll,
                       [&] { return stopping_ || submissions_ != submissionsSeen; });
    }
}

void GenerationQueue::runJob(const Job& job) {
    try {
        const auto started = std::chrono::steady_clock::now();
        const auto jpeg = renderer_.render(job.design.style, job.design.color, job.design.element,
                                           job.design.seed, kWallpaperWidth, kWallpaperHeight);
        // Only renders that return are timed, so failures leave the estimate alone.
        recordRenderTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        const std::string_view bytes(reinterpret_cast<const char*>(jpeg.data()), jpeg.size());
        const auto fileName = images_.save(bytes, "jpg");
        Wallpaper stored;
        try {
            stored =
                store_.completeJob(job.id, NewWallpaper{fileName, contentHash(bytes), designName(job.design),
                                                        clock_(), job.design, false, 0});
        } catch (const std::exception&) {
            images_.remove(fileName); // no row names it
            throw;
        }
        if (stored.fileName != fileName)
            images_.remove(fileName); // the same picture was stored before
        std::lock_guard lock(statsMutex_);
        ++stats_.jobsCompleted;
    } catch (const std::exception& error) {
        std::cerr << "generation job " << job.id << ": " << error.what() << std::endl;
        try {
            // A failure anywhere in drawing, saving or storing marks the job failed with a fixed
            // message; details go only to the log.
            store_.failJob(job.id, "The wallpaper could not be drawn.");
        } catch (const std::exception& storeError) {
            std::cerr << "fail job " << job.id << ": " << storeError.what() << std::endl;
        }
    }
}

} // namespace orvanel::server
