// The stores: de-duplication, feed and popular order, one vote per voter, jobs across restarts and
// leases. Every case runs against SQLite and PostgreSQL; the PostgreSQL runs need a server, which the
// CTest test server.postgres starts (scripts/with-postgres) and names in ORVANEL_TEST_DATABASE.
#include "store/imagefiles.h"
#include "store/postgres/pgstore.h"
#include "store/sqlite/sqlitestore.h"
#include "testsupport.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <sqlite3.h>
#include <thread>

namespace orvanel::server {
namespace {

// Builds a wallpaper whose name is the id padded with '0' to 32 characters plus ".jpg", for
// example "a" followed by 31 zeros. Its hash is "hash-<id>", so equal ids mean equal content. The
// id must be at most 32 characters.
NewWallpaper wallpaper(const std::string& id, std::int64_t createdAtMs, bool publish,
                       std::int64_t votes = 0) {
    // The fields are, in order: file name, content hash, display name, creation time, no design,
    // published flag and starting votes.
    return NewWallpaper{id + std::string(32 - id.size(), '0') + ".jpg",
                        "hash-" + id,
                        "name " + id,
                        createdAtMs,
                        std::nullopt,
                        publish,
                        votes};
}

// Keeps only the first character of each name, the id letter from wallpaper(), so order checks
// read as short letter lists.
std::vector<std::string> fileNames(const std::vector<Wallpaper>& wallpapers) {
    std::vector<std::string> names;
    for (const auto& w : wallpapers)
        names.push_back(w.fileName.substr(0, 1));
    return names;
}

// One database of either kind, empty at first, that stores can open again and again.
class Backend {
  public:
    virtual ~Backend() = default;
    // Each call opens a new store on the same database; reopen() relies on this to simulate a
    // restart.
    virtual std::unique_ptr<Store> open() = 0;
    virtual int schemaVersion() = 0;
    virtual void setSchemaVersion(int version) = 0;
    // The version every migration this server knows brings the database to.
    virtual int latestVersion() const = 0;
};

class SqliteBackend final : public Backend {
  public:
    // SQLite's schema has three versions here and PostgreSQL's two; each backend counts its own
    // migrations.
    int latestVersion() const override { return 3; }
    std::unique_ptr<Store> open() override { return std::make_unique<SqliteStore>(file_); }
    int schemaVersion() override {
        sqlite3* db = nullptr;
        sqlite3_open(file_.c_str(), &db);
        sqlite3_stmt* version = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &version, nullptr);
        const int result = sqlite3_step(version) == SQLITE_ROW ? sqlite3_column_int(version, 0) : -1;
        sqlite3_finalize(version);
        sqlite3_close(db);
        return result;
    }
    // Writes user_version directly, used to make the database look newer than the server.
    void setSchemaVersion(int version) override {
        sqlite3* db = nullptr;
        sqlite3_open(file_.c_str(), &db);
        sqlite3_exec(db, ("PRAGMA user_version = " + std::to_string(version)).c_str(), nullptr, nullptr,
                     nullptr);
        sqlite3_close(db);
    }

  private:
    // dir_ must be declared before file_, whose initializer uses dir_.path().
    test::TempDir dir_;
    std::filesystem::path file_ = dir_.path() / "store.db";
};

class PostgresBackend final : public Backend {
  public:
    // Drops and recreates the public schema, so every test starts on an empty database at that
    // URI; everything already in that schema is lost.
    explicit PostgresBackend(std::string uri) : uri_(std::move(uri)) {
        pg::Connection(uri_).run("DROP SCHEMA public CASCADE; CREATE SCHEMA public");
    }
    std::unique_ptr<Store> open() override {
        return std::make_unique<PostgresStore>(uri_, limits::kDatabaseConnections);
    }
    int schemaVersion() override {
        // The version is the single cell at row 0, column 0 of orvanel_schema.
        return static_cast<int>(pg::Connection(uri_).run("SELECT version FROM orvanel_schema").integer(0, 0));
    }
    void setSchemaVersion(int version) override {
        pg::Connection(uri_).run("UPDATE orvanel_schema SET version = " + std::to_string(version));
    }
    int latestVersion() const override { return 2; }
    const std::string& uri() const { return uri_; }

