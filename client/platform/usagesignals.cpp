/*
 * Keeps process-wide State that configure, send and the test hooks share: the identifier and the
 * names sent so far. Once configured, send records each name. It then either logs the name or
 * starts a POST of a compact JSON object to the URL taken from the environment; send does not
 * await that POST.
 */
#include "usagesignals.h"

#include "backend/httptransfer.h"
#include "limits/limits.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

Q_LOGGING_CATEGORY(lcUsage, "orvanel.usage")

namespace orvanel {

namespace {
struct State {
    QString appIdentifier;
    QStringList sent;
};
State& state() {
    static State s;
    return s;
}

// A failed delivery is only logged with its error description; nothing retries it.
QCoro::Task<void> post(QUrl url, QByteArray body) {
    QNetworkRequest request = makeUncachedRequest(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    const HttpResult result = co_await exchange(request, "POST", body, limits::kUsageSignalTimeout);
    if (result.error)
        qCWarning(lcUsage) << "usage signal not delivered:" << result.error->description;
}
} // namespace

void UsageSignals::configure(const QString& appIdentifier) {
    state().appIdentifier = appIdentifier;
}

bool UsageSignals::isConfigured() {
    return !state().appIdentifier.isEmpty();
}

void UsageSignals::send(const QString& name) {
    if (!isConfigured()) {
        qCWarning(lcUsage) << "usage signal before configuration dropped:" << name;
        return;
    }
    // The name is recorded before the destination is checked, so sent() lists signals whether they
    // were logged or posted.
    state().sent.append(name);
    // The variable is read on each send, so setting or clearing it takes effect on the next
    // signal.
    const QByteArray destination = qgetenv("ORVANEL_ANALYTICS_URL");
    if (destination.isEmpty()) {
        qCInfo(lcUsage).noquote() << "signal" << name;
        return;
    }
    const QJsonObject body{{"app", state().appIdentifier}, {"signal", name}};
    post(QUrl(QString::fromUtf8(destination)), QJsonDocument(body).toJson(QJsonDocument::Compact));
}

QStringList UsageSignals::sent() {
    return state().sent;
}

void UsageSignals::resetForTesting() {
    state() = State{};
}

} // namespace orvanel
