/*
 * Decodes the server's JSON answers into typed records, each decode giving either a record or an
 * error text with a common prefix. It derives the failure text shown for a refused create from the
 * raw body and HTTP status. It stamps image addresses with a _ts query item, except those carrying
 * a signed-link marker. Data-driven rows pin each rule, including the edge cases of 64-bit
 * integers, nulls, wrong types and bytes that are not UTF-8.
 */
#include "generation/generationrecords.h"
#include "generation/imageaddress.h"
#include "tests.h"

#include <QTest>
#include <limits>

using namespace orvanel;

void RecordsTest::decodesValidRecords() {
    // Integers are exact over the whole signed 64-bit range; null optionals and unknown keys are fine.
    const auto largest = QueueCreateImageResponse::decode(
        R"({"jobId":"j","status":"queued","pollAfterMs":9223372036854775807,"message":"m"})");
    // On failure the decoder's error text is printed.
    QVERIFY2(largest.record, qPrintable(largest.error));
    QCOMPARE(largest.record->pollAfterMs, std::numeric_limits<qint64>::max());
    QCOMPARE(largest.record->message, std::optional<QString>("m"));

    // The other end of the range, -2^63, is accepted too.
    const auto smallest = QueueCreateImageResponse::decode(
        R"({"jobId":"j","status":"queued","pollAfterMs":-9223372036854775808})");
    QVERIFY(smallest.record);
    QCOMPARE(smallest.record->pollAfterMs, std::numeric_limits<qint64>::min());

    // Null optionals read as absent. 2000.0 is accepted as the integer 2000 because it has no
    // fraction (1.5 is rejected below). The worker object is not checked.
    const auto nulls = QueueImageStatusResponse::decode(
        R"({"jobId":"j","status":"queued","images":[],"error":null,"queuePosition":null,"retryAfterMs":2000.0,
            "attempts":3,"worker":{"id":1}})");
    QVERIFY2(nulls.record, qPrintable(nulls.error));
    QCOMPARE(nulls.record->status, QString("queued"));
    QVERIFY(nulls.record->images.isEmpty());
    QVERIFY(!nulls.record->error && !nulls.record->queuePosition);
    QCOMPARE(nulls.record->retryAfterMs, std::optional<qint64>(2000));

    // Duplicate addresses are kept as given, and the unknown key x is ignored.
    const auto direct =
        CreateImageResponse::decode(R"({"images":["https://a/1.jpg","https://a/1.jpg"],"x":1})");
    QVERIFY(direct.record);
    QCOMPARE(direct.record->images, QStringList({"https://a/1.jpg", "https://a/1.jpg"}));

    // An error record with neither field still decodes, with both optionals empty.
    const auto emptyError = CreateImageErrorResponse::decode("{}");
    QVERIFY(emptyError.record);
    QVERIFY(!emptyError.record->error && !emptyError.record->message);
}

namespace {
// Picks the decoder by the row's record name; any name other than "create" or "status", such as
// "direct", goes to CreateImageResponse.
QString decodingError(const QString& record, const QByteArray& body) {
    if (record == "create")
        return QueueCreateImageResponse::decode(body).error;
    if (record == "status")
        return QueueImageStatusResponse::decode(body).error;
    return CreateImageResponse::decode(body).error;
}
} // namespace

