// The store: wallpapers, votes and generation jobs. A narrow interface so that a second database can
// stand in for SQLite; every operation is one transaction and safe to call from any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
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
JobStatus jobStatusFrom(const std::string& text); // throws on an unknown text

// The error of a job that failed because its worker died too often.
inline constexpr const char* kInterruptedTooOften = "Generation was interrupted too many times.";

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

// Image bytes kept where every node sharing the store can read them. ImageFiles puts each saved
// picture here and fills its local folder from here on a miss.
class SharedImages {
  public:
    virtual ~SharedImages() = default;
    // Stores the bytes under their content hash; nothing happens when they are there already.
    virtual void put(const std::string& contentHash, std::string_view bytes) = 0;
    // The bytes of the wallpaper stored under this file name, or none.
    virtual std::optional<std::string> get(const std::string& fileName) = 0;
};

// What processes sharing the store changed, reported on a store thread.
struct StoreEvents {
    // The feed, the popular order or a vote count may differ; also sent after a lost connection to
    // the database came back, when changes may have been missed.
    std::function<void()> communityChanged;
    std::function<void()> jobQueued;
};

// The database connections a store holds, for /metrics.
struct PoolStats {
    int size = 0;            // connections open
    int inUse = 0;           // of those, lent out now
    std::uint64_t waits = 0; // times a caller found every connection busy and waited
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
    // The wallpaper stored under this file name, published or private.
    virtual std::optional<Wallpaper> wallpaper(const std::string& fileName) = 0;

    // client: who asked (an address), for the per-client job cap.
    virtual Job addJob(const std::string& prompt, const Design& design, std::int64_t nowMs,
                       const std::string& client) = 0;
    // The client's jobs that are queued or processing.
    virtual std::int64_t activeJobCount(const std::string& client) = 0;
    virtual std::optional<Job> job(const std::string& id) = 0;
    // 1 for the job claimed next; none unless the job is queued.
    virtual std::optional<std::int64_t> queuePosition(const std::string& id) = 0;
    virtual std::int64_t queuedCount() = 0;
    // Marks the oldest queued job processing, held until leaseUntilMs, and returns it. Callers that
    // claim at the same time get different jobs.
    virtual std::optional<Job> claimJob(std::int64_t leaseUntilMs) = 0;
    // Extends the lease of a job in hand; false when the job is no longer processing.
    virtual bool renewLease(const std::string& id, std::int64_t leaseUntilMs) = 0;
    // Stores the job's wallpaper (private) and marks the job succeeded, in one transaction. Returns
    // the wallpaper the job now points at (an older one when the picture already existed).
    virtual Wallpaper completeJob(const std::string& id, const NewWallpaper& wallpaper) = 0;
    virtual void failJob(const std::string& id, const std::string& error) = 0;
    // Jobs left processing by a worker that died (their lease ended before nowMs) go back to the
    // queue with one attempt more, or fail when they have used up maxAttempts. Returns how many were
    // queued again.
    virtual int requeueInterrupted(int maxAttempts, std::int64_t nowMs) = 0;

    // Every image file a wallpaper row names (and so every file a job may point at).
    virtual std::vector<std::string> imageFileNames() = 0;
    // Deletes finished jobs made before the time, then private wallpapers made before it that no job
    // points at any more, in one transaction; returns the deleted wallpapers' file names.
    virtual std::vector<std::string> purgePrivateBefore(std::int64_t beforeMs) = 0;

    // Where image bytes are shared with other processes; none when the local folder is the only copy.
    virtual SharedImages* sharedImages() { return nullptr; }
    // Reports changes made by any process sharing the store (this one included) from now on, until
    // subscribed again (empty events: no more reports). A store that only this process uses reports
    // nothing: local changes are known locally.
    virtual void subscribe(StoreEvents) {}
    virtual std::optional<PoolStats> poolStats() { return std::nullopt; }
};

} // namespace orvanel::server
