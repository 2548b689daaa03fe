// The SQLite store: one database file in WAL mode with synchronous=FULL, so an acknowledged write
// survives a crash of the process or the machine. One server process uses the file.
#pragma once

#include "store/store.h"

#include <filesystem>
#include <memory>
#include <mutex>

struct sqlite3;

namespace orvanel::server {

class SqliteStore final : public Store {
  public:
    // Opens (creating when missing) and migrates the database. Throws std::runtime_error naming the
    // step that failed.
    explicit SqliteStore(const std::filesystem::path& file);
    ~SqliteStore() override;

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

    class Statement;

  private:
    std::pair<Wallpaper, bool> addWallpaperLocked(const NewWallpaper& wallpaper);
    void execute(const char* sql, const char* what);
    Statement& statement(int which);
    void migrate();

    std::mutex mutex_;
    sqlite3* db_ = nullptr;
    std::vector<std::unique_ptr<Statement>> statements_;
};

} // namespace orvanel::server
