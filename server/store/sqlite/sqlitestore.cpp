#include "sqlitestore.h"

#include "http/limits.h"
#include "randomid.h"

#include <bit>
#include <chrono>
#include <sqlite3.h>
#include <stdexcept>
#include <utility>

namespace orvanel::server {

namespace {

// Numbered migrations; the database's user_version is the number of the last one applied.
const char* const kMigrations[] = {
    R"sql(
    CREATE TABLE wallpapers(
        id INTEGER PRIMARY KEY,
        file_name TEXT NOT NULL UNIQUE,
        content_hash TEXT NOT NULL UNIQUE,
        name TEXT NOT NULL,
        votes INTEGER NOT NULL DEFAULT 0,
        created_at_ms INTEGER NOT NULL,
        published_at_ms INTEGER,
        style INTEGER, color INTEGER, element INTEGER, seed INTEGER);
    CREATE INDEX wallpapers_feed ON wallpapers(published_at_ms DESC, id DESC)
        WHERE published_at_ms IS NOT NULL;
    CREATE INDEX wallpapers_popular ON wallpapers(votes DESC, published_at_ms DESC, id DESC)
        WHERE published_at_ms IS NOT NULL;
    CREATE TABLE votes(
        wallpaper_id INTEGER NOT NULL REFERENCES wallpapers(id),
        voter TEXT NOT NULL,
        PRIMARY KEY(wallpaper_id, voter)) WITHOUT ROWID;
    -- The count follows the vote rows, so counting a vote is the one INSERT.
    CREATE TRIGGER votes_count AFTER INSERT ON votes BEGIN
        UPDATE wallpapers SET votes = votes + 1 WHERE id = NEW.wallpaper_id;
    END;
    CREATE TABLE jobs(
        seq INTEGER PRIMARY KEY,
        id TEXT NOT NULL UNIQUE,
        status TEXT NOT NULL CHECK(status IN ('queued', 'processing', 'succeeded', 'failed')),
        prompt TEXT NOT NULL,
        style INTEGER NOT NULL, color INTEGER NOT NULL, element INTEGER NOT NULL, seed INTEGER NOT NULL,
        attempts INTEGER NOT NULL DEFAULT 1,
        error TEXT,
        image_file TEXT,
        created_at_ms INTEGER NOT NULL);
    CREATE INDEX jobs_queued ON jobs(seq) WHERE status = 'queued';
    )sql",
    R"sql(
    ALTER TABLE jobs ADD COLUMN lease_until_ms INTEGER NOT NULL DEFAULT 0;
    )sql",
    // Who asked for a job (the per-client cap), and the retention sweep's look-ups by age.
    R"sql(
    ALTER TABLE jobs ADD COLUMN client TEXT NOT NULL DEFAULT '';
    CREATE INDEX jobs_active_client ON jobs(client) WHERE status IN ('queued', 'processing');
    CREATE INDEX jobs_created ON jobs(created_at_ms);
    CREATE INDEX jobs_image ON jobs(image_file) WHERE image_file IS NOT NULL;
    CREATE INDEX wallpapers_private ON wallpapers(created_at_ms) WHERE published_at_ms IS NULL;
    )sql",
};

// The column order is the column index that readWallpaper uses, so the two must change together.
constexpr const char* kWallpaperColumns =
    "file_name, name, votes, created_at_ms, published_at_ms, style, color, element, seed";
// Column indices 0 to 10 in readJob follow this order.
constexpr const char* kJobColumns =
    "id, status, prompt, style, color, element, seed, attempts, error, image_file, created_at_ms";

// Each value is an index into statements_ and must have a case in sqlFor. queryCount must stay
// last because it is the number of statements.
enum Query {
    insertWallpaper,
    wallpaperByHash,
    wallpaperByFileName,
    publishWallpaper,
    countPublished,
    listFeed,
    listPopular,
    insertVote,
    votesOf,
    insertJob,
    jobById,
    jobSeq,
    queuedBefore,
    countQueued,
    claimOldest,
    succeedJob,
    failJobById,
    renewJobLease,
    failExhausted,
    requeueProcessing,
    countActiveOf,
    listImageFiles,
    deleteOldJobs,
    deleteOldPrivate,
    releaseLeases,
    begin,
    commit,
    rollback,
    queryCount
};

