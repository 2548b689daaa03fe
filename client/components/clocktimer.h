// A QML timer on the app's Scheduler, so the clocks that QML owns (a toast's display time) run in
// virtual time under tests like every other clock.
#pragma once

#include "scheduler/scheduler.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace orvanel {

class ClockTimer : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int interval READ interval WRITE setInterval NOTIFY intervalChanged)
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)
  public:
    explicit ClockTimer(QObject* parent = nullptr);

    int interval() const { return interval_; }
    void setInterval(int milliseconds);
    bool running() const { return timer_.isActive(); }
    void setRunning(bool running);
    // Starts the one-shot countdown again from its full interval.
    Q_INVOKABLE void restart();

  signals:
    void intervalChanged();
    void runningChanged();
    void triggered();

  private:
    ScheduledTimer timer_;
    int interval_ = 1000;
};

} // namespace orvanel
