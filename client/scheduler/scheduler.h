// The one source of time for the app: every delay, sleep and periodic clock goes through a Scheduler,
// so that tests can run minutes of app time in milliseconds on a ManualScheduler.
#pragma once

#include <QObject>
#include <QPointer>
#include <chrono>
#include <coroutine>
#include <functional>
#include <map>
#include <memory>

namespace orvanel {

using Milliseconds = std::chrono::milliseconds;

// Cooperative cancellation shared between a task and whoever may cancel it. Copies share one state.
class CancelToken {
  public:
    CancelToken();
    void cancel();
    bool isCancelled() const;
    // Runs fn once when the token is cancelled (at once if it already is); returns an id for removal.
    int onCancel(std::function<void()> fn);
    void removeOnCancel(int id);

  private:
    struct State;
    std::shared_ptr<State> state_;
};

class Scheduler {
  public:
    using TimerId = quint64;

    virtual ~Scheduler() = default;

    // Monotonic milliseconds; only differences are meaningful.
    virtual qint64 nowMs() const = 0;
    // Runs fn on the main thread after delay, unless cancelled or context was destroyed first.
    virtual TimerId schedule(Milliseconds delay, QObject* context, std::function<void()> fn) = 0;
    virtual void cancel(TimerId id) = 0;

    class SleepAwaitable;
    // co_await resumes after delay with true, or as soon as token is cancelled with false.
    SleepAwaitable sleep(Milliseconds delay, CancelToken token = {});

    // The scheduler the app's objects use; a TimerScheduler unless a test installed another.
    static Scheduler& current();
    static void setCurrent(Scheduler* scheduler);
};

class Scheduler::SleepAwaitable {
  public:
    SleepAwaitable(Scheduler& scheduler, Milliseconds delay, CancelToken token);
    bool await_ready() const { return token_.isCancelled(); }
    void await_suspend(std::coroutine_handle<> handle);
    bool await_resume() const { return !token_.isCancelled() && state_ && state_->elapsed; }

  private:
    struct State {
        bool resumed = false;
        bool elapsed = false;
    };
    Scheduler& scheduler_;
    Milliseconds delay_;
    CancelToken token_;
    std::shared_ptr<State> state_;
};

// Real time: QTimer on the calling thread's event loop.
class TimerScheduler final : public Scheduler {
  public:
    TimerScheduler();
    ~TimerScheduler() override;
    qint64 nowMs() const override;
    TimerId schedule(Milliseconds delay, QObject* context, std::function<void()> fn) override;
    void cancel(TimerId id) override;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Virtual time for tests: nothing runs until advance() moves the clock past a timer's due time.
class ManualScheduler final : public Scheduler {
  public:
    qint64 nowMs() const override { return now_; }
    TimerId schedule(Milliseconds delay, QObject* context, std::function<void()> fn) override;
    void cancel(TimerId id) override;

    // Moves the clock forward, running every timer that falls due on the way in due order
    // (ties in scheduling order); timers scheduled by those callbacks run too if they fall due.
    void advance(Milliseconds by);
    // Runs timers due now (a delay of 0) without moving the clock.
    void runDue() { advance(Milliseconds(0)); }
    std::size_t pendingCount() const { return timers_.size(); }
    // Milliseconds until the next timer is due, or -1 when none is pending.
    qint64 nextDueInMs() const;

  private:
    struct Timer {
        QPointer<QObject> context;
        bool hasContext = false;
        std::function<void()> fn;
    };
    using Key = std::pair<qint64, TimerId>; // due time, then scheduling order
    std::map<Key, Timer> timers_;
    std::map<TimerId, Key> keys_;
    qint64 now_ = 0;
    TimerId nextId_ = 1;
};

// A QObject timer on the current Scheduler, for clocks that tick (progress, countdowns, refreshes).
class ScheduledTimer : public QObject {
    Q_OBJECT
  public:
    explicit ScheduledTimer(QObject* parent = nullptr);
    ~ScheduledTimer() override;

    void start(Milliseconds interval, bool repeating);
    void stop();
    bool isActive() const { return id_ != 0; }

  signals:
    void timeout();

  private:
    void arm();
    Milliseconds interval_{0};
    bool repeating_ = false;
    Scheduler::TimerId id_ = 0;
};

// Installs a scheduler as current for a scope (tests), restoring the previous one after.
class ScopedScheduler {
  public:
    explicit ScopedScheduler(Scheduler& scheduler);
    ~ScopedScheduler();
    ScopedScheduler(const ScopedScheduler&) = delete;
    ScopedScheduler& operator=(const ScopedScheduler&) = delete;

  private:
    Scheduler* previous_;
};

} // namespace orvanel