std::string sqlFor(Query query) {
    const std::string wallpaper = kWallpaperColumns;
    const std::string job = kJobColumns;
    switch (query) {
    case insertWallpaper:
        // A second image with a known content_hash inserts nothing and sets changes() to 0. A
        // clash on file_name alone is not covered by this clause and fails as a step error.
        return "INSERT INTO wallpapers(file_name, content_hash, name, votes, created_at_ms, published_at_ms,"
               " style, color, element, seed) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
               " ON CONFLICT(content_hash) DO NOTHING";
    case wallpaperByHash:
        return "SELECT " + wallpaper + " FROM wallpapers WHERE content_hash = ?";
    case wallpaperByFileName:
        return "SELECT " + wallpaper + " FROM wallpapers WHERE file_name = ?";
    case publishWallpaper:
        // The IS NULL test keeps the first publication time when an already published image is
        // added again.
        return "UPDATE wallpapers SET published_at_ms = ? WHERE content_hash = ? AND published_at_ms IS NULL";
    case countPublished:
        return "SELECT COUNT(*) FROM wallpapers WHERE published_at_ms IS NOT NULL";
    case listFeed:
        return "SELECT " + wallpaper +
               " FROM wallpapers WHERE published_at_ms IS NOT NULL"
               " ORDER BY published_at_ms DESC, id DESC LIMIT ?";
    case listPopular:
        return "SELECT " + wallpaper +
               " FROM wallpapers WHERE published_at_ms IS NOT NULL"
               " ORDER BY votes DESC, published_at_ms DESC, id DESC LIMIT ? OFFSET ?";
    case insertVote:
        // Selecting from wallpapers means an unknown or unpublished file inserts no row. The
        // conflict clause makes a repeat vote by the same voter a no-op, so the trigger counts
        // each voter once.
        return "INSERT INTO votes(wallpaper_id, voter) SELECT id, ? FROM wallpapers"
               " WHERE file_name = ? AND published_at_ms IS NOT NULL ON CONFLICT DO NOTHING";
    case votesOf:
        return "SELECT votes FROM wallpapers WHERE file_name = ? AND published_at_ms IS NOT NULL";
    case insertJob:
        return "INSERT INTO jobs(id, status, prompt, style, color, element, seed, created_at_ms, client)"
               " VALUES(?, 'queued', ?, ?, ?, ?, ?, ?, ?)";
    case jobById:
        return "SELECT " + job + " FROM jobs WHERE id = ?";
    case jobSeq:
        // Only queued jobs have a sequence here, so a job being processed or finished has no queue
        // position.
        return "SELECT seq FROM jobs WHERE id = ? AND status = 'queued'";
    case queuedBefore:
        return "SELECT COUNT(*) FROM jobs WHERE status = 'queued' AND seq < ?";
    case countQueued:
        return "SELECT COUNT(*) FROM jobs WHERE status = 'queued'";
    case claimOldest:
        // Picking and marking the oldest queued job is a single statement, and RETURNING hands
        // back the claimed row. With an empty queue it returns no row.
        return "UPDATE jobs SET status = 'processing', lease_until_ms = ? WHERE seq ="
               " (SELECT seq FROM jobs WHERE status = 'queued' ORDER BY seq LIMIT 1) RETURNING " +
               job;
    case succeedJob:
        return "UPDATE jobs SET status = 'succeeded', image_file = ? WHERE id = ?";
    case failJobById:
        return "UPDATE jobs SET status = 'failed', error = ? WHERE id = ?";
    case renewJobLease:
        return "UPDATE jobs SET lease_until_ms = ? WHERE id = ? AND status = 'processing'";
    case failExhausted:
        // Runs before requeueProcessing in the same transaction, so an expired job already at the
        // attempt limit is failed rather than queued again.
        return "UPDATE jobs SET status = 'failed', error = ?"
               " WHERE status = 'processing' AND lease_until_ms < ? AND attempts >= ?";
    case requeueProcessing:
        return "UPDATE jobs SET status = 'queued', attempts = attempts + 1"
               " WHERE status = 'processing' AND lease_until_ms < ?";
    case releaseLeases:
        // A lease of 0 is below any positive now, so the next requeueInterrupted treats these jobs
        // as expired.
        return "UPDATE jobs SET lease_until_ms = 0 WHERE status = 'processing'";
    case countActiveOf:
        return "SELECT COUNT(*) FROM jobs WHERE client = ? AND status IN ('queued', 'processing')";
    case listImageFiles:
        return "SELECT file_name FROM wallpapers";
    case deleteOldJobs:
        return "DELETE FROM jobs WHERE created_at_ms < ? AND status IN ('succeeded', 'failed')";
    case deleteOldPrivate:
        // A private wallpaper that a remaining job still points to is kept. deleteOldJobs runs
        // first in the same transaction, so old finished jobs no longer protect their images.
        return "DELETE FROM wallpapers WHERE published_at_ms IS NULL AND created_at_ms < ?"
               " AND NOT EXISTS(SELECT 1 FROM jobs WHERE jobs.image_file = wallpapers.file_name)"
               " RETURNING file_name";
    case begin:
        // IMMEDIATE takes the database's write lock when the transaction begins, not at its first
        // write.
        return "BEGIN IMMEDIATE";
    case commit:
        return "COMMIT";
    case rollback:
        return "ROLLBACK";
    case queryCount:
        break;
    }
    throw std::logic_error("no such query");
}

} // namespace

