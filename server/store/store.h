// The store: wallpapers, votes and generation jobs. A narrow interface so that a second database can
// stand in for SQLite; every operation is one transaction and safe to call from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvanel::server {

// What a wallpaper was drawn from: indices into the shared choice lists, and the picture's seed.
struct Design {
    int style = 0;
    int color = 0;
    int element = 0;
    std::uint64_t seed = 0;
    bool operator==(const Design&) const = default;
};

struct Wallpaper {
    std::string fileName; // "<id>.<ext>" in the image store; the wallpaper's identity
    std::string name;
    std::int64_t votes = 0;
    std::int64_t createdAtMs = 0;              // when it was made or first uploaded
    std::optional<std::int64_t> publishedAtMs; // in the feed since; none while private
    std::optional<Design> design;              // none for pictures drawn elsewhere
};

struct NewWallpaper {
    std::string fileName;
    std::string contentHash;
    std::string name;
    std::int64_t createdAtMs = 0;
    std::optional<Design> design;
    bool publish = false;
    std::int64_t votes = 0; // starting count (seeded wallpapers only)
};

enum class JobStatus { queued, processing, succeeded, failed };
const char* toString(JobStatus status);

struct Job {
    std::string id;
    JobStatus status = JobStatus::queued;
    std::string prompt;
    Design design;
    int attempts = 1;
    std::string error;
    std::optional<std::string> imageFile; // set when succeeded
    std::int64_t createdAtMs = 0;
};

class Store {
  public:
    virtual ~Store() = default;

    // Adds the wallpaper, or, when a wallpaper with the same content hash exists, returns that one
    // (published now if `publish` and it was private). The flag tells whether the row is new.
    virtual std::pair<Wallpaper, bool> addWallpaper(const NewWallpaper& wallpaper) = 0;
    virtual std::int64_t publishedCount() = 0;
    // Published wallpapers, newest first, at most `limit`.
    virtual std::vector<Wallpaper> feed(int limit) = 0;
    // Published wallpapers by votes, then newest, then file name.
    virtual std::vector<Wallpaper> popular(int offset, int limit) = 0;
    // Counts the voter's vote once; the wallpaper's count after it, or none when no published
    // wallpaper has that file name.
    virtual std::optional<std::int64_t> upvote(const std::string& fileName, const std::string& voter) = 0;

    // client: who asked (an address), for the per-client job cap.
    virtual Job addJob(const std::string& prompt, const Design& design, std::int64_t nowMs,
                       const std::string& client) = 0;
    // The client's jobs that are queued or processing.
    virtual std::int64_t activeJobCount(const std::string& client) = 0;
    virtual std::optional<Job> job(const std::string& id) = 0;
    // 1 for the job claimed next; none unless the job is queued.
    virtual std::optional<std::int64_t> queuePosition(const std::string& id) = 0;
    virtual std::int64_t queuedCount() = 0;
    // Marks the oldest queued job processing and returns it.
    virtual std::optional<Job> claimJob() = 0;
    // Stores the job's wallpaper (private) and marks the job succeeded, in one transaction. Returns
    // the wallpaper the job now points at (an older one when the picture already existed).
    virtual Wallpaper completeJob(const std::string& id, const NewWallpaper& wallpaper) = 0;
    virtual void failJob(const std::string& id, const std::string& error) = 0;
    // After a crash: jobs left processing go back to the queue with one attempt more, or fail when
    // they have used up maxAttempts. Returns how many were queued again.
    virtual int requeueInterrupted(int maxAttempts) = 0;

    // Every image file a wallpaper row names (and so every file a job may point at).
    virtual std::vector<std::string> imageFileNames() = 0;
    // Deletes finished jobs made before the time, then private wallpapers made before it that no job
    // points at any more, in one transaction; returns the deleted wallpapers' file names.
    virtual std::vector<std::string> purgePrivateBefore(std::int64_t beforeMs) = 0;
};

} // namespace orvanel::server
