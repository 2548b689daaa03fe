// Work that would cost the main thread frames with a 100,000-record feed goes to the thread pool:
// decoding and ordering run there, and large values the main thread lets go of are freed there.
// (Callers pass plain functions to QtConcurrent::run: GCC 12 destroys a lambda temporary in a
// co_await expression twice.)
#pragma once

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>
#include <utility>

namespace orvanel {

// Drops value on a pool thread. Safe because Qt's implicit sharing counts references atomically.
template <typename T> void releaseInBackground(T&& value) {
    QThreadPool::globalInstance()->start(
        [held = std::forward<T>(value)]() mutable { held = std::decay_t<T>(); });
}

// Resumes once future has finished, with its result moved out of the future's store; read the usual
// way, the store would free its copy later on the calling (main) thread.
template <typename T> QCoro::Task<T> takeResultWhenFinished(QFuture<T> future) {
    co_await QFuture<void>(future);
    co_return future.takeResult();
}

} // namespace orvanel