// One prepared statement. Each use binds from scratch and resets when done, so no statement keeps a
// read transaction open between uses.
class SqliteStore::Statement {
  public:
    // The persistent flag hints that the statement is kept and reused for the life of the store.
    Statement(sqlite3* db, const std::string& sql) : db_(db) {
        if (sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("prepare: ") + sqlite3_errmsg(db) + " in " + sql);
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Resetting and clearing first means no binding from an earlier use carries over. The fold
    // binds the arguments left to right as parameters 1, 2 and so on. Returning *this allows
    // bind(...).run().
    template <class... Args> Statement& bind(const Args&... args) {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
        int index = 1;
        (bindOne(index++, args), ...);
        return *this;
    }

    // Next row: true while there is one. Resets after the last row; throws on errors.
    bool step() {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW)
            return true;
        // Resetting at the end, or on an error, releases the statement, so it does not hold a read
        // transaction until its next use.
        sqlite3_reset(stmt_);
        if (rc != SQLITE_DONE)
            throw std::runtime_error(std::string("step: ") + sqlite3_errmsg(db_));
        return false;
    }
    void run() {
        while (step()) {
        }
    }
    // Calls read for each row and collects the results.
    template <class Read> auto all(Read read) {
        std::vector<decltype(read(*this))> rows;
        while (step())
            rows.push_back(read(*this));
        return rows;
    }
    // Only the first row is read. The reset afterwards ends the statement so it is not left
    // part-way. When there is no row, step has already reset.
    template <class Read> auto first(Read read) -> std::optional<decltype(read(*this))> {
        std::optional<decltype(read(*this))> row;
        if (step()) {
            row = read(*this);
            sqlite3_reset(stmt_);
        }
        return row;
    }

    std::int64_t integer(int column) const { return sqlite3_column_int64(stmt_, column); }
    bool isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
    // A NULL column reads as an empty string. The copy takes the reported byte length rather than
    // stopping at a terminator.
    std::string text(int column) const {
        const auto* data = sqlite3_column_text(stmt_, column);
        return data ? std::string(reinterpret_cast<const char*>(data), sqlite3_column_bytes(stmt_, column))
                    : std::string();
    }
    // The count belongs to the connection's most recent INSERT, UPDATE or DELETE, so it must be
    // read straight after running that statement. Rows changed by triggers are not included.
    int changes() const { return sqlite3_changes(db_); }

  private:
    void check(int rc) {
        if (rc != SQLITE_OK)
            throw std::runtime_error(std::string("bind: ") + sqlite3_errmsg(db_));
    }
    // SQLITE_TRANSIENT makes SQLite copy the text, so temporaries such as
    // std::string(kInterruptedTooOften) may be bound.
    void bindOne(int index, const std::string& value) {
        check(
            sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT));
    }
    void bindOne(int index, std::int64_t value) { check(sqlite3_bind_int64(stmt_, index, value)); }
    void bindOne(int index, int value) { check(sqlite3_bind_int64(stmt_, index, value)); }
    // An empty optional binds SQL NULL. Otherwise the matching overload binds the held value.
    template <class T> void bindOne(int index, const std::optional<T>& value) {
        if (value)
            bindOne(index, *value);
        else
            check(sqlite3_bind_null(stmt_, index));
    }

    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