  private:
    std::string uri_;
};

// The PostgreSQL server the tests may use, or none when they run without one.
std::optional<std::string> testDatabase() {
    // An empty value counts the same as an unset variable.
    const char* uri = std::getenv("ORVANEL_TEST_DATABASE");
    return uri && *uri ? std::optional<std::string>(uri) : std::nullopt;
}

constexpr const char* kNoDatabase =
    "no PostgreSQL here: the CTest test server.postgres runs these with one (ORVANEL_TEST_DATABASE)";

class StoreTest : public ::testing::TestWithParam<std::string> {
  protected:
    // The test parameter picks the backend; on the PostgreSQL run without a server, GTEST_SKIP
    // leaves SetUp, so the store stays null and the test body does not run.
    void SetUp() override {
        if (GetParam() == "sqlite") {
            backend = std::make_unique<SqliteBackend>();
        } else {
            const auto uri = testDatabase();
            if (!uri)
                GTEST_SKIP() << kNoDatabase;
            backend = std::make_unique<PostgresBackend>(*uri);
        }
        store = backend->open();
    }

    // The old store is destroyed before the new one opens, as when a process exits and a new one
    // starts.
    void reopen() {
        store.reset();
        store = backend->open();
    }

    // backend is declared before store, so on teardown the store is destroyed first, while its
    // database and temporary directory still exist.
    std::unique_ptr<Backend> backend;
    std::unique_ptr<Store> store;
};

// Adding the same hash again returns the existing row with createdAgain false and keeps its first
// file name, but publishes it with the second record's time, 5000.
TEST_P(StoreTest, SameContentIsOneWallpaperAndUploadingPublishesAPrivateOne) {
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

// Only published rows are listed: b (3000), c (2000), a (1000), with the private p left out even
// though it is the newest.
TEST_P(StoreTest, FeedListsPublishedNewestFirstUpToTheLimit) {
    store->addWallpaper(wallpaper("a", 1000, true));
    store->addWallpaper(wallpaper("b", 3000, true));
    store->addWallpaper(wallpaper("c", 2000, true));
    store->addWallpaper(wallpaper("p", 9000, false));
    EXPECT_EQ(fileNames(store->feed(10)), (std::vector<std::string>{"b", "c", "a"}));
    EXPECT_EQ(fileNames(store->feed(2)), (std::vector<std::string>{"b", "c"}));
}

// Ordering is by votes (d with 9 first), then by creation time, then later insertion first, so c
// comes before b. The private e is excluded despite its 99 votes.
TEST_P(StoreTest, PopularOrdersByVotesThenNewestThenInsertionAndPagesWithoutOverlap) {
    store->addWallpaper(wallpaper("a", 1000, true, 5));
    store->addWallpaper(wallpaper("b", 2000, true, 5));
    store->addWallpaper(wallpaper("c", 2000, true, 5)); // same votes and age as b: later row first
    store->addWallpaper(wallpaper("d", 500, true, 9));
    store->addWallpaper(wallpaper("e", 9000, false, 99)); // private
    EXPECT_EQ(fileNames(store->popular(0, 10)), (std::vector<std::string>{"d", "c", "b", "a"}));
    EXPECT_EQ(fileNames(store->popular(0, 2)), (std::vector<std::string>{"d", "c"}));
    // Offset 2 with count 2 continues exactly where the first page stopped, and offset 4 is past
    // the end.
    EXPECT_EQ(fileNames(store->popular(2, 2)), (std::vector<std::string>{"b", "a"}));
    EXPECT_TRUE(store->popular(4, 2).empty());
}

// a starts with 3 votes; each call returns the count after the vote.
TEST_P(StoreTest, AVoterCountsOncePerWallpaperAndOnlyForPublishedOnes) {
    const auto a = store->addWallpaper(wallpaper("a", 1000, true, 3)).first.fileName;
    const auto hidden = store->addWallpaper(wallpaper("h", 1000, false)).first.fileName;
    EXPECT_EQ(store->upvote(a, "10.0.0.1"), 4);
    // A repeated voter adds nothing but still gets the current count, 4, rather than nullopt.
    EXPECT_EQ(store->upvote(a, "10.0.0.1"), 4);
    EXPECT_EQ(store->upvote(a, "10.0.0.2"), 5);
    // nullopt is reserved for a private wallpaper and for a name no row has.
    EXPECT_EQ(store->upvote(hidden, "10.0.0.1"), std::nullopt);
    EXPECT_EQ(store->upvote("f" + std::string(31, '0') + ".jpg", "10.0.0.1"), std::nullopt);
}

// Four threads each cast 25 votes under distinct voter names, so all 100 must be counted.
TEST_P(StoreTest, ConcurrentVotesAreAllCounted) {
    const auto a = store->addWallpaper(wallpaper("a", 1000, true)).first.fileName;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 25; ++i)
                store->upvote(a, "voter-" + std::to_string(t) + "-" + std::to_string(i));
        });
    for (auto& thread : threads)
        thread.join();
    // voter-0-0 has already voted, so this call adds nothing and reads back the total.
    EXPECT_EQ(store->upvote(a, "voter-0-0"), 100);
}

