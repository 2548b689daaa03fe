/*
 * Tests ManualScheduler's virtual clock. Timers run by due time, and timers due at the same moment
 * run in the order they were scheduled. Timers added from a callback still fire within the same
 * advance, and cancelled timers or timers whose context object was deleted never run. Coroutine
 * sleep resumes with true or false, and ScheduledTimer, once the scheduler is installed, repeats
 * on virtual time.
 */
#include "tst_scheduler.h"

#include "scheduler/scheduler.h"

#include <QTest>
#include <qcoro/qcorotask.h>

using namespace orvanel;
using namespace std::chrono_literals;

void SchedulerTest::runsTimersInDueOrderThenSchedulingOrder() {
    ManualScheduler scheduler;
    QStringList ran;
    scheduler.schedule(300ms, nullptr, [&] { ran << "c"; });
    // "a" and "b" are both due at 100 ms, so they run in scheduling order; "c" waits until 300 ms.
    scheduler.schedule(100ms, nullptr, [&] { ran << "a"; });
    scheduler.schedule(100ms, nullptr, [&] { ran << "b"; });
    scheduler.advance(99ms);
    QVERIFY(ran.isEmpty());
    scheduler.advance(1ms);
    QCOMPARE(ran, QStringList({"a", "b"}));
    scheduler.advance(500ms);
    QCOMPARE(ran, QStringList({"a", "b", "c"}));
    // 99 + 1 + 500 = 600 ms of virtual time in total.
    QCOMPARE(scheduler.nowMs(), 600);
}

void SchedulerTest::timersScheduledByCallbacksRunWhenDueWithinTheSameAdvance() {
    ManualScheduler scheduler;
    QList<qint64> times;
    // tick captures itself by reference so that it can reschedule itself; it stops once three
    // times are recorded.
    std::function<void()> tick = [&] {
        times << scheduler.nowMs();
        if (times.size() < 3)
            scheduler.schedule(1000ms, nullptr, tick);
    };
    scheduler.schedule(1000ms, nullptr, tick);
    // 2500 ms covers the ticks at 1000 and 2000; the one due at 3000 needs the further 500 ms.
    scheduler.advance(2500ms);
    QCOMPARE(times, QList<qint64>({1000, 2000}));
    scheduler.advance(500ms);
    QCOMPARE(times, QList<qint64>({1000, 2000, 3000}));
}

void SchedulerTest::cancelledAndOrphanedTimersNeverRun() {
    ManualScheduler scheduler;
    int runs = 0;
    const auto id = scheduler.schedule(10ms, nullptr, [&] { ++runs; });
    auto* context = new QObject;
    scheduler.schedule(10ms, context, [&] { ++runs; });
    // The timer is removed by cancelling its id, and the second timer is removed by deleting its
    // context object; pendingCount shows that neither one is left behind.
    scheduler.cancel(id);
    delete context;
    scheduler.advance(20ms);
    QCOMPARE(runs, 0);
    QCOMPARE(scheduler.pendingCount(), std::size_t(0));
}

namespace {
QCoro::Task<void> sleepAndRecord(Scheduler& scheduler, Milliseconds delay, CancelToken token,
                                 std::optional<bool>& result) {
    result = co_await scheduler.sleep(delay, token);
}
} // namespace

void SchedulerTest::sleepResumesWithTrueWhenElapsedAndFalseWhenCancelled() {
    ManualScheduler scheduler;
    std::optional<bool> elapsed, cancelled, cancelledBefore;
    CancelToken keep, cancelToken, early;
    early.cancel();
    auto a = sleepAndRecord(scheduler, 1500ms, keep, elapsed);
    auto b = sleepAndRecord(scheduler, 1500ms, cancelToken, cancelled);
    auto c = sleepAndRecord(scheduler, 1500ms, early, cancelledBefore);
    // A token that was cancelled beforehand resumes with false at once, before any time passes.
    QCOMPARE(cancelledBefore, std::optional<bool>(false));
    scheduler.advance(1499ms);
    QVERIFY(!elapsed && !cancelled);
    cancelToken.cancel();
    // Cancelling resumes the sleep with false immediately, with no advance needed.
    QCOMPARE(cancelled, std::optional<bool>(false));
    scheduler.advance(1ms);
    QCOMPARE(elapsed, std::optional<bool>(true));
    QCOMPARE(scheduler.pendingCount(), std::size_t(0));
}

void SchedulerTest::repeatingTimerTicksUntilStopped() {
    ManualScheduler scheduler;
    // Installing the scheduler is what lets ScheduledTimer run on virtual time.
    ScopedScheduler installed(scheduler);
    ScheduledTimer timer;
    int ticks = 0;
    QObject::connect(&timer, &ScheduledTimer::timeout, [&] {
        if (++ticks == 3)
            timer.stop();
    });
    timer.start(80ms, true);
    // Ticks fall at 80, 160 and 240 ms; the third tick stops the timer, so the rest of the 1000 ms
    // adds none.
    scheduler.advance(1000ms);
    QCOMPARE(ticks, 3);
    QVERIFY(!timer.isActive());
}
