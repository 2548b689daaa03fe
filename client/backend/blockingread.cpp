/*
 * Performs a synchronous GET by running a private event loop until the reply ends, and holds the
 * small pool for such blocking work. A reply with an HTTP status counts as an answer and returns
 * its body.
 */
#include "blockingread.h"

#include "httptransfer.h"
#include "limits/limits.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <memory>

namespace orvanel {

BlockingRead readResource(const QUrl& url) {
    // A manager of its own: the calling thread may run no event loop between reads.
    QNetworkAccessManager manager;
    QNetworkRequest request = makeRequest(url);
    request.setTransferTimeout(int(limits::kRequestTimeout.count()));
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Skipping exec when the reply already ended avoids waiting for a finished signal that will
    // not come.
    if (!reply->isFinished())
        loop.exec();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // An error that still carries a status, such as 404, returns that status and its body for the
    // caller to judge.
    if (reply->error() != QNetworkReply::NoError && !status.isValid())
        return {std::nullopt, 0, reply->errorString()};
    return {reply->readAll(), status.toInt(), {}};
}

std::optional<QByteArray> readWholeResource(const QUrl& url) {
    return readResource(url).body;
}

namespace {
struct BlockingReadPool : QThreadPool {
    BlockingReadPool() { setMaxThreadCount(limits::kBlockingReadThreads); }
};
Q_GLOBAL_STATIC(BlockingReadPool, theBlockingReadPool)
} // namespace

QThreadPool& blockingReadPool() {
    return *theBlockingReadPool;
}

} // namespace orvanel
