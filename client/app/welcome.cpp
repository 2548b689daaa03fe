/*
 * Welcome tracks the onboarding page and, past the last page, shows progress and schedules the
 * preference write that ends onboarding. InfiniteScroller moves a backdrop offset with a repeating
 * timer started in its constructor.
 */
#include "welcome.h"

#include "platform/preferencestore.h"

#include <algorithm>

namespace orvanel {

Welcome::Welcome(QObject* parent) : QObject(parent) {}

void Welcome::setSelectedTab(int tab) {
    // With 4 pages, 7 becomes 3 and -1 becomes 0.
    tab = std::clamp(tab, 0, kPageCount - 1);
    if (selectedTab_ == tab)
        return;
    selectedTab_ = tab;
    emit selectedTabChanged();
}

void Welcome::next() {
    buttonPress_.impactOccurred();
    if (selectedTab_ < kPageCount - 1) {
        setSelectedTab(selectedTab_ + 1);
        return;
    }
    // Each press on the last page schedules another write of the same value, but showProgress
    // changes only once.
    if (!showProgress_) {
        showProgress_ = true;
        emit showProgressChanged();
    }
    // Not bound to this object: the finish must land even if the onboarding is torn down meanwhile.
    Scheduler::current().schedule(Milliseconds(kFinishDelayMs), nullptr,
                                  [] { PreferenceStore::instance().setHasShownWelcome(true); });
}

InfiniteScroller::InfiniteScroller(QObject* parent) : QObject(parent) {
    connect(&timer_, &ScheduledTimer::timeout, this, &InfiniteScroller::tick);
    timer_.start(Milliseconds(kTickMs), true);
}

void InfiniteScroller::setContentHeight(double height) {
    if (contentHeight_ == height)
        return;
    contentHeight_ = height;
    emit contentHeightChanged();
}

void InfiniteScroller::tick() {
    yOffset_ -= 1;
    // With contentHeight 0, the first tick moves the offset to -1 and it resets to 0, so the strip
    // stays put.
    if (yOffset_ < -contentHeight_)
        yOffset_ = 0;
    emit yOffsetChanged();
}

} // namespace orvanel
