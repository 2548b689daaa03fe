// The HTTP front end on its own: the transfer rate rule and the failure log in virtual time, the
// worker pool's bound, and a server with a small router of test handlers over real sockets (busy
// answers, slow uploads, the Date header, shutdown under connection churn).
#include "http/failurelog.h"
#include "http/limits.h"
#include "http/listener.h"
#include "http/server.h"
#include "http/transferrate.h"
#include "http/workerpool.h"
#include "testsupport.h"

#include <boost/asio.hpp>
#include <cstring>
#include <future>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <regex>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace orvanel::server {
namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(TransferRate, CutsOffOnlyAWindowThatMovedTooLittle) {
    // 1,000 bytes/s over 10 s windows: a window needs 10,000 bytes.
    struct Case {
        const char* name;
        std::vector<std::pair<int, std::size_t>> arrivals; // (second, bytes)
        int checkAt;
        bool tooSlow;
    };
    const std::vector<Case> cases = {
        {"nothing yet, but the first window is not over", {}, 9, false},
        {"nothing in the first window", {}, 10, true},
        {"steady at the minimum",
         {{1, 1000},
          {2, 1000},
          {3, 1000},
          {4, 1000},
          {5, 1000},
          {6, 1000},
          {7, 1000},
          {8, 1000},
          {9, 1000},
          {10, 1000},
          {11, 1000},
          {12, 1000}},
         12,
         false},
        {"a trickle of one byte a second",
         {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1}},
         10,
         true},
        {"a burst that left the window", {{1, 1'000'000}}, 11, true},
        {"a burst still in the window", {{1, 1'000'000}}, 10, false},
        {"slow start, then fast enough over the last window", {{1, 10}, {25, 20'000}}, 30, false},
    };
    for (const auto& c : cases) {
        TransferRate rate(1000, 10s);
        const auto start = Clock::time_point() + 1h;
        rate.start(start);
        for (const auto& [second, bytes] : c.arrivals)
            rate.add(bytes, start + std::chrono::seconds(second));
        EXPECT_EQ(rate.tooSlow(start + std::chrono::seconds(c.checkAt)), c.tooSlow) << c.name;
    }
}

TEST(TransferRate, ManySmallReadsCountInFull) {
    TransferRate rate(1000, 10s);
    const auto start = Clock::time_point() + 1h;
    rate.start(start);
    // 11,000 bytes in 1-byte reads, 1 ms apart: every byte counts, however they are grouped.
    for (int i = 0; i < 11'000; ++i)
        rate.add(1, start + std::chrono::milliseconds(i));
    EXPECT_FALSE(rate.tooSlow(start + 10s + 999ms));
    EXPECT_TRUE(rate.tooSlow(start + 22s));
}

TEST(FailureLog, OneLinePerKindAndSecondWithTheCountOfTheRest) {
    std::vector<std::string> lines;
    auto now = Clock::time_point() + 1h;
    FailureLog log([&](const std::string& line) { lines.push_back(line); }, [&] { return now; });
    for (int i = 0; i < 1000; ++i)
        log.report(FailureLog::Kind::accept, "Too many open files");
    log.report(FailureLog::Kind::read, "Connection reset by peer");
    now += 999ms;
    log.report(FailureLog::Kind::accept, "Too many open files");
    now += 1ms;
    log.report(FailureLog::Kind::accept, "Too many open files");
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "http accept failed: Too many open files",
                         "http read failed: Connection reset by peer",
                         "http accept failed: Too many open files (1000 more not shown)",
                     }));
}

TEST(ConnectionCap, DefaultsToHalfTheDescriptorsAndRefusesMoreThanTheyServe) {
    EXPECT_EQ(connectionCap(0, 64), 32);
    EXPECT_EQ(connectionCap(0, 1 << 20), limits::kDefaultMaxConnectionsCeiling);
    EXPECT_EQ(connectionCap(40, 64), 40);
    EXPECT_THROW(connectionCap(41, 64), std::invalid_argument);
    EXPECT_THROW(connectionCap(100000, 1024), std::invalid_argument);
}

// Blocks handlers until opened; counts those that arrived.
class Gate {
  public:
    void pass() {
        std::unique_lock lock(mutex_);
        ++arrived_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
    }
    void waitForArrivals(int count) {
        std::unique_lock lock(mutex_);
        ASSERT_TRUE(changed_.wait_for(lock, 60s, [&] { return arrived_ >= count; }))
            << arrived_ << " of " << count << " arrived";
    }
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int arrived_ = 0;
    bool open_ = false;
};

