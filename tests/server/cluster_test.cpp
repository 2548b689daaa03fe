// Three orvanel-server processes on one PostgreSQL database: what one node is told, every node
// answers; votes are counted exactly; the generation queue is one; a node killed while it renders
// loses no job; images survive a deleted cache; the database going away shows in /healthz. The
// CTest test server.cluster runs this with a throwaway server (scripts/with-postgres).
#include "store/postgres/connection.h"
#include "testsupport.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <regex>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orvanel::server {
namespace {

using nlohmann::json;
using test::ServerProcess;

constexpr int kNodes = 3;
// Passed as --job-lease-ms. The kill test relies on it to see a dead node's job taken over within
// its wait.
constexpr const char* kLeaseMs = "2000"; // short, so a dead node's job is taken over soon

// The last path segment of a URL; feed entries and images are matched by it.
std::string fileName(const std::string& url) {
    return url.substr(url.rfind('/') + 1);
}

// The value of a metric without labels in a /metrics answer, or -1 when it is missing.
double metric(const std::string& exposition, const std::string& name) {
    // The name must start the text or a line and be followed by a space, so a labelled series
    // "name{...}" or a longer name ending in this one does not match. A negative value does not
    // match either and reads as missing.
    const std::regex line("(^|\n)" + name + " ([0-9.e+]+)");
    std::smatch match;
    return std::regex_search(exposition, match, line) ? std::stod(match[2]) : -1;
}

class ClusterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Without the variable the tests are skipped rather than failed.
        const char* uri = std::getenv("ORVANEL_TEST_DATABASE");
        if (!uri || !*uri)
            GTEST_SKIP() << "no PostgreSQL here: the CTest test server.cluster runs these with one";
        database = uri;
        // Emptying the public schema before any node starts gives each test a fresh database.
        pg::Connection(database).run("DROP SCHEMA public CASCADE; CREATE SCHEMA public");
        for (int i = 0; i < kNodes; ++i)
            start(i);
    }

    void start(int i) {
        // The old process object is destroyed before a new node is made for the same slot.
        nodes[i].reset(); // a node started again gets a new port
        nodes[i] = std::make_unique<ServerProcess>(
            std::vector<std::string>{"--database", database, "--data", dataDir(i).string(), "--workers", "1",
                                     "--trusted-proxy", "127.0.0.1", "--job-lease-ms", kLeaseMs,
                                     "--public-url", "http://front.test"},
            dir.path() / ("node" + std::to_string(i) + ".log"));
        // Port 0 means the node did not come up listening.
        ASSERT_NE(nodes[i]->port(), 0);
    }

    std::filesystem::path dataDir(int i) const { return dir.path() / ("node" + std::to_string(i)); }
    unsigned short port(int i) const { return nodes[i]->port(); }

    test::HttpReply upload(int node, const std::string& image) const {
        return test::request(port(node), "POST", "/api/upload", test::appUploadBody("b", image),
                             {{"Content-Type", "multipart/form-data; boundary=b"}});
    }
    test::HttpReply vote(int node, const std::string& url, const std::string& voter) const {
        return test::request(port(node), "POST", "/api/upvote", json{{"url", url}}.dump(),
                             {{"Content-Type", "application/json"}, {"X-Forwarded-For", voter}});
    }
    // The feed's entry for the file name on that node, or null.
    json feedEntry(int node, const std::string& name) const {
        for (const auto& item : json::parse(test::request(port(node), "GET", "/api/images").body))
            if (fileName(item["url"]) == name)
                return item;
        return nullptr;
    }
    // The job id is "" when the reply has none; the EXPECT has already reported that.
    std::string submit(int node) const {
        const auto reply =
            test::request(port(node), "POST", "/api/create-images", json{{"prompt", "a Neon spiral"}}.dump(),
                          {{"Content-Type", "application/json"}});
        EXPECT_EQ(reply.status, 202) << reply.body;
        return json::parse(reply.body).value("jobId", "");
    }
    json status(int node, const std::string& jobId) const {
        return json::parse(test::request(port(node), "GET", "/api/create-images-status?jobId=" + jobId).body);
    }
    double nodeMetric(int node, const std::string& name) const {
        return metric(test::request(port(node), "GET", "/metrics").body, name);
    }

    test::TempDir dir;
    std::string database;
    std::unique_ptr<ServerProcess> nodes[kNodes];
};

TEST_F(ClusterTest, AnUploadThroughOneNodeIsInEveryFeedWithinASecond) {
    // Asking each other node first fills its cache with an empty feed, so the check below shows
    // the upload replacing a cached feed.
    for (int node = 1; node < kNodes; ++node)
        ASSERT_EQ(json::parse(test::request(port(node), "GET", "/api/images").body).size(), 0u); // cached
    const auto reply = upload(0, test::makeJpeg(32, 32, 7));
    ASSERT_EQ(reply.status, 200) << reply.body;
    const auto name = fileName(json::parse(reply.body)["url"]);
    const auto uploaded = std::chrono::steady_clock::now();
    // Each node gets one second, and the elapsed time is printed on failure.
    for (int node = 1; node < kNodes; ++node)
        EXPECT_TRUE(
            test::eventually([&] { return !feedEntry(node, name).is_null(); }, std::chrono::seconds(1)))
            << "node " << node + 1 << " after "
            << std::chrono::duration<double>(std::chrono::steady_clock::now() - uploaded).count() << " s";
}

