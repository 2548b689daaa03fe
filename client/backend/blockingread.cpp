#include "blockingread.h"

#include "limits/limits.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <memory>

namespace orvanel {

std::optional<QByteArray> readWholeResource(const QUrl& url) {
    // A manager of its own: the calling thread may run no event loop between reads.
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setTransferTimeout(int(limits::kRequestTimeout.count()));
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    if (reply->error() != QNetworkReply::NoError && !answered)
        return std::nullopt;
    return reply->readAll();
}

} // namespace orvanel
