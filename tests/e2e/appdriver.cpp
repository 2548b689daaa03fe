#include "appdriver.h"

#include "appwindow.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>

namespace orvanel::test {

ServerProcess::~ServerProcess() {
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.terminate();
    if (!process_.waitForFinished(10'000))
        process_.kill();
    process_.waitForFinished(2'000);
}

bool ServerProcess::start(const QString& executable, int seedFeed, const QStringList& moreArguments) {
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(executable, QStringList{"--listen", "127.0.0.1:0", "--data", data_.path(), "--seed-feed",
                                           QString::number(seedFeed), "--workers", "1"} +
                                   moreArguments);
    if (!process_.waitForStarted(5'000))
        return false;
    static const QRegularExpression listening(QStringLiteral("listening on (\\S+:\\d+)"));
    QByteArray output;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 60'000 && process_.state() == QProcess::Running) {
        process_.waitForReadyRead(200);
        output += process_.readAll();
        const QRegularExpressionMatch match = listening.match(QString::fromUtf8(output));
        if (match.hasMatch()) {
            baseUrl_ = QUrl(QStringLiteral("http://") + match.captured(1));
            return true;
        }
    }
    qWarning().noquote() << "orvanel-server did not come up:" << output;
    return false;
}

QByteArray ServerProcess::get(const QString& path) const {
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(baseUrl_.resolved(QUrl(path)))));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    return reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
}

AppSession::AppSession() = default;

AppSession::~AppSession() {
    engine_.reset();
}

bool AppSession::load() {
    engine_ = std::make_unique<QQmlApplicationEngine>();
    if (!loadAppWindow(*engine_))
        return false;
    QObject::connect(
        window(), &QQuickWindow::frameSwapped, window(), [this] { ++frames_; }, Qt::DirectConnection);
    return QTest::qWaitForWindowExposed(window());
}

QQuickWindow* AppSession::window() const {
    return engine_ && !engine_->rootObjects().isEmpty()
               ? qobject_cast<QQuickWindow*>(engine_->rootObjects().first())
               : nullptr;
}

namespace {
// The first item with this name that can be seen: visible and not transparent, like every item above
// it. Searched through the visual tree, since delegates and popups are not QObject children of the window.
QQuickItem* firstSeen(QQuickItem* root, const QString& objectName) {
    if (!root->isVisible() || root->opacity() <= 0)
        return nullptr;
    if (root->objectName() == objectName)
        return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = firstSeen(child, objectName))
            return found;
    return nullptr;
}
} // namespace

QQuickItem* AppSession::item(const QString& objectName) const {
    return window() ? firstSeen(window()->contentItem(), objectName) : nullptr;
}

namespace {
QPointF sceneCentre(const QQuickItem* item) {
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
}

// A StackView between the item and the window is moving pages: its transitions run on the render
// thread, so the item's place does not show it, and a press meanwhile is swallowed.
bool insideBusyStack(const QQuickItem* item) {
    for (const QQuickItem* up = item; up; up = up->parentItem())
        if (up->inherits("QQuickStackView") && up->property("busy").toBool())
            return true;
    return false;
}
} // namespace

bool AppSession::isTappable(const QString& objectName) {
    QQuickItem* target = item(objectName);
    if (!target || !target->isEnabled() || target->width() <= 0 || target->height() <= 0 ||
        isShown(QStringLiteral("launchScreen")) || insideBusyStack(target))
        return false;
    // Still for a few frames' time: a fade or a popup's entrance (animated on this thread) is over.
    const QRectF place = target->mapRectToScene(QRectF(0, 0, target->width(), target->height()));
    if (lastLook_ != objectName || lastPlace_ != place) {
        lastLook_ = objectName;
        lastPlace_ = place;
        framesAtLook_ = frames_;
        heldSince_.start();
        return false;
    }
    // Two frames drawn without the item moving: whatever animates, it is not this item. With no frames
    // at all nothing animates, once a moment has passed.
    return (frames_ - framesAtLook_ >= 2 && heldSince_.elapsed() >= 50) || heldSince_.elapsed() >= 300;
}

bool AppSession::tap(const QString& objectName, Qt::MouseButton button) {
    lastLook_.clear();
    if (!waitFor([&] { return isTappable(objectName); }))
        return false;
    QTest::mouseClick(window(), button, Qt::NoModifier, sceneCentre(item(objectName)).toPoint());
    return true;
}

bool AppSession::waitFor(const std::function<bool()>& condition, int realTimeoutMs) {
    return QTest::qWaitFor(condition, realTimeoutMs);
}

bool AppSession::runUntil(const std::function<bool()>& condition, qint64 maxVirtualMs) {
    for (qint64 elapsed = 0; elapsed <= maxVirtualMs; elapsed += 100) {
        if (condition())
            return true;
        QTest::qWait(10);
        scheduler_.advance(Milliseconds(100));
    }
    return condition();
}

void AppSession::runFor(qint64 virtualMs) {
    runUntil([] { return false; }, virtualMs);
}

void AppSession::settle(int realMs) {
    QTest::qWait(realMs);
}

bool AppSession::screenshot(const QString& path) const {
    return window() && window()->grabWindow().save(path);
}

} // namespace orvanel::test
