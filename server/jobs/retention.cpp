/*
 * Deletes aged private wallpapers and any image files that no row names. sweep reads the injected
 * clock, has the store purge old private rows and removes each file those rows named, then removes
 * any older file outside the set of names the store still holds. start runs one sweep on the
 * caller's thread and then starts a thread that sleeps on the condition variable for each
 * interval. stop sets the flag under the mutex, wakes the thread and joins it; the destructor
 * calls stop, so the thread never outlives the object.
 */
#include "jobs/retention.h"

#include "http/limits.h"

#include <iostream>
#include <set>

namespace orvanel::server {

Retention::Retention(Store& store, ImageFiles& images, std::chrono::milliseconds maxAge, Clock clock)
    : store_(store), images_(images), maxAge_(maxAge), clock_(std::move(clock)) {}

Retention::~Retention() {
    stop();
}

Retention::Swept Retention::sweep() {
    Swept swept;
    const auto now = clock_();
    // Rows first: a file is removed only once no row can name it.
    for (const auto& fileName : store_.purgePrivateBefore(now - maxAge_.count())) {
        images_.remove(fileName);
        ++swept.wallpapers;
    }
    const auto names = store_.imageFileNames();
    const std::set<std::string> referenced(names.begin(), names.end());
    // Files younger than kOrphanFileAge are kept even when no row names them: saving writes the
    // file before its row, so a file whose row is still on its way is not taken.
    const auto orphanBefore =
        std::chrono::system_clock::time_point(std::chrono::milliseconds(now)) -
        std::chrono::duration_cast<std::chrono::system_clock::duration>(limits::kOrphanFileAge);
    swept.orphans = images_.removeOrphans(referenced, orphanBefore);
    return swept;
}

void Retention::start() {
    sweepAndReport();
    thread_ = std::thread([this] {
        std::unique_lock lock(mutex_);
        // wait_for returns true only once stopping_ is set, which ends the loop; on a timeout it
        // returns false. The sweep then runs with the lock released, so stop() is not held up for
        // the length of a sweep.
        while (!wake_.wait_for(lock, limits::kRetentionSweepInterval, [this] { return stopping_; })) {
            lock.unlock();
            sweepAndReport();
            lock.lock();
        }
    });
}

void Retention::sweepAndReport() {
    try {
        const auto swept = sweep();
        if (swept.wallpapers > 0 || swept.orphans > 0)
            std::cout << "retention: deleted " << swept.wallpapers << " private wallpaper(s) and "
                      << swept.orphans << " unreferenced file(s)" << std::endl;
    } catch (const std::exception& error) {
        std::cerr << "retention sweep: " << error.what() << std::endl;
    }
}

void Retention::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

} // namespace orvanel::server