void RecordsTest::rejectsMalformedRecords_data() {
    QTest::addColumn<QString>("record");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("reason");
    // Templates of the two main reasons; rows fill in the key and the expected type.
    const QString missing = R"(the required key "%1" is missing or null)";
    const QString notA = R"(the key "%1" of the server's answer is not %2)";
    QTest::newRow("absent required key")
        << "create" << QByteArray(R"({"status":"queued"})") << missing.arg("jobId");
    QTest::newRow("null required key")
        << "create" << QByteArray(R"({"jobId":null,"status":"queued"})") << missing.arg("jobId");
    QTest::newRow("number for a string")
        << "create" << QByteArray(R"({"jobId":7,"status":"queued"})") << notA.arg("jobId", "a string");
    QTest::newRow("optional string of the wrong type")
        << "create" << QByteArray(R"({"jobId":"j","status":"queued","message":5})")
        << notA.arg("message", "a string");
    // 2^63 is one past qint64 max and is rejected, while -2^63 was accepted above.
    QTest::newRow("integer beyond 64 bits")
        << "create" << QByteArray(R"({"jobId":"j","status":"queued","pollAfterMs":9223372036854775808})")
        << notA.arg("pollAfterMs", "a signed 64-bit integer");
    QTest::newRow("fraction") << "create"
                              << QByteArray(R"({"jobId":"j","status":"queued","pollAfterMs":1.5})")
                              << notA.arg("pollAfterMs", "a signed 64-bit integer");
    // A numeric string is not coerced into an integer.
    QTest::newRow("integer as text") << "create"
                                     << QByteArray(R"({"jobId":"j","status":"queued","pollAfterMs":"100"})")
                                     << notA.arg("pollAfterMs", "a signed 64-bit integer");
    // images is required even while the job is only queued.
    QTest::newRow("queued status without images")
        << "status" << QByteArray(R"({"jobId":"j","status":"queued","queuePosition":2})")
        << missing.arg("images");
    QTest::newRow("image that is not a string")
        << "status" << QByteArray(R"({"jobId":"j","status":"succeeded","images":["a",1]})")
        << notA.arg("images", "an array of strings");
    QTest::newRow("images as one string")
        << "status" << QByteArray(R"({"jobId":"j","status":"succeeded","images":"a"})")
        << notA.arg("images", "an array of strings");
    // attempts is type-checked although the records expose no field for it. The worker key of any
    // shape passed above.
    QTest::newRow("unread key of the wrong type")
        << "status" << QByteArray(R"({"jobId":"j","status":"queued","images":[],"attempts":true})")
        << notA.arg("attempts", "a signed 64-bit integer");
    QTest::newRow("null images") << "direct" << QByteArray(R"({"images":null})") << missing.arg("images");
    // Valid JSON that is not an object fails differently from bytes that are not JSON at all; an
    // empty body counts as not JSON.
    QTest::newRow("array at the top")
        << "direct" << QByteArray(R"([{"images":["a"]}])") << "not a JSON object";
    QTest::newRow("not JSON") << "direct" << QByteArray("<html>busy</html>") << "not valid JSON";
    QTest::newRow("empty body") << "direct" << QByteArray() << "not valid JSON";
}

void RecordsTest::rejectsMalformedRecords() {
    QFETCH(QString, record);
    QFETCH(QByteArray, body);
    QFETCH(QString, reason);
    const QString error = decodingError(record, body);
    // Every error starts with the same prefix. contains() lets the decoder add detail around the
    // reason.
    QVERIFY2(error.startsWith("The data couldn't be read: ") && error.contains(reason), qPrintable(error));
}

// An error and a message are joined by a spaced en dash, and either is used alone when the other
// is absent or null. An empty object or empty body gives empty text. Any other UTF-8 body is shown
// verbatim, and only a body that is not UTF-8 falls back to "HTTP <status>".
void RecordsTest::failureTextOfARefusedCreate_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("expected");
    QTest::newRow("error and message") << QByteArray(R"({"error":"Busy","message":"Try later","code":9})")
                                       << 500 << QString("Busy ") + QChar(0x2013) + " Try later";
    QTest::newRow("error only") << QByteArray(R"({"error":"Busy"})") << 500 << "Busy";
    QTest::newRow("message only, error null")
        << QByteArray(R"({"error":null,"message":"Try later"})") << 500 << "Try later";
    QTest::newRow("empty object") << QByteArray("{}") << 500 << "";
    QTest::newRow("empty body") << QByteArray() << 500 << "";
    QTest::newRow("plain text") << QByteArray("upstream down") << 502 << "upstream down";
    // A record whose fields have the wrong types is treated as plain text, so the whole body is
    // shown.
    QTest::newRow("record of the wrong type is text")
        << QByteArray(R"({"error":5,"message":"m"})") << 500 << R"({"error":5,"message":"m"})";
    QTest::newRow("JSON array is text") << QByteArray("[1,2]") << 400 << "[1,2]";
    // The bytes 0xff 0xfe are not valid UTF-8, so only the status is shown.
    QTest::newRow("not UTF-8") << QByteArray("\xff\xfe\x41") << 502 << "HTTP 502";
    QTest::newRow("UTF-8 text") << QByteArray("Zu viele Anfragen \xe2\x80\x93 sp\xc3\xa4ter") << 429
                                << QString::fromUtf8("Zu viele Anfragen – später");
}

