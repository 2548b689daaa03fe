// A fixed set of threads for handlers that may take long, so that no I/O thread waits for them. Its
// queue is bounded: when it is full, the caller answers "busy" at once instead of piling up work.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace orvanel::server {

class WorkerPool {
  public:
    WorkerPool(int threads, std::size_t queueCapacity);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Queues the task; false (and the task is dropped) when the queue is full or the pool stopped.
    bool trySubmit(std::function<void()> task);
    // Runs what is queued, then joins the threads. Later submissions are refused.
    void stop();

  private:
    void work();

    const std::size_t capacity_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

} // namespace orvanel::server
