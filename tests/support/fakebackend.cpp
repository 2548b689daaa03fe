/*
 * Serves scripted HTTP replies on a loopback port the system picks, for tests of a client. Each
 * connection's bytes pile up in buffers_, and onReadyRead parses every complete request from the
 * front, stamps it with the current scheduler time, records it and asks responseFor: the path's
 * next queued reply first, then its fallback handler, else a 599 text reply. A held reply writes
 * nothing and parks the socket in held_ until dropHeldConnections aborts it, and requestsTo
 * filters the recorded requests by path.
 */
#include "fakebackend.h"

#include "scheduler/scheduler.h"

#include <QTcpSocket>

namespace orvanel::test {

ScriptedResponse ScriptedResponse::json(int status, const QByteArray& body) {
    return {status, body, {{"Content-Type", "application/json"}}, false};
}

ScriptedResponse ScriptedResponse::text(int status, const QByteArray& body) {
    return {status, body, {{"Content-Type", "text/plain; charset=utf-8"}}, false};
}

ScriptedResponse ScriptedResponse::held() {
    // Status 0 is never written; hold makes onReadyRead keep the socket open with no reply.
    return {0, {}, {}, true};
}

FakeBackend::FakeBackend(QObject* parent) : QObject(parent) {
    connect(&server_, &QTcpServer::newConnection, this, &FakeBackend::onNewConnection);
    const bool listening = server_.listen(QHostAddress::LocalHost, 0);
    // Q_UNUSED keeps builds where Q_ASSERT is compiled out from warning about the unused variable.
    Q_ASSERT(listening);
    Q_UNUSED(listening);
}

FakeBackend::~FakeBackend() {
    server_.close();
    // Accepted sockets are children of the server, so they are found there; they are cut off from
    // this first so the disconnected handler, which touches buffers_, does not run during
    // destruction.
    for (QTcpSocket* socket : server_.findChildren<QTcpSocket*>()) {
        socket->disconnect(this);
        socket->abort();
    }
}

QUrl FakeBackend::baseUrl() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()));
}

void FakeBackend::enqueue(const QString& path, ScriptedResponse response) {
    // Replies for a path are used in order, one per request.
    queues_[path].push_back(std::move(response));
}

void FakeBackend::setFallback(const QString& path,
                              std::function<ScriptedResponse(const RecordedRequest&)> handler) {
    fallbacks_[path] = std::move(handler);
}

QList<RecordedRequest> FakeBackend::requestsTo(const QString& path) const {
    QList<RecordedRequest> matching;
    for (const RecordedRequest& request : requests_)
        if (request.path == path)
            matching.append(request);
    return matching;
}

void FakeBackend::dropHeldConnections() {
    // QPointer turns null when a held socket was already deleted, so only live ones are aborted.
    for (const QPointer<QTcpSocket>& socket : std::as_const(held_))
        if (socket)
            socket->abort();
    held_.clear();
}

void FakeBackend::onNewConnection() {
    // Loops because one newConnection signal can stand for several pending connections.
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket]() { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket]() {
            buffers_.remove(socket);
            socket->deleteLater();
        });
    }
}

namespace {

// Parses one complete request from the front of buffer; returns how many bytes it used, 0 if incomplete.
qsizetype parseRequest(const QByteArray& buffer, RecordedRequest& request) {
    // A request line of fewer than two words also returns 0, so it stays in the buffer as if
    // incomplete.
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return 0;
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() < 2)
        return 0;
    request.method = requestLine[0];
    request.rawTarget = requestLine[1];
    // The dummy scheme and host let QUrl split a target such as "/a?b=1" into path "/a" and its
    // query.
    const QUrl target(QStringLiteral("http://fake") + QString::fromLatin1(request.rawTarget));
    request.path = target.path();
    request.query = QUrlQuery(target);
    qsizetype contentLength = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        // headerList keeps original case, order and repeats; headers is keyed by the lower-case
        // name.
        request.headerList.append({name, value});
        request.headers.insert(name.toLower(), value);
        if (name.compare("content-length", Qt::CaseInsensitive) == 0)
            contentLength = value.toLongLong();
    }
    // E.g. a head ending at offset 40, the 4-byte blank line and Content-Length 10 give 54 bytes
    // used.
    const qsizetype total = headEnd + 4 + contentLength;
    if (buffer.size() < total)
        return 0;
    request.body = buffer.mid(headEnd + 4, contentLength);
    return total;
}

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 202:
        return "Accepted";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        // Other statuses, 599 among them, get a generic phrase; the code itself still goes out.
        return "Status";
    }
}

} // namespace

void FakeBackend::onReadyRead(QTcpSocket* socket) {
    // The buffer persists between reads, so a request split across packets is parsed once whole,
    // and several requests in one read are answered in order.
    QByteArray& buffer = buffers_[socket];
    buffer += socket->readAll();
    for (;;) {
        RecordedRequest request;
        const qsizetype used = parseRequest(buffer, request);
        if (used == 0)
            return;
        buffer.remove(0, used);
        // The time comes from the installed Scheduler, so under a virtual clock it is virtual
        // time.
        request.receivedAtMs = Scheduler::current().nowMs();
        requests_.append(request);
        const ScriptedResponse response = responseFor(request);
        // Emitted after the reply is chosen, so a slot that changes the script affects only later
        // requests.
        emit requestReceived(request);
        if (response.hold) {
            // Returning leaves any requests behind the held one unparsed in the buffer until more
            // data arrives.
            held_.append(socket);
            return;
        }
        QByteArray bytes =
            "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
        for (const auto& [name, value] : response.headers)
            bytes += name + ": " + value + "\r\n";
        // Content-Length always comes from the body size, after the scripted headers.
        bytes += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n\r\n";
        bytes += response.body;
        socket->write(bytes);
    }
}

ScriptedResponse FakeBackend::responseFor(const RecordedRequest& request) {
    auto queue = queues_.find(request.path);
    // An empty queue falls through to the fallback, which is kept and called again for every later
    // request.
    if (queue != queues_.end() && !queue->empty()) {
        ScriptedResponse response = std::move(queue->front());
        queue->pop_front();
        return response;
    }
    if (auto fallback = fallbacks_.find(request.path); fallback != fallbacks_.end())
        return (*fallback)(request);
    return ScriptedResponse::text(599, "no scripted response for " + request.path.toUtf8());
}

} // namespace orvanel::test