TEST(WorkerPool, RefusesWorkBeyondItsQueueAndFinishesWhatItQueued) {
    Gate gate;
    std::atomic<int> done{0};
    WorkerPool pool(1, 2);
    const auto task = [&] {
        gate.pass();
        ++done;
    };
    ASSERT_TRUE(pool.trySubmit(task)); // running
    gate.waitForArrivals(1);
    EXPECT_TRUE(pool.trySubmit(task)); // queued
    EXPECT_TRUE(pool.trySubmit(task)); // queued
    EXPECT_FALSE(pool.trySubmit(task));
    gate.open();
    pool.stop();
    EXPECT_EQ(done, 3);
    EXPECT_FALSE(pool.trySubmit(task));
}

// An HttpServer with test routes: /inline (on the I/O thread), /gated (on the pool, waits for the
// gate), /upload (on the pool, takes a large body).
class TestServer {
  public:
    explicit TestServer(HttpServerOptions options = {}) {
        router_.add(
            "GET", "/inline", [](const Request&) { return Response::json(200, R"({"inline":true})"); },
            limits::kMaxJsonBodyBytes, Runs::inIoThread);
        router_.add("GET", "/gated", [this](const Request&) {
            gate.pass();
            return Response::json(200, R"({"gated":true})");
        });
        router_.add(
            "POST", "/upload",
            [](const Request& request) { return Response::json(200, std::to_string(request.body.size())); },
            32 * 1024 * 1024);
        server_ = std::make_unique<HttpServer>("127.0.0.1", 0, router_, metrics_, options);
        running_ = std::async(std::launch::async, [this] {
            runner_.set_value(pid_t(::syscall(SYS_gettid)));
            server_->run(2, false);
        });
    }
    ~TestServer() {
        gate.open();
        stop();
        waitForExit(60s);
    }
    unsigned short port() const { return server_->port(); }
    void stop() { server_->stop(); }
    // The thread in run(), which also does the work of stopping.
    pid_t runnerThread() { return runnerThread_.get(); }
    // True when run() returned within the bound (which only catches a hang).
    bool waitForExit(std::chrono::seconds bound) {
        return !running_.valid() || running_.wait_for(bound) == std::future_status::ready;
    }

    Gate gate;

  private:
    Router router_;
    Metrics metrics_;
    std::unique_ptr<HttpServer> server_;
    std::promise<pid_t> runner_;
    std::shared_future<pid_t> runnerThread_ = runner_.get_future().share();
    std::future<void> running_;
};

HttpServerOptions withPool(int threads, int queue) {
    HttpServerOptions options;
    options.handlerThreads = threads;
    options.handlerQueue = queue;
    return options;
}

TEST(HttpFrontEnd, AFullPoolAnswersBusyAtOnceWhileInlineRoutesStillAnswer) {
    TestServer server(withPool(1, 1));
    auto running =
        std::async(std::launch::async, [&] { return test::request(server.port(), "GET", "/gated"); });
    server.gate.waitForArrivals(1);
    // The pool's only thread is held. Of two more requests one takes the queue's only place and the
    // other is refused at once.
    auto first =
        std::async(std::launch::async, [&] { return test::request(server.port(), "GET", "/gated"); });
    auto second =
        std::async(std::launch::async, [&] { return test::request(server.port(), "GET", "/gated"); });
    while (first.wait_for(10ms) != std::future_status::ready &&
           second.wait_for(10ms) != std::future_status::ready)
        ;
    const bool firstRefused = first.wait_for(0s) == std::future_status::ready;
    const auto busy = (firstRefused ? first : second).get();
    auto& queued = firstRefused ? second : first;
    // The I/O threads are free: a route that runs there answers although the pool is stuck.
    EXPECT_EQ(test::request(server.port(), "GET", "/inline").status, 200);
    server.gate.open();
    EXPECT_EQ(running.get().status, 200);
    EXPECT_EQ(queued.get().status, 200);
}

TEST(HttpFrontEnd, EveryAnswerCarriesADate) {
    TestServer server;
    const std::regex imfFixdate(
        R"((Mon|Tue|Wed|Thu|Fri|Sat|Sun), \d\d (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) \d{4} \d\d:\d\d:\d\d GMT)");
    server.gate.open();
    for (const auto& [method, target] : std::vector<std::pair<std::string, std::string>>{
             {"GET", "/inline"}, {"GET", "/gated"}, {"GET", "/nowhere"}, {"POST", "/inline"}}) {
        const auto reply = test::request(server.port(), method, target);
        EXPECT_TRUE(std::regex_match(reply.header("date"), imfFixdate))
            << target << ": " << reply.header("date");
    }
    const auto garbage = test::rawExchange(server.port(), "HELLO THERE\r\n\r\n");
    EXPECT_TRUE(std::regex_search(garbage, std::regex("\r\nDate: " + std::string("[A-Z][a-z]{2}, "))))
        << garbage;
}

