#include "http/server.h"

#include "http/limits.h"
#include "text.h"

#include <algorithm>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/http/span_body.hpp>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <thread>
#include <vector>

namespace orvanel::server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

void fail(const beast::error_code& ec, const char* operation) {
    std::cerr << "http " << operation << ": " << ec.message() << std::endl;
}

// Time a rejected client gets to stop sending before the connection is dropped, so that it can read
// the rejection instead of a reset.
constexpr auto kLingerAfterRejection = std::chrono::seconds(2);

// How often the sessions' deadlines are checked: a time-out is kept to within this.
constexpr auto kDeadlineSweep = std::chrono::seconds(1);

using Clock = std::chrono::steady_clock;

// A request's log line reaches stdout at most this late, or as soon as this many bytes of lines wait.
constexpr auto kRequestLogDelay = std::chrono::milliseconds(100);
constexpr std::size_t kRequestLogBatchBytes = 16 * 1024;

// The request lines of one I/O thread, written out in batches: one write for many requests, and no
// lock that the threads take for each request. Used by its thread only.
class RequestLog {
  public:
    explicit RequestLog(asio::io_context& context) : timer_(context) {}

    void add(std::string_view method, std::string_view path, int status, std::size_t bytes, double seconds) {
        char tail[64];
        const int length =
            std::snprintf(tail, sizeof tail, " %d %zu %.2fms\n", status, bytes, seconds * 1000);
        pending_.append(method.empty() ? "-" : method).append(" ").append(path.empty() ? "-" : path);
        pending_.append(tail, std::size_t(std::clamp(length, 0, int(sizeof tail) - 1)));
        if (pending_.size() >= kRequestLogBatchBytes)
            return flush();
        if (timerArmed_)
            return;
        timerArmed_ = true;
        timer_.expires_after(kRequestLogDelay);
        timer_.async_wait([this](beast::error_code ec) {
            timerArmed_ = false;
            if (!ec)
                flush();
        });
    }

    void flush() {
        if (pending_.empty())
            return;
        std::fwrite(pending_.data(), 1, pending_.size(), stdout);
        std::fflush(stdout);
        pending_.clear();
    }

  private:
    asio::steady_timer timer_;
    std::string pending_;
    bool timerArmed_ = false;
};

// One I/O thread's context, run by that thread alone, and its request log.
struct IoThread {
    asio::io_context context{1};
    RequestLog log{context};
};

} // namespace

class Session;

class HttpServer::Impl : public std::enable_shared_from_this<HttpServer::Impl> {
  public:
    Impl(const std::string& host, unsigned short port, const Router& router, Metrics& metrics)
        : router(router), metrics(metrics), acceptor_(threads_.front()->context) {
        const tcp::endpoint endpoint(asio::ip::make_address(host), port);
        acceptor_.open(endpoint.protocol());
        acceptor_.set_option(asio::socket_base::reuse_address(true));
        acceptor_.bind(endpoint);
        acceptor_.listen(asio::socket_base::max_listen_connections);
    }

    unsigned short port() const { return acceptor_.local_endpoint().port(); }
    bool stopping() const { return stopping_; }
    void run(int threads, bool handleSignals);
    void requestStop() {
        std::lock_guard lock(mutex_);
        stopRequested_ = true;
        changed_.notify_all();
    }
    void add(Session* session) {
        std::lock_guard lock(mutex_);
        sessions_.insert(session);
    }
    void remove(Session* session) {
        std::lock_guard lock(mutex_);
        sessions_.erase(session);
        changed_.notify_all();
    }

    const Router& router;
    Metrics& metrics;

  private:
    void accept();
    void closeIdleSessions();
    void sweepDeadlines(asio::steady_timer& timer);

    // Declared before the I/O contexts: sessions that their destruction releases still deregister here.
    std::mutex mutex_;
    std::condition_variable changed_;
    bool stopRequested_ = false;
    std::set<Session*> sessions_;
    std::atomic<bool> stopping_{false};

    // A connection stays on one I/O thread: no strands, and no thread wakes another to hand over work.
    // The first thread's context holds the acceptor and the signals; run() adds the other threads.
    std::vector<std::unique_ptr<IoThread>> threads_ = oneThread();
    std::size_t nextThread_ = 0;
    tcp::acceptor acceptor_;

    static std::vector<std::unique_ptr<IoThread>> oneThread() {
        std::vector<std::unique_ptr<IoThread>> threads;
        threads.push_back(std::make_unique<IoThread>());
        return threads;
    }
};

