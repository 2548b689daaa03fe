// Drives the real app window in this process: a real orvanel-server on a free port, the app's QML
// loaded as `orvanel` loads it, virtual time for the app's clocks, and taps by objectName.
#pragma once

#include "scheduler/scheduler.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QRectF>
#include <QTemporaryDir>
#include <QUrl>
#include <atomic>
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
    // Whether a tap on the item would reach it now: it is seen, enabled and laid out, no launch layer
    // covers the window, no StackView around it is in a transition, and it has held its place over
    // two drawn frames (or 300 ms without any frame), so no fade or entrance still moves it.
    bool isTappable(const QString& objectName);
    // Taps the centre of the item once it is tappable; false when it does not become so in 30 s of
    // real time. The caller asserts what the tap changed.
    bool tap(const QString& objectName, Qt::MouseButton button = Qt::LeftButton);
    // Runs the event loop (real time only, virtual time stands still) until condition holds; false
    // after realTimeoutMs. For what plays in real time: fades, transitions, network answers.
    bool waitFor(const std::function<bool()>& condition, int realTimeoutMs = 30'000);
    // Runs the app until condition holds, moving virtual time on by 100 ms per turn; false after
    // maxVirtualMs.
    bool runUntil(const std::function<bool()>& condition, qint64 maxVirtualMs = 120'000);
    // Moves virtual time on while the event loop and the animations run in real time.
    void runFor(qint64 virtualMs);
    // Lets real-time animations play for a while without moving virtual time: for the screenshot tour
    // only, where the picture should show an animation's end; tests wait for conditions.
    void settle(int realMs);
    bool screenshot(const QString& path) const;
    ManualScheduler& scheduler() { return scheduler_; }

  private:
    ManualScheduler scheduler_;
    ScopedScheduler scope_{scheduler_};
    std::unique_ptr<QQmlApplicationEngine> engine_;
    QString lastLook_; // the item isTappable last looked at
    QRectF lastPlace_; // and where it was then
    QElapsedTimer heldSince_;
    std::atomic<int> frames_{0}; // frames the window swapped, counted on the render thread
    int framesAtLook_ = 0;
};

} // namespace orvanel::test
