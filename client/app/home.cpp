/*
 * Home relays the preference store's welcome flag as its own signal and owns one
 * CreateImageViewModel for its whole life. feedAppeared and feedDisappeared create and destroy the
 * attention timer, and every tick of that timer flips isActive.
 */
#include "home.h"

#include "platform/preferencestore.h"

Q_LOGGING_CATEGORY(lcApp, "orvanel.app")

namespace orvanel {

Home::Home(QObject* parent) : QObject(parent), viewModel_(std::make_unique<CreateImageViewModel>()) {
    connect(&PreferenceStore::instance(), &PreferenceStore::hasShownWelcomeChanged, this,
            &Home::hasShownWelcomeChanged);
}

Home::~Home() = default;

bool Home::hasShownWelcome() const {
    return PreferenceStore::instance().hasShownWelcome();
}

void Home::feedAppeared() {
    qCInfo(lcApp).noquote() << "Home View Launched";
    // A repeated appearance keeps the running timer, so the toggle's rhythm does not restart.
    if (attentionTimer_)
        return;
    attentionTimer_ = std::make_unique<ScheduledTimer>();
    connect(attentionTimer_.get(), &ScheduledTimer::timeout, this, [this] {
        isActive_ = !isActive_;
        emit isActiveChanged();
    });
    attentionTimer_->start(Milliseconds(kAttentionIntervalMs), true);
    emit attentionTimerChanged();
}

void Home::feedDisappeared() {
    if (!attentionTimer_)
        return;
    // Destroying the timer also drops its connection; isActive keeps whatever value it last had.
    attentionTimer_.reset();
    emit attentionTimerChanged();
}

} // namespace orvanel