// One connection: reads requests one after another (keep-alive), answers each, and enforces the
// read, idle and write time-outs: each operation sets a deadline, and the server's once-a-second
// sweep cancels the socket's operations when it has passed. (A timer per operation cost more than
// the rest of serving the feed.)
class Session : public std::enable_shared_from_this<Session> {
  public:
    Session(tcp::socket socket, HttpServer::Impl& server, RequestLog& log)
        : socket_(std::move(socket)), server_(server), log_(log) {
        beast::error_code ec;
        peerAddress_ = socket_.remote_endpoint(ec).address().to_string();
        socket_.native_non_blocking(true, ec); // for sendFile's own send(2) and sendfile(2) calls
        server_.add(this);
    }
    ~Session() { server_.remove(this); }

    void start() {
        asio::dispatch(socket_.get_executor(), [self = shared_from_this()] { self->readHead(); });
    }

    // During shutdown: a connection waiting for its next request is closed now.
    void stopIfIdle() {
        asio::post(socket_.get_executor(), [self = shared_from_this()] {
            if (self->waitingForRequest_ && !self->parser_->got_some() && self->buffer_.size() == 0) {
                beast::error_code ec;
                self->socket_.cancel(ec);
            }
        });
    }

    // The sweep: on the session's own thread, ends the operation in progress if its deadline passed.
    void checkDeadline() {
        asio::post(socket_.get_executor(), [self = shared_from_this()] {
            if (Clock::now() < self->deadline_)
                return;
            self->disarm();
            self->timedOut_ = true;
            beast::error_code ec;
            self->socket_.cancel(ec);
        });
    }

  private:
    void arm(Clock::duration timeout) {
        deadline_ = Clock::now() + timeout;
        timedOut_ = false;
    }
    void disarm() { deadline_ = Clock::time_point::max(); }