namespace {

using Statement = SqliteStore::Statement;

// SQLite integers are signed 64-bit, so the seed's bits are reinterpreted rather than converted. A
// seed of 2^64-1 is stored as -1 and is turned back into 2^64-1 on read.
std::int64_t seedColumn(std::uint64_t seed) {
    return std::bit_cast<std::int64_t>(seed);
}

// A design is read only when style is not NULL. addWallpaperLocked binds all four design columns
// or none of them.
Wallpaper readWallpaper(const Statement& row) {
    Wallpaper wallpaper;
    wallpaper.fileName = row.text(0);
    wallpaper.name = row.text(1);
    wallpaper.votes = row.integer(2);
    wallpaper.createdAtMs = row.integer(3);
    if (!row.isNull(4))
        wallpaper.publishedAtMs = row.integer(4);
    if (!row.isNull(5))
        wallpaper.design =
            Design{static_cast<int>(row.integer(5)), static_cast<int>(row.integer(6)),
                   static_cast<int>(row.integer(7)), std::bit_cast<std::uint64_t>(row.integer(8))};
    return wallpaper;
}

Job readJob(const Statement& row) {
    Job job;
    job.id = row.text(0);
    job.status = jobStatusFrom(row.text(1));
    job.prompt = row.text(2);
    job.design = Design{static_cast<int>(row.integer(3)), static_cast<int>(row.integer(4)),
                        static_cast<int>(row.integer(5)), std::bit_cast<std::uint64_t>(row.integer(6))};
    job.attempts = static_cast<int>(row.integer(7));
    // A NULL error reads as an empty string, because text maps NULL to empty.
    job.error = row.text(8);
    if (!row.isNull(9))
        job.imageFile = row.text(9);
    job.createdAtMs = row.integer(10);
    return job;
}

// Holds the store's write lock for the scope; rolls back unless committed.
class Transaction {
  public:
    // BEGIN runs in the constructor. If it throws, the object is never constructed, so no rollback
    // follows.
    Transaction(Statement& begin, Statement& commit, Statement& rollback)
        : commit_(commit), rollback_(rollback) {
        begin.bind().run();
    }
    // A destructor must not throw, so a failed rollback is swallowed.
    ~Transaction() {
        if (!committed_) {
            try {
                rollback_.bind().run();
            } catch (const std::exception&) {
                // Nothing was committed; SQLite rolls back by itself when the statement failed.
            }
        }
    }
    void commit() {
        commit_.bind().run();
        committed_ = true;
    }

  private:
    Statement& commit_;
    Statement& rollback_;
    bool committed_ = false;
};

} // namespace

// NOMUTEX leaves the connection without SQLite's own locking. mutex_ keeps it to one thread at a
// time.
SqliteStore::SqliteStore(const std::filesystem::path& file) {
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        // A failed open can still return a handle carrying the error message, and it must be
        // closed. A null handle means SQLite could not allocate one.
        const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        throw std::runtime_error("open " + file.string() + ": " + message);
    }
    try {
        // Waits up to the limit for locks held by other connections instead of failing at once
        // with SQLITE_BUSY.
        sqlite3_busy_timeout(
            db_,
            int(std::chrono::duration_cast<std::chrono::milliseconds>(limits::kDatabaseBusyTimeout).count()));
        execute("PRAGMA journal_mode = WAL", "journal_mode");
        execute("PRAGMA synchronous = FULL", "synchronous");
        execute("PRAGMA foreign_keys = ON", "foreign_keys");
        // Statements are prepared only after migrating, because some of them name columns that
        // later migrations add, such as lease_until_ms and client.
        migrate();
        for (int query = 0; query < queryCount; ++query)
            statements_.push_back(std::make_unique<Statement>(db_, sqlFor(static_cast<Query>(query))));
        // One process uses a database file, so whatever it left processing was interrupted: those
        // leases end now rather than when their time runs out.
        statement(releaseLeases).bind().run();
    } catch (...) {
        // Statements are finalized before the close, because sqlite3_close refuses to close a
        // connection that still has unfinalized statements.
        statements_.clear();
        sqlite3_close(db_);
        throw;
    }
}

SqliteStore::~SqliteStore() {
    statements_.clear();
    sqlite3_close(db_);
}

// sqlite3_exec runs each statement in the text, which lets a migration hold several. SQLite's own
// message is preferred and is freed before throwing.
void SqliteStore::execute(const char* sql, const char* what) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : sqlite3_errmsg(db_);
        sqlite3_free(error);
        throw std::runtime_error(std::string(what) + ": " + message);
    }
}