struct PacedExchange {
    std::size_t sent = 0; // bytes written before the answer came or the bytes ran out
    std::string answer;
};

// Writes the bytes in pieces of `piece` bytes, one every `every`, then reads the answer.
PacedExchange sendPaced(unsigned short port, const std::string& bytes, std::size_t piece,
                        std::chrono::milliseconds every) {
    asio::io_context context;
    tcp::socket socket(context);
    socket.connect({asio::ip::make_address("127.0.0.1"), port});
    boost::system::error_code ec;
    PacedExchange exchange;
    while (exchange.sent < bytes.size() && !ec) {
        exchange.sent += asio::write(
            socket, asio::buffer(bytes.data() + exchange.sent, std::min(piece, bytes.size() - exchange.sent)),
            ec);
        std::this_thread::sleep_for(every); // the pace is what is under test
        if (socket.available(ec) > 0)
            break; // answered early
    }
    std::array<char, 4096> chunk{};
    for (;;) {
        const auto n = socket.read_some(asio::buffer(chunk), ec);
        exchange.answer.append(chunk.data(), n);
        if (ec)
            return exchange;
    }
}

std::string uploadRequest(std::size_t bodyBytes) {
    return "POST /upload HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: " +
           std::to_string(bodyBytes) + "\r\n\r\n" + std::string(bodyBytes, 'x');
}

