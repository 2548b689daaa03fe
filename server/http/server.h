// The HTTP/1.1 front end: asynchronous, keep-alive, several I/O threads and a worker pool for slow
// handlers, with the limits of limits.h, one log line per request, and a graceful stop on SIGINT,
// SIGTERM or stop(). The listener, the sessions and the request log live in files of their own.
#pragma once

#include "http/metrics.h"
#include "http/router.h"
#include "http/session.h"

#include <memory>
#include <string>

namespace orvanel::server {

struct HttpServerOptions {
    int maxConnections = 0; // 0: half the descriptor limit
    int handlerThreads = 0; // 0: one per core, at least limits::kMinDefaultHandlerThreads
    int handlerQueue = limits::kDefaultHandlerQueue;
    WireLimits wire = defaultWireLimits(); // tests shorten these
};

class HttpServer {
  public:
    // Binds at once (port 0 picks a free port); throws std::system_error when it cannot, and
    // std::invalid_argument when the connection cap exceeds what the descriptor limit can serve.
    HttpServer(const std::string& host, unsigned short port, const Router& router, Metrics& metrics,
               const HttpServerOptions& options = {});
    ~HttpServer();

    unsigned short port() const;

    // Serves on `threads` threads until a signal or stop(); then stops accepting, lets requests in
    // flight finish (at most limits::kShutdownDrain) and returns.
    void run(int threads, bool handleSignals);
    // Thread-safe; run() returns soon after.
    void stop();

    class Impl;

  private:
    std::shared_ptr<Impl> impl_;
};

} // namespace orvanel::server
