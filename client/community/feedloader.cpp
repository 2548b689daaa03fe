/*
 * Builds the cache-bypassing GET of the feed and runs one full load: the request, the status
 * check, then decoding of the body on a worker thread. Each failure writes one console line and
 * yields none; a success yields the records and whether the fallback decode was used.
 */
#include "feedloader.h"

#include "backend/backend.h"
#include "backend/httptransfer.h"
#include "background.h"
#include "limits/limits.h"

namespace orvanel {

QUrl imagesBaseURL() {
    return backend::url(Endpoint::images);
}

std::optional<QNetworkRequest> makeImagesRequest(const QUrl& feedAddress, qint64 secondsSinceEpoch) {
    // A relative or unparsable address has no host to send to, so no request is built.
    if (!feedAddress.isValid() || feedAddress.isRelative())
        return std::nullopt;
    QUrl stamped = feedAddress;
    const QString stamp = QStringLiteral("_ts=") + QString::number(secondsSinceEpoch);
    const QString existing = feedAddress.query(QUrl::FullyEncoded);
    // With a query of page=2 and stamp 1700000000 the query becomes page=2&_ts=1700000000; with no
    // query it is just _ts=1700000000.
    stamped.setQuery(existing.isEmpty() ? stamp : existing + u'&' + stamp);
    QNetworkRequest request = makeUncachedRequest(stamped);
    request.setRawHeader("Cache-Control", "no-cache, no-store, max-age=0, must-revalidate");
    request.setRawHeader("Pragma", "no-cache");
    return request;
}

QCoro::Task<std::optional<FeedLoad>> loadImages(QUrl feedAddress) {
    const std::optional<QNetworkRequest> request = makeImagesRequest(feedAddress);
    if (!request) {
        qCInfo(lcCommunity).noquote() << "Invalid URL";
        co_return std::nullopt;
    }
    const HttpResult result = co_await exchange(*request, "GET", {}, limits::kRequestTimeout);
    if (result.error) {
        if (result.error->code == TransportErrorCode::badServerResponse)
            qCInfo(lcCommunity).noquote() << "No HTTPURLResponse";
        else
            qCInfo(lcCommunity).noquote() << "Network error: " + result.error->description;
        co_return std::nullopt;
    }
    if (!result.isSuccess()) {
        qCInfo(lcCommunity).noquote()
            << "HTTP " + QString::number(result.statusCode) +
                   ". Body: " + utf8Text(result.body).value_or(QStringLiteral("<nil>"));
        co_return std::nullopt;
    }
    // The decoded list is moved out of the future, so its storage is not freed later on this
    // thread.
    FeedDecode decoded = co_await takeResultWhenFinished(QtConcurrent::run(decodeFeedBody, result.body));
    if (decoded.fromFallback)
        qCInfo(lcCommunity).noquote() << "Primary decode failed: " + decoded.primaryDecodeError;
    co_return FeedLoad{std::move(decoded.images), decoded.fromFallback};
}

} // namespace orvanel
