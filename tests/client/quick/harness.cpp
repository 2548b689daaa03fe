/*
 * Backs the QML harness. The constructor redirects user-scope QSettings to settings_'s path and
 * reloads preferences from there, configures usage signals, and then calls reset(). reset() makes
 * a fresh FakeBackend and points the app's backend URL at it. The helper methods then script that
 * fake's answers or count the requests it saw, and the destructor clears the URL override.
 */
#include "harness.h"

#include "backend/backend.h"
#include "platform/preferencestore.h"
#include "platform/usagesignals.h"
#include "support/encodedimage.h"

#include <QJSValue>
#include <QJsonDocument>
#include <QSettings>

namespace orvanel::test {

namespace {

QByteArray json(const QVariant& value) {
    // A JS array or object may arrive wrapped; JSON wants the plain variant.
    const QVariant plain = value.canConvert<QJSValue>() ? value.value<QJSValue>().toVariant() : value;
    return QJsonDocument::fromVariant(plain).toJson(QJsonDocument::Compact);
}

} // namespace

Harness::Harness() {
    // This must come before reloadForTesting so that the preferences are read from the test
    // settings rather than the user's.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings_.path());
    PreferenceStore::instance().reloadForTesting();
    // As the app does at start, so that the screens' usage signals are not dropped with a warning.
    UsageSignals::configure(UsageSignals::kAppIdentifier);
    reset();
}

Harness::~Harness() {
    // Clears the override so that later code does not resolve URLs to the destroyed fake's port.
    backend::overrideBaseUrl(QUrl());
}

void Harness::reset() {
    // Replacing fake_ destroys the previous fake; because the new one has its own port, the
    // override is updated as well.
    fake_ = std::make_unique<FakeBackend>();
    backend::overrideBaseUrl(fake_->baseUrl());
}

void Harness::advance(int milliseconds) {
    scheduler_.advance(Milliseconds(milliseconds));
}

QString Harness::address(const QString& path) const {
    return fake_->baseUrl().toString() + path;
}

QString Harness::servePicture(const QString& path) {
    // Static, so the picture is encoded only once and then shared by every path that serves it.
    static const QByteArray png = encodedImage("PNG", Qt::darkCyan);
    fake_->setFallback(path, [](const RecordedRequest&) {
        return ScriptedResponse{200, png, {{"Content-Type", "image/png"}}, false};
    });
    return address(path);
}

void Harness::serveJson(const QString& path, const QVariant& value) {
    const QByteArray body = json(value);
    // body is captured by value, so the fallback keeps serving the same bytes on every request.
    fake_->setFallback(path, [body](const RecordedRequest&) { return ScriptedResponse::json(200, body); });
}

void Harness::enqueueJson(const QString& path, const QVariant& value) {
    fake_->enqueue(path, ScriptedResponse::json(200, json(value)));
}

void Harness::holdNext(const QString& path) {
    fake_->enqueue(path, ScriptedResponse::held());
}

void Harness::dropHeld() {
    fake_->dropHeldConnections();
}

void Harness::setHasShownWelcome(bool shown) {
    PreferenceStore::instance().setHasShownWelcome(shown);
}

int Harness::requestCount(const QString& path) const {
    // requestsTo gives the requests recorded for path; its size is narrowed to int for QML.
    return int(fake_->requestsTo(path).size());
}

} // namespace orvanel::test
