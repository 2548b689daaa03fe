// The PostgreSQL store: everything several server nodes share, in one database. Wallpapers, votes,
// jobs and the image bytes live there; changes are announced to every node with LISTEN/NOTIFY.
#pragma once

#include "store/postgres/connection.h"
#include "store/store.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace orvanel::server {

class PostgresStore final : public Store, public SharedImages {
  public:
    // Connects (any libpq connection URI) and brings the schema up to date under an advisory lock,
    // so nodes starting together migrate once. While the database cannot be reached it tries again
    // with back-off and says so on stdout at most once a second. Throws std::runtime_error for a
    // malformed URI or a schema newer than this server.
    PostgresStore(const std::string& uri, int poolSize);
    ~PostgresStore() override;

    std::pair<Wallpaper, bool> addWallpaper(const NewWallpaper& wallpaper) override;
    std::int64_t publishedCount() override;
    std::vector<Wallpaper> feed(int limit) override;
    std::vector<Wallpaper> popular(int offset, int limit) override;
    std::optional<std::int64_t> upvote(const std::string& fileName, const std::string& voter) override;
    std::optional<Wallpaper> wallpaper(const std::string& fileName) override;

    Job addJob(const std::string& prompt, const Design& design, std::int64_t nowMs,
               const std::string& client) override;
    std::int64_t activeJobCount(const std::string& client) override;
    std::optional<Job> job(const std::string& id) override;
    std::optional<std::int64_t> queuePosition(const std::string& id) override;
    std::int64_t queuedCount() override;
    std::optional<Job> claimJob(std::int64_t leaseUntilMs) override;
    bool renewLease(const std::string& id, std::int64_t leaseUntilMs) override;
    Wallpaper completeJob(const std::string& id, const NewWallpaper& wallpaper) override;
    void failJob(const std::string& id, const std::string& error) override;
    int requeueInterrupted(int maxAttempts, std::int64_t nowMs) override;
    std::vector<std::string> imageFileNames() override;
    std::vector<std::string> purgePrivateBefore(std::int64_t beforeMs) override;

    SharedImages* sharedImages() override { return this; }
    void subscribe(StoreEvents events) override;
    std::optional<PoolStats> poolStats() override { return pool_.stats(); }

    void put(const std::string& contentHash, std::string_view bytes) override;
    std::optional<std::string> get(const std::string& fileName) override;

    // The number of schema migrations this server knows.
    static int schemaVersion();

  private:
    void listen();
    void stopListening();
    bool waitForStop(int timeoutMs);

    const std::string uri_;
    pg::ConnectionPool pool_;

    StoreEvents events_;
    std::thread listener_;
    int stopPipe_[2] = {-1, -1};
};

} // namespace orvanel::server
