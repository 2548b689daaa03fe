#include "http/server.h"

#include "http/limits.h"
#include "text.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/http/span_body.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <iostream>
#include <limits>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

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

using Clock = std::chrono::steady_clock;

} // namespace

class Session;

class HttpServer::Impl : public std::enable_shared_from_this<HttpServer::Impl> {
public:
    Impl(const std::string& host, unsigned short port, const Router& router, Metrics& metrics)
        : router(router), metrics(metrics), acceptor_(asio::make_strand(ioc_)) {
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

    // Declared before the I/O context: sessions that its destruction releases still deregister here.
    std::mutex mutex_;
    std::condition_variable changed_;
    bool stopRequested_ = false;
    std::set<Session*> sessions_;
    std::atomic<bool> stopping_{false};

    asio::io_context ioc_;
    tcp::acceptor acceptor_;
};

// One connection: reads requests one after another (keep-alive), answers each, and enforces the
// read, idle and write time-outs with one deadline timer that cancels the socket's operations.
class Session : public std::enable_shared_from_this<Session> {
public:
    Session(tcp::socket socket, HttpServer::Impl& server)
        : socket_(std::move(socket)), deadline_(socket_.get_executor()), server_(server) {
        beast::error_code ec;
        peerAddress_ = socket_.remote_endpoint(ec).address().to_string();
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

private:
    void arm(Clock::duration timeout) {
        const auto id = ++deadlineId_;
        timedOut_ = false;
        deadline_.expires_after(timeout);
        deadline_.async_wait([self = shared_from_this(), id](beast::error_code ec) {
            if (ec || id != self->deadlineId_)
                return;
            self->timedOut_ = true;
            self->socket_.cancel(ec);
        });
    }
    void disarm() {
        ++deadlineId_;
        deadline_.cancel();
    }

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
        http::async_read_header(socket_, buffer_, *parser_,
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
            return reject(413, "Payload too large", "The request body is larger than " + std::to_string(limit) + " bytes.");
        arm(limits::kReadTimeout);
        const auto expect = head[http::field::expect];
        if (beast::iequals(expect, "100-continue")) {
            auto interim = std::make_shared<http::response<http::empty_body>>(http::status::continue_, 11);
            http::async_write(socket_, *interim,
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
        http::async_read(socket_, buffer_, *parser_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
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
                          "The request head is larger than " + std::to_string(limits::kMaxHeadBytes) + " bytes.");
        if (ec == http::error::body_limit)
            return reject(413, "Payload too large", "The request body is too large.");
        const bool partial = parser_ && (parser_->got_some() || buffer_.size() > 0);
        if (timedOut_)
            return partial ? reject(408, "Request timeout", "The request did not arrive in time.") : close();
        if (ec == http::error::end_of_stream || ec == http::error::partial_message ||
            ec == asio::error::operation_aborted || ec.category() != http::make_error_code(http::error::bad_method).category())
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
            std::cerr << "handler " << request.method << " " << request.path << ": " << error.what() << std::endl;
            routed = {Response::error(500, "Internal error", "The server could not complete the request."), "unmatched"};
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
        std::printf("%s %s %d %zu %.2fms\n", method_.empty() ? "-" : method_.c_str(), path_.empty() ? "-" : path_.c_str(),
                    answer.status, answer.body->size(), seconds * 1000);

        auto response = std::make_shared<http::response<http::span_body<const char>>>();
        response->result(static_cast<unsigned>(answer.status));
        response->version(11);
        if (!answer.contentType.empty())
            response->set(http::field::content_type, answer.contentType);
        for (const auto& [name, value] : answer.headers)
            response->set(name, value);
        response->keep_alive(keepAlive);
        if (headOnly) {
            response->content_length(answer.body->size());
        } else {
            response->body() = {answer.body->data(), answer.body->size()};
            response->prepare_payload();
        }
        arm(limits::kWriteTimeout);
        http::async_write(socket_, *response,
                          [self = shared_from_this(), response, body = answer.body, keepAlive](beast::error_code ec,
                                                                                               std::size_t) {
                              self->disarm();
                              if (ec)
                                  return self->close();
                              if (!keepAlive)
                                  return self->lingeringClose();
                              self->readHead();
                          });
    }

    // Stops sending, then reads and discards what the client still sends for a short while.
    void lingeringClose() {
        beast::error_code ec;
        socket_.shutdown(tcp::socket::shutdown_send, ec);
        arm(kLingerAfterRejection);
        discard();
    }
    void discard() {
        socket_.async_read_some(asio::buffer(scratch_), [self = shared_from_this()](beast::error_code ec, std::size_t) {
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
    asio::steady_timer deadline_;
    HttpServer::Impl& server_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    std::string peerAddress_;
    std::string method_;
    std::string path_;
    Clock::time_point started_ = Clock::now();
    std::uint64_t deadlineId_ = 0;
    bool timedOut_ = false;
    bool waitingForRequest_ = false;
    std::array<char, 16 * 1024> scratch_{};
};

void HttpServer::Impl::accept() {
    acceptor_.async_accept(asio::make_strand(ioc_), [self = shared_from_this()](beast::error_code ec, tcp::socket socket) {
        if (ec == asio::error::operation_aborted || self->stopping_)
            return;
        if (ec)
            fail(ec, "accept");
        else
            std::make_shared<Session>(std::move(socket), *self)->start();
        self->accept();
    });
}

void HttpServer::Impl::closeIdleSessions() {
    std::lock_guard lock(mutex_);
    for (Session* session : sessions_)
        if (auto alive = session->weak_from_this().lock())
            alive->stopIfIdle();
}

void HttpServer::Impl::run(int threads, bool handleSignals) {
    asio::signal_set signals(ioc_);
    if (handleSignals) {
        signals.add(SIGINT);
        signals.add(SIGTERM);
        signals.async_wait([self = shared_from_this()](beast::error_code ec, int) {
            if (!ec)
                self->requestStop();
        });
    }
    auto work = asio::make_work_guard(ioc_);
    accept();
    std::vector<std::thread> pool;
    for (int i = 0; i < std::max(1, threads); ++i)
        pool.emplace_back([this] { ioc_.run(); });

    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return stopRequested_; });
    lock.unlock();

    stopping_ = true;
    asio::post(acceptor_.get_executor(), [self = shared_from_this()] {
        beast::error_code ec;
        self->acceptor_.close(ec);
    });
    asio::post(ioc_, [&signals] {
        beast::error_code ec;
        signals.cancel(ec);
    });
    closeIdleSessions();
    lock.lock();
    changed_.wait_for(lock, limits::kShutdownDrain, [this] { return sessions_.empty(); });
    lock.unlock();

    work.reset();
    ioc_.stop();
    for (auto& thread : pool)
        thread.join();
    std::fflush(stdout);
}

HttpServer::HttpServer(const std::string& host, unsigned short port, const Router& router, Metrics& metrics)
    : impl_(std::make_shared<Impl>(host, port, router, metrics)) {}

HttpServer::~HttpServer() = default;

unsigned short HttpServer::port() const { return impl_->port(); }

void HttpServer::run(int threads, bool handleSignals) { impl_->run(threads, handleSignals); }

void HttpServer::stop() { impl_->requestStop(); }

} // namespace orvanel::server
