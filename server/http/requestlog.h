// The request lines of one I/O thread ("METHOD PATH STATUS BYTES 1.23ms"), written to stdout in
// batches: one write for many requests, and no lock that the threads take for each request.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <cstddef>
#include <string>
#include <string_view>

namespace orvanel::server {

class RequestLog {
  public:
    // Used on the context's own thread only.
    explicit RequestLog(boost::asio::io_context& context) : timer_(context) {}

    void add(std::string_view method, std::string_view path, int status, std::size_t bytes, double seconds);
    void flush();

  private:
    boost::asio::steady_timer timer_;
    std::string pending_;
    bool timerArmed_ = false;
};

} // namespace orvanel::server
