/*
 * Builds backend addresses: an in-process override wins, otherwise ORVANEL_BACKEND_URL, otherwise
 * the default. Each endpoint's path is appended to the base's own path. network() gives each
 * thread its own QNetworkAccessManager, created on first use.
 */
#include "backend.h"

#include <QNetworkAccessManager>
#include <QThreadStorage>

namespace orvanel::backend {

namespace {
QUrl& overriddenBaseUrl() {
    // Empty until overrideBaseUrl sets it; setting an empty URL falls back to the environment or
    // the default.
    static QUrl url;
    return url;
}
} // namespace

QUrl baseUrl() {
    if (!overriddenBaseUrl().isEmpty())
        return overriddenBaseUrl();
    // The variable is read on every call, so a change to it takes effect at the next address.
    const QByteArray fromEnvironment = qgetenv("ORVANEL_BACKEND_URL");
    return QUrl(fromEnvironment.isEmpty() ? QString::fromLatin1(kDefaultBaseUrl)
                                          : QString::fromUtf8(fromEnvironment));
}

void overrideBaseUrl(const QUrl& url) {
    overriddenBaseUrl() = url;
}

QString path(Endpoint endpoint) {
    switch (endpoint) {
    case Endpoint::createImages:
        return QStringLiteral("/api/create-images");
    case Endpoint::createImagesStatus:
        return QStringLiteral("/api/create-images-status");
    case Endpoint::images:
        return QStringLiteral("/api/images");
    case Endpoint::upvote:
        return QStringLiteral("/api/upvote");
    case Endpoint::popular:
        return QStringLiteral("/api/popular");
    case Endpoint::upload:
        return QStringLiteral("/api/upload");
    }
    Q_UNREACHABLE();
}

QUrl url(Endpoint endpoint) {
    QUrl result = baseUrl();
    QString basePath = result.path();
    // For example, a base path "/v1/" becomes "/v1", giving "/v1/api/images" rather than
    // "/v1//api/images".
    while (basePath.endsWith(u'/'))
        basePath.chop(1);
    result.setPath(basePath + path(endpoint));
    // Any query on the base address is dropped.
    result.setQuery(QString());
    return result;
}

QNetworkAccessManager& network() {
    // One manager per thread; QThreadStorage deletes it when that thread exits.
    static QThreadStorage<QNetworkAccessManager*> managers;
    if (!managers.hasLocalData()) {
        auto* manager = new QNetworkAccessManager;
        // The app keeps no cache of its own API answers; requests ask for fresh data explicitly.
        manager->setAutoDeleteReplies(false);
        managers.setLocalData(manager);
    }
    return *managers.localData();
}

} // namespace orvanel::backend
