// The wallpaper record's decodings and the full load of the feed against the fake backend.
#include "community/feedloader.h"
#include "consolecapture.h"
#include "fixtures.h"
#include "scheduler/scheduler.h"
#include "support/fakebackend.h"
#include "tests.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTest>

using namespace orvanel;
using namespace orvanel::test;
using namespace std::chrono_literals;

namespace {

// Awaits the load and stores its result, so the test can poll for completion while it drives
// virtual time. The outer optional stays empty until the load ends; the inner one is the load's
// own result.
QCoro::Task<void> collect(QCoro::Task<std::optional<FeedLoad>> task,
                          std::optional<std::optional<FeedLoad>>& out) {
    out = co_await std::move(task);
}

} // namespace

// Each case decodes one object taken from a one-element JSON array. Votes are kept only when they
// are a whole number that fits in 64 bits: 12.0 gives 12, while a string, 12.5, 1e30 or null give
// 0. A name or createdAt of the wrong type is dropped without failing the record.
void FeedRecordsTest::typedDecodeOfOneRecord() {
    const struct {
        const char* json;
        qint64 votes;
        std::optional<QString> name;
        std::optional<double> createdAt;
    } cases[] = {
        {R"({"url":"u","votes":7,"name":"n","createdAt":1.5,"extra":true})", 7, "n", 1.5},
        {R"({"url":"u","votes":"12"})", 0, {}, {}},
        {R"({"url":"u","votes":12.5})", 0, {}, {}},
        {R"({"url":"u","votes":12.0})", 12, {}, {}},
        {R"({"url":"u","votes":1e30})", 0, {}, {}},
        {R"({"url":"u","votes":9223372036854775807})", 9223372036854775807LL, {}, {}},
        {R"({"url":"u","votes":-3})", -3, {}, {}},
        {R"({"url":"u","votes":null,"name":5,"createdAt":"2024"})", 0, {}, {}},
        {R"({"url":"u","createdAt":1734000000})", 0, {}, 1734000000.0},
    };
    for (const auto& c : cases) {
        const ImageDecode decoded =
            decodeImageData(QJsonDocument::fromJson(QByteArray("[") + c.json + "]").array().at(0));
        QVERIFY2(decoded.image, c.json);
        QCOMPARE(decoded.image->url, QString("u"));
        QCOMPARE(decoded.image->votes, c.votes);
        QCOMPARE(decoded.image->name, c.name);
        QCOMPARE(decoded.image->createdAt, c.createdAt);
    }
    // A bare string is taken as the record's address, with zero votes and no name or time.
    const ImageDecode address = decodeImageData(QJsonValue("https://x/a.png"));
    QCOMPARE(address.image->url, QString("https://x/a.png"));
    QCOMPARE(address.image->votes, qint64(0));
    QVERIFY(!address.image->name && !address.image->createdAt);
}

// A record without a usable string url fails the whole list, with an error that names the url key.
// Non-object elements, a top-level object, an empty body or text that is not JSON also fail, each
// with a non-empty error.
void FeedRecordsTest::typedDecodeFailures() {
    for (const char* json : {R"([{"votes":1}])", R"([{"url":null}])", R"([{"url":5}])"}) {
        const ImageListDecode decoded = decodeImageList(json);
        QVERIFY2(!decoded.images, json);
        QVERIFY2(decoded.error.contains("Missing/invalid url") && decoded.error.contains("\"url\""),
                 qPrintable(decoded.error));
    }
    for (const char* json : {"[1]", "[true]", "[null]", "[[]]", R"({"url":"u"})", "", "not json"}) {
        const ImageListDecode decoded = decodeImageList(json);
        QVERIFY2(!decoded.images && !decoded.error.isEmpty(), json);
    }
}

// The strict decoding is tried first. When it fails, a fallback keeps only the records with a
// string url: in the fourth case a and d remain. In the last two cases the fallback yields
// nothing, even though some elements have an address.
void FeedRecordsTest::fullLoadDecodingWithFallback() {
    const struct {
        const char* body;
        QStringList urls;
        bool fromFallback;
    } cases[] = {
        {"[]", {}, false},
        {R"(["a","b"])", {"a", "b"}, false},
        {R"(["a",{"url":"b"}])", {"a", "b"}, false},
        {R"([{"url":"a"},{"votes":3},{"url":5},{"url":"d","votes":2.0}])", {"a", "d"}, true},
        {R"({"images":[{"url":"a"}]})", {}, true},
        {"", {}, true},
        {R"(["a",1])", {}, true},
        {R"([{"url":"a"},"b",{"votes":1}])", {}, true},
    };
    for (const auto& c : cases) {
        const FeedDecode decoded = decodeFeedBody(c.body);
        QCOMPARE(urlsOf(decoded.images), c.urls);
        QCOMPARE(decoded.fromFallback, c.fromFallback);
        // primaryDecodeError is set exactly when the fallback was used.
        QCOMPARE(decoded.primaryDecodeError.isEmpty(), !c.fromFallback);
    }
    // Under the fallback a bad votes or createdAt only clears that field: a gets 0 votes and no
    // time, and b keeps its 4 votes.
    const FeedDecode tolerant =
        decodeFeedBody(R"([{"url":"a","votes":"12","createdAt":"x"},{"votes":1},{"url":"b","votes":4}])");
    QCOMPARE(tolerant.images.at(0).votes, qint64(0));
    QVERIFY(!tolerant.images.at(0).createdAt);
    QCOMPARE(tolerant.images.at(1).votes, qint64(4));
}