TEST_F(ClusterTest, ConcurrentVotersOnAllNodesAreCountedExactlyOnce) {
    const auto reply = upload(0, test::makeJpeg(32, 32, 9));
    ASSERT_EQ(reply.status, 200);
    const std::string url = json::parse(reply.body)["url"];
    constexpr int kVoters = 60;
    std::vector<std::thread> voters;
    std::atomic<int> accepted{0};
    for (int i = 0; i < kVoters; ++i)
        voters.emplace_back([&, i] {
            // i % kNodes sends 20 of the 60 voters to each node, each voter with its own address.
            if (vote(i % kNodes, url, "10.0.1." + std::to_string(i)).status == 200)
                ++accepted;
        });
    for (auto& voter : voters)
        voter.join();
    EXPECT_EQ(accepted, kVoters);
    // Polled, because the other nodes' feeds catch up with the votes later.
    for (int node = 0; node < kNodes; ++node)
        EXPECT_TRUE(test::eventually([&] { return feedEntry(node, fileName(url))["votes"] == kVoters; }))
            << "node " << node + 1 << ": " << feedEntry(node, fileName(url)).dump();

    // The first voter again, through another node: counts nothing.
    const auto again = vote(2, url, "10.0.1.0");
    // A repeated vote is still answered with 200 and the unchanged count.
    ASSERT_EQ(again.status, 200);
    EXPECT_EQ(json::parse(again.body)["votes"], kVoters);
    EXPECT_EQ(feedEntry(1, fileName(url))["votes"], kVoters);
}

TEST_F(ClusterTest, AJobSubmittedToOneNodeIsFollowedOnAnotherToSuccess) {
    const auto jobId = submit(0);
    json answer;
    // Polls through node 2 until the job ends either way, and prints the last answer if it never
    // does.
    ASSERT_TRUE(test::eventually([&] {
        answer = status(1, jobId);
        return answer["status"] == "succeeded" || answer["status"] == "failed";
    })) << answer.dump();
    EXPECT_EQ(answer["status"], "succeeded");
    ASSERT_EQ(answer["images"].size(), 1u);
    // Fetched from node 3, which need not be the node that rendered the image.
    const auto image = test::request(port(2), "GET", "/images/" + fileName(answer["images"][0]));
    EXPECT_EQ(image.status, 200);
    // Node 3's answer must equal node 2's, field for field.
    EXPECT_EQ(status(2, jobId), answer);
}

TEST_F(ClusterTest, ABurstOfJobsIsRenderedOnMoreThanOneNode) {
    constexpr int kJobs = 8; // as many as one client may have under way
    std::vector<std::string> jobs;
    for (int i = 0; i < kJobs; ++i)
        jobs.push_back(submit(0));
    // Positions are the same whichever node is asked: node 3's answer matches two equal answers of
    // node 2 around it (the wait estimate is each node's own). Eight jobs on three one-worker nodes keep
    // the last ones queued for a while; when the queue moves between the questions, they are asked again.
    bool compared = false;
    // Two equal answers from node 2 around node 3's show the queue did not move while node 3
    // answered; otherwise the questions are asked again, up to 20 times.
    for (int attempt = 0; attempt < 20 && !compared; ++attempt) {
        const auto before = status(1, jobs.back());
        // The last of the eight must still be waiting for positions to mean anything.
        ASSERT_EQ(before["status"], "queued") << before.dump();
        const auto other = status(2, jobs.back());
        const auto after = status(1, jobs.back());
        if (before != after)
            continue;
        EXPECT_EQ(other["status"], before["status"]);
        EXPECT_EQ(other["queuePosition"], before["queuePosition"]);
        compared = true;
    }
    EXPECT_TRUE(compared) << "the queue moved at every one of 20 questions";
    for (const auto& job : jobs)
        EXPECT_TRUE(test::eventually([&] { return status(1, job)["status"] == "succeeded"; })) << job;
    // The per-node completed counters must add up to the eight jobs, and more than one node must
    // have rendered some.
    int total = 0, nodesThatRendered = 0;
    for (int node = 0; node < kNodes; ++node) {
        const auto completed = static_cast<int>(nodeMetric(node, "orvanel_jobs_completed_total"));
        total += completed;
        nodesThatRendered += completed > 0;
    }
    EXPECT_EQ(total, kJobs);
    EXPECT_GT(nodesThatRendered, 1);
}

