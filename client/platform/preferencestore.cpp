/*
 * Caches one boolean read from QSettings. The constructor loads it through reloadForTesting.
 * setHasShownWelcome writes the value through on every call, then updates the cache and emits the
 * signal only when the value differs.
 */
#include "preferencestore.h"

#include <QSettings>

namespace orvanel {

namespace {
constexpr const char* kHasShownWelcome = "hasShownWelcome";

QSettings settings() {
    return QSettings(QStringLiteral("Orvanel"), QStringLiteral("Orvanel"));
}
} // namespace

PreferenceStore& PreferenceStore::instance() {
    static PreferenceStore store;
    return store;
}

PreferenceStore::PreferenceStore() {
    reloadForTesting();
}

bool PreferenceStore::hasShownWelcome() const {
    return hasShownWelcome_;
}

void PreferenceStore::setHasShownWelcome(bool value) {
    // The write comes before the equality check, so setting an unchanged value still reaches the
    // settings store, only without a signal.
    settings().setValue(QLatin1String(kHasShownWelcome), value);
    if (hasShownWelcome_ == value)
        return;
    hasShownWelcome_ = value;
    emit hasShownWelcomeChanged();
}

void PreferenceStore::reloadForTesting() {
    hasShownWelcome_ = settings().value(QLatin1String(kHasShownWelcome), false).toBool();
}

} // namespace orvanel