TEST(HttpFrontEnd, ASlowSteadyUploadPassesAndATrickleIsCutOff) {
    // Windows of 500 ms needing 64 KiB/s (32 KiB per window); sweeps every 20 ms.
    HttpServerOptions options;
    options.wire = defaultWireLimits();
    options.wire.minBytesPerSecond = 64 * 1024;
    options.wire.rateWindow = 500ms;
    options.wire.deadlineSweep = 20ms;
    TestServer server(options);
    const std::size_t bodyBytes = 2 * 1024 * 1024;
    const auto upload = uploadRequest(bodyBytes);
    // 16 KiB every 10 ms is at most 1.6 MB/s: several windows long in all, each far above the
    // minimum, even when this machine delays the writer many times over.
    const auto steady = sendPaced(server.port(), upload, 16 * 1024, 10ms);
    EXPECT_EQ(steady.answer.rfind("HTTP/1.1 200", 0), 0u) << steady.answer.substr(0, 60);
    EXPECT_NE(steady.answer.find(std::to_string(bodyBytes)), std::string::npos);
    // 100 bytes every 50 ms (2 KB/s) for 10 s: cut off with 408 in the first windows, while it is
    // still sending; a limit on the whole request would wait for it to stop.
    const auto trickle = sendPaced(server.port(), upload.substr(0, 20'000), 100, 50ms);
    EXPECT_EQ(trickle.answer.rfind("HTTP/1.1 408", 0), 0u) << trickle.answer.substr(0, 60);
    EXPECT_LT(trickle.sent, 20'000u) << "answered only after the trickle had sent everything";
}

TEST(HttpFrontEnd, AnUploadOverASlowLineTakesAsLongAsItNeeds) {
    // The default limits. 4.5 MiB at about 1 Mbit/s (8 KiB every 60 ms) takes over 34 s, at a rate far
    // above the minimum all the way: no time limit on the whole request may cut it off.
    TestServer server;
    const std::size_t bodyBytes = 4 * 1024 * 1024 + 512 * 1024;
    const auto slow = sendPaced(server.port(), uploadRequest(bodyBytes), 8 * 1024, 60ms);
    EXPECT_EQ(slow.answer.rfind("HTTP/1.1 200", 0), 0u) << slow.answer.substr(0, 60);
    EXPECT_NE(slow.answer.find(std::to_string(bodyBytes)), std::string::npos);
}

// A client that opens connections and leaves them in every state a server meets: closed at once,
// a head half sent, reset, a full request and then idle.
void churn(unsigned short port, const std::atomic<bool>& stopSent, std::atomic<int>& rounds,
           std::vector<std::unique_ptr<tcp::socket>>& keep, asio::io_context& context) {
    const std::string half = "GET /inline HTTP/1.1\r\nHost: x\r\nX-Half: ";
    const std::string full = "GET /inline HTTP/1.1\r\nHost: x\r\n\r\n";
    for (int i = 0; i < 200 && !(stopSent && i > 20); ++i) {
        auto socket = std::make_unique<tcp::socket>(context);
        boost::system::error_code ec;
        socket->connect({asio::ip::make_address("127.0.0.1"), port}, ec);
        if (ec)
            break; // the listener closed
        switch (i % 5) {
        case 0:
            socket->close(ec);
            break;
        case 1:
            asio::write(*socket, asio::buffer(half), ec);
            keep.push_back(std::move(socket)); // left half sent until the test ends
            break;
        case 2:
            asio::write(*socket, asio::buffer(half), ec);
            socket->set_option(asio::socket_base::linger(true, 0), ec);
            socket->close(ec); // reset
            break;
        case 3: {
            asio::write(*socket, asio::buffer(full), ec);
            std::array<char, 512> answer{};
            socket->read_some(asio::buffer(answer), ec);
            keep.push_back(std::move(socket)); // idle keep-alive
            break;
        }
        default:
            keep.push_back(std::move(socket)); // idle before its first byte
        }
        ++rounds;
    }
}

// Runs the calling thread, and the threads it starts from now on, on a single CPU while in scope.
class OnOneCpu {
  public:
    OnOneCpu() {
        EXPECT_EQ(sched_getaffinity(0, sizeof before_, &before_), 0);
        cpu_set_t one;
        CPU_ZERO(&one);
        int cpu = 0;
        while (!CPU_ISSET(cpu, &before_))
            ++cpu;
        CPU_SET(cpu, &one);
        EXPECT_EQ(sched_setaffinity(0, sizeof one, &one), 0) << std::strerror(errno);
    }
    ~OnOneCpu() { sched_setaffinity(0, sizeof before_, &before_); }
    OnOneCpu(const OnOneCpu&) = delete;
    OnOneCpu& operator=(const OnOneCpu&) = delete;

  private:
    cpu_set_t before_{};
};

// The thread's scheduling policy; a thread that has ended already needs none.
void setPolicy(pid_t thread, int policy) {
    const sched_param none{};
    const bool set = sched_setscheduler(thread, policy, &none) == 0;
    EXPECT_TRUE(set || errno == ESRCH) << std::strerror(errno);
}

TEST(HttpFrontEnd, StopEndsWithinTheDrainUnderConnectionChurnAndFinishesRequestsInFlight) {
    // The stop can drop the last reference to a session that closes at the same moment; where that
    // happens under the connection list's lock, the session's destructor waits for that lock forever.
    // To make it likely, the server shares one CPU with the clients, and the thread that stops it
    // runs only when no other thread can (SCHED_IDLE): each session it wakes (closing idle ones)
    // runs at once and lets go of its own references while the stopping thread still holds one.
    const OnOneCpu oneCpu;
    constexpr int kIterations = 15;
    for (int iteration = 0; iteration < kIterations; ++iteration) {
        HttpServerOptions options;
        options.wire = defaultWireLimits();
        options.wire.shutdownDrain = 2s; // half-sent requests hold the drain to its end
        TestServer server(options);
        auto inFlight =
            std::async(std::launch::async, [&] { return test::request(server.port(), "GET", "/gated"); });
        server.gate.waitForArrivals(1);

        std::atomic<bool> stopSent{false};
        std::atomic<int> rounds{0};
        asio::io_context context;
        std::vector<std::vector<std::unique_ptr<tcp::socket>>> kept(4);
        std::vector<std::thread> clients;
        for (auto& keep : kept)
            clients.emplace_back([&, port = server.port()] { churn(port, stopSent, rounds, keep, context); });
        // Dozens of connections in every state before the stop (bounded, should the clients fail).
        for (long spin = 0; rounds < 40 && spin < 100'000'000; ++spin)
            std::this_thread::yield();
        EXPECT_GE(rounds, 40);
        setPolicy(server.runnerThread(), SCHED_IDLE);
        server.stop();
        stopSent = true;
        server.gate.open(); // the request in flight finishes during the drain
        for (auto& client : clients)
            client.join();
        setPolicy(server.runnerThread(), SCHED_OTHER); // the drain's end on time, however busy the CPU
        if (!server.waitForExit(30s)) {
            ADD_FAILURE() << "the server hung in iteration " << iteration;
            std::fflush(nullptr);
            std::_Exit(1); // its threads wait on each other: nothing left to stop or destroy
        }
        const auto answer = inFlight.get();
        EXPECT_EQ(answer.status, 200) << "iteration " << iteration;
    }
}

} // namespace
} // namespace orvanel::server
