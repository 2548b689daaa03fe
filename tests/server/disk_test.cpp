// A full disk, for real: the server's data folder is a small tmpfs that the test fills up. Reads
// keep answering, writes that cannot be stored answer a JSON error, nothing half-written stays, and
// all works again once space is freed. Needs root (to mount); skipped otherwise.
#include "testsupport.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/mount.h>
#include <unistd.h>

namespace orvanel::server {
namespace {

using nlohmann::json;

// Writes a file until the file system has no room left; removing it frees the space again.
void fillUp(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    const std::string chunk(4096, 'x');
    while (::write(fd, chunk.data(), chunk.size()) > 0) {
    }
    const int error = errno;
    ::close(fd);
    ASSERT_EQ(error, ENOSPC);
}

std::vector<std::string> entries(const std::filesystem::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void expectJsonError(const test::HttpReply& reply, int status, const char* what) {
    EXPECT_EQ(reply.status, status) << what << ": " << reply.body;
    const auto body = json::parse(reply.body, nullptr, false);
    EXPECT_TRUE(body.is_object() && body["error"].is_string() && body["message"].is_string())
        << what << ": " << reply.body;
}

// The tmpfs, unmounted and its mount point removed when the test ends, however it ends.
struct Mounted {
    std::filesystem::path path;
    ~Mounted() {
        if (!path.empty() && ::umount(path.c_str()) == 0)
            std::filesystem::remove(path);
    }
};

TEST(FullDisk, ReadsKeepAnsweringAndWhatCannotBeStoredFailsCleanly) {
    if (geteuid() != 0)
        GTEST_SKIP() << "mounting the small tmpfs needs root";
    Mounted mounted; // outlives the server, which stops before the file system goes
    std::string mountError;
    {
        Settings settings;
        settings.workers = 1;
        test::RunningServer server(settings, [&](const std::filesystem::path& data) {
            if (::mount("tmpfs", data.c_str(), "tmpfs", 0, "size=2m") == 0)
                mounted.path = data;
            else
                mountError = std::strerror(errno);
        });
        if (mounted.path.empty())
            GTEST_SKIP() << "could not mount a tmpfs: " << mountError;

        const auto jpeg = test::makeJpeg(64, 64, 1);
        const std::string url = json::parse(server.upload(jpeg).body)["url"];
        const std::string image = url.substr(server.publicUrl().size());
        const auto imagesBefore = entries(server.dataDir() / "images");
        fillUp(server.dataDir() / "filler");

        // Reads: the feed is built anew now (the upload changed it) with no room for its body file.
        const auto feed = server.get("/api/images");
        EXPECT_EQ(feed.status, 200) << feed.body;
        const auto records = json::parse(feed.body, nullptr, false);
        EXPECT_TRUE(records.is_array() && !records.empty() && records[0]["url"] == url) << feed.body;
        const auto zipped = server.get("/api/images", {{"Accept-Encoding", "gzip"}});
        EXPECT_EQ(zipped.status, 200);
        EXPECT_EQ(zipped.header("content-encoding"), "gzip");
        EXPECT_EQ(server.get("/api/popular?page=1").status, 200);
        EXPECT_EQ(server.get(image).body, jpeg);
        EXPECT_EQ(server.get("/healthz").status, 200);
        EXPECT_EQ(server.get("/metrics").status, 200);

        // Writes that cannot be stored.
        expectJsonError(server.upload(test::makeJpeg(300, 300, 2)), 507, "upload");
        expectJsonError(server.post("/api/create-images", R"({"prompt":"a Neon spiral"})"), 507,
                        "generation");
        const auto vote = server.post("/api/upvote", json{{"url", url}}.dump());
        EXPECT_GE(vote.status, 500) << vote.body;
        expectJsonError(vote, vote.status, "vote");
        EXPECT_EQ(entries(server.dataDir() / "images"), imagesBefore) << "no .part file, no orphan";

        // Space again: the same requests succeed.
        std::filesystem::remove(server.dataDir() / "filler");
        EXPECT_EQ(server.upload(test::makeJpeg(300, 300, 2)).status, 200);
        EXPECT_EQ(json::parse(server.post("/api/upvote", json{{"url", url}}.dump()).body)["votes"], 1);
        EXPECT_EQ(json::parse(server.get("/api/images").body).size(), 2u);
    }
}

} // namespace
} // namespace orvanel::server