// Quotes and comment markers in a prompt and in voter names are kept as plain text; the job still
// exists afterwards, so its table was not dropped.
TEST_P(StoreTest, SqlLookingTextIsStoredLiterally) {
    const std::string prompt = "x'); DROP TABLE jobs; --";
    const auto job = store->addJob(prompt, Design{1, 2, 3, 4}, 1000, "client");
    const auto a = store->addWallpaper(wallpaper("a", 1000, true)).first.fileName;
    // Each odd voter string counts as one new voter: 1, then 2.
    EXPECT_EQ(store->upvote(a, "' OR 1=1 --"), 1);
    ASSERT_TRUE(store->job(job.id));
    EXPECT_EQ(store->job(job.id)->prompt, prompt);
    EXPECT_EQ(store->upvote(a, "\" OR \"\"=\""), 2);
}

// Queue positions are 1-based among queued jobs, oldest first.
TEST_P(StoreTest, JobsAreClaimedOldestFirstWithQueuePositions) {
    const Design design{1, 2, 3, 0xFFFFFFFFFFFFFFFFULL};
    const auto first = store->addJob("one", design, 1000, "client");
    const auto second = store->addJob("two", design, 1001, "client");
    const auto third = store->addJob("three", design, 1002, "client");
    EXPECT_EQ(store->queuePosition(third.id), 3);
    EXPECT_EQ(store->queuedCount(), 3);

    // The argument is the time the claim's lease runs until; requeueInterrupted with a later time
    // takes the job back.
    const auto claimed = store->claimJob(5000);
    ASSERT_TRUE(claimed);
    EXPECT_EQ(claimed->id, first.id);
    EXPECT_EQ(claimed->status, JobStatus::processing);
    EXPECT_EQ(claimed->design, design); // the full 64-bit seed survives
    // Once claimed, a job has no queue position, and the jobs behind it move up by one.
    EXPECT_EQ(store->queuePosition(first.id), std::nullopt);
    EXPECT_EQ(store->queuePosition(second.id), 1);
    EXPECT_EQ(store->queuePosition(third.id), 2);

    const auto stored = store->completeJob(first.id, wallpaper("a", 2000, false));
    EXPECT_EQ(store->job(first.id)->status, JobStatus::succeeded);
    EXPECT_EQ(store->job(first.id)->imageFile, stored.fileName);
    // Claims the second job so it is processing when it fails.
    store->claimJob(5000);
    store->failJob(second.id, "broken");
    EXPECT_EQ(store->job(second.id)->status, JobStatus::failed);
    EXPECT_EQ(store->job(second.id)->error, "broken");
    EXPECT_EQ(store->job("no-such-job"), std::nullopt);
}

// Each round claims the job with a lease ending at claimedAt + 5000 and requeues it at claimedAt +
// 6000, after the lease has run out.
TEST_P(StoreTest, JobsInterruptedByACrashAreRetriedAndFailAfterThreeAttempts) {
    const auto job = store->addJob("p", Design{}, 1000, "client");
    for (int attempt = 1; attempt <= 3; ++attempt) {
        const std::int64_t claimedAtMs = attempt * 10000;
        // After a requeue the attempt count already holds the next attempt's number, which the
        // claim then reports.
        ASSERT_EQ(store->claimJob(claimedAtMs + 5000)->attempts, attempt);
        reopen(); // the process died while drawing; its lease runs out
        const int requeued = store->requeueInterrupted(3, claimedAtMs + 6000);
        const auto after = store->job(job.id);
        if (attempt < 3) {
            EXPECT_EQ(requeued, 1);
            EXPECT_EQ(after->status, JobStatus::queued);
            EXPECT_EQ(after->attempts, attempt + 1);
        } else {
            // On the third attempt the limit of 3 is reached: the job is not requeued but failed
            // with an error message.
            EXPECT_EQ(requeued, 0);
            EXPECT_EQ(after->status, JobStatus::failed);
            EXPECT_FALSE(after->error.empty());
        }
    }
}