    void readHead() {
        if (server_.stopping())
            return close();
        method_.clear();
        path_.clear();
        parser_.emplace();
        parser_->header_limit(limits::kMaxHeadBytes);
        // The route's own limit is applied once the head names the path.
        parser_->body_limit(std::numeric_limits<std::uint64_t>::max());
        waitingForRequest_ = true;
        arm(limits::kIdleTimeout);
        http::async_read_header(
            socket_, buffer_, *parser_,
            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onHead(ec); });
    }

    void onHead(beast::error_code ec) {
        waitingForRequest_ = false;
        started_ = Clock::now();
        if (ec)
            return onReadError(ec);
        const auto& head = parser_->get();
        method_ = std::string(head.method_string());
        const auto target = std::string_view(head.target().data(), head.target().size());
        path_ = std::string(target.substr(0, target.find('?')));
        const auto limit = server_.router.bodyLimit(path_);
        parser_->body_limit(limit);
        if (const auto length = parser_->content_length(); length && *length > limit)
            return reject(413, "Payload too large",
                          "The request body is larger than " + std::to_string(limit) + " bytes.");
        arm(limits::kReadTimeout);
        const auto expect = head[http::field::expect];
        if (beast::iequals(expect, "100-continue")) {
            auto interim = std::make_shared<http::response<http::empty_body>>(http::status::continue_, 11);
            http::async_write(
                socket_, *interim,
                [self = shared_from_this(), interim](beast::error_code writeError, std::size_t) {
                    if (writeError)
                        return self->close();
                    self->readBody();
                });
            return;
        }
        readBody();
    }

    void readBody() {
        http::async_read(socket_, buffer_, *parser_,
                         [self = shared_from_this()](beast::error_code ec, std::size_t) {
                             if (ec)
                                 return self->onReadError(ec);
                             self->disarm();
                             self->handle();
                         });
    }

    void onReadError(beast::error_code ec) {
        disarm();
        if (ec == http::error::header_limit)
            return reject(431, "Request head too large",
                          "The request head is larger than " + std::to_string(limits::kMaxHeadBytes) +
                              " bytes.");
        if (ec == http::error::body_limit)
            return reject(413, "Payload too large", "The request body is too large.");
        const bool partial = parser_ && (parser_->got_some() || buffer_.size() > 0);
        if (timedOut_)
            return partial ? reject(408, "Request timeout", "The request did not arrive in time.") : close();
        if (ec == http::error::end_of_stream || ec == http::error::partial_message ||
            ec == asio::error::operation_aborted ||
            ec.category() != http::make_error_code(http::error::bad_method).category())
            return close(); // the client left, or we are shutting down
        reject(400, "Bad request", "The request is not valid HTTP/1.1: " + ec.message() + ".");
    }

    void handle() {
        auto message = parser_->release();
        Request request;
        request.method = method_;
        request.target = std::string(message.target());
        request.path = path_;
        if (const auto question = request.target.find('?'); question != std::string::npos)
            request.query = request.target.substr(question + 1);
        for (const auto& field : message) {
            const auto name = field.name_string();
            request.headers.emplace_back(lowerCase({name.data(), name.size()}), std::string(field.value()));
        }
        request.body = std::move(message.body());
        request.peerAddress = peerAddress_;
        // HEAD is answered as GET without the body.
        const bool headOnly = request.method == "HEAD";
        if (headOnly)
            request.method = "GET";
        Routed routed;
        try {
            routed = server_.router.dispatch(request);
        } catch (const std::exception& error) {
            std::cerr << "handler " << request.method << " " << request.path << ": " << error.what()
                      << std::endl;
            routed = {Response::error(500, "Internal error", "The server could not complete the request."),
                      "unmatched"};
        }
        respond(std::move(routed), message.keep_alive() && !server_.stopping(), headOnly);
    }

    void reject(int status, std::string error, std::string message) {
        respond({Response::error(status, std::move(error), std::move(message)), "rejected"}, false, false);
    }

    void respond(Routed routed, bool keepAlive, bool headOnly) {
        const auto& answer = routed.response;
        const double seconds = std::chrono::duration<double>(Clock::now() - started_).count();
        server_.metrics.recordRequest(routed.route, answer.status, seconds);
        log_.add(method_, path_, answer.status, answer.bodySize(), seconds);

        auto response = std::make_shared<http::response<http::span_body<const char>>>();
        response->result(static_cast<unsigned>(answer.status));
        response->version(11);
        if (!answer.contentType.empty())
            response->set(http::field::content_type, answer.contentType);
        for (const auto& [name, value] : answer.headers)
            response->set(name, value);
        response->keep_alive(keepAlive);
        arm(limits::kWriteTimeout);
        if (headOnly) {
            response->content_length(answer.bodySize());
        } else if (answer.bodyFile) {
            response->content_length(answer.bodyFile->size());
            return sendFile(std::make_shared<const std::string>(headText(*response)), answer.bodyFile, 0, 0,
                            keepAlive);
        } else {
            response->body() = {answer.body->data(), answer.body->size()};
            response->prepare_payload();
        }
        http::async_write(socket_, *response,
                          [self = shared_from_this(), response, body = answer.body,
                           keepAlive](beast::error_code ec, std::size_t) { self->written(ec, keepAlive); });
    }

    // The status line and header fields as they go on the wire, up to and with the empty line.
    template <class Message> static std::string headText(const Message& message) {
        std::string head = "HTTP/1.1 " + std::to_string(message.result_int()) + " ";
        const auto add = [&head](beast::string_view text) { head.append(text.data(), text.size()); };
        add(message.reason());
        for (const auto& field : message) {
            head += "\r\n";
            add(field.name_string());
            head += ": ";
            add(field.value());
        }
        return head + "\r\n\r\n";
    }

    // Sends head and then the body file from offset, as far as the socket takes them, and waits for
    // room for the rest. The head goes with MSG_MORE, so it leaves in one segment with the body's start.
    void sendFile(std::shared_ptr<const std::string> head, std::shared_ptr<const BodyFile> file,
                  std::size_t headSent, off_t offset, bool keepAlive) {
        const int fd = socket_.native_handle();
        while (headSent < head->size() || std::size_t(offset) < file->size()) {
            const bool inHead = headSent < head->size();
            const ssize_t sent =
                inHead ? ::send(fd, head->data() + headSent, head->size() - headSent,
                                MSG_MORE | MSG_NOSIGNAL | MSG_DONTWAIT)
                       : ::sendfile(fd, file->fd(), &offset, file->size() - std::size_t(offset));
            if (sent < 0 && errno == EINTR)
                continue;
            if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                socket_.async_wait(tcp::socket::wait_write, [self = shared_from_this(), head, file, headSent,
                                                             offset, keepAlive](beast::error_code ec) {
                    if (ec)
                        return self->written(ec, keepAlive);
                    self->sendFile(head, file, headSent, offset, keepAlive);
                });
                return;
            }
            if (sent <= 0) // sendfile(2) returns 0 only if the file were shorter than its size
                return written(sent < 0 ? beast::error_code(errno, beast::system_category())
                                        : asio::error::eof,
                               keepAlive);
            if (inHead)
                headSent += std::size_t(sent); // sendfile(2) moves offset itself
        }
        written({}, keepAlive);
    }

    void written(beast::error_code ec, bool keepAlive) {
        disarm();
        if (ec)
            return close();
        if (!keepAlive)
            return lingeringClose();
        readHead();
    }

    // Stops sending, then reads and discards what the client still sends for a short while.
    void lingeringClose() {
        beast::error_code ec;
        socket_.shutdown(tcp::socket::shutdown_send, ec);
        arm(kLingerAfterRejection);
        discard();
    }
    void discard() {
        socket_.async_read_some(asio::buffer(scratch_),
                                [self = shared_from_this()](beast::error_code ec, std::size_t) {
                                    if (ec)
                                        return self->close();
                                    self->discard();
                                });
    }

    void close() {
        disarm();
        beast::error_code ec;
        socket_.shutdown(tcp::socket::shutdown_both, ec);
        socket_.close(ec);
    }

    tcp::socket socket_;
    Clock::time_point deadline_ = Clock::time_point::max();
    HttpServer::Impl& server_;
    RequestLog& log_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    std::string peerAddress_;
    std::string method_;
    std::string path_;
    Clock::time_point started_ = Clock::now();
    bool timedOut_ = false;
    bool waitingForRequest_ = false;
    std::array<char, 16 * 1024> scratch_{};
};

