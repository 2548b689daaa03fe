// The app's one stored setting, "hasShownWelcome", in the user's settings (QSettings, organisation
// and application "Orvanel"). One shared instance, so every screen that reads it sees a write at once.
#pragma once

#include <QObject>

namespace orvanel {

class PreferenceStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(
        bool hasShownWelcome READ hasShownWelcome WRITE setHasShownWelcome NOTIFY hasShownWelcomeChanged)
  public:
    static PreferenceStore& instance();

    // False when the key was never written.
    bool hasShownWelcome() const;
    // Writes through to the settings file; notifies only when the value changes.
    void setHasShownWelcome(bool value);

    // Re-reads the settings (tests that point QSettings at a fresh folder).
    void reloadForTesting();

  signals:
    void hasShownWelcomeChanged();

  private:
    PreferenceStore();
    bool hasShownWelcome_ = false;
};

} // namespace orvanel
