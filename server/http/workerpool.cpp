/*
 * Runs submitted tasks on a fixed set of threads: trySubmit appends under the mutex and wakes one
 * thread, each thread pops and runs tasks outside the lock, and stop wakes every thread and joins
 * them once the queue drains.
 */
#include "http/workerpool.h"

#include <algorithm>

namespace orvanel::server {

WorkerPool::WorkerPool(int threads, std::size_t queueCapacity) : capacity_(queueCapacity) {
    // A count of zero or less still starts one thread.
    for (int i = 0; i < std::max(1, threads); ++i)
        threads_.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool() {
    stop();
}

bool WorkerPool::trySubmit(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_ || queue_.size() >= capacity_)
            return false;
        queue_.push_back(std::move(task));
    }
    wake_.notify_one();
    return true;
}

void WorkerPool::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& thread : threads_)
        if (thread.joinable())
            thread.join();
}

void WorkerPool::work() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            // Empty here only when stopping, so tasks still queued run before the threads exit.
            if (queue_.empty())
                return;
            task = std::move(queue_.front());
            queue_.pop_front();
        }
        // Destroyed here, outside the lock: a task may hold the last reference to a connection.
        task();
    }
}

} // namespace orvanel::server
