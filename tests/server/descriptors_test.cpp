// The real orvanel-server under a real descriptor limit of 64 (prlimit) with 120 connections: over the
// connection cap connections are closed at once; out of descriptors, accepting pauses and the log
// stays short; either way the server answers again once the connections close.
#include "testsupport.h"

#include <boost/asio.hpp>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace orvanel::server {
namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
}

// orvanel-server run through `prlimit --nofile=64:64`, stdout and stderr to files.
class LimitedServer {
  public:
    LimitedServer(const std::filesystem::path& dir, std::vector<std::string> flags)
        : out_(dir / "out"), err_(dir / "err") {
        std::vector<std::string> words = {"prlimit",     "--nofile=64:64", ORVANEL_SERVER_PATH,    "--listen",
                                          "127.0.0.1:0", "--data",         (dir / "data").string()};
        words.insert(words.end(), flags.begin(), flags.end());
        pid_ = fork();
        if (pid_ == 0) {
            dup2(::open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDOUT_FILENO);
            dup2(::open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDERR_FILENO);
            std::vector<char*> argv;
            for (auto& word : words)
                argv.push_back(word.data());
            argv.push_back(nullptr);
            execvp("prlimit", argv.data());
            _exit(127);
        }
        const std::string ready = "listening on 127.0.0.1:";
        for (int i = 0; i < 600 && port_ == 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50)); // polling a file the child writes
            const auto text = readFile(out_);
            if (const auto at = text.find(ready);
                at != std::string::npos && text.find('\n', at) != std::string::npos)
                port_ = static_cast<unsigned short>(std::stoi(text.substr(at + ready.size())));
        }
        if (port_ == 0)
            ADD_FAILURE() << "orvanel-server did not get ready: " << readFile(err_);
    }
    ~LimitedServer() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    unsigned short port() const { return port_; }
    std::string errors() const { return readFile(err_); }
    int terminate() {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

  private:
    std::filesystem::path out_, err_;
    pid_t pid_ = -1;
    unsigned short port_ = 0;
};

std::vector<std::unique_ptr<tcp::socket>> openIdle(asio::io_context& context, unsigned short port,
                                                   int count) {
    std::vector<std::unique_ptr<tcp::socket>> sockets;
    for (int i = 0; i < count; ++i) {
        sockets.push_back(std::make_unique<tcp::socket>(context));
        sockets.back()->connect({asio::ip::make_address("127.0.0.1"), port});
        sockets.back()->non_blocking(true);
    }
    return sockets;
}

// Sockets the server closed (a read sees the end or a reset rather than "would block").
int closedByServer(std::vector<std::unique_ptr<tcp::socket>>& sockets) {
    int closed = 0;
    for (auto& socket : sockets) {
        std::array<char, 16> byte{};
        boost::system::error_code ec;
        socket->read_some(asio::buffer(byte), ec);
        closed += ec && ec != asio::error::would_block;
    }
    return closed;
}

int countLines(const std::string& text, const std::string& word) {
    int count = 0;
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++count;
    return count;
}

// Polls until the server answers /healthz again (bounded).
bool answersAgain(unsigned short port) {
    for (int i = 0; i < 600; ++i) {
        try {
            if (test::request(port, "GET", "/healthz").status == 200)
                return true;
        } catch (const std::exception&) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

TEST(DescriptorLimit, ConnectionsOverTheCapAreClosedAtOnce) {
    test::TempDir dir;
    LimitedServer server(dir.path(), {"--io-threads", "2"}); // cap: half of 64
    ASSERT_NE(server.port(), 0);
    asio::io_context context;
    auto sockets = openIdle(context, server.port(), 120);
    int closed = 0;
    for (int i = 0; i < 600 && closed < 120 - 32; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50)); // the server closes them on its own
        closed = closedByServer(sockets);
    }
    EXPECT_EQ(closed, 120 - 32);
    EXPECT_NE(server.errors().find("32 are open (--max-connections)"), std::string::npos) << server.errors();
    sockets.clear();
    EXPECT_TRUE(answersAgain(server.port()));
    EXPECT_EQ(server.terminate(), 0);
}

TEST(DescriptorLimit, OutOfDescriptorsAcceptingPausesWithAShortLogAndResumes) {
    test::TempDir dir;
    // Eight I/O threads take three descriptors each, so 40 connections no longer fit in 64.
    LimitedServer server(dir.path(), {"--io-threads", "8", "--max-connections", "40"});
    ASSERT_NE(server.port(), 0);
    asio::io_context context;
    const auto start = std::chrono::steady_clock::now();
    auto sockets = openIdle(context, server.port(), 120);
    std::string errors;
    for (int i = 0; i < 600 && errors.find("Too many open files") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50)); // polling the server's log
        errors = server.errors();
    }
    ASSERT_NE(errors.find("http accept failed: Too many open files"), std::string::npos) << errors;
    // Let the back-off run for a few rounds, then leave.
    for (int i = 0; i < 600 && countLines(server.errors(), "http accept failed") < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    sockets.clear();
    EXPECT_TRUE(answersAgain(server.port()));
    errors = server.errors();
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
    // At most one accept line a second (plus the first).
    EXPECT_LE(countLines(errors, "http accept failed"), seconds.count() + 2) << errors;
    EXPECT_EQ(server.terminate(), 0);
}

} // namespace
} // namespace orvanel::server