void RecordsTest::failureTextOfARefusedCreate() {
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, expected);
    QCOMPARE(orvanel::errorTextFromBody(body, status), expected);
}

void RecordsTest::stampsImageAddresses_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("expected");
    // The same fixed timestamp is passed in at every call below, making the expected strings
    // exact.
    const QString ts = "_ts=1700000000";
    QTest::newRow("no query") << "https://img.test/a.jpg"
                              << "https://img.test/a.jpg?" + ts;
    // An empty query gains the stamp without a stray "&".
    QTest::newRow("empty query") << "https://img.test/a.jpg?"
                                 << "https://img.test/a.jpg?" + ts;
    QTest::newRow("one item") << "https://img.test/a.jpg?w=512"
                              << "https://img.test/a.jpg?w=512&" + ts;
    // The stamp goes at the end of the query, before the fragment.
    QTest::newRow("fragment kept after the query") << "https://img.test/a.jpg?w=512#top"
                                                   << "https://img.test/a.jpg?w=512&" + ts + "#top";
    // Encoded "&", "=" and space stay encoded, so the existing items keep their boundaries.
    QTest::newRow("encoded delimiters stay encoded") << "https://img.test/a.jpg?q=a%20b&r=c%26d%3De"
                                                     << "https://img.test/a.jpg?q=a%20b&r=c%26d%3De&" + ts;
    // The query is rebuilt from decoded items, so %7E%41 comes back as "~A"; only delimiters stay
    // encoded.
    QTest::newRow("rebuilt from decoded items") << "https://img.test/a.jpg?q=%7E%41"
                                                << "https://img.test/a.jpg?q=~A&" + ts;
    // "+" is kept as is, not read as a space.
    QTest::newRow("plus kept") << "https://img.test/a.jpg?q=a+b"
                               << "https://img.test/a.jpg?q=a+b&" + ts;
    QTest::newRow("item without value") << "https://img.test/a.jpg?flag"
                                        << "https://img.test/a.jpg?flag&" + ts;
    // An existing _ts is not replaced; a second one is appended.
    QTest::newRow("existing _ts kept") << "https://img.test/a.jpg?_ts=1"
                                       << "https://img.test/a.jpg?_ts=1&" + ts;
    // Markers are compared case-sensitively, so lower-case spellings get stamped like any other
    // item.
    QTest::newRow("lower-case x-goog is no marker") << "https://s.test/a.jpg?x-goog-signature=ab"
                                                    << "https://s.test/a.jpg?x-goog-signature=ab&" + ts;
    QTest::newRow("lower-case googleaccessid is no marker") << "https://s.test/a.jpg?googleaccessid=x"
                                                            << "https://s.test/a.jpg?googleaccessid=x&" + ts;
    // Addresses with a signed-link marker are returned unchanged.
    const QString v4 =
        "https://storage.googleapis.com/b/a.jpg?X-Goog-Algorithm=GOOG4-RSA-SHA256&X-Goog-Signature=ab";
    QTest::newRow("V4 signed link") << v4 << v4;
    const QString v2 = "https://storage.googleapis.com/b/a.jpg?GoogleAccessId=svc&Expires=1&Signature=s%2B";
    QTest::newRow("V2 signed link") << v2 << v2;
    // A percent-encoded marker is recognised after decoding, so this address is not stamped
    // either.
    const QString encodedMarker = "https://s.test/a.jpg?w=1&X%2DGoog%2DSignature=ab";
    QTest::newRow("marker compared after decoding") << encodedMarker << encodedMarker;
    // A string that is not an address, and one with a raw space in its path, are returned as
    // given.
    QTest::newRow("not an address") << "not an address"
                                    << "not an address";
    QTest::newRow("space in the path") << "https://img.test/a b.jpg"
                                       << "https://img.test/a b.jpg";
}

void RecordsTest::stampsImageAddresses() {
    QFETCH(QString, address);
    QFETCH(QString, expected);
    QCOMPARE(orvanel::stampImageAddress(address, 1'700'000'000), expected);
}
