/*
 * Keeps a mutex-guarded set of raw session pointers. remove() notifies the condition variable, so
 * waitUntilEmpty wakes on each departure during the shutdown drain.
 */
#include "http/connections.h"

#include "http/session.h"

namespace orvanel::server {

void Connections::add(Session* session) {
    std::lock_guard lock(mutex_);
    sessions_.insert(session);
}

void Connections::remove(Session* session) {
    std::lock_guard lock(mutex_);
    sessions_.erase(session);
    changed_.notify_all();
}

std::size_t Connections::count() const {
    std::lock_guard lock(mutex_);
    return sessions_.size();
}

std::vector<std::shared_ptr<Session>> Connections::alive() const {
    // held is declared before the lock, so the lock is released first and the strong references
    // are dropped after it, as the lock order requires.
    std::vector<std::shared_ptr<Session>> held;
    std::lock_guard lock(mutex_);
    held.reserve(sessions_.size());
    // weak_from_this().lock() fails for a session whose destructor has started, so such sessions
    // are skipped.
    for (Session* session : sessions_)
        if (auto strong = session->weak_from_this().lock())
            held.push_back(std::move(strong));
    return held;
}

bool Connections::waitUntilEmpty(std::chrono::steady_clock::duration timeout) {
    std::unique_lock lock(mutex_);
    // Returns false if sessions remain when the timeout expires.
    return changed_.wait_for(lock, timeout, [this] { return sessions_.empty(); });
}

} // namespace orvanel::server