// Refresh decoding returns a list for any body and never reports an error. Records without an
// address are skipped, but a bare string next to such a record yields nothing, and a non-array
// yields an empty list.
void FeedRecordsTest::refreshDecodingNeverFails() {
    const struct {
        const char* body;
        QStringList urls;
    } cases[] = {
        {"[]", {}},
        {R"(["a","b"])", {"a", "b"}},
        {R"([{"url":"a"},{"votes":3},{"url":"c"}])", {"a", "c"}},
        {R"(["a",{"votes":1}])", {}}, // no address fallback on refresh
        {R"({"url":"a"})", {}},
        {"\xff\xfe", {}},
    };
    for (const auto& c : cases)
        QCOMPARE(urlsOf(decodeRefreshBody(c.body)), c.urls);
}

// The request keeps the existing query, appends _ts with the given seconds and always goes to the
// network. A relative or unparsable address gives no request.
void FeedRecordsTest::feedRequestShape() {
    const std::optional<QNetworkRequest> request =
        makeImagesRequest(QUrl("http://h:1/api/images?x=1&y=a%20b"), 1734000000);
    QVERIFY(request);
    QCOMPARE(request->url().toString(QUrl::FullyEncoded),
             QString("http://h:1/api/images?x=1&y=a%20b&_ts=1734000000"));
    QCOMPARE(request->attribute(QNetworkRequest::CacheLoadControlAttribute).toInt(),
             int(QNetworkRequest::AlwaysNetwork));
    QVERIFY(!makeImagesRequest(QUrl("relative/path")));
    QVERIFY(!makeImagesRequest(QUrl("http://[bad")));

    ManualScheduler scheduler;
    ScopedScheduler installed(scheduler);
    FakeBackend fake;
    fake.enqueue("/api/images", ScriptedResponse::json(200, "[]"));
    // The stamp comes from the clock during the load, so it must lie between the readings taken
    // before and after.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    const std::optional<FeedLoad> load =
        QCoro::waitFor(loadImages(fake.baseUrl().resolved(QUrl("/api/images"))));
    const qint64 after = QDateTime::currentSecsSinceEpoch();
    QVERIFY(load && load->images.isEmpty() && !load->fromFallback);
    const RecordedRequest sent = fake.requestsTo("/api/images").first();
    QCOMPARE(sent.method, QByteArray("GET"));
    const qint64 stamp = sent.query.queryItemValue("_ts").toLongLong();
    QVERIFY(stamp >= before && stamp <= after);
    QCOMPARE(sent.headers.value("cache-control"),
             QByteArray("no-cache, no-store, max-age=0, must-revalidate"));
    QCOMPARE(sent.headers.value("pragma"), QByteArray("no-cache"));
    // Counts Cache-Control lines case-insensitively to prove the value is sent once, not as
    // duplicate headers.
    int cacheControlLines = 0;
    for (const auto& header : sent.headerList)
        cacheControlLines += header.first.compare("Cache-Control", Qt::CaseInsensitive) == 0;
    QCOMPARE(cacheControlLines, 1);
    QVERIFY(sent.body.isEmpty());
}

