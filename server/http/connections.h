// The open connections, for the deadline sweep, the connection cap and the drain at shutdown.
//
// Lock order: a session's destructor takes this registry's lock to deregister, so no reference to a
// session may be dropped while the lock is held. alive() hands out strong references that the caller
// drops after the lock is gone.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace orvanel::server {

class Session;

class Connections {
  public:
    void add(Session* session);
    void remove(Session* session);
    std::size_t count() const;
    // Strong references to every session not already being destroyed.
    std::vector<std::shared_ptr<Session>> alive() const;
    // True when every session is gone before the time-out.
    bool waitUntilEmpty(std::chrono::steady_clock::duration timeout);

  private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::set<Session*> sessions_;
};

} // namespace orvanel::server
