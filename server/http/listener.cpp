/*
 * Sizes the descriptor budget and runs the accept loop. Each async_accept completion does one of
 * four things: backs off on resource exhaustion, logs an error, refuses a connection over the cap,
 * or hands the socket to serve_. The loop then re-arms. stop() is posted to the acceptor's
 * executor, so stopped_, closing the acceptor and cancelling the timer all happen on the loop's
 * own thread.
 */
#include "http/listener.h"

#include "http/connections.h"
#include "http/failurelog.h"
#include "http/limits.h"

#include <algorithm>
#include <boost/asio/post.hpp>
#include <stdexcept>
#include <sys/resource.h>

namespace orvanel::server {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

// Reports 1024 if getrlimit fails and keeps the soft limit if raising it fails. An unlimited limit
// is reported as 2^20, 1,048,576.
std::size_t raiseDescriptorLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 1024;
    if (limit.rlim_cur < limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
    }
    return limit.rlim_cur == RLIM_INFINITY ? std::size_t(1) << 20 : std::size_t(limit.rlim_cur);
}

// Worked examples: a limit of 1024 with setting 0 gives 512, and a limit of 100000 gives
// min(50000, 10000) = 10000. A setting of 2000 with a limit of 1024 exceeds the servable 1000 and
// throws.
int connectionCap(int setting, std::size_t descriptorLimit) {
    const auto servable = descriptorLimit > std::size_t(limits::kReservedDescriptors)
                              ? descriptorLimit - limits::kReservedDescriptors
                              : 1;
    if (setting == 0)
        return int(std::clamp<std::size_t>(descriptorLimit / 2, 1, limits::kDefaultMaxConnectionsCeiling));
    if (std::size_t(setting) > servable)
        throw std::invalid_argument("--max-connections " + std::to_string(setting) +
                                    " exceeds what the descriptor limit " + std::to_string(descriptorLimit) +
                                    " can serve (at most " + std::to_string(servable) + ")");
    return setting;
}

Listener::Listener(asio::io_context& context, const tcp::endpoint& endpoint, int maxConnections,
                   const Connections& connections, FailureLog& failures)
    : acceptor_(context), backoffTimer_(context), backoff_(limits::kAcceptBackoffFirst),
      maxConnections_(maxConnections), connections_(connections), failures_(failures) {
    acceptor_.open(endpoint.protocol());
    // reuse_address lets a restarted server bind while earlier connections sit in TIME_WAIT.
    acceptor_.set_option(asio::socket_base::reuse_address(true));
    acceptor_.bind(endpoint);
    acceptor_.listen(asio::socket_base::max_listen_connections);
}

unsigned short Listener::port() const {
    return acceptor_.local_endpoint().port();
}

void Listener::start(PickContext pick, Serve serve) {
    pick_ = std::move(pick);
    serve_ = std::move(serve);
    accept();
}

void Listener::stop() {
    asio::post(acceptor_.get_executor(), [this] {
        stopped_ = true;
        boost::system::error_code ec;
        acceptor_.close(ec);
        backoffTimer_.cancel();
    });
}

void Listener::accept() {
    // pick_() chooses the io_context that owns the new socket, and so the I/O thread that serves
    // it.
    acceptor_.async_accept(pick_(), [this](boost::system::error_code ec, tcp::socket socket) {
        // Once stopped, or when the acceptor was closed, the loop ends without re-arming.
        if (stopped_ || ec == asio::error::operation_aborted)
            return;
        // Out-of-resource errors do not re-arm directly; they report the pending wait and go
        // through pauseThenAccept.
        if (ec == asio::error::no_descriptors || ec == asio::error::no_buffer_space ||
            ec == asio::error::no_memory || ec.value() == ENFILE) {
            failures_.report(
                FailureLog::Kind::accept,
                ec.message() + "; accepting again in " +
                    std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(backoff_).count()) +
                    " ms");
            return pauseThenAccept();
        }
        // Any other outcome resets the back-off to its first step.
        backoff_ = limits::kAcceptBackoffFirst;
        if (ec) {
            failures_.report(FailureLog::Kind::accept, ec.message());
        } else if (connections_.count() >= std::size_t(maxConnections_)) {
            failures_.report(FailureLog::Kind::accept,
                             "refused a connection: " + std::to_string(maxConnections_) +
                                 " are open (--max-connections)");
            boost::system::error_code ignored;
            socket.close(ignored);
        } else {
            serve_(std::move(socket));
        }
        accept();
    });
}

void Listener::pauseThenAccept() {
    backoffTimer_.expires_after(backoff_);
    // Doubles after arming, so consecutive waits run 10, 20, 40, 80, 160, 320, 640 ms, then 1000
    // ms thereafter.
    backoff_ = std::min<std::chrono::steady_clock::duration>(backoff_ * 2, limits::kAcceptBackoffMax);
    // Cancellation by stop() completes with an error, so no new accept is issued.
    backoffTimer_.async_wait([this](boost::system::error_code ec) {
        if (!ec && !stopped_)
            accept();
    });
}

} // namespace orvanel::server
