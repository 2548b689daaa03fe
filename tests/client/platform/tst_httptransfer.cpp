/*
 * Tests HttpTransfer against a FakeBackend while a ManualScheduler is installed, so the transfer's
 * timeout runs on virtual time and moves only when a test advances the scheduler. Each transfer
 * test starts a request, awaits its result through a small coroutine that stores it in an
 * optional, polls with QTRY until it arrives, and then checks the status, body, error code or the
 * requests the fake recorded. The last test checks how endpoint URLs are built from an overridden
 * base address, from an environment variable, and from the default.
 */
#include "backend/backend.h"
#include "backend/httptransfer.h"
#include "support/fakebackend.h"
#include "tst_scheduler.h"

#include <QTcpServer>
#include <QTest>

using namespace orvanel;
using namespace orvanel::test;
using namespace std::chrono_literals;

namespace {
// The shared_ptr parameter is copied into the coroutine frame, which keeps the transfer alive
// while the result is awaited; out stays empty until then, which is what the QTRY checks poll.
QCoro::Task<void> collect(std::shared_ptr<HttpTransfer> transfer, std::optional<HttpResult>& out) {
    out = co_await transfer->result();
}
} // namespace

void HttpTransferTest::returnsStatusBodyAndHeadersOfErrorStatuses() {
    ManualScheduler scheduler;
    ScopedScheduler installed(scheduler);
    FakeBackend fake;
    fake.enqueue("/x", ScriptedResponse::text(503, "busy"));
    std::optional<HttpResult> result;
    auto task = collect(
        HttpTransfer::start(makeUncachedRequest(fake.baseUrl().resolved(QUrl("/x"))), "POST", "{}", 90s),
        result);
    QTRY_VERIFY(result.has_value());
    // A 503 reply is still a completed exchange, so error stays empty and the status and body are
    // passed through.
    QVERIFY(!result->error);
    QCOMPARE(result->statusCode, 503);
    QCOMPARE(result->body, QByteArray("busy"));
    QCOMPARE(fake.requests().first().method, QByteArray("POST"));
    QCOMPARE(fake.requests().first().body, QByteArray("{}"));
}

void HttpTransferTest::timeOutInVirtualTimeIsReportedAsTimedOut() {
    ManualScheduler scheduler;
    ScopedScheduler installed(scheduler);
    FakeBackend fake;
    fake.enqueue("/slow", ScriptedResponse::held());
    std::optional<HttpResult> result;
    auto task = collect(
        HttpTransfer::start(makeUncachedRequest(fake.baseUrl().resolved(QUrl("/slow"))), "GET", {}, 90s),
        result);
    // Waits until the request has really reached the fake backend before virtual time is moved.
    QTRY_COMPARE(fake.requests().size(), 1);
    // 89,999 ms is one short of the 90 s limit, so no result yet; the next 1 ms reaches it
    // exactly.
    scheduler.advance(89'999ms);
    QVERIFY(!result);
    scheduler.advance(1ms);
    QTRY_VERIFY(result.has_value());
    QVERIFY(result->error);
    QCOMPARE(result->error->code, TransportErrorCode::timedOut);
}

void HttpTransferTest::cancelIsReportedAsCancelled() {
    ManualScheduler scheduler;
    ScopedScheduler installed(scheduler);
    FakeBackend fake;
    fake.enqueue("/slow", ScriptedResponse::held());
    auto transfer =
        HttpTransfer::start(makeUncachedRequest(fake.baseUrl().resolved(QUrl("/slow"))), "GET", {}, 90s);
    std::optional<HttpResult> result;
    auto task = collect(transfer, result);
    QTRY_COMPARE(fake.requests().size(), 1);
    transfer->cancel();
    QTRY_VERIFY(result.has_value());
    QCOMPARE(result->error->code, TransportErrorCode::cancelled);
    // Cancelling also removes the transfer's pending timeout from the scheduler.
    QCOMPARE(scheduler.pendingCount(), std::size_t(0));
}

void HttpTransferTest::refusedConnectionIsATransportError() {
    ManualScheduler scheduler;
    ScopedScheduler installed(scheduler);
    // The probe listens on a port the OS picks and closes at the end of the block, so the port
    // most likely has no listener and the connection is refused.
    quint16 closedPort;
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    std::optional<HttpResult> result;
    auto task = collect(
        HttpTransfer::start(makeUncachedRequest(QUrl(QString("http://127.0.0.1:%1/").arg(closedPort))), "GET",
                            {}, 90s),
        result);
    QTRY_VERIFY(result.has_value());
    QVERIFY(result->error);
    // A refused connection is neither timedOut nor cancelled; it reports other, with a non-empty
    // description.
    QCOMPARE(result->error->code, TransportErrorCode::other);
    QVERIFY(!result->error->description.isEmpty());
}

void HttpTransferTest::endpointUrlsFollowTheBaseAddress() {
    const struct {
        QUrl base;
        Endpoint endpoint;
        QString expected;
    } cases[] = {
        {QUrl("http://127.0.0.1:8080"), Endpoint::createImages, "http://127.0.0.1:8080/api/create-images"},
        {QUrl("https://example.test/"), Endpoint::createImagesStatus,
         "https://example.test/api/create-images-status"},
        {QUrl("https://example.test/prefix/"), Endpoint::images, "https://example.test/prefix/api/images"},
        {QUrl("http://h:1?x=1"), Endpoint::popular, "http://h:1/api/popular"},
    };
    // The cases show that a path prefix on the base is kept in front of api/, and that a query on
    // the base is dropped.
    for (const auto& c : cases) {
        backend::overrideBaseUrl(c.base);
        QCOMPARE(backend::url(c.endpoint).toString(), c.expected);
    }
    // With the override cleared, ORVANEL_BACKEND_URL supplies the base.
    backend::overrideBaseUrl(QUrl());
    qputenv("ORVANEL_BACKEND_URL", "http://10.0.0.9:9");
    QCOMPARE(backend::url(Endpoint::upload).toString(), QString("http://10.0.0.9:9/api/upload"));
    qunsetenv("ORVANEL_BACKEND_URL");
    QCOMPARE(backend::baseUrl().toString(), QString("http://127.0.0.1:8080"));
}
