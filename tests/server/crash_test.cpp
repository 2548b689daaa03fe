// kill -9 while votes and uploads are being acknowledged: after a restart every acknowledged vote and
// upload is there and the database is intact. Runs the real orvanel-server as a process.
#include "testsupport.h"

#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <set>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace orvanel::server {
namespace {

using nlohmann::json;

using test::ServerProcess;

// Keeps the text after the last slash, e.g. "/images/a.jpg" gives "a.jpg"; with no slash, npos + 1
// wraps to 0 and the whole string comes back.
std::string fileName(const std::string& url) {
    return url.substr(url.rfind('/') + 1);
}

std::vector<std::string> flags(const std::filesystem::path& data) {
    return {"--data", data.string(), "--trusted-proxy", "127.0.0.1", "--workers", "1"};
}

// The client threads write it and the main thread reads it, all under the mutex. Only answers of
// 200 are recorded, and voteCount is the total used to decide when to kill.
struct Acknowledged {
    std::mutex mutex;
    std::set<std::string> uploads;    // file names
    std::map<std::string, int> votes; // file name -> acknowledged votes
    int voteCount = 0;
};

TEST(Crash, AcknowledgedVotesAndUploadsSurviveKillNine) {
    test::TempDir dir;
    const auto log = dir.path() / "server.log";
    const auto data = dir.path() / "data";
    Acknowledged acknowledged;
    {
        ServerProcess server(flags(data), log);
        ASSERT_NE(server.port(), 0);
        std::vector<std::string> targets;
        // Three images stored before any load starts give the voters fixed targets.
        for (int i = 0; i < 3; ++i) {
            const auto reply =
                test::request(server.port(), "POST", "/api/upload",
                              test::appUploadBody("b", test::makeJpeg(40, 40, static_cast<std::uint8_t>(i))),
                              {{"Content-Type", "multipart/form-data; boundary=b"}});
            ASSERT_EQ(reply.status, 200);
            targets.push_back(json::parse(reply.body)["url"]);
            acknowledged.uploads.insert(fileName(targets.back()));
        }
        std::atomic<bool> dead{false};
        auto voter = [&](int thread) {
            for (int i = 0; !dead; ++i) {
                const auto& url = targets[static_cast<std::size_t>(i) % targets.size()];
                try {
                    const auto reply = test::request(
                        server.port(), "POST", "/api/upvote", json{{"url", url}}.dump(),
                        {{"Content-Type", "application/json"},
                         {"X-Forwarded-For", "10." + std::to_string(thread) + "." + std::to_string(i / 250) +
                                                 "." + std::to_string(i % 250)}});
                    if (reply.status == 200) {
                        std::lock_guard lock(acknowledged.mutex);
                        // Recorded only after the reply arrives, so a vote whose reply was lost in
                        // the kill is stored but not counted.
                        ++acknowledged.votes[fileName(url)];
                        ++acknowledged.voteCount;
                    }
                } catch (const std::exception&) {
                    return; // the server is gone
                }
            }
        };
        auto uploader = [&](int thread) {
            for (int i = 0; !dead; ++i) {
                try {
                    const auto image = test::makeJpeg(48 + thread, 48 + i % 50, static_cast<std::uint8_t>(i));
                    const auto reply =
                        test::request(server.port(), "POST", "/api/upload", test::appUploadBody("b", image),
                                      {{"Content-Type", "multipart/form-data; boundary=b"}});
                    if (reply.status == 200) {
                        std::lock_guard lock(acknowledged.mutex);
                        acknowledged.uploads.insert(fileName(json::parse(reply.body)["url"]));
                    }
                } catch (const std::exception&) {
                    return;
                }
            }
        };
        std::vector<std::thread> clients;
        clients.emplace_back(voter, 1);
        clients.emplace_back(voter, 2);
        clients.emplace_back(uploader, 1);
        clients.emplace_back(uploader, 2);
        // Waits at most 2000 × 10 ms for 60 votes and 12 uploads (the 3 above plus 9 from the
        // uploaders).
        for (int i = 0; i < 2000; ++i) {
            {
                std::lock_guard lock(acknowledged.mutex);
                if (acknowledged.voteCount >= 60 && acknowledged.uploads.size() >= 12)
                    break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_EQ(server.stopWith(SIGKILL), 128 + SIGKILL);
        // Set only after the kill, so the load runs right up to it; the clients end by a failed
        // request or by this flag.
        dead = true;
        for (auto& client : clients)
            client.join();
    }
    // Checked after the join so a run with too little load fails instead of passing with nothing
    // to check.
    ASSERT_GE(acknowledged.voteCount, 60);
    ASSERT_GE(acknowledged.uploads.size(), 12u);

    ServerProcess restarted(flags(data), log);
    ASSERT_NE(restarted.port(), 0);
    std::map<std::string, std::int64_t> stored;
    for (const auto& item : json::parse(test::request(restarted.port(), "GET", "/api/images").body))
        stored[fileName(item["url"])] = item["votes"];
    for (const auto& upload : acknowledged.uploads) {
        EXPECT_TRUE(stored.count(upload)) << upload;
        // The image file itself must be served, not just its record.
        EXPECT_EQ(test::request(restarted.port(), "GET", "/images/" + upload).status, 200) << upload;
    }
    for (const auto& [file, votes] : acknowledged.votes)
        EXPECT_GE(stored[file], votes) << file;
    // A clean exit closes the database before it is opened directly below.
    EXPECT_EQ(restarted.stopWith(SIGTERM), 0); // a graceful stop

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((data / "orvanel.db").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* check = nullptr;
    // integrity_check returns the single row "ok" when the database is intact.
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr);
    ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
    sqlite3_finalize(check);
    sqlite3_close(db);
}

} // namespace
} // namespace orvanel::server
