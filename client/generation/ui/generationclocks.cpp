/*
 * Runs the three wait clocks of a generation attempt. start rewinds the status text and rebuilds
 * the progress timer. Each progress tick closes part of the gap to the soft cap, and crossing the
 * threshold arms the once-a-second countdown, which emits countdownElapsed when it runs out. The
 * progress and countdown timers live on the heap, so their presence is the running flag; the
 * status timer is a member that is only stopped. All value setters emit only on a real change.
 */
#include "generationclocks.h"

#include "platform/observedfield.h"

#include <algorithm>

namespace orvanel {

namespace {
// Stops a clock and lets it go once control is back in the event loop: it may be the very timer
// whose tick is running.
void retire(std::unique_ptr<ScheduledTimer>& timer) {
    if (!timer)
        return;
    timer->stop();
    // Releasing empties the pointer at once, so isProgressRunning or isWrappingRunning reads false
    // before the timer is deleted.
    timer.release()->deleteLater();
}
} // namespace

QStringList GenerationClocks::statusMessages() {
    return {tr("Generating..."), tr("Applying shaders..."), tr("Blending colors..."),
            tr("Rendering textures..."), tr("Wrapping up...")};
}

GenerationClocks::GenerationClocks(QObject* parent) : QObject(parent) {
    connect(&statusTimer_, &ScheduledTimer::timeout, this, &GenerationClocks::statusTick);
}

GenerationClocks::~GenerationClocks() {
    retire(progressTimer_);
    retire(wrappingTimer_);
}

void GenerationClocks::start() {
    isCycleComplete_ = false;
    messageIndex_ = 0;
    statusRunning_ = true;
    statusTimer_.start(kStatusTick, true);
    emit statusChanged();

    setProgress(0);
    // Retiring first means a second start, as from Retry, never leaves two timers feeding
    // advanceProgress.
    retire(progressTimer_);
    progressTimer_ = std::make_unique<ScheduledTimer>();
    connect(progressTimer_.get(), &ScheduledTimer::timeout, this, &GenerationClocks::advanceProgress);
    progressTimer_->start(kProgressTick, true);
}

void GenerationClocks::stopProgress() {
    retire(progressTimer_);
    stopCountdown();
    setProgress(0);
}

void GenerationClocks::stopStatus() {
    statusRunning_ = false;
    statusTimer_.stop();
}

void GenerationClocks::waitLonger() {
    if (isProgressRunning())
        startCountdown();
}

void GenerationClocks::advanceProgress() {
    // Each tick adds 4.5% of the distance left to the cap, but at least 0.004. From 0 the first
    // step is 0.0396; at 0.87 the 4.5% step would be 0.00045, so 0.004 is added, giving 0.874; at
    // 0.878 the sum 0.882 is clamped to 0.88, where setProgress then stays silent.
    setProgress(std::min(kSoftCap, progress_ + std::max((kSoftCap - progress_) * 0.045, 0.004)));
    // The null check keeps later ticks from restarting a running countdown. Once an elapsed
    // countdown has retired its timer, the next tick above the threshold starts a fresh one.
    if (progress_ >= kWrappingThreshold && !wrappingTimer_)
        startCountdown();
}

void GenerationClocks::startCountdown() {
    // Retiring first lets waitLonger replace a running countdown instead of stacking a second one.
    retire(wrappingTimer_);
    setWrappingSeconds(kWrappingSeconds);
    wrappingTimer_ = std::make_unique<ScheduledTimer>();
    connect(wrappingTimer_.get(), &ScheduledTimer::timeout, this, &GenerationClocks::wrappingTick);
    wrappingTimer_->start(kWrappingTick, true);
    emit wrappingChanged();
}

void GenerationClocks::stopCountdown() {
    retire(wrappingTimer_);
    setWrappingSeconds(kWrappingSeconds);
    // Emitted even when the seconds were already 30, because isWrappingRunning has changed.
    emit wrappingChanged();
}

void GenerationClocks::wrappingTick() {
    // From 30, thirty ticks bring it to 0, and only the tick after that elapses, so the countdown
    // lasts about 31 seconds.
    if (wrappingSeconds_ >= 1) {
        setWrappingSeconds(wrappingSeconds_ - 1);
        return;
    }
    retire(wrappingTimer_);
    emit wrappingChanged();
    emit countdownElapsed();
}

void GenerationClocks::statusTick() {
    // This guard drops a tick already queued when stopStatus or the last message stopped the
    // timer.
    if (!statusRunning_ || isCycleComplete_)
        return;
    // With five messages the index moves 0 to 4 over four ticks; the fifth tick marks the cycle
    // complete and stops the timer.
    if (messageIndex_ < statusMessages().size() - 1) {
        ++messageIndex_;
    } else {
        isCycleComplete_ = true;
        statusTimer_.stop();
    }
    emit statusChanged();
}

void GenerationClocks::setProgress(double progress) {
    assignObserved(this, progress_, progress, &GenerationClocks::progressChanged);
}

void GenerationClocks::setWrappingSeconds(int seconds) {
    assignObserved(this, wrappingSeconds_, seconds, &GenerationClocks::wrappingChanged);
}

} // namespace orvanel
