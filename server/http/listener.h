// The listening socket: accepts connections and hands them to the I/O threads in turn, closes at
// once those over the connection cap, and pauses with a growing back-off when the process is out of
// descriptors (EMFILE, ENFILE) instead of spinning on a listen queue it cannot serve.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

namespace orvanel::server {

class Connections;
class FailureLog;

// Raises the soft descriptor limit to the hard one and returns the limit now in force.
std::size_t raiseDescriptorLimit();
// The connection cap for a descriptor limit: the given setting (0: the default share, see limits.h).
// Throws std::invalid_argument when the setting exceeds what the limit can serve.
int connectionCap(int setting, std::size_t descriptorLimit);

class Listener {
  public:
    using PickContext = std::function<boost::asio::io_context&()>;
    using Serve = std::function<void(boost::asio::ip::tcp::socket)>;

    // Binds at once; throws std::system_error when it cannot.
    Listener(boost::asio::io_context& context, const boost::asio::ip::tcp::endpoint& endpoint,
             int maxConnections, const Connections& connections, FailureLog& failures);

    unsigned short port() const;
    void start(PickContext pick, Serve serve);
    // Thread-safe: closes the listening socket on its own thread.
    void stop();

  private:
    void accept();
    void pauseThenAccept();

    boost::asio::ip::tcp::acceptor acceptor_;
    boost::asio::steady_timer backoffTimer_;
    std::chrono::steady_clock::duration backoff_;
    const int maxConnections_;
    const Connections& connections_;
    FailureLog& failures_;
    PickContext pick_;
    Serve serve_;
    bool stopped_ = false;
};

} // namespace orvanel::server
