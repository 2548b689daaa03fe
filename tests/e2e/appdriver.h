// Drives the real app window in this process: a real orvanel-server on a free port, the app's QML
// loaded as `orvanel` loads it, virtual time for the app's clocks, and taps by objectName.
#pragma once

#include "scheduler/scheduler.h"

#include <QProcess>
#include <QQmlApplicationEngine>
#include <QTemporaryDir>
#include <QUrl>
#include <functional>
#include <memory>

class QQuickItem;
class QQuickWindow;

namespace orvanel::test {

// orvanel-server on a free loopback port with its own data folder; stopped when destroyed.
class ServerProcess {
  public:
    ~ServerProcess();
    // Starts the server and waits for its "listening on" line; false when it did not come up.
    bool start(const QString& executable, int seedFeed, const QStringList& moreArguments = {});
    QUrl baseUrl() const { return baseUrl_; }
    // GET of a path, synchronously; empty on failure.
    QByteArray get(const QString& path) const;

  private:
    QTemporaryDir data_;
    QProcess process_;
    QUrl baseUrl_;
};

class AppSession {
  public:
    AppSession();
    ~AppSession();

    bool load();
    QQuickWindow* window() const;
    // The first visible item with this objectName, or null.
    QQuickItem* item(const QString& objectName) const;
    bool isShown(const QString& objectName) const { return item(objectName) != nullptr; }
    // Taps the centre of a visible item once it holds still; false when there is none.
    bool tap(const QString& objectName, Qt::MouseButton button = Qt::LeftButton);
    // Runs the app until condition holds, moving virtual time on by 100 ms per turn; false after
    // maxVirtualMs.
    bool runUntil(const std::function<bool()>& condition, qint64 maxVirtualMs = 120'000);
    // Moves virtual time on while the event loop and the animations run in real time.
    void runFor(qint64 virtualMs);
    // Lets real-time animations (fades, springs) play for a while without moving virtual time.
    void settle(int realMs);
    bool screenshot(const QString& path) const;
    ManualScheduler& scheduler() { return scheduler_; }

  private:
    ManualScheduler scheduler_;
    ScopedScheduler scope_{scheduler_};
    std::unique_ptr<QQmlApplicationEngine> engine_;
};

} // namespace orvanel::test