TEST_F(ClusterTest, AJobOfANodeKilledWhileRenderingIsFinishedByAnotherAfterTheLease) {
    const auto jobId = submit(0);
    int renderer = -1;
    // Looks for the node whose jobs-in-hand gauge reads 1; if several do, the last one found is
    // taken.
    ASSERT_TRUE(test::eventually([&] {
        for (int node = 0; node < kNodes; ++node)
            if (nodeMetric(node, "orvanel_generation_jobs_in_hand") == 1)
                renderer = node;
        return renderer >= 0;
    }));
    // SIGKILL gives the node no chance to hand its job back; the exit status is reported as 128
    // plus the signal.
    EXPECT_EQ(nodes[renderer]->stopWith(SIGKILL), 128 + SIGKILL);
    // The next node in turn, which is never the killed one.
    const int survivor = (renderer + 1) % kNodes;
    json answer;
    ASSERT_TRUE(test::eventually([&] {
        answer = status(survivor, jobId);
        return answer["status"] == "succeeded" || answer["status"] == "failed";
    })) << answer.dump();
    EXPECT_EQ(answer["status"], "succeeded");
    EXPECT_EQ(answer["attempts"], 2); // taken over once the lease ran out
}

TEST_F(ClusterTest, AnImageIsServedByANodeWhoseCacheFolderWasDeleted) {
    const auto image = test::makeJpeg(40, 24, 3);
    const auto reply = upload(0, image);
    ASSERT_EQ(reply.status, 200);
    const auto name = fileName(json::parse(reply.body)["url"]);
    // The first fetch through node 3 fills its cache folder.
    ASSERT_EQ(test::request(port(2), "GET", "/images/" + name).body, image); // fills node 3's cache
    // With the folder gone, the same bytes must still come back through node 3 and node 2.
    std::filesystem::remove_all(dataDir(2) / "images");
    const auto again = test::request(port(2), "GET", "/images/" + name);
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(again.body, image);
    EXPECT_EQ(test::request(port(1), "GET", "/images/" + name).body, image);
}

// Stops or starts the throwaway database server (pg_virtualenv names its cluster "regress").
bool databaseServer(const std::string& action) {
    // Without PGVERSION the helper returns false, and the caller's ASSERT fails.
    const char* version = std::getenv("PGVERSION");
    if (!version)
        return false;
    // The output is discarded; success is an exit status of 0.
    const auto command = "pg_ctlcluster " + std::string(version) + " regress " + action + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

TEST_F(ClusterTest, WhileTheDatabaseIsDownHealthSays503AndTheLastFeedStillAnswers) {
    const auto reply = upload(0, test::makeJpeg(24, 24, 5));
    ASSERT_EQ(reply.status, 200);
    const std::string url = json::parse(reply.body)["url"];
    // Waits until node 2 has built a feed containing the upload, so there is a feed to keep
    // serving once the database is down.
    ASSERT_TRUE(test::eventually([&] { return !feedEntry(1, fileName(url)).is_null(); })); // built by node 2
    EXPECT_EQ(test::request(port(1), "GET", "/healthz").status, 200);

    ASSERT_TRUE(databaseServer("stop"));
    EXPECT_EQ(test::request(port(1), "GET", "/healthz").status, 503);
    // The feed is still answered from the copy built earlier.
    EXPECT_EQ(test::request(port(1), "GET", "/api/images").status, 200);
    EXPECT_FALSE(feedEntry(1, fileName(url)).is_null());

    ASSERT_TRUE(databaseServer("start"));
    // Polled until node 2 reports healthy again after the database restarts.
    EXPECT_TRUE(test::eventually([&] { return test::request(port(1), "GET", "/healthz").status == 200; }));
    // Node 2 listens again: a vote through node 1 reaches its feed.
    EXPECT_TRUE(test::eventually([&] {
        // The vote is repeated on each poll. The same voter counts once, so the count reaches 1
        // and stays there.
        vote(0, url, "10.0.2.1");
        return feedEntry(1, fileName(url))["votes"] == 1;
    }));
}

TEST(ClusterStart, ANodeWhoseDatabaseDoesNotAnswerKeepsTryingAndSaysSo) {
    test::TempDir dir;
    const auto log = dir.path() / "node.log";
    // The child execs the server directly, with stdout sent to a log the parent reads.
    const pid_t pid = fork();
    if (pid == 0) {
        // The child is killed if the test process dies first.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, STDOUT_FILENO);
        // Port 0 lets the system pick a listening port. The database address is one where the node
        // gets no answer.
        execl(ORVANEL_SERVER_PATH, ORVANEL_SERVER_PATH, "--listen", "127.0.0.1:0", "--data",
              dir.path().c_str(), "--database", "postgresql://127.0.0.1:1/none", static_cast<char*>(nullptr));
        // Reached only if exec failed.
        _exit(127);
    }
    // Counts the "waiting for the database" messages in the log so far.
    const auto saidTimes = [&] {
        const auto text = test::readFile(log);
        int count = 0;
        for (auto at = text.find("waiting for the database"); at != std::string::npos;
             at = text.find("waiting for the database", at + 1))
            ++count;
        return count;
    };
    // Two messages show the node retries rather than giving up after one attempt.
    EXPECT_TRUE(test::eventually([&] { return saidTimes() >= 2; })) << test::readFile(log);
    EXPECT_EQ(test::readFile(log).find("listening on"), std::string::npos);
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child is still running.
    EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0); // still trying
    kill(pid, SIGKILL);
    // Reaps the killed child.
    waitpid(pid, &status, 0);
}

} // namespace
} // namespace orvanel::server
