// One HTTP exchange as a separately cancellable task: the app's only way to talk to the backend.
// The time-out runs on the Scheduler, so tests can expire a 90-second request in virtual time.
#pragma once

#include "scheduler/scheduler.h"

#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QNetworkReply;

namespace orvanel {

// Why an exchange produced no HTTP answer.
enum class TransportErrorCode {
    timedOut,          // the time-out elapsed first
    cancelled,         // cancel() was called
    badServerResponse, // an answer arrived but it was not an HTTP response
    other,             // connection refused, host not found, TLS, ...
};

struct TransportError {
    TransportErrorCode code;
    QString description; // the network library's wording, for the console and lastError
};

struct HttpResult {
    std::optional<TransportError> error; // set when there is no HTTP answer
    int statusCode = 0;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;

    bool isSuccess() const { return !error && statusCode >= 200 && statusCode <= 299; }
};

class HttpTransfer : public QObject {
    Q_OBJECT
  public:
    // Starts the exchange at once on the calling thread's network access manager.
    static std::shared_ptr<HttpTransfer> start(QNetworkRequest request, QByteArray verb, QByteArray body,
                                               Milliseconds timeout);
    ~HttpTransfer() override;

    // Aborts the exchange; its result becomes the transport error `cancelled` (no effect once finished).
    void cancel();
    bool isFinished() const { return result_.has_value(); }

    // Resumes when the exchange ends, however it ends.
    QCoro::Task<HttpResult> result();

  signals:
    void finished();

  private:
    HttpTransfer() = default;
    void onReplyFinished();

    QPointer<QNetworkReply> reply_;
    Scheduler::TimerId timeoutId_ = 0;
    bool timedOut_ = false;
    bool cancelled_ = false;
    std::optional<HttpResult> result_;
};

// Every request of the app is built by one of these two. A plain request: the address with the
// platform's default caching and headers.
QNetworkRequest makeRequest(const QUrl& url);
// The way every call whose answer changes wants it: the address, and the local cache bypassed.
QNetworkRequest makeUncachedRequest(const QUrl& url);

// Sends one request and waits for its result; the common case that needs no handle for cancelling.
QCoro::Task<HttpResult> exchange(QNetworkRequest request, QByteArray verb, QByteArray body,
                                 Milliseconds timeout);

} // namespace orvanel
