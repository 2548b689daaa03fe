// The app entry's launch state: the launch screen covers the root view until five seconds after it
// first appeared, then both cross-fade. Creating it configures the usage-analytics client.
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace orvanel {

class SkelderApp : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isShowingLaunchScreen READ isShowingLaunchScreen NOTIFY launchStateChanged)
    Q_PROPERTY(double launchScreenOpacity READ launchScreenOpacity NOTIFY launchStateChanged)
  public:
    static constexpr int kLaunchDelayMs = 5000;
    // How long the cross-fade of the two layers takes (the window animates it).
    static constexpr int kCrossFadeMs = 1500;

    explicit SkelderApp(QObject* parent = nullptr);

    bool isShowingLaunchScreen() const { return isShowingLaunchScreen_; }
    double launchScreenOpacity() const { return launchScreenOpacity_; }

    // The launch layer appeared: the cross-fade begins 5 s after its first appearance.
    Q_INVOKABLE void launchScreenAppeared();

  signals:
    void launchStateChanged();

  private:
    bool isShowingLaunchScreen_ = true;
    double launchScreenOpacity_ = 1.0;
    bool launchScheduled_ = false;
};

} // namespace orvanel