// Queued and processing jobs both count toward a client's active total; finished ones do not.
TEST_P(StoreTest, ActiveJobsAreCountedPerClient) {
    const auto a1 = store->addJob("one", Design{}, 1000, "192.0.2.1");
    store->addJob("two", Design{}, 1000, "192.0.2.1");
    store->addJob("three", Design{}, 1000, "192.0.2.2");
    EXPECT_EQ(store->activeJobCount("192.0.2.1"), 2);
    ASSERT_EQ(store->claimJob(5000)->id, a1.id); // now processing under a lease: still counts
    EXPECT_EQ(store->activeJobCount("192.0.2.1"), 2);
    // The lease ended at 5000, so at 6000 the job is queued again.
    EXPECT_EQ(store->requeueInterrupted(3, 6000), 1); // its node died: queued again, still counts
    EXPECT_EQ(store->activeJobCount("192.0.2.1"), 2);
    ASSERT_EQ(store->claimJob(9000)->id, a1.id);
    // Completion is the point where a job stops counting.
    store->completeJob(a1.id, wallpaper("a", 1000, false));
    EXPECT_EQ(store->activeJobCount("192.0.2.1"), 1);
    EXPECT_EQ(store->activeJobCount("192.0.2.2"), 1);
    EXPECT_EQ(store->activeJobCount("192.0.2.3"), 0);
}

// The cutoff is 5000, with old rows at 1000 and recent ones at 9000.
TEST_P(StoreTest, PurgeDeletesOldFinishedJobsAndOldPrivateWallpapersNoJobNames) {
    const std::int64_t old = 1000, cutoff = 5000, recent = 9000;
    // Old private wallpapers: one only an old job names, one a recent job names (the same picture
    // drawn again), one nothing names; an old published one; a recent private one.
    const auto oldJob = store->addJob("old", Design{}, old, "c");
    store->claimJob(5000);
    const auto orphaned = store->completeJob(oldJob.id, wallpaper("a", old, false)).fileName;
    const auto recentJob = store->addJob("recent", Design{}, recent, "c");
    const auto renamed = store->addWallpaper(wallpaper("b", old, false)).first.fileName;
    store->claimJob(5000);
    // The recent job's picture has the same hash as renamed, so completing it names that existing
    // old row, which must then survive.
    store->completeJob(recentJob.id, wallpaper("b", recent, false));
    const auto lonely = store->addWallpaper(wallpaper("c", old, false)).first.fileName;
    const auto published = store->addWallpaper(wallpaper("d", old, true)).first.fileName;
    const auto young = store->addWallpaper(wallpaper("e", recent, false)).first.fileName;
    const auto waiting = store->addJob("still queued", Design{}, old, "c"); // never finished: kept

    // Returns the purged file names so their files can be removed; the order is not fixed, hence
    // the sort.
    auto purged = store->purgePrivateBefore(cutoff);
    std::sort(purged.begin(), purged.end());
    // Only orphaned, named solely by a finished old job, and lonely, named by nothing, are purged;
    // oldJob goes with its wallpaper.
    EXPECT_EQ(purged, (std::vector<std::string>{orphaned, lonely}));
    EXPECT_EQ(store->job(oldJob.id), std::nullopt);
    EXPECT_TRUE(store->job(recentJob.id));
    EXPECT_TRUE(store->job(waiting.id));
    auto remaining = store->imageFileNames();
    std::sort(remaining.begin(), remaining.end());
    // The row a recent job names, the published row and the young row remain.
    EXPECT_EQ(remaining, (std::vector<std::string>{renamed, published, young}));
    // A second purge with the same cutoff finds nothing.
    EXPECT_TRUE(store->purgePrivateBefore(cutoff).empty());
}

// A claim at 5000 holds the lease until 5000; renewing moves the end to 9000.
TEST_P(StoreTest, ALeaseKeepsAJobUntilItRunsOutAndRenewingExtendsIt) {
    const auto job = store->addJob("p", Design{}, 1000, "client");
    ASSERT_TRUE(store->claimJob(5000));
    // At 4999 the lease has not yet ended.
    EXPECT_EQ(store->requeueInterrupted(3, 4999), 0); // still held
    EXPECT_TRUE(store->renewLease(job.id, 9000));
    EXPECT_EQ(store->requeueInterrupted(3, 8000), 0);
    EXPECT_EQ(store->job(job.id)->status, JobStatus::processing);

    EXPECT_EQ(store->requeueInterrupted(3, 9001), 1); // the node stopped renewing
    EXPECT_EQ(store->job(job.id)->status, JobStatus::queued);
    EXPECT_EQ(store->job(job.id)->attempts, 2);
    // After a requeue the job is no longer processing, so renewal fails.
    EXPECT_FALSE(store->renewLease(job.id, 20000)); // a queued job has no lease to renew
    EXPECT_EQ(store->claimJob(20000)->id, job.id);  // taken over by the next claim
}

