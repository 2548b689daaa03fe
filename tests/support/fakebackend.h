// A scriptable HTTP backend for app tests: listens on a loopback port the system chooses, answers each
// request from a queue of scripted responses, and records every request with the virtual time at
// which it arrived. It runs on the test's own event loop.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QUrl>
#include <QUrlQuery>
#include <deque>
#include <functional>
#include <optional>

class QTcpSocket;

namespace orvanel::test {

struct RecordedRequest {
    QByteArray method;
    QString path;         // decoded path, without the query
    QByteArray rawTarget; // the request target exactly as sent
    QUrlQuery query;
    QHash<QByteArray, QByteArray> headers; // names lower-cased; a repeated header keeps its last value
    QList<QPair<QByteArray, QByteArray>> headerList; // every header line in order, names as sent
    QByteArray body;
    qint64 receivedAtMs = 0; // Scheduler::current().nowMs() when the request was complete
};

struct ScriptedResponse {
    int status = 200;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers; // Content-Length is added
    bool hold = false; // never answer: the connection stays open until the client gives up

    static ScriptedResponse json(int status, const QByteArray& body);
    static ScriptedResponse text(int status, const QByteArray& body);
    static ScriptedResponse held();
};

class FakeBackend : public QObject {
    Q_OBJECT
  public:
    explicit FakeBackend(QObject* parent = nullptr);
    ~FakeBackend() override;

    // http://127.0.0.1:PORT
    QUrl baseUrl() const;

    // Answers the next request for path (any method) with response; several queue in order.
    void enqueue(const QString& path, ScriptedResponse response);
    // Answers requests for path that find no queued response; without one they get 599.
    void setFallback(const QString& path, std::function<ScriptedResponse(const RecordedRequest&)> handler);

    const QList<RecordedRequest>& requests() const { return requests_; }
    QList<RecordedRequest> requestsTo(const QString& path) const;
    // Closes every held connection without answering.
    void dropHeldConnections();

  signals:
    void requestReceived(const orvanel::test::RecordedRequest& request);

  private:
    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    ScriptedResponse responseFor(const RecordedRequest& request);

    QTcpServer server_;
    QHash<QTcpSocket*, QByteArray> buffers_;
    QHash<QString, std::deque<ScriptedResponse>> queues_;
    QHash<QString, std::function<ScriptedResponse(const RecordedRequest&)>> fallbacks_;
    QList<RecordedRequest> requests_;
    QList<QPointer<QTcpSocket>> held_;
};

} // namespace orvanel::test
