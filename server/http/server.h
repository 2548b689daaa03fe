// The HTTP/1.1 front end: asynchronous, keep-alive, several I/O threads, with the limits of limits.h,
// one log line per request, and a graceful stop on SIGINT, SIGTERM or stop().
#pragma once

#include "http/metrics.h"
#include "http/router.h"

#include <memory>
#include <string>

namespace orvanel::server {

class HttpServer {
  public:
    // Binds at once (port 0 picks a free port); throws std::system_error when it cannot.
    HttpServer(const std::string& host, unsigned short port, const Router& router, Metrics& metrics);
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
