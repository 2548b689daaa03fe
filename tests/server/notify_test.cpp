// Under a Type=notify unit systemd waits for READY=1: the real orvanel-server must send it only once
// it answers, and STOPPING=1 when asked to stop. The test plays systemd's part with its own socket.
#include "testsupport.h"

#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orvanel::server {
namespace {

// A datagram socket bound in a temporary directory, as systemd's notification socket.
class NotifySocket {
  public:
    explicit NotifySocket(const std::filesystem::path& path) : path_(path) {
        fd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        if (bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            ADD_FAILURE() << "cannot bind " << path;
    }
    ~NotifySocket() { close(fd_); }
    const std::filesystem::path& path() const { return path_; }

    // The next message, or empty when none comes within the bound (generous: sanitizers, busy cores).
    std::string next() const {
        pollfd ready{fd_, POLLIN, 0};
        if (poll(&ready, 1, 60'000) != 1)
            return {};
        char buffer[4096];
        const auto size = recv(fd_, buffer, sizeof buffer, 0);
        return size > 0 ? std::string(buffer, static_cast<std::size_t>(size)) : std::string();
    }

  private:
    std::filesystem::path path_;
    int fd_;
};

std::string contentsOf(const std::filesystem::path& file) {
    std::ifstream in(file);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

TEST(SystemdNotify, ReadyComesOnlyOnceTheServerAnswersAndStoppingWhenItStops) {
    test::TempDir dir;
    const NotifySocket notifications(dir.path() / "notify");
    const auto log = dir.path() / "server.log";
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, STDOUT_FILENO);
        setenv("NOTIFY_SOCKET", notifications.path().c_str(), 1);
        const auto data = dir.path() / "data";
        execl(ORVANEL_SERVER_PATH, ORVANEL_SERVER_PATH, "--listen", "127.0.0.1:0", "--data", data.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    struct Reaper {
        pid_t pid;
        ~Reaper() {
            if (pid > 0 && kill(pid, SIGKILL) == 0)
                waitpid(pid, nullptr, 0);
        }
    } reaper{pid};

    EXPECT_EQ(notifications.next(), "READY=1");
    const std::string ready = "listening on 127.0.0.1:";
    const auto text = contentsOf(log);
    const auto at = text.find(ready);
    ASSERT_NE(at, std::string::npos) << "READY=1 came before the ready line: " << text;
    const auto port = static_cast<unsigned short>(std::stoi(text.substr(at + ready.size())));
    EXPECT_EQ(test::request(port, "GET", "/healthz").status, 200);

    kill(pid, SIGTERM);
    EXPECT_EQ(notifications.next(), "STOPPING=1");
    int status = 0;
    waitpid(pid, &status, 0);
    reaper.pid = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

} // namespace
} // namespace orvanel::server