// Each pass applies one migration and raises user_version in the same transaction, so a failure
// leaves the version matching the schema. From version 1 with 3 migrations known, it applies
// kMigrations[1] and sets 2, applies kMigrations[2] and sets 3, then returns.
void SqliteStore::migrate() {
    const int known = static_cast<int>(std::size(kMigrations));
    for (;;) {
        // A fresh statement is used because statements_ is still empty while migrating.
        Statement versionQuery(db_, "PRAGMA user_version");
        const int version =
            static_cast<int>(*versionQuery.first([](const Statement& row) { return row.integer(0); }));
        if (version > known)
            throw std::runtime_error("the database is newer (version " + std::to_string(version) +
                                     ") than this server (" + std::to_string(known) + ")");
        if (version == known)
            return;
        execute("BEGIN IMMEDIATE", "migration begin");
        try {
            execute(kMigrations[version], "migration");
            execute(("PRAGMA user_version = " + std::to_string(version + 1)).c_str(), "migration version");
            execute("COMMIT", "migration commit");
        } catch (...) {
            // Errors are ignored so that the original exception is the one that propagates.
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }
}

Statement& SqliteStore::statement(int which) {
    return *statements_[static_cast<std::size_t>(which)];
}

// The insert, the possible publish and the read-back commit together or not at all.
std::pair<Wallpaper, bool> SqliteStore::addWallpaper(const NewWallpaper& wallpaper) {
    std::lock_guard lock(mutex_);
    Transaction transaction(statement(begin), statement(commit), statement(rollback));
    auto result = addWallpaperLocked(wallpaper);
    transaction.commit();
    return result;
}

// On a duplicate content hash this returns the stored row and false, not the new file name. If the
// caller asks to publish, the existing private row becomes published at the new createdAtMs.
std::pair<Wallpaper, bool> SqliteStore::addWallpaperLocked(const NewWallpaper& wallpaper) {
    const auto published = wallpaper.publish ? std::optional(wallpaper.createdAtMs) : std::nullopt;
    const auto& design = wallpaper.design;
    auto& insert = statement(insertWallpaper);
    insert
        .bind(wallpaper.fileName, wallpaper.contentHash, wallpaper.name, wallpaper.votes,
              wallpaper.createdAtMs, published, design ? std::optional(design->style) : std::nullopt,
              design ? std::optional(design->color) : std::nullopt,
              design ? std::optional(design->element) : std::nullopt,
              design ? std::optional(seedColumn(design->seed)) : std::nullopt)
        .run();
    const bool created = insert.changes() > 0;
    if (!created && wallpaper.publish)
        statement(publishWallpaper).bind(wallpaper.createdAtMs, wallpaper.contentHash).run();
    auto stored = statement(wallpaperByHash).bind(wallpaper.contentHash).first(readWallpaper);
    if (!stored)
        throw std::runtime_error("wallpaper vanished after insert");
    return {*stored, created};
}

std::int64_t SqliteStore::publishedCount() {
    std::lock_guard lock(mutex_);
    // COUNT always yields one row, so the dereference cannot meet an empty optional.
    return *statement(countPublished).bind().first([](const Statement& row) { return row.integer(0); });
}

std::vector<Wallpaper> SqliteStore::feed(int limit) {
    std::lock_guard lock(mutex_);
    return statement(listFeed).bind(limit).all(readWallpaper);
}

std::vector<Wallpaper> SqliteStore::popular(int offset, int limit) {
    std::lock_guard lock(mutex_);
    // limit is bound before offset because LIMIT ? comes before OFFSET ? in the SQL.
    return statement(listPopular).bind(limit, offset).all(readWallpaper);
}

std::optional<Wallpaper> SqliteStore::wallpaper(const std::string& fileName) {
    std::lock_guard lock(mutex_);
    return statement(wallpaperByFileName).bind(fileName).first(readWallpaper);
}

// A repeat vote still returns the unchanged count. The result is empty only for an unknown or
// unpublished file.
std::optional<std::int64_t> SqliteStore::upvote(const std::string& fileName, const std::string& voter) {
    std::lock_guard lock(mutex_);
    statement(insertVote).bind(voter, fileName).run();
    return statement(votesOf).bind(fileName).first([](const Statement& row) { return row.integer(0); });
}

Job SqliteStore::addJob(const std::string& prompt, const Design& design, std::int64_t nowMs,
                        const std::string& client) {
    Job job;
    // The id is drawn before taking the lock, and the lock covers only the insert.
    job.id = randomHexId();
    job.prompt = prompt;
    job.design = design;
    job.createdAtMs = nowMs;
    std::lock_guard lock(mutex_);
    statement(insertJob)
        .bind(job.id, prompt, design.style, design.color, design.element, seedColumn(design.seed), nowMs,
              client)
        .run();
    return job;
}

std::int64_t SqliteStore::activeJobCount(const std::string& client) {
    std::lock_guard lock(mutex_);
    return *statement(countActiveOf).bind(client).first([](const Statement& row) { return row.integer(0); });
}

std::optional<Job> SqliteStore::job(const std::string& id) {
    std::lock_guard lock(mutex_);
    return statement(jobById).bind(id).first(readJob);
}

// Positions start at 1. A job with two queued jobs ahead of it, by lower seq, is at position 3.
std::optional<std::int64_t> SqliteStore::queuePosition(const std::string& id) {
    std::lock_guard lock(mutex_);
    const auto readInteger = [](const Statement& row) { return row.integer(0); };
    const auto seq = statement(jobSeq).bind(id).first(readInteger);
    if (!seq)
        return std::nullopt;
    return *statement(queuedBefore).bind(*seq).first(readInteger) + 1;
}

std::int64_t SqliteStore::queuedCount() {
    std::lock_guard lock(mutex_);
    return *statement(countQueued).bind().first([](const Statement& row) { return row.integer(0); });
}

std::optional<Job> SqliteStore::claimJob(std::int64_t leaseUntilMs) {
    std::lock_guard lock(mutex_);
    return statement(claimOldest).bind(leaseUntilMs).first(readJob);
}

// Returns false once the job is no longer processing, for instance after it was requeued or
// finished, so the caller can tell it no longer holds the job.
bool SqliteStore::renewLease(const std::string& id, std::int64_t leaseUntilMs) {
    std::lock_guard lock(mutex_);
    auto& renew = statement(renewJobLease);
    renew.bind(leaseUntilMs, id).run();
    return renew.changes() > 0;
}

// The job records the stored file name, which is the earlier wallpaper's name when the same image
// was already stored.
Wallpaper SqliteStore::completeJob(const std::string& id, const NewWallpaper& wallpaper) {
    std::lock_guard lock(mutex_);
    Transaction transaction(statement(begin), statement(commit), statement(rollback));
    auto stored = addWallpaperLocked(wallpaper).first;
    statement(succeedJob).bind(stored.fileName, id).run();
    transaction.commit();
    return stored;
}

void SqliteStore::failJob(const std::string& id, const std::string& error) {
    std::lock_guard lock(mutex_);
    statement(failJobById).bind(error, id).run();
}

// Returns only the number of jobs requeued, not those failed. With maxAttempts 3, an expired job
// at 3 attempts fails, and one at 2 attempts is queued again with 3.
int SqliteStore::requeueInterrupted(int maxAttempts, std::int64_t nowMs) {
    std::lock_guard lock(mutex_);
    Transaction transaction(statement(begin), statement(commit), statement(rollback));
    statement(failExhausted).bind(std::string(kInterruptedTooOften), nowMs, maxAttempts).run();
    auto& requeue = statement(requeueProcessing);
    requeue.bind(nowMs).run();
    const int requeued = requeue.changes();
    transaction.commit();
    return requeued;
}

// Lists every wallpaper, published or private.
std::vector<std::string> SqliteStore::imageFileNames() {
    std::lock_guard lock(mutex_);
    return statement(listImageFiles).bind().all([](const Statement& row) { return row.text(0); });
}

std::vector<std::string> SqliteStore::purgePrivateBefore(std::int64_t beforeMs) {
    std::lock_guard lock(mutex_);
    Transaction transaction(statement(begin), statement(commit), statement(rollback));
    // Old finished jobs are deleted first, so deleteOldPrivate no longer counts them as
    // references. The file names it returns are those of the deleted rows.
    statement(deleteOldJobs).bind(beforeMs).run();
    auto deleted =
        statement(deleteOldPrivate).bind(beforeMs).all([](const Statement& row) { return row.text(0); });
    transaction.commit();
    return deleted;
}

} // namespace orvanel::server
