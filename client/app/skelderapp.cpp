/*
 * Constructing it configures the usage-analytics client. The first launchScreenAppeared schedules
 * one change, 5 s later, that hides the launch screen and zeroes its opacity; later calls do
 * nothing.
 */
#include "skelderapp.h"

#include "platform/usagesignals.h"
#include "scheduler/scheduler.h"

namespace orvanel {

SkelderApp::SkelderApp(QObject* parent) : QObject(parent) {
    UsageSignals::configure(QString::fromLatin1(UsageSignals::kAppIdentifier));
}

void SkelderApp::launchScreenAppeared() {
    if (launchScheduled_)
        return;
    launchScheduled_ = true;
    Scheduler::current().schedule(Milliseconds(kLaunchDelayMs), this, [this] {
        isShowingLaunchScreen_ = false;
        launchScreenOpacity_ = 0.0;
        emit launchStateChanged();
    });
}

} // namespace orvanel
