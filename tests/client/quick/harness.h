// What the QML tests reach as `harness`: the app's clocks on virtual time, and a fake backend that the
// app is pointed at, with small helpers to script its answers and count the requests it saw.
#pragma once

#include "scheduler/scheduler.h"
#include "support/fakebackend.h"

#include <QObject>
#include <QVariant>
#include <memory>

namespace orvanel::test {

class Harness : public QObject {
    Q_OBJECT
  public:
    Harness();
    ~Harness() override;

    // Forgets every scripted answer and recorded request: a new fake backend on a new port.
    Q_INVOKABLE void reset();
    // Moves virtual time on, running every app clock that falls due.
    Q_INVOKABLE void advance(int milliseconds);
    // The absolute address of path on the fake backend.
    Q_INVOKABLE QString address(const QString& path) const;
    // Serves a small PNG at path from now on; returns its absolute address.
    Q_INVOKABLE QString servePicture(const QString& path);
    // Answers every request for path with value as JSON.
    Q_INVOKABLE void serveJson(const QString& path, const QVariant& value);
    // Answers the next request for path with value as JSON, ahead of anything served.
    Q_INVOKABLE void enqueueJson(const QString& path, const QVariant& value);
    // Leaves the next request for path unanswered until dropHeld() closes it, which the client sees
    // as a failed exchange.
    Q_INVOKABLE void holdNext(const QString& path);
    Q_INVOKABLE void dropHeld();
    Q_INVOKABLE int requestCount(const QString& path) const;

  private:
    ManualScheduler scheduler_;
    ScopedScheduler installed_{scheduler_};
    std::unique_ptr<FakeBackend> fake_;
};

} // namespace orvanel::test
