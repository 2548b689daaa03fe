// One connection: reads requests one after another (keep-alive), runs each request's handler (on its
// own thread for cheap routes, on the worker pool for the rest) and writes the answer back on its own
// thread. Time-outs: the idle time-out while waiting for a request, the minimum transfer rate while
// one arrives, the write time-out while answering. Each sets a deadline or a rate that the server's
// once-a-second sweep checks; a timer per operation cost more than serving the feed.
#pragma once

#include "http/router.h"
#include "http/transferrate.h"

#include <array>
#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace orvanel::server {

class Connections;
class FailureLog;
class Metrics;
class RequestLog;
class WorkerPool;

// Time-outs on the wire; tests shorten them.
struct WireLimits {
    std::size_t minBytesPerSecond;
    std::chrono::steady_clock::duration rateWindow;
    std::chrono::steady_clock::duration idleTimeout;
    std::chrono::steady_clock::duration writeTimeout;
    std::chrono::steady_clock::duration deadlineSweep;
    std::chrono::steady_clock::duration shutdownDrain;
};
WireLimits defaultWireLimits();

// What every session of a server shares.
struct SessionShared {
    const Router& router;
    Metrics& metrics;
    Connections& connections;
    WorkerPool& pool;
    FailureLog& failures;
    const WireLimits& wire;
    const std::atomic<bool>& stopping;
};

class Session : public std::enable_shared_from_this<Session> {
  public:
    using Clock = std::chrono::steady_clock;

    Session(boost::asio::ip::tcp::socket socket, const SessionShared& shared, RequestLog& log);
    ~Session();

    void start();
    // During shutdown: a connection waiting for its next request is closed now.
    void stopIfIdle();
    // The sweep: on the session's own thread, ends the operation in progress if its deadline passed or
    // the request arrives too slowly.
    void checkDeadline();

  private:
    void arm(Clock::duration timeout);
    void disarm();
    void readHead();
    void readMore();
    void onRead(boost::beast::error_code ec, std::size_t bytes);
    void onHead();
    void onReadError(boost::beast::error_code ec);
    void handle();
    void reject(int status, std::string error, std::string message);
    void respond(Routed routed, bool keepAlive, bool headOnly);
    void sendFile(std::shared_ptr<const std::string> head, std::shared_ptr<const BodyFile> file,
                  std::size_t headSent, off_t offset, bool keepAlive);
    void written(boost::beast::error_code ec, bool keepAlive);
    void lingeringClose();
    void discard();
    void close();

    boost::asio::ip::tcp::socket socket_;
    const SessionShared& shared_;
    RequestLog& log_;
    Clock::time_point deadline_ = Clock::time_point::max();
    TransferRate rate_;
    bool receiving_ = false; // a request's first byte arrived and the request is not complete
    bool timedOut_ = false;
    bool waitingForRequest_ = false;
    bool headDone_ = false;
    boost::beast::flat_buffer buffer_;
    std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> parser_;
    std::string peerAddress_;
    std::string method_;
    std::string path_;
    Clock::time_point started_ = Clock::now();
    std::array<char, 16 * 1024> scratch_{};
};

} // namespace orvanel::server
