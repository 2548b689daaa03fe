// The SQLite store: de-duplication, feed and popular order, one vote per voter, jobs across restarts.
#include "store/sqlite/sqlitestore.h"
#include "testsupport.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <thread>

namespace orvanel::server {
namespace {

NewWallpaper wallpaper(const std::string& id, std::int64_t createdAtMs, bool publish,
                       std::int64_t votes = 0) {
    return NewWallpaper{id + std::string(32 - id.size(), '0') + ".jpg",
                        "hash-" + id,
                        "name " + id,
                        createdAtMs,
                        std::nullopt,
                        publish,
                        votes};
}

std::vector<std::string> fileNames(const std::vector<Wallpaper>& wallpapers) {
    std::vector<std::string> names;
    for (const auto& w : wallpapers)
        names.push_back(w.fileName.substr(0, 1));
    return names;
}

class StoreTest : public ::testing::Test {
  protected:
    test::TempDir dir;
    std::filesystem::path file = dir.path() / "store.db";
    std::unique_ptr<SqliteStore> store = std::make_unique<SqliteStore>(file);

    void reopen() {
        store.reset();
        store = std::make_unique<SqliteStore>(file);
    }
};

TEST_F(StoreTest, SameContentIsOneWallpaperAndUploadingPublishesAPrivateOne) {
    auto [first, created] = store->addWallpaper(wallpaper("a", 1000, false));
    EXPECT_TRUE(created);
    EXPECT_FALSE(first.publishedAtMs);
    EXPECT_EQ(store->publishedCount(), 0);

    auto again = wallpaper("a", 5000, true);
    again.fileName = "b" + std::string(31, '0') + ".jpg"; // new name, same hash
    auto [second, createdAgain] = store->addWallpaper(again);
    EXPECT_FALSE(createdAgain);
    EXPECT_EQ(second.fileName, first.fileName);
    EXPECT_EQ(second.publishedAtMs, 5000);
    EXPECT_EQ(store->publishedCount(), 1);
}

TEST_F(StoreTest, FeedListsPublishedNewestFirstUpToTheLimit) {
    store->addWallpaper(wallpaper("a", 1000, true));
    store->addWallpaper(wallpaper("b", 3000, true));
    store->addWallpaper(wallpaper("c", 2000, true));
    store->addWallpaper(wallpaper("p", 9000, false));
    EXPECT_EQ(fileNames(store->feed(10)), (std::vector<std::string>{"b", "c", "a"}));
    EXPECT_EQ(fileNames(store->feed(2)), (std::vector<std::string>{"b", "c"}));
}

TEST_F(StoreTest, PopularOrdersByVotesThenNewestThenInsertionAndPagesWithoutOverlap) {
    store->addWallpaper(wallpaper("a", 1000, true, 5));
    store->addWallpaper(wallpaper("b", 2000, true, 5));
    store->addWallpaper(wallpaper("c", 2000, true, 5)); // same votes and age as b: later row first
    store->addWallpaper(wallpaper("d", 500, true, 9));
    store->addWallpaper(wallpaper("e", 9000, false, 99)); // private
    EXPECT_EQ(fileNames(store->popular(0, 10)), (std::vector<std::string>{"d", "c", "b", "a"}));
    EXPECT_EQ(fileNames(store->popular(0, 2)), (std::vector<std::string>{"d", "c"}));
    EXPECT_EQ(fileNames(store->popular(2, 2)), (std::vector<std::string>{"b", "a"}));
    EXPECT_TRUE(store->popular(4, 2).empty());
}

TEST_F(StoreTest, AVoterCountsOncePerWallpaperAndOnlyForPublishedOnes) {
    const auto a = store->addWallpaper(wallpaper("a", 1000, true, 3)).first.fileName;
    const auto hidden = store->addWallpaper(wallpaper("h", 1000, false)).first.fileName;
    EXPECT_EQ(store->upvote(a, "10.0.0.1"), 4);
    EXPECT_EQ(store->upvote(a, "10.0.0.1"), 4);
    EXPECT_EQ(store->upvote(a, "10.0.0.2"), 5);
    EXPECT_EQ(store->upvote(hidden, "10.0.0.1"), std::nullopt);
    EXPECT_EQ(store->upvote("f" + std::string(31, '0') + ".jpg", "10.0.0.1"), std::nullopt);
}

TEST_F(StoreTest, ConcurrentVotesAreAllCounted) {
    const auto a = store->addWallpaper(wallpaper("a", 1000, true)).first.fileName;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 25; ++i)
                store->upvote(a, "voter-" + std::to_string(t) + "-" + std::to_string(i));
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(store->upvote(a, "voter-0-0"), 100);
}

TEST_F(StoreTest, SqlLookingTextIsStoredLiterally) {
    const std::string prompt = "x'); DROP TABLE jobs; --";
    const auto job = store->addJob(prompt, Design{1, 2, 3, 4}, 1000, "client");
    const auto a = store->addWallpaper(wallpaper("a", 1000, true)).first.fileName;
    EXPECT_EQ(store->upvote(a, "' OR 1=1 --"), 1);
    ASSERT_TRUE(store->job(job.id));
    EXPECT_EQ(store->job(job.id)->prompt, prompt);
    EXPECT_EQ(store->upvote(a, "\" OR \"\"=\""), 2);
}

TEST_F(StoreTest, JobsAreClaimedOldestFirstWithQueuePositions) {
    const Design design{1, 2, 3, 0xFFFFFFFFFFFFFFFFULL};
    const auto first = store->addJob("one", design, 1000, "client");
    const auto second = store->addJob("two", design, 1001, "client");
    const auto third = store->addJob("three", design, 1002, "client");
    EXPECT_EQ(store->queuePosition(third.id), 3);
    EXPECT_EQ(store->queuedCount(), 3);

    const auto claimed = store->claimJob();
    ASSERT_TRUE(claimed);
    EXPECT_EQ(claimed->id, first.id);
    EXPECT_EQ(claimed->status, JobStatus::processing);
    EXPECT_EQ(claimed->design, design); // the full 64-bit seed survives
    EXPECT_EQ(store->queuePosition(first.id), std::nullopt);
    EXPECT_EQ(store->queuePosition(second.id), 1);
    EXPECT_EQ(store->queuePosition(third.id), 2);

    const auto stored = store->completeJob(first.id, wallpaper("a", 2000, false));
    EXPECT_EQ(store->job(first.id)->status, JobStatus::succeeded);
    EXPECT_EQ(store->job(first.id)->imageFile, stored.fileName);
    store->claimJob();
    store->failJob(second.id, "broken");
    EXPECT_EQ(store->job(second.id)->status, JobStatus::failed);
    EXPECT_EQ(store->job(second.id)->error, "broken");
    EXPECT_EQ(store->job("no-such-job"), std::nullopt);
}

TEST_F(StoreTest, JobsInterruptedByACrashAreRetriedAndFailAfterThreeAttempts) {
    const auto job = store->addJob("p", Design{}, 1000, "client");
    for (int attempt = 1; attempt <= 3; ++attempt) {
        ASSERT_EQ(store->claimJob()->attempts, attempt);
        reopen(); // the process died while drawing
        const int requeued = store->requeueInterrupted(3);
        const auto after = store->job(job.id);
        if (attempt < 3) {
            EXPECT_EQ(requeued, 1);
            EXPECT_EQ(after->status, JobStatus::queued);
            EXPECT_EQ(after->attempts, attempt + 1);
        } else {
            EXPECT_EQ(requeued, 0);
            EXPECT_EQ(after->status, JobStatus::failed);
            EXPECT_FALSE(after->error.empty());
        }
    }
}

TEST_F(StoreTest, ActiveJobsAreCountedPerClient) {
    const auto a1 = store->addJob("one", Design{}, 1000, "192.0.2.1");
    store->addJob("two", Design{}, 1000, "192.0.2.1");
    store->addJob("three", Design{}, 1000, "192.0.2.2");
    EXPECT_EQ(store->activeJobCount("192.0.2.1"), 2);
    store->claimJob(); // a1, now processing, still counts
    EXPECT_EQ(store->activeJobCount("192.0.2.1"), 2);
    store->completeJob(a1.id, wallpaper("a", 1000, false));
    EXPECT_EQ(store->activeJobCount("192.0.2.1"), 1);
    EXPECT_EQ(store->activeJobCount("192.0.2.2"), 1);
    EXPECT_EQ(store->activeJobCount("192.0.2.3"), 0);
}

TEST_F(StoreTest, PurgeDeletesOldFinishedJobsAndOldPrivateWallpapersNoJobNames) {
    const std::int64_t old = 1000, cutoff = 5000, recent = 9000;
    // Old private wallpapers: one only an old job names, one a recent job names (the same picture
    // drawn again), one nothing names; an old published one; a recent private one.
    const auto oldJob = store->addJob("old", Design{}, old, "c");
    store->claimJob();
    const auto orphaned = store->completeJob(oldJob.id, wallpaper("a", old, false)).fileName;
    const auto recentJob = store->addJob("recent", Design{}, recent, "c");
    const auto renamed = store->addWallpaper(wallpaper("b", old, false)).first.fileName;
    store->claimJob();
    store->completeJob(recentJob.id, wallpaper("b", recent, false));
    const auto lonely = store->addWallpaper(wallpaper("c", old, false)).first.fileName;
    const auto published = store->addWallpaper(wallpaper("d", old, true)).first.fileName;
    const auto young = store->addWallpaper(wallpaper("e", recent, false)).first.fileName;
    const auto waiting = store->addJob("still queued", Design{}, old, "c"); // never finished: kept

    auto purged = store->purgePrivateBefore(cutoff);
    std::sort(purged.begin(), purged.end());
    EXPECT_EQ(purged, (std::vector<std::string>{orphaned, lonely}));
    EXPECT_EQ(store->job(oldJob.id), std::nullopt);
    EXPECT_TRUE(store->job(recentJob.id));
    EXPECT_TRUE(store->job(waiting.id));
    auto remaining = store->imageFileNames();
    std::sort(remaining.begin(), remaining.end());
    EXPECT_EQ(remaining, (std::vector<std::string>{renamed, published, young}));
    EXPECT_TRUE(store->purgePrivateBefore(cutoff).empty());
}

TEST_F(StoreTest, MigrationsRunOnceAndANewerDatabaseIsRefused) {
    store->addWallpaper(wallpaper("a", 1000, true));
    reopen();
    EXPECT_EQ(store->publishedCount(), 1);
    store.reset();

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* version = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &version, nullptr);
    ASSERT_EQ(sqlite3_step(version), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(version, 0), 2);
    sqlite3_finalize(version);
    sqlite3_exec(db, "PRAGMA user_version = 99", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    EXPECT_THROW(SqliteStore{file}, std::runtime_error);
}

} // namespace
} // namespace orvanel::server
