/*
 * Wraps one QNetworkReply in a shared HttpTransfer whose result is set once by onReplyFinished.
 * That method turns the reply into an HttpResult, checking time-out, then cancel, then any HTTP
 * status, then other transport errors. The time-out is a Scheduler callback that flags timedOut_
 * and aborts the reply, so it comes out through the same finished path as every other ending.
 * result() waits for the finished signal only while no result is stored, and exchange is the
 * shorthand that starts a transfer and awaits it.
 */
#include "httptransfer.h"

#include "backend.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <qcoro/qcorosignal.h>

namespace orvanel {

std::shared_ptr<HttpTransfer> HttpTransfer::start(QNetworkRequest request, QByteArray verb, QByteArray body,
                                                  Milliseconds timeout) {
    std::shared_ptr<HttpTransfer> transfer(new HttpTransfer);
    QNetworkReply* reply = backend::network().sendCustomRequest(request, verb, body);
    transfer->reply_ = reply;
    connect(reply, &QNetworkReply::finished, transfer.get(), &HttpTransfer::onReplyFinished);
    // The callback clears timeoutId_ first, so neither onReplyFinished nor the destructor cancels
    // a timer that has already fired.
    transfer->timeoutId_ = Scheduler::current().schedule(timeout, transfer.get(), [t = transfer.get()]() {
        t->timeoutId_ = 0;
        t->timedOut_ = true;
        if (t->reply_)
            t->reply_->abort();
    });
    return transfer;
}

HttpTransfer::~HttpTransfer() {
    if (timeoutId_ != 0)
        Scheduler::current().cancel(timeoutId_);
    if (reply_) {
        // Disconnecting before the abort keeps onReplyFinished from running on an object being
        // destroyed.
        reply_->disconnect(this);
        reply_->abort();
        reply_->deleteLater();
    }
}

void HttpTransfer::cancel() {
    if (isFinished())
        return;
    cancelled_ = true;
    if (reply_)
        reply_->abort();
}

void HttpTransfer::onReplyFinished() {
    if (timeoutId_ != 0) {
        Scheduler::current().cancel(timeoutId_);
        timeoutId_ = 0;
    }
    QNetworkReply* reply = reply_;
    HttpResult result;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // The flags are checked before the reply's own error, because an abort from the time-out or
    // from cancel() also shows up as OperationCanceledError.
    if (timedOut_) {
        result.error = TransportError{TransportErrorCode::timedOut, QStringLiteral("The request timed out.")};
    } else if (cancelled_ || reply->error() == QNetworkReply::OperationCanceledError) {
        result.error = TransportError{TransportErrorCode::cancelled, QStringLiteral("cancelled")};
    } else if (status.isValid()) {
        // 4xx and 5xx answers are answers: their status and body go to the caller.
        result.statusCode = status.toInt();
        result.body = reply->readAll();
        result.headers = reply->rawHeaderPairs();
    } else if (reply->error() != QNetworkReply::NoError) {
        result.error = TransportError{TransportErrorCode::other, reply->errorString()};
    } else {
        result.error = TransportError{TransportErrorCode::badServerResponse,
                                      QStringLiteral("The server returned a response that is not HTTP.")};
    }
    result_ = std::move(result);
    reply->deleteLater();
    reply_ = nullptr;
    emit finished();
}

QCoro::Task<HttpResult> HttpTransfer::result() {
    // With a stored result the task returns at once; a finished signal emitted before this await
    // would otherwise never arrive.
    if (!result_)
        co_await qCoro(this, &HttpTransfer::finished);
    co_return *result_;
}

QNetworkRequest makeRequest(const QUrl& url) {
    return QNetworkRequest(url);
}

QNetworkRequest makeUncachedRequest(const QUrl& url) {
    QNetworkRequest request = makeRequest(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    return request;
}

QCoro::Task<HttpResult> exchange(QNetworkRequest request, QByteArray verb, QByteArray body,
                                 Milliseconds timeout) {
    auto transfer = HttpTransfer::start(std::move(request), std::move(verb), std::move(body), timeout);
    co_return co_await transfer->result();
}

} // namespace orvanel
