/*
 * Wraps a ScheduledTimer for QML: each timeout re-announces running and then emits triggered, and
 * every start or restart uses the current interval.
 */
#include "clocktimer.h"

namespace orvanel {

ClockTimer::ClockTimer(QObject* parent) : QObject(parent) {
    connect(&timer_, &ScheduledTimer::timeout, this, [this] {
        emit runningChanged();
        emit triggered();
    });
}

void ClockTimer::setInterval(int milliseconds) {
    if (interval_ == milliseconds)
        return;
    interval_ = milliseconds;
    emit intervalChanged();
}

void ClockTimer::setRunning(bool running) {
    if (running == timer_.isActive())
        return;
    if (running)
        timer_.start(Milliseconds(interval_), false);
    else
        timer_.stop();
    emit runningChanged();
}

void ClockTimer::restart() {
    // Emits runningChanged even when the timer was already running.
    timer_.start(Milliseconds(interval_), false);
    emit runningChanged();
}

} // namespace orvanel