void HttpServer::Impl::accept() {
    // Connections go to the threads in turn.
    IoThread& thread = *threads_[nextThread_++ % threads_.size()];
    acceptor_.async_accept(thread.context, [self = shared_from_this(),
                                            &log = thread.log](beast::error_code ec, tcp::socket socket) {
        if (ec == asio::error::operation_aborted || self->stopping_)
            return;
        if (ec)
            fail(ec, "accept");
        else
            std::make_shared<Session>(std::move(socket), *self, log)->start();
        self->accept();
    });
}

void HttpServer::Impl::closeIdleSessions() {
    std::lock_guard lock(mutex_);
    for (Session* session : sessions_)
        if (auto alive = session->weak_from_this().lock())
            alive->stopIfIdle();
}

void HttpServer::Impl::sweepDeadlines(asio::steady_timer& timer) {
    timer.expires_after(kDeadlineSweep);
    timer.async_wait([this, &timer](beast::error_code ec) {
        if (ec)
            return;
        std::vector<std::shared_ptr<Session>> alive;
        {
            std::lock_guard lock(mutex_);
            for (Session* session : sessions_)
                if (auto held = session->weak_from_this().lock())
                    alive.push_back(std::move(held));
        }
        // Outside the lock: the last reference to a session may go here, and its destructor locks.
        for (const auto& session : alive)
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
        signals.async_wait([self = shared_from_this()](beast::error_code ec, int) {
            if (!ec)
                self->requestStop();
        });
    }
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> work;
    for (auto& thread : threads_)
        work.push_back(asio::make_work_guard(thread->context));
    accept();
    asio::steady_timer sweep(threads_.front()->context);
    sweepDeadlines(sweep);
    std::vector<std::thread> pool;
    for (auto& thread : threads_)
        pool.emplace_back([&context = thread->context] { context.run(); });

    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return stopRequested_; });
    lock.unlock();

    stopping_ = true;
    asio::post(acceptor_.get_executor(), [self = shared_from_this()] {
        beast::error_code ec;
        self->acceptor_.close(ec);
    });
    asio::post(threads_.front()->context, [&signals, &sweep] {
        beast::error_code ec;
        signals.cancel(ec);
        sweep.cancel();
    });
    closeIdleSessions();
    lock.lock();
    changed_.wait_for(lock, limits::kShutdownDrain, [this] { return sessions_.empty(); });
    lock.unlock();

    work.clear();
    for (auto& thread : threads_)
        thread->context.stop();
    for (auto& thread : pool)
        thread.join();
    for (auto& thread : threads_)
        thread->log.flush();
    std::fflush(stdout);
}

HttpServer::HttpServer(const std::string& host, unsigned short port, const Router& router, Metrics& metrics)
    : impl_(std::make_shared<Impl>(host, port, router, metrics)) {}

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
