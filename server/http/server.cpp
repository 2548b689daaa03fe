#include "http/server.h"

#include "http/connections.h"
#include "http/failurelog.h"
#include "http/limits.h"
#include "http/listener.h"
#include "http/requestlog.h"
#include "http/workerpool.h"

#include <algorithm>
#include <atomic>
#include <boost/asio.hpp>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace orvanel::server {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

// One I/O thread's context, run by that thread alone, and its request log.
struct IoThread {
    asio::io_context context{1};
    RequestLog log{context};
};

int handlerThreads(int setting) {
    if (setting > 0)
        return setting;
    return std::max(limits::kMinDefaultHandlerThreads, int(std::thread::hardware_concurrency()));
}

} // namespace

class HttpServer::Impl : public std::enable_shared_from_this<HttpServer::Impl> {
  public:
    Impl(const std::string& host, unsigned short port, const Router& router, Metrics& metrics,
         const HttpServerOptions& options)
        : wire_(options.wire),
          pool_(handlerThreads(options.handlerThreads), std::size_t(options.handlerQueue)),
          shared_{router, metrics, connections_, pool_, failures_, wire_, stopping_},
          listener_(threads_.front()->context, tcp::endpoint(asio::ip::make_address(host), port),
                    connectionCap(options.maxConnections, raiseDescriptorLimit()), connections_, failures_) {}

    unsigned short port() const { return listener_.port(); }
    void run(int threads, bool handleSignals);
    void requestStop() {
        std::lock_guard lock(stopMutex_);
        stopRequested_ = true;
        stopChanged_.notify_all();
    }

  private:
    void serve(tcp::socket socket);
    void closeIdleSessions();
    void sweepDeadlines(asio::steady_timer& timer);

    // Declared before the I/O contexts: sessions that their destruction releases still deregister here.
    Connections connections_;
    FailureLog failures_;
    const WireLimits wire_;
    std::atomic<bool> stopping_{false};
    std::mutex stopMutex_;
    std::condition_variable stopChanged_;
    bool stopRequested_ = false;

    // A connection stays on one I/O thread: no strands, and no thread wakes another to hand over work
    // (the worker pool posts each answer back to its connection's thread). The first thread's context
    // holds the listener and the signals; run() adds the other threads.
    WorkerPool pool_;
    SessionShared shared_;
    std::vector<std::unique_ptr<IoThread>> threads_ = oneThread();
    std::size_t nextThread_ = 0;
    Listener listener_;

    static std::vector<std::unique_ptr<IoThread>> oneThread() {
        std::vector<std::unique_ptr<IoThread>> threads;
        threads.push_back(std::make_unique<IoThread>());
        return threads;
    }
};

void HttpServer::Impl::serve(tcp::socket socket) {
    auto& context = static_cast<asio::io_context&>(socket.get_executor().context());
    for (auto& thread : threads_)
        if (&thread->context == &context)
            return std::make_shared<Session>(std::move(socket), shared_, thread->log)->start();
}

void HttpServer::Impl::closeIdleSessions() {
    // Taken outside the registry's lock and dropped after it: the last reference to a session may go
    // here, and its destructor takes that lock.
    for (const auto& session : connections_.alive())
        session->stopIfIdle();
}

void HttpServer::Impl::sweepDeadlines(asio::steady_timer& timer) {
    timer.expires_after(wire_.deadlineSweep);
    timer.async_wait([this, &timer](boost::system::error_code ec) {
        if (ec)
            return;
        for (const auto& session : connections_.alive())
            session->checkDeadline();
        sweepDeadlines(timer);
    });
}

void HttpServer::Impl::run(int threads, bool handleSignals) {
    // sendfile(2) takes no MSG_NOSIGNAL: a client that leaves in the middle of an answer must be an
    // EPIPE for its session, not a signal that ends the process.
    std::signal(SIGPIPE, SIG_IGN);
    while (threads_.size() < std::size_t(std::max(1, threads)))
        threads_.push_back(std::make_unique<IoThread>());
    asio::signal_set signals(threads_.front()->context);
    if (handleSignals) {
        signals.add(SIGINT);
        signals.add(SIGTERM);
        signals.async_wait([self = shared_from_this()](boost::system::error_code ec, int) {
            if (!ec)
                self->requestStop();
        });
    }
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> work;
    for (auto& thread : threads_)
        work.push_back(asio::make_work_guard(thread->context));
    // Connections go to the threads in turn.
    listener_.start(
        [this]() -> asio::io_context& { return threads_[nextThread_++ % threads_.size()]->context; },
        [this](tcp::socket socket) { serve(std::move(socket)); });
    asio::steady_timer sweep(threads_.front()->context);
    sweepDeadlines(sweep);
    std::vector<std::thread> running;
    for (auto& thread : threads_)
        running.emplace_back([&context = thread->context] { context.run(); });

    {
        std::unique_lock lock(stopMutex_);
        stopChanged_.wait(lock, [this] { return stopRequested_; });
    }

    stopping_ = true;
    listener_.stop();
    asio::post(threads_.front()->context, [&signals, &sweep] {
        boost::system::error_code ec;
        signals.cancel(ec);
        sweep.cancel();
    });
    closeIdleSessions();
    connections_.waitUntilEmpty(wire_.shutdownDrain);

    // Handlers still running finish; answers they post back are dropped with the contexts.
    pool_.stop();
    work.clear();
    for (auto& thread : threads_)
        thread->context.stop();
    for (auto& thread : running)
        thread.join();
    for (auto& thread : threads_)
        thread->log.flush();
    std::fflush(stdout);
}

HttpServer::HttpServer(const std::string& host, unsigned short port, const Router& router, Metrics& metrics,
                       const HttpServerOptions& options)
    : impl_(std::make_shared<Impl>(host, port, router, metrics, options)) {}

HttpServer::~HttpServer() = default;

unsigned short HttpServer::port() const {
    return impl_->port();
}

void HttpServer::run(int threads, bool handleSignals) {
    impl_->run(threads, handleSignals);
}

void HttpServer::stop() {
    impl_->requestStop();
}

} // namespace orvanel::server