// For each response the test checks whether a load results, which addresses it holds, and the
// console lines on the community category. A 200 always yields a load, using the fallback on a
// decode error. Any other status, 304 included, yields none and logs the status with its body.
void FeedRecordsTest::loadOutcomesAndConsoleLines() {
    const struct {
        ScriptedResponse response;
        bool succeeds;
        QString line; // the console line written, or empty for none
        QStringList urls;
    } cases[] = {
        {ScriptedResponse::json(200, R"([{"url":"a","votes":1},{"url":"b"}])"), true, {}, {"a", "b"}},
        {ScriptedResponse::json(200, "[]"), true, {}, {}},
        {ScriptedResponse::json(200, ""), true, "Primary decode failed: ", {}},
        {ScriptedResponse::json(200, R"([{"url":"a"},{"url":1}])"), true, "Primary decode failed: ", {"a"}},
        {ScriptedResponse::json(304, R"(["a"])"), false, "HTTP 304. Body: ", {}}, // a 304 carries no body
        {ScriptedResponse::text(404, "nope"), false, "HTTP 404. Body: nope", {}},
        {ScriptedResponse::text(500, ""), false, "HTTP 500. Body: ", {}},
        {ScriptedResponse::text(500, "\xff\xfe"), false, "HTTP 500. Body: <nil>", {}},
    };
    ManualScheduler scheduler;
    ScopedScheduler installed(scheduler);
    FakeBackend fake;
    const QUrl feed = fake.baseUrl().resolved(QUrl("/api/images"));
    for (const auto& c : cases) {
        ConsoleCapture console("orvanel.community");
        fake.enqueue("/api/images", c.response);
        const std::optional<FeedLoad> load = QCoro::waitFor(loadImages(feed));
        QCOMPARE(load.has_value(), c.succeeds);
        if (load) {
            QCOMPARE(urlsOf(load->images), c.urls);
            QCOMPARE(load->fromFallback, !c.line.isEmpty());
        }
        if (c.line.isEmpty()) {
            QCOMPARE(console.lines(), QStringList());
        } else if (c.line.endsWith(": ") && c.succeeds) {
            QVERIFY(!console.startingWith(c.line).isEmpty());
        } else {
            QCOMPARE(console.lines(), QStringList{c.line});
        }
    }
    // A separate capture scope keeps this one load's lines apart, and the line must name the
    // missing url as the cause.
    const QString missingUrl = [&] {
        ConsoleCapture console("orvanel.community");
        fake.enqueue("/api/images", ScriptedResponse::json(200, R"([{"votes":1}])"));
        QCoro::waitFor(loadImages(feed));
        return console.startingWith("Primary decode failed: ");
    }();
    QVERIFY2(missingUrl.contains("Missing/invalid url"), qPrintable(missingUrl));
}

void FeedRecordsTest::loadTransportFailures() {
    ManualScheduler scheduler;
    ScopedScheduler installed(scheduler);
    ConsoleCapture console("orvanel.community");
    // A relative address fails with exactly one console line, Invalid URL.
    QVERIFY(!QCoro::waitFor(loadImages(QUrl("relative"))));
    QCOMPARE(console.lines(), QStringList{"Invalid URL"});

    FakeBackend fake;
    // The held response never answers, so only the 60 s timeout can end the load: there is no
    // result at 59.999 s and a failed one at 60 s.
    fake.enqueue("/api/images", ScriptedResponse::held());
    std::optional<std::optional<FeedLoad>> result;
    auto task = collect(loadImages(fake.baseUrl().resolved(QUrl("/api/images"))), result);
    // Waits in the event loop until the fake has recorded the request, so virtual time moves only
    // after it was sent.
    QTRY_COMPARE(fake.requests().size(), 1);
    scheduler.advance(59'999ms);
    QVERIFY(!result);
    scheduler.advance(1ms);
    QTRY_VERIFY(result);
    QVERIFY(!*result);
    QCOMPARE(console.lines().last(), QString("Network error: The request timed out."));

    // Listening on port 0 gets a free port. Closing the server leaves that port with nothing
    // listening, so the load fails with a network error whose text follows the prefix.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 closedPort = probe.serverPort();
    probe.close();
    QVERIFY(!QCoro::waitFor(loadImages(QUrl(QString("http://127.0.0.1:%1/api/images").arg(closedPort)))));
    QVERIFY(console.lines().last().startsWith("Network error: "));
    QVERIFY(console.lines().last().size() > QString("Network error: ").size());
}

// Every file of a public corpus of JSON edge cases, as a 200 body: each load and each refresh decoding
// ends, successfully or cleanly, without a crash or a hang.
void FeedRecordsTest::jsonCorpusEndsCleanly() {
    const QDir corpus(QStringLiteral(ORVANEL_JSON_CORPUS_DIR));
    // The test is skipped, not failed, when the corpus folder is absent.
    if (!corpus.exists())
        QSKIP("the JSON corpus folder " ORVANEL_JSON_CORPUS_DIR " is missing");
    const QStringList files = corpus.entryList({"*.json"}, QDir::Files, QDir::Name);
    // More than 100 files guards against a folder that exists but is nearly empty.
    QVERIFY(files.size() > 100);
    ManualScheduler scheduler;
    ScopedScheduler installed(scheduler);
    FakeBackend fake;
    const QUrl feed = fake.baseUrl().resolved(QUrl("/api/images"));
    ConsoleCapture console("orvanel.community");
    // Each file is served once as a 200 JSON body to the full load, and is also passed straight to
    // the refresh decoding.
    for (const QString& name : files) {
        QFile file(corpus.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray body = file.readAll();
        fake.enqueue("/api/images", ScriptedResponse::json(200, body));
        const std::optional<FeedLoad> load = QCoro::waitFor(loadImages(feed));
        QVERIFY2(load, qPrintable(name)); // a 200 always ends with a list
        const QList<ImageData> refreshed = decodeRefreshBody(body);
        // Whatever a body yields, it never invents records: a list comes only from a JSON array.
        if (!QJsonDocument::fromJson(body).isArray()) {
            QVERIFY2(load->images.isEmpty(), qPrintable(name));
            QVERIFY2(refreshed.isEmpty(), qPrintable(name));
        }
    }
}