// Forty jobs are shared among four workers; each worker claims until none is left.
TEST_P(StoreTest, ConcurrentClaimsTakeEveryJobExactlyOnce) {
    constexpr int kJobs = 40;
    for (int i = 0; i < kJobs; ++i)
        store->addJob("p" + std::to_string(i), Design{}, 1000 + i, "client");
    std::mutex mutex;
    std::vector<std::string> claimed;
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&] {
            // The lease end of 99999 is beyond every time used here, so no claim expires during
            // the test.
            while (const auto job = store->claimJob(99999)) {
                std::lock_guard lock(mutex);
                claimed.push_back(job->id);
            }
        });
    for (auto& worker : workers)
        worker.join();
    // The count proves none were missed and the set size proves none were claimed twice.
    EXPECT_EQ(claimed.size(), static_cast<std::size_t>(kJobs));
    EXPECT_EQ(std::set<std::string>(claimed.begin(), claimed.end()).size(), static_cast<std::size_t>(kJobs));
    EXPECT_EQ(store->queuedCount(), 0);
}

// A reopen keeps the data, and the stored version equals the latest migration.
TEST_P(StoreTest, MigrationsRunOnceAndANewerDatabaseIsRefused) {
    store->addWallpaper(wallpaper("a", 1000, true));
    reopen();
    EXPECT_EQ(store->publishedCount(), 1);
    store.reset();

    const int current = backend->schemaVersion();
    EXPECT_EQ(current, backend->latestVersion());
    // Setting the version one above the latest makes the database newer than this server; opening
    // it throws.
    backend->setSchemaVersion(current + 1);
    EXPECT_THROW(backend->open(), std::runtime_error);
}

