// Sharing: the multipart upload's exact bytes and its console lines.
#include "backend/backend.h"
#include "community/imageuploader.h"
#include "consolecapture.h"
#include "fixtures.h"
#include "scheduler/scheduler.h"
#include "support/fakebackend.h"
#include "tests.h"

#include <QRegularExpression>
#include <QTcpServer>
#include <QTest>
#include <QtConcurrent/QtConcurrentRun>

using namespace orvanel;
using namespace orvanel::test;

namespace {

// The length of 27 is given explicitly so the embedded NUL bytes don't cut the array short. The CR
// LF and dash line inside it show that the part body is copied byte for byte.
const QByteArray kJpegLikeBytes =
    QByteArray("\xff\xd8\xff\xe0\x00\x10JFIF\x00\r\n--not-a-boundary\x00\xff\xd9", 27);

// The upload blocks its thread for the download, as the generation screen's pool thread does.
void uploadFromPool(const QString& address) {
    auto upload = QtConcurrent::run([address]() { ImageUploader::uploadImage(address); });
    // QTRY_VERIFY keeps the test thread's event loop turning while the pool thread waits, which
    // lets the fake backend answer it.
    QTRY_VERIFY(upload.isFinished());
}

struct Backend : BackendOnVirtualTime {
    // Includes a query string, so the download is made from the full address and not just its
    // path.
    QString imageAddress() const { return fake.baseUrl().toString() + "/images/w.jpg?_ts=5"; }
};

} // namespace

void ImageUploaderTest::postsTheImageAsOneMultipartPart() {
    Backend backend;
    backend.fake.setFallback("/images/w.jpg", [](const RecordedRequest&) {
        ScriptedResponse response{200, kJpegLikeBytes, {{"Content-Type", "image/jpeg"}}, false};
        return response;
    });
    backend.fake.setFallback("/api/upload",
                             [](const RecordedRequest&) { return ScriptedResponse::json(200, "{}"); });
    ConsoleCapture console("orvanel.community");
    uploadFromPool(backend.imageAddress());
    uploadFromPool(backend.imageAddress());
    // Each upload writes three lines: status, headers and server response.
    QTRY_COMPARE(console.lines().size(), 6);
    QCOMPARE(backend.fake.requestsTo("/api/upload").size(), 2);

    QStringList boundaries;
    for (const RecordedRequest& upload : backend.fake.requestsTo("/api/upload")) {
        QCOMPARE(upload.method, QByteArray("POST"));
        const QByteArray contentType = upload.headers.value("content-type");
        // The boundary is "Boundary-" followed by an upper-case UUID.
        const QRegularExpression form(
            "^multipart/form-data; boundary=(Boundary-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-"
            "[0-9A-F]{4}-[0-9A-F]{12})$");
        const QRegularExpressionMatch match = form.match(QString::fromLatin1(contentType));
        QVERIFY2(match.hasMatch(), contentType.constData());
        const QByteArray boundary = match.captured(1).toLatin1();
        // The expected body begins with CR LF before the first boundary. The part is always named
        // upload.png with type image/png, even though the downloaded bytes were served as
        // image/jpeg.
        const QByteArray expected =
            "\r\n--" + boundary + "\r\n" +
            "Content-Disposition: form-data; name=\"image\"; filename=\"upload.png\"\r\n" +
            "Content-Type: image/png\r\n\r\n" + kJpegLikeBytes + "\r\n--" + boundary + "--\r\n";
        QCOMPARE(upload.body, expected);
        boundaries.append(QString::fromLatin1(boundary));
    }
    // Each upload draws a fresh boundary.
    QVERIFY(boundaries.at(0) != boundaries.at(1));
}

void ImageUploaderTest::answerLines() {
    const struct {
        ScriptedResponse answer;
        QStringList lines; // after the status and headers lines
        int status;
    } cases[] = {
        {ScriptedResponse::json(200, R"({"ok":true})"), {R"(Server response: {"ok":true})"}, 200},
        {ScriptedResponse::json(200, ""), {"Server response: "}, 200},
        {ScriptedResponse::text(500, "broken"), {"Server response: broken"}, 500},
        {ScriptedResponse::text(200, "\xff\xfe"), {"Uploaded Successfully but no response data!"}, 200},
    };
    for (const auto& c : cases) {
        Backend backend;
        ConsoleCapture console("orvanel.community");
        backend.fake.setFallback("/images/w.jpg", [](const RecordedRequest&) {
            return ScriptedResponse::text(200, kJpegLikeBytes);
        });
        backend.fake.enqueue("/api/upload", c.answer);
        uploadFromPool(backend.imageAddress());
        QTRY_COMPARE(console.lines().size(), 3);
        const QStringList lines = console.lines();
        QCOMPARE(lines.at(0), QString("Upload status code: %1").arg(c.status));
        // Only the start of the headers line and its Content-Length are checked, since the other
        // headers can vary.
        QVERIFY2(lines.at(1).startsWith("Response headers: ") && lines.at(1).contains("Content-Length"),
                 qPrintable(lines.at(1)));
        QCOMPARE(lines.mid(2), c.lines);
    }
    // A transport failure of the upload itself.
    Backend backend;
    ConsoleCapture console("orvanel.community");
    backend.fake.setFallback("/images/w.jpg",
                             [](const RecordedRequest&) { return ScriptedResponse::text(200, "x"); });
    // Listening on port 0 and then closing yields a local port that nothing listens on.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 closedPort = probe.serverPort();
    probe.close();
    // Only the upload's base is redirected. The image address still points at the fake backend, so
    // the download succeeds and the upload itself fails in transport.
    backend::overrideBaseUrl(QUrl(QString("http://127.0.0.1:%1").arg(closedPort)));
    uploadFromPool(backend.imageAddress());
    QTRY_COMPARE(console.lines().size(), 1);
    QVERIFY2(console.lines().first().startsWith("Error uploading: "), qPrintable(console.lines().first()));
}

void ImageUploaderTest::downloadFailures() {
    Backend backend;
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 closedPort = probe.serverPort();
    probe.close();
    // A malformed address, a relative one and an address on a closed port all fail at the download
    // with the same single line.
    for (const QString& address : {QString("http://[not an address"), QString("relative/w.png"),
                                   QString("http://127.0.0.1:%1/w.png").arg(closedPort)}) {
        ConsoleCapture console("orvanel.community");
        uploadFromPool(address);
        QTRY_COMPARE(console.lines(), QStringList{"Failed to load image data from URL."});
    }
    // The short real wait gives any stray upload time to arrive before the check that none was
    // sent.
    QTest::qWait(20);
    QCOMPARE(backend.fake.requestsTo("/api/upload").size(), 0);
}
