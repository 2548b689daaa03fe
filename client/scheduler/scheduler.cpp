/*
 * Implements shared cancellation tokens and two schedulers behind a process-wide current()
 * pointer. TimerScheduler backs each callback with a single-shot QTimer tracked by id.
 * ManualScheduler keeps callbacks in a map ordered by due time and runs them only from advance().
 * SleepAwaitable and ScheduledTimer both use schedule and cancel, so installing a ManualScheduler
 * moves them to virtual time.
 */
#include "scheduler.h"

#include <QElapsedTimer>
#include <QTimer>
#include <unordered_map>
#include <vector>

namespace orvanel {

struct CancelToken::State {
    bool cancelled = false;
    int nextId = 1;
    std::map<int, std::function<void()>> callbacks;
};

CancelToken::CancelToken() : state_(std::make_shared<State>()) {}

void CancelToken::cancel() {
    if (state_->cancelled)
        return;
    state_->cancelled = true;
    // The callbacks are moved out first, so a callback that calls onCancel or removeOnCancel finds
    // the flag set and an empty map. They run in ascending id, which is registration order.
    auto callbacks = std::move(state_->callbacks);
    state_->callbacks.clear();
    for (auto& [id, fn] : callbacks)
        fn();
}

bool CancelToken::isCancelled() const {
    return state_->cancelled;
}

int CancelToken::onCancel(std::function<void()> fn) {
    if (state_->cancelled) {
        fn();
        return 0;
    }
    const int id = state_->nextId++;
    state_->callbacks.emplace(id, std::move(fn));
    return id;
}

void CancelToken::removeOnCancel(int id) {
    state_->callbacks.erase(id);
}

Scheduler::SleepAwaitable::SleepAwaitable(Scheduler& scheduler, Milliseconds delay, CancelToken token)
    : scheduler_(scheduler), delay_(delay), token_(std::move(token)) {}

void Scheduler::SleepAwaitable::await_suspend(std::coroutine_handle<> handle) {
    state_ = std::make_shared<State>();
    auto state = state_;
    auto token = token_;
    auto& scheduler = scheduler_;
    // Whichever comes first, the timer or the cancellation, resumes the coroutine exactly once.
    auto cancelId = std::make_shared<int>(0);
    // The timer lambda reads the cancel id through a shared pointer because the id exists only
    // after onCancel returns. It then unregisters the cancel callback so that callback cannot fire
    // later.
    const auto timerId = scheduler.schedule(delay_, nullptr, [state, handle, token, cancelId]() mutable {
        if (state->resumed)
            return;
        state->resumed = true;
        state->elapsed = true;
        token.removeOnCancel(*cancelId);
        handle.resume();
    });
    *cancelId = token.onCancel([state, handle, timerId, &scheduler]() {
        // On cancellation elapsed stays false, so co_await yields false. The scheduler is captured
        // by reference and must outlive the token's pending callbacks.
        if (state->resumed)
            return;
        state->resumed = true;
        scheduler.cancel(timerId);
        handle.resume();
    });
}

Scheduler::SleepAwaitable Scheduler::sleep(Milliseconds delay, CancelToken token) {
    return SleepAwaitable(*this, delay, std::move(token));
}

namespace {
Scheduler* installedScheduler = nullptr;
}

Scheduler& Scheduler::current() {
    if (installedScheduler)
        return *installedScheduler;
    static TimerScheduler realTime;
    return realTime;
}

void Scheduler::setCurrent(Scheduler* scheduler) {
    installedScheduler = scheduler;
}

struct TimerScheduler::Impl {
    QElapsedTimer clock;
    TimerId nextId = 1;
    std::unordered_map<TimerId, QPointer<QTimer>> timers;
};

TimerScheduler::TimerScheduler() : impl_(std::make_unique<Impl>()) {
    impl_->clock.start();
}

TimerScheduler::~TimerScheduler() = default;

qint64 TimerScheduler::nowMs() const {
    return impl_->clock.elapsed();
}

Scheduler::TimerId TimerScheduler::schedule(Milliseconds delay, QObject* context, std::function<void()> fn) {
    const TimerId id = impl_->nextId++;
    // Parenting the timer to context means that destroying context deletes the timer and its
    // callback never runs. The QPointer kept in timers then reads null.
    auto* timer = new QTimer(context);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, timer, [this, id, timer, fn = std::move(fn)]() {
        // The entry is erased before fn runs, so cancel(id) called from inside fn finds nothing.
        impl_->timers.erase(id);
        timer->deleteLater();
        fn();
    });
    impl_->timers.emplace(id, timer);
    timer->start(std::max<qint64>(0, delay.count()));
    return id;
}

void TimerScheduler::cancel(TimerId id) {
    auto it = impl_->timers.find(id);
    if (it == impl_->timers.end())
        return;
    if (QTimer* timer = it->second) {
        timer->stop();
        timer->deleteLater();
    }
    impl_->timers.erase(it);
}

Scheduler::TimerId ManualScheduler::schedule(Milliseconds delay, QObject* context, std::function<void()> fn) {
    const TimerId id = nextId_++;
    // Keys order by due time, then id. At now 100, two 50 ms delays give {150,1} and {150,2} and
    // run in that order.
    const Key key{now_ + std::max<qint64>(0, delay.count()), id};
    timers_.emplace(key, Timer{context, context != nullptr, std::move(fn)});
    keys_.emplace(id, key);
    return id;
}

void ManualScheduler::cancel(TimerId id) {
    auto it = keys_.find(id);
    if (it == keys_.end())
        return;
    timers_.erase(it->second);
    keys_.erase(it);
}

void ManualScheduler::advance(Milliseconds by) {
    const qint64 target = now_ + std::max<qint64>(0, by.count());
    while (!timers_.empty() && timers_.begin()->first.first <= target) {
        // Each timer is taken out before it runs, so callbacks may schedule or cancel freely. A
        // timer they add that falls due by target is picked up by the same loop.
        auto node = timers_.extract(timers_.begin());
        keys_.erase(node.key().second);
        now_ = std::max(now_, node.key().first);
        Timer& timer = node.mapped();
        // A timer given a context that has since been destroyed is discarded unrun.
        if (timer.hasContext && !timer.context)
            continue;
        timer.fn();
    }
    now_ = target;
}

qint64 ManualScheduler::nextDueInMs() const {
    return timers_.empty() ? -1 : timers_.begin()->first.first - now_;
}

ScheduledTimer::ScheduledTimer(QObject* parent) : QObject(parent) {}

ScheduledTimer::~ScheduledTimer() {
    stop();
}

void ScheduledTimer::start(Milliseconds interval, bool repeating) {
    stop();
    interval_ = interval;
    repeating_ = repeating;
    arm();
}

void ScheduledTimer::stop() {
    if (id_ != 0)
        Scheduler::current().cancel(id_);
    id_ = 0;
}

void ScheduledTimer::arm() {
    id_ = Scheduler::current().schedule(interval_, this, [this]() {
        // id_ is cleared, and the next period armed, before timeout is emitted. A slot calling
        // stop() therefore cancels the new period, and each period starts when the previous one
        // fires.
        id_ = 0;
        if (repeating_)
            arm();
        emit timeout();
    });
}

// The raw installed pointer is saved, not current(), so restoring null falls back to the default
// TimerScheduler. Nested scopes must unwind in reverse order.
ScopedScheduler::ScopedScheduler(Scheduler& scheduler) : previous_(installedScheduler) {
    Scheduler::setCurrent(&scheduler);
}

ScopedScheduler::~ScopedScheduler() {
    Scheduler::setCurrent(previous_);
}

} // namespace orvanel
