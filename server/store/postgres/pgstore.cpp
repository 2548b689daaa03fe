/*
 * Implements the store on PostgreSQL: wallpapers and votes, a job queue with time-limited leases,
 * and image bytes shared between nodes. Construction checks the URI, then connects and applies
 * numbered migrations under an advisory lock, waiting until the database answers. Every pooled
 * connection prepares all of kStatements, and the data methods each run one prepared statement or
 * a short transaction through the pool. Changes are announced with NOTIFY on two channels.
 * subscribe starts a thread that LISTENs on a connection of its own and turns notifications into
 * callbacks, and stopListening wakes that thread through a pipe and joins it.
 */
#include "store/postgres/pgstore.h"

#include "randomid.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <libpq-fe.h>
#include <poll.h>
#include <stdexcept>
#include <unistd.h>

namespace orvanel::server {
namespace {

using pg::Connection;
using pg::Param;
using pg::Result;

// Held around migrations so that nodes starting together apply each one once.
constexpr std::int64_t kMigrationLock = 0x6f7276616e656c; // "orvanel"

// These names must match the literal in the upvote function's pg_notify, since the SQL text cannot
// use these constants.
constexpr const char* kCommunityChannel = "orvanel_community";
constexpr const char* kJobsChannel = "orvanel_jobs";

// Numbered migrations; orvanel_schema holds the number of the last one applied.
const char* const kMigrations[] = {
    R"sql(
    CREATE TABLE wallpapers(
        id BIGSERIAL PRIMARY KEY,
        file_name TEXT NOT NULL UNIQUE,
        content_hash TEXT NOT NULL UNIQUE,
        name TEXT NOT NULL,
        votes BIGINT NOT NULL DEFAULT 0,
        created_at_ms BIGINT NOT NULL,
        published_at_ms BIGINT,
        style INTEGER, color INTEGER, element INTEGER, seed BIGINT);
    CREATE INDEX wallpapers_feed ON wallpapers(published_at_ms DESC, id DESC)
        WHERE published_at_ms IS NOT NULL;
    CREATE INDEX wallpapers_popular ON wallpapers(votes DESC, published_at_ms DESC, id DESC)
        WHERE published_at_ms IS NOT NULL;
    CREATE TABLE votes(
        wallpaper_id BIGINT NOT NULL REFERENCES wallpapers(id),
        voter TEXT NOT NULL,
        PRIMARY KEY(wallpaper_id, voter));
    CREATE TABLE jobs(
        seq BIGSERIAL PRIMARY KEY,
        id TEXT NOT NULL UNIQUE,
        status TEXT NOT NULL CHECK(status IN ('queued', 'processing', 'succeeded', 'failed')),
        prompt TEXT NOT NULL,
        style INTEGER NOT NULL, color INTEGER NOT NULL, element INTEGER NOT NULL, seed BIGINT NOT NULL,
        attempts INTEGER NOT NULL DEFAULT 1,
        error TEXT,
        image_file TEXT,
        created_at_ms BIGINT NOT NULL,
        lease_until_ms BIGINT NOT NULL DEFAULT 0);
    CREATE INDEX jobs_queued ON jobs(seq) WHERE status = 'queued';
    CREATE INDEX jobs_processing ON jobs(lease_until_ms) WHERE status = 'processing';
    -- Pictures are JPEG or PNG, compressed already: stored out of line without another try.
    CREATE TABLE image_bytes(
        content_hash TEXT PRIMARY KEY,
        bytes BYTEA NOT NULL);
    ALTER TABLE image_bytes ALTER COLUMN bytes SET STORAGE EXTERNAL;
    -- Bumped with every change to the feed or the votes; its value is the notification's payload.
    CREATE SEQUENCE community_version;
    -- One round trip per vote: the vote row and the count change together, and a repeated vote
    -- (waiting for a concurrent first one to commit) changes nothing.
    CREATE FUNCTION upvote(wanted_file TEXT, wanted_voter TEXT) RETURNS BIGINT LANGUAGE plpgsql AS $$
    DECLARE
        wallpaper BIGINT;
        counted BIGINT;
    BEGIN
        SELECT id INTO wallpaper FROM wallpapers
            WHERE file_name = wanted_file AND published_at_ms IS NOT NULL;
        IF wallpaper IS NULL THEN
            RETURN NULL;
        END IF;
        INSERT INTO votes(wallpaper_id, voter) VALUES(wallpaper, wanted_voter) ON CONFLICT DO NOTHING;
        IF FOUND THEN
            UPDATE wallpapers SET votes = votes + 1 WHERE id = wallpaper RETURNING votes INTO counted;
            PERFORM pg_notify('orvanel_community', nextval('community_version')::TEXT);
        ELSE
            SELECT votes INTO counted FROM wallpapers WHERE id = wallpaper;
        END IF;
        RETURN counted;
    END $$;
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

// readWallpaper reads columns by index, 0 through 8, in exactly this order.
const std::string kWallpaperColumns =
    "file_name, name, votes, created_at_ms, published_at_ms, style, color, element, seed";
// readJob reads columns by index, 0 through 10, in exactly this order.
const std::string kJobColumns =
    "id, status, prompt, style, color, element, seed, attempts, error, image_file, created_at_ms";

// These are prepared by name on every new pool connection, and exec refers to them by these names.
// $1, $2, … take the Param list in order.
const std::pair<const char*, std::string> kStatements[] = {
    {"insert_wallpaper",
     "INSERT INTO wallpapers(file_name, content_hash, name, votes, created_at_ms, published_at_ms,"
     " style, color, element, seed) VALUES($1, $2, $3, $4, $5, $6, $7, $8, $9, $10)"
     " ON CONFLICT(content_hash) DO NOTHING"},
    {"wallpaper_by_hash", "SELECT " + kWallpaperColumns + " FROM wallpapers WHERE content_hash = $1"},
    {"wallpaper_by_file", "SELECT " + kWallpaperColumns + " FROM wallpapers WHERE file_name = $1"},
    {"publish_wallpaper",
     "UPDATE wallpapers SET published_at_ms = $1 WHERE content_hash = $2 AND published_at_ms IS NULL"},
    {"count_published", "SELECT COUNT(*) FROM wallpapers WHERE published_at_ms IS NOT NULL"},
    {"feed", "SELECT " + kWallpaperColumns +
                 " FROM wallpapers WHERE published_at_ms IS NOT NULL"
                 " ORDER BY published_at_ms DESC, id DESC LIMIT $1"},
    {"popular", "SELECT " + kWallpaperColumns +
                    " FROM wallpapers WHERE published_at_ms IS NOT NULL"
                    " ORDER BY votes DESC, published_at_ms DESC, id DESC LIMIT $1 OFFSET $2"},
    {"upvote", "SELECT upvote($1, $2)"},
    {"community_changed",
     std::string("SELECT pg_notify('") + kCommunityChannel + "', nextval('community_version')::TEXT)"},
    {"insert_job",
     std::string("WITH job AS (INSERT INTO jobs(id, status, prompt, style, color, element, "
                 "seed, created_at_ms, client) VALUES($1, 'queued', $2, $3, $4, $5, $6, $7, $8) "
                 "RETURNING id) SELECT pg_notify('") +
         kJobsChannel + "', id) FROM job"},
    {"job_by_id", "SELECT " + kJobColumns + " FROM jobs WHERE id = $1"},
    {"queue_position",
     "SELECT (SELECT COUNT(*) FROM jobs ahead WHERE ahead.status = 'queued' AND ahead.seq < job.seq) + 1"
     " FROM jobs job WHERE job.id = $1 AND job.status = 'queued'"},
    {"count_queued", "SELECT COUNT(*) FROM jobs WHERE status = 'queued'"},
    // A job processing under a lease counts wherever it is drawn; one whose lease ran out still
    // counts until it is queued again (and then as queued).
    {"count_active_of", "SELECT COUNT(*) FROM jobs WHERE client = $1 AND status IN ('queued', 'processing')"},
    {"claim_oldest", "UPDATE jobs SET status = 'processing', lease_until_ms = $1 WHERE seq ="
                     " (SELECT seq FROM jobs WHERE status = 'queued' ORDER BY seq LIMIT 1"
                     " FOR UPDATE SKIP LOCKED) RETURNING " +
                         kJobColumns},
    {"renew_lease", "UPDATE jobs SET lease_until_ms = $1 WHERE id = $2 AND status = 'processing'"},
    {"succeed_job", "UPDATE jobs SET status = 'succeeded', image_file = $1 WHERE id = $2"},
    {"fail_job", "UPDATE jobs SET status = 'failed', error = $1 WHERE id = $2"},
    {"fail_exhausted", "UPDATE jobs SET status = 'failed', error = $1"
                       " WHERE status = 'processing' AND lease_until_ms < $2 AND attempts >= $3"},
    {"requeue_expired", "UPDATE jobs SET status = 'queued', attempts = attempts + 1"
                        " WHERE status = 'processing' AND lease_until_ms < $1"},
    {"list_image_files", "SELECT file_name FROM wallpapers"},
    {"delete_old_jobs", "DELETE FROM jobs WHERE created_at_ms < $1 AND status IN ('succeeded', 'failed')"},
    // The bytes go with the row: content hashes are unique, so no other wallpaper names them.
    {"delete_old_private",
     "WITH gone AS (DELETE FROM wallpapers WHERE published_at_ms IS NULL AND created_at_ms < $1"
     " AND NOT EXISTS(SELECT 1 FROM jobs WHERE jobs.image_file = wallpapers.file_name)"
     " RETURNING file_name, content_hash),"
     " bytes AS (DELETE FROM image_bytes WHERE content_hash IN (SELECT content_hash FROM gone))"
     " SELECT file_name FROM gone"},
    {"put_image", "INSERT INTO image_bytes(content_hash, bytes) VALUES($1, $2) ON CONFLICT DO NOTHING"},
    {"get_image", "SELECT image.bytes FROM wallpapers JOIN image_bytes image USING(content_hash)"
                  " WHERE wallpapers.file_name = $1"},
};

// BIGINT is signed, so the seed's bits are stored unchanged. For example, 2^64−1 is stored as −1
// and bit_cast back to 2^64−1 when read.
std::int64_t seedColumn(std::uint64_t seed) {
    return std::bit_cast<std::int64_t>(seed);
}

Wallpaper readWallpaper(const Result& rows, int row) {
    Wallpaper wallpaper;
    wallpaper.fileName = rows.text(row, 0);
    wallpaper.name = rows.text(row, 1);
    wallpaper.votes = rows.integer(row, 2);
    wallpaper.createdAtMs = rows.integer(row, 3);
    // A NULL publish time leaves publishedAtMs unset, which marks a private wallpaper.
    if (!rows.isNull(row, 4))
        wallpaper.publishedAtMs = rows.integer(row, 4);
    // The design is read only when style is present. addWallpaperIn writes all four design columns
    // or none of them.
    if (!rows.isNull(row, 5))
        wallpaper.design = Design{
            static_cast<int>(rows.integer(row, 5)), static_cast<int>(rows.integer(row, 6)),
            static_cast<int>(rows.integer(row, 7)), std::bit_cast<std::uint64_t>(rows.integer(row, 8))};
    return wallpaper;
}

std::vector<Wallpaper> readWallpapers(const Result& rows) {
    std::vector<Wallpaper> wallpapers;
    for (int row = 0; row < rows.rows(); ++row)
        wallpapers.push_back(readWallpaper(rows, row));
    return wallpapers;
}

// Only the first row counts. Zero rows means the id was unknown or there was no queued job to
// claim.
std::optional<Job> readJob(const Result& rows) {
    if (rows.rows() == 0)
        return std::nullopt;
    Job job;
    job.id = rows.text(0, 0);
    job.status = jobStatusFrom(rows.text(0, 1));
    job.prompt = rows.text(0, 2);
    job.design =
        Design{static_cast<int>(rows.integer(0, 3)), static_cast<int>(rows.integer(0, 4)),
               static_cast<int>(rows.integer(0, 5)), std::bit_cast<std::uint64_t>(rows.integer(0, 6))};
    job.attempts = static_cast<int>(rows.integer(0, 7));
    // For a NULL error, libpq's PQgetvalue gives an empty string, so error is empty.
    job.error = rows.text(0, 8);
    if (!rows.isNull(0, 9))
        job.imageFile = rows.text(0, 9);
    job.createdAtMs = rows.integer(0, 10);
    return job;
}

// Needs at least one row. COUNT(*) and SELECT upvote(…) always give exactly one.
std::int64_t single(const Result& rows) {
    return rows.integer(0, 0);
}

std::vector<std::string> texts(const Result& rows) {
    std::vector<std::string> column;
    for (int row = 0; row < rows.rows(); ++row)
        column.push_back(rows.text(row, 0));
    return column;
}

// Adds the wallpaper inside the caller's transaction; a change to the feed is announced when the
// transaction commits.
std::pair<Wallpaper, bool> addWallpaperIn(Connection& db, const NewWallpaper& wallpaper) {
    // An empty optional is sent as SQL NULL, which leaves the row private.
    const auto published = wallpaper.publish ? std::optional(wallpaper.createdAtMs) : std::nullopt;
    const auto& design = wallpaper.design;
    // Zero changed rows means content_hash is already taken: ON CONFLICT DO NOTHING skipped the
    // insert.
    const bool created =
        db.exec("insert_wallpaper",
                {wallpaper.fileName, wallpaper.contentHash, wallpaper.name, wallpaper.votes,
                 wallpaper.createdAtMs, published, design ? std::optional(design->style) : std::nullopt,
                 design ? std::optional(design->color) : std::nullopt,
                 design ? std::optional(design->element) : std::nullopt,
                 design ? std::optional(seedColumn(design->seed)) : std::nullopt})
            .changed() > 0;
    bool publishedNow = created && wallpaper.publish;
    // A duplicate that should be published publishes the existing private row. If that row is
    // already published, nothing changes and no notice is sent.
    if (!created && wallpaper.publish)
        publishedNow =
            db.exec("publish_wallpaper", {wallpaper.createdAtMs, wallpaper.contentHash}).changed() > 0;
    // The row is looked up by hash, so a skipped insert returns the existing row with its own file
    // name, which may differ from the caller's.
    const auto rows = db.exec("wallpaper_by_hash", {wallpaper.contentHash});
    if (rows.rows() == 0)
        throw std::runtime_error("wallpaper vanished after insert");
    // pg_notify inside a transaction is delivered at commit and dropped on rollback.
    if (publishedNow)
        db.exec("community_changed");
    return {readWallpaper(rows, 0), created};
}

void prepareAll(Connection& connection) {
    for (const auto& [name, sql] : kStatements)
        connection.prepare(name, sql);
}

void migrate(Connection& connection) {
    // A session-level advisory lock makes a second node wait here; once it gets the lock, it finds
    // the version already current.
    connection.run("SELECT pg_advisory_lock(" + std::to_string(kMigrationLock) + ")");
    try {
        connection.run("CREATE TABLE IF NOT EXISTS orvanel_schema(version INTEGER NOT NULL)");
        // An empty schema table reads as version 0.
        const auto found = connection.run("SELECT COALESCE(MAX(version), 0) FROM orvanel_schema");
        const auto version = static_cast<int>(single(found));
        const int known = PostgresStore::schemaVersion();
        if (version > known)
            throw std::runtime_error("the database is newer (version " + std::to_string(version) +
                                     ") than this server (" + std::to_string(known) + ")");
        // Example: at version 1 with two known migrations, kMigrations[1] runs once and version
        // becomes 2. At version 2, nothing runs.
        for (int next = version; next < known; ++next) {
            // Each migration and its version number commit together, so a failure rolls back both
            // and keeps the last good version.
            pg::Transaction transaction(connection);
            connection.run(kMigrations[next]);
            connection.run("DELETE FROM orvanel_schema; INSERT INTO orvanel_schema VALUES(" +
                           std::to_string(next + 1) + ")");
            transaction.commit();
        }
    } catch (...) {
        // On a broken connection the session, and with it the lock, is already gone.
        if (!connection.broken())
            connection.run("SELECT pg_advisory_unlock_all()");
        throw;
    }
    connection.run("SELECT pg_advisory_unlock_all()");
}

// Connects and migrates, waiting as long as it takes for the database to answer.
void connectAndMigrate(const std::string& uri) {
    using namespace std::chrono;
    auto backoff = milliseconds(100);
    std::optional<steady_clock::time_point> lastSaid;
    for (;;) {
        std::string problem;
        std::unique_ptr<Connection> connection;
        try {
            connection = std::make_unique<Connection>(uri);
        } catch (const std::runtime_error& error) {
            problem = error.what();
        }
        if (connection) {
            try {
                migrate(*connection);
                return;
            } catch (const std::runtime_error& error) {
                if (!connection->broken())
                    throw; // the database answered: waiting changes nothing
                problem = error.what();
            }
        }
        const auto now = steady_clock::now();
        // Messages appear at most once a second, however fast the retries run.
        if (!lastSaid || now - *lastSaid >= seconds(1)) {
            std::printf("waiting for the database: %s\n", problem.c_str());
            std::fflush(stdout);
            lastSaid = now;
        }
        std::this_thread::sleep_for(backoff);
        // The wait doubles from 100 ms (100, 200, 400, 800) and then stays at 1000 ms.
        backoff = std::min(backoff * 2, duration_cast<milliseconds>(seconds(1)));
    }
}

void announce(const std::function<void()>& event) {
    if (event)
        event();
}

// connectAndMigrate retries every connection error forever, so a malformed URI has to be rejected
// here, before any attempt.
void checkUri(const std::string& uri) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(uri.c_str(), &error);
    if (!options) {
        std::string message = error ? error : "out of memory";
        PQfreemem(error);
        throw std::runtime_error("database URI: " + message.substr(0, message.find('\n')));
    }
    PQconninfoFree(options);
}

} // namespace

// The version equals the number of entries in kMigrations, so appending a migration raises it.
int PostgresStore::schemaVersion() {
    return static_cast<int>(std::size(kMigrations));
}

// The pool connects only on demand, so building pool_ before checkUri makes no connection.
PostgresStore::PostgresStore(const std::string& uri, int poolSize)
    : uri_(uri), pool_(uri, poolSize, prepareAll) {
    checkUri(uri);
    connectAndMigrate(uri);
}

PostgresStore::~PostgresStore() {
    stopListening();
}

// A byte on the pipe wakes the listener's poll. After the join, both ends are closed and set to
// −1, so a second call finds nothing left to do.
void PostgresStore::stopListening() {
    if (listener_.joinable()) {
        const char stop = 's';
        [[maybe_unused]] const auto written = ::write(stopPipe_[1], &stop, 1);
        listener_.join();
    }
    for (int& fd : stopPipe_) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

std::pair<Wallpaper, bool> PostgresStore::addWallpaper(const NewWallpaper& wallpaper) {
    // If the connection breaks, with runs the whole lambda again on a new connection. An
    // unfinished transaction is rolled back by its destructor.
    return pool_.with([&](Connection& db) {
        pg::Transaction transaction(db);
        auto result = addWallpaperIn(db, wallpaper);
        transaction.commit();
        return result;
    });
}

std::int64_t PostgresStore::publishedCount() {
    return pool_.with([](Connection& db) { return single(db.exec("count_published")); });
}

std::vector<Wallpaper> PostgresStore::feed(int limit) {
    return pool_.with([&](Connection& db) { return readWallpapers(db.exec("feed", {limit})); });
}

std::vector<Wallpaper> PostgresStore::popular(int offset, int limit) {
    return pool_.with([&](Connection& db) { return readWallpapers(db.exec("popular", {limit, offset})); });
}

std::optional<Wallpaper> PostgresStore::wallpaper(const std::string& fileName) {
    return pool_.with([&](Connection& db) -> std::optional<Wallpaper> {
        const auto rows = db.exec("wallpaper_by_file", {fileName});
        if (rows.rows() == 0)
            return std::nullopt;
        return readWallpaper(rows, 0);
    });
}

std::optional<std::int64_t> PostgresStore::upvote(const std::string& fileName, const std::string& voter) {
    return pool_.with([&](Connection& db) -> std::optional<std::int64_t> {
        // The SQL function returns NULL when no published wallpaper has that file name. A repeated
        // vote returns the current count unchanged.
        const auto rows = db.exec("upvote", {fileName, voter});
        if (rows.isNull(0, 0))
            return std::nullopt;
        return single(rows);
    });
}

Job PostgresStore::addJob(const std::string& prompt, const Design& design, std::int64_t nowMs,
                          const std::string& client) {
    Job job;
    // The id is made here. insert_job's pg_notify sends it on the jobs channel once the statement
    // commits.
    job.id = randomHexId();
    job.prompt = prompt;
    job.design = design;
    job.createdAtMs = nowMs;
    pool_.with([&](Connection& db) {
        db.exec("insert_job", {job.id, prompt, design.style, design.color, design.element,
                               seedColumn(design.seed), nowMs, client});
    });
    return job;
}

std::int64_t PostgresStore::activeJobCount(const std::string& client) {
    return pool_.with([&](Connection& db) { return single(db.exec("count_active_of", {client})); });
}

std::optional<Job> PostgresStore::job(const std::string& id) {
    return pool_.with([&](Connection& db) { return readJob(db.exec("job_by_id", {id})); });
}

std::optional<std::int64_t> PostgresStore::queuePosition(const std::string& id) {
    return pool_.with([&](Connection& db) -> std::optional<std::int64_t> {
        // Position is 1 plus the number of queued jobs with a smaller seq. For example, seq 5 with
        // 2 and 4 queued ahead gives 3. A job that is not queued gives none.
        const auto rows = db.exec("queue_position", {id});
        if (rows.rows() == 0)
            return std::nullopt;
        return single(rows);
    });
}

std::int64_t PostgresStore::queuedCount() {
    return pool_.with([](Connection& db) { return single(db.exec("count_queued")); });
}

std::optional<Job> PostgresStore::claimJob(std::int64_t leaseUntilMs) {
    // SKIP LOCKED lets claimers on several nodes each take a different job instead of waiting on
    // the same row.
    return pool_.with([&](Connection& db) { return readJob(db.exec("claim_oldest", {leaseUntilMs})); });
}

bool PostgresStore::renewLease(const std::string& id, std::int64_t leaseUntilMs) {
    return pool_.with([&](Connection& db) {
        // Returns false once the job is no longer processing, for example after it was requeued
        // when its lease expired.
        return db.exec("renew_lease", {leaseUntilMs, id}).changed() > 0;
    });
}

Wallpaper PostgresStore::completeJob(const std::string& id, const NewWallpaper& wallpaper) {
    return pool_.with([&](Connection& db) {
        pg::Transaction transaction(db);
        auto stored = addWallpaperIn(db, wallpaper).first;
        // The job records the file name of the row actually kept, which for a duplicate hash is
        // the earlier wallpaper's name.
        db.exec("succeed_job", {stored.fileName, id});
        transaction.commit();
        return stored;
    });
}

void PostgresStore::failJob(const std::string& id, const std::string& error) {
    pool_.with([&](Connection& db) { db.exec("fail_job", {error, id}); });
}

int PostgresStore::requeueInterrupted(int maxAttempts, std::int64_t nowMs) {
    return pool_.with([&](Connection& db) {
        pg::Transaction transaction(db);
        // The order matters. Example with maxAttempts 3: an expired job at 3 attempts is failed
        // first, so requeue_expired skips it. One at 2 attempts is queued again with attempts 3.
        db.exec("fail_exhausted", {kInterruptedTooOften, nowMs, maxAttempts});
        const int requeued = db.exec("requeue_expired", {nowMs}).changed();
        transaction.commit();
        return requeued;
    });
}

std::vector<std::string> PostgresStore::imageFileNames() {
    return pool_.with([](Connection& db) { return texts(db.exec("list_image_files")); });
}

std::vector<std::string> PostgresStore::purgePrivateBefore(std::int64_t beforeMs) {
    return pool_.with([&](Connection& db) {
        // Jobs first, in their own statement: the wallpapers' delete must see them gone.
        pg::Transaction transaction(db);
        db.exec("delete_old_jobs", {beforeMs});
        // Example: an old private wallpaper named only by an old finished job. The job was deleted
        // just above, so NOT EXISTS holds here and the row and its bytes go. The returned names
        // are for removing local files.
        auto deleted = texts(db.exec("delete_old_private", {beforeMs}));
        transaction.commit();
        return deleted;
    });
}

void PostgresStore::put(const std::string& contentHash, std::string_view bytes) {
    // Bytes go in binary form. ON CONFLICT DO NOTHING keeps the first copy when the same hash is
    // put twice.
    pool_.with([&](Connection& db) { db.exec("put_image", {contentHash, Param::bytes(bytes)}); });
}

std::optional<std::string> PostgresStore::get(const std::string& fileName) {
    return pool_.with([&](Connection& db) -> std::optional<std::string> {
        // A binary result returns bytea raw. text() copies by length, so zero bytes survive. No
        // wallpaper row, or no bytes row for its hash, gives none.
        const auto rows = db.exec("get_image", {fileName}, true);
        if (rows.rows() == 0)
            return std::nullopt;
        return rows.text(0, 0);
    });
}

void PostgresStore::subscribe(StoreEvents events) {
    // Any earlier listener thread is stopped before events_ is replaced, since that thread reads
    // it.
    stopListening();
    // With neither callback set, no thread or pipe is made.
    if (!events.communityChanged && !events.jobQueued)
        return;
    events_ = std::move(events);
    if (::pipe2(stopPipe_, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe for the database listener failed");
    listener_ = std::thread([this] { listen(); });
}

bool PostgresStore::waitForStop(int timeoutMs) {
    pollfd stop{stopPipe_[0], POLLIN, 0};
    // True when the stop pipe turns readable within the timeout, so a backoff sleep ends early on
    // stop.
    return ::poll(&stop, 1, timeoutMs) > 0;
}

// Keeps one connection listening. After connecting (again) everything counts as changed, since
// notifications sent while no connection listened are lost.
void PostgresStore::listen() {
    int backoffMs = 100;
    for (;;) {
        std::unique_ptr<Connection> connection;
        try {
            connection = std::make_unique<Connection>(uri_);
            // Both channels are joined in one round trip. A failure here is retried like a failed
            // connect.
            connection->run(std::string("LISTEN ") + kCommunityChannel + "; LISTEN " + kJobsChannel);
        } catch (const std::runtime_error&) {
            // The backoff doubles from 100 ms up to 1000 ms and resets after a successful connect.
            if (waitForStop(backoffMs))
                return;
            backoffMs = std::min(backoffMs * 2, 1000);
            continue;
        }
        backoffMs = 100;
        announce(events_.communityChanged);
        announce(events_.jobQueued);
        PGconn* conn = connection->handle();
        for (;;) {
            pollfd fds[2] = {{stopPipe_[0], POLLIN, 0}, {PQsocket(conn), POLLIN, 0}};
            // A failed poll, such as one interrupted by a signal, is simply retried.
            if (::poll(fds, 2, -1) < 0)
                continue;
            // Any event on the stop pipe ends the thread. The connection closes as it goes out of
            // scope.
            if (fds[0].revents)
                return;
            if (!PQconsumeInput(conn))
                break; // the connection is lost: connect again
            while (PGnotify* notification = PQnotifies(conn)) {
                // The channel name is copied first because it lives in the notification's memory,
                // which PQfreemem releases.
                const std::string channel = notification->relname;
                PQfreemem(notification);
                // The jobs channel maps to jobQueued, and any other channel to communityChanged.
                announce(channel == kJobsChannel ? events_.jobQueued : events_.communityChanged);
            }
        }
    }
}

} // namespace orvanel::server