// The parameter itself becomes the test name suffix: sqlite or postgresql.
INSTANTIATE_TEST_SUITE_P(Stores, StoreTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

// What only a store shared by several processes does: one schema however many start together,
// image bytes for every node, and changes reported to every node.
class SharedStoreTest : public ::testing::Test {
  protected:
    // Only the backend is made here; each test opens as many stores on it as it needs.
    void SetUp() override {
        const auto uri = testDatabase();
        if (!uri)
            GTEST_SKIP() << kNoDatabase;
        backend = std::make_unique<PostgresBackend>(*uri);
    }
    std::unique_ptr<PostgresBackend> backend;
};

// Four stores open on one fresh database at once, and every open must succeed.
TEST_F(SharedStoreTest, NodesStartingTogetherMigrateOnce) {
    std::vector<std::unique_ptr<Store>> stores(4);
    std::vector<std::thread> starts;
    std::atomic<int> failures{0};
    // Each thread captures its own vector slot by reference; the vector is sized up front and
    // never grows, so the slots stay put.
    for (auto& store : stores)
        starts.emplace_back([&] {
            try {
                store = backend->open();
            } catch (const std::exception& error) {
                ADD_FAILURE() << error.what();
                ++failures;
            }
        });
    for (auto& start : starts)
        start.join();
    ASSERT_EQ(failures, 0);
    // All four ended at the version PostgresStore reports as its own.
    EXPECT_EQ(backend->schemaVersion(), PostgresStore::schemaVersion());
    stores[0]->addWallpaper(wallpaper("a", 1000, true));
    EXPECT_EQ(stores[3]->publishedCount(), 1);
}

// Two stores on one database, each with its own local image directory, stand in for two nodes.
TEST_F(SharedStoreTest, ImagesSavedOnOneNodeAreReadOnAnotherAfterItsCacheWasDeleted) {
    auto first = backend->open();
    auto second = backend->open();
    test::TempDir firstDir, secondDir;
    ImageFiles firstImages(firstDir.path() / "images", first->sharedImages());
    ImageFiles secondImages(secondDir.path() / "images", second->sharedImages());

    const std::string bytes = test::makeJpeg(16, 16);
    const auto fileName = firstImages.save(bytes, "jpg");
    auto record = wallpaper("x", 1000, true);
    record.fileName = fileName;
    record.contentHash = contentHash(bytes);
    first->addWallpaper(record);

    // The second node has never saved this file, so the bytes come from the database.
    EXPECT_EQ(secondImages.read(fileName), bytes);
    // Reading also leaves a local copy in the second node's directory.
    EXPECT_TRUE(std::filesystem::exists(secondImages.directory() / fileName)); // cached
    std::filesystem::remove_all(secondImages.directory());
    // With the local directory deleted, the bytes are fetched from the database again.
    EXPECT_EQ(secondImages.read(fileName), bytes);
    EXPECT_EQ(secondImages.read("f" + std::string(31, '0') + ".jpg"), std::nullopt);

    // The same bytes saved again are stored once and still read under the first name.
    const auto again = firstImages.save(bytes, "jpg");
    // The second save has the same hash, so addWallpaper returns the first file name.
    EXPECT_EQ(
        first->addWallpaper(NewWallpaper{again, contentHash(bytes), "Upload", 2000, std::nullopt, true, 0})
            .first.fileName,
        fileName);
    // A single image_bytes row shows the bytes were stored once.
    EXPECT_EQ(pg::Connection(backend->uri()).run("SELECT COUNT(*) FROM image_bytes").integer(0, 0), 1);
}

// Purging a private wallpaper also deletes its bytes from the shared table; the published picture
// keeps its row.
TEST_F(SharedStoreTest, PurgedPrivateWallpapersTakeTheirSharedBytesAndPublishedOnesKeepThem) {
    auto store = backend->open();
    test::TempDir dir;
    ImageFiles images(dir.path() / "images", store->sharedImages());
    const auto add = [&](const std::string& bytes, bool publish) {
        const auto fileName = images.save(bytes, "jpg");
        store->addWallpaper(NewWallpaper{fileName, contentHash(bytes), "n", 1000, std::nullopt, publish, 0});
        return fileName;
    };
    const auto privateFile = add(test::makeJpeg(16, 16), false);
    const auto publishedFile = add(test::makeJpeg(24, 24), true);

    // The private wallpaper was created at 1000, before the cutoff of 5000.
    EXPECT_EQ(store->purgePrivateBefore(5000), std::vector<std::string>{privateFile});
    EXPECT_EQ(store->sharedImages()->get(privateFile), std::nullopt);
    EXPECT_TRUE(store->sharedImages()->get(publishedFile));
    // Only the published picture's bytes remain, one row.
    EXPECT_EQ(pg::Connection(backend->uri()).run("SELECT COUNT(*) FROM image_bytes").integer(0, 0), 1);
}

// The reader subscribes with two callbacks, one for changes and one for queued jobs, and the
// writer's actions must reach it.
TEST_F(SharedStoreTest, ChangesAndQueuedJobsAreReportedToEveryNode) {
    auto writer = backend->open();
    auto reader = backend->open();
    std::atomic<int> changes{0}, jobs{0};
    // The callbacks run on another thread, hence the atomic counters.
    reader->subscribe(StoreEvents{[&] { ++changes; }, [&] { ++jobs; }});
    // The first reports come when the listener is connected (everything counts as changed then).
    ASSERT_TRUE(test::eventually([&] { return changes > 0 && jobs > 0; }));

    // Records the counter, runs the action, then waits until the counter has risen.
    const auto expectReport = [](std::atomic<int>& counter, const auto& action) {
        const int before = counter;
        action();
        return test::eventually([&] { return counter > before; });
    };
    const auto fileName = writer->addWallpaper(wallpaper("a", 1000, true)).first.fileName;
    EXPECT_TRUE(expectReport(changes, [&] { writer->upvote(fileName, "v1"); }));
    EXPECT_TRUE(expectReport(changes, [&] { writer->addWallpaper(wallpaper("b", 2000, true)); }));
    EXPECT_TRUE(expectReport(jobs, [&] { writer->addJob("p", Design{}, 1000, "client"); }));

    // A repeated vote and a private wallpaper change nothing in the feed: no report for them.
    const int before = changes;
    // The repeated vote by v1 and the private wallpaper are not in the feed's view.
    writer->upvote(fileName, "v1");
    writer->addWallpaper(wallpaper("c", 3000, false));
    EXPECT_TRUE(expectReport(changes, [&] { writer->upvote(fileName, "v2"); }));
    // A rise of exactly one after v2's vote shows that the two earlier actions sent no report.
    EXPECT_EQ(changes, before + 1);
    // Empty callbacks are swapped in before the counters they capture go out of scope.
    reader->subscribe(StoreEvents{});
}

} // namespace
} // namespace orvanel::server
