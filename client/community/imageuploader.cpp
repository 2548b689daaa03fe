/*
 * Shares an image with the community: uploadImage downloads it on the calling thread and builds a
 * multipart body. The request is then created and posted on the main thread through a queued call.
 * postUpload awaits the exchange, logs the outcome and reduces it to a short failure word for the
 * Finished callback, or to none on success.
 */
#include "imageuploader.h"

#include "backend/backend.h"
#include "backend/blockingread.h"
#include "backend/httptransfer.h"
#include "imagedata.h"
#include "limits/limits.h"

#include <QCoreApplication>
#include <QUuid>

namespace orvanel {

namespace {

void onMainThread(std::function<void()> fn) {
    // Queued on the application object, so fn runs later on the main thread's event loop, even
    // when called from there.
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(fn), Qt::QueuedConnection);
}

QString readableHeaders(const QList<QPair<QByteArray, QByteArray>>& headers) {
    QStringList fields;
    for (const auto& [name, value] : headers)
        fields.append(QString::fromLatin1(name) + QStringLiteral(": ") + QString::fromLatin1(value));
    // Gives e.g. "{Content-Type: text/plain, Server: x}".
    return u'{' + fields.join(QStringLiteral(", ")) + u'}';
}

std::optional<QString> failureOf(const HttpResult& result) {
    if (!result.error)
        return result.isSuccess() ? std::nullopt
                                  : std::optional(QStringLiteral("HTTP %1").arg(result.statusCode));
    switch (result.error->code) {
    case TransportErrorCode::timedOut:
        return QStringLiteral(QT_TRANSLATE_NOOP("FailureReason", "timed out"));
    case TransportErrorCode::badServerResponse:
        return QStringLiteral(QT_TRANSLATE_NOOP("FailureReason", "bad answer"));
    case TransportErrorCode::cancelled:
    case TransportErrorCode::other:
        break;
    }
    // Cancelled and other transport errors share the "no connection" wording.
    return QStringLiteral(QT_TRANSLATE_NOOP("FailureReason", "no connection"));
}

// Request and body are taken by value so they stay alive across the co_await.
QCoro::Task<void> postUpload(QNetworkRequest request, QByteArray body, ImageUploader::Finished finished) {
    const HttpResult result = co_await exchange(request, "POST", body, limits::kRequestTimeout);
    const bool answered = !result.error;
    // A bad server response still takes the logging branch below, but as unanswered it prints the
    // no-response-data line.
    if (result.error && result.error->code != TransportErrorCode::badServerResponse) {
        qCInfo(lcCommunity).noquote() << "Error uploading: " + result.error->description;
    } else {
        if (answered) {
            qCInfo(lcCommunity).noquote() << "Upload status code: " + QString::number(result.statusCode);
            qCInfo(lcCommunity).noquote() << "Response headers: " + readableHeaders(result.headers);
        }
        // An answered body that is not valid UTF-8 also ends in the no-response-data line.
        if (const std::optional<QString> text = answered ? utf8Text(result.body) : std::nullopt)
            qCInfo(lcCommunity).noquote() << "Server response: " + *text;
        else
            qCInfo(lcCommunity).noquote() << "Uploaded Successfully but no response data!";
    }
    if (finished)
        finished(failureOf(result));
}

} // namespace

QByteArray ImageUploader::makeBoundary() {
    // The UUID is written in upper case, with hyphens and without braces.
    return "Boundary-" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces).toUpper();
}

QByteArray ImageUploader::multipartBody(const QByteArray& boundary, const QByteArray& imageBytes) {
    QByteArray body;
    // The 256 bytes leave room for the delimiters and the two part headers around the image.
    body.reserve(imageBytes.size() + 256);
    body += "\r\n--" + boundary + "\r\n";
    body += "Content-Disposition: form-data; name=\"image\"; filename=\"upload.png\"\r\n";
    body += "Content-Type: image/png\r\n\r\n";
    body += imageBytes;
    body += "\r\n--" + boundary + "--\r\n";
    return body;
}

void ImageUploader::uploadImage(const QString& address, Finished finished) {
    // StrictMode refuses malformed addresses, and relative ones are refused too, so no download is
    // tried for either.
    const QUrl url(address, QUrl::StrictMode);
    const std::optional<QByteArray> bytes =
        url.isValid() && !url.isRelative() ? readWholeResource(url) : std::nullopt;
    if (!bytes) {
        onMainThread([finished = std::move(finished)]() {
            qCInfo(lcCommunity).noquote() << "Failed to load image data from URL.";
            if (finished)
                finished(QStringLiteral("no connection"));
        });
        return;
    }
    const QByteArray boundary = makeBoundary();
    QByteArray body = multipartBody(boundary, *bytes);
    onMainThread([boundary, body = std::move(body), finished = std::move(finished)]() {
        QNetworkRequest request = makeRequest(backend::url(Endpoint::upload));
        // The header carries the same boundary that delimits the body, so the two must come from
        // one makeBoundary call.
        request.setRawHeader("Content-Type", "multipart/form-data; boundary=" + boundary);
        postUpload(request, body, finished);
    });
}

} // namespace orvanel
