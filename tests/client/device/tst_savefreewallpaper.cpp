// The free-wallpaper shortcut against the fake backend, and the desktop entry that offers it.
#include "backend/backend.h"
#include "client/community/consolecapture.h"
#include "device/savefreewallpaperintent.h"
#include "picturesfolder.h"
#include "support/backendonvirtualtime.h"
#include "tests.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTest>

using namespace orvanel;
using namespace orvanel::test;

namespace {

// A feed of count wallpapers, each a distinct image the fake backend serves at /img/<index>.png.
struct FeedBackend : BackendOnVirtualTime {
    // The feed route reads status and body through this on every request, so serveFeed, or a
    // direct write to body, changes later answers without registering anything again.
    FeedBackend() {
        fake.setFallback("/api/images",
                         [this](const RecordedRequest&) { return ScriptedResponse::json(status, body); });
        // Only images 0 to 15 have a route, so a feed must pick an index below 16; the cases here
        // pick at most 14.
        for (int i = 0; i < 16; ++i)
            fake.setFallback(QString("/img/%1.png").arg(i), [i](const RecordedRequest&) {
                return ScriptedResponse{200, imageBytes(i), {}, false};
            });
    }
    // Entry i gets votes i and createdAt 100 - i, so count 3 gives /img/0.png to /img/2.png with
    // votes 0, 1, 2 and createdAt 100, 99, 98.
    void serveFeed(int count, int answerStatus = 200) {
        QJsonArray records;
        for (int i = 0; i < count; ++i)
            records.append(QJsonObject{{"url", fake.baseUrl().toString() + QString("/img/%1.png").arg(i)},
                                       {"votes", i},
                                       {"createdAt", 100 - i}});
        body = QJsonDocument(records).toJson();
        status = answerStatus;
    }
    // Each index gets its own red level, index * 15, such as 210 for 14, so the saved bytes show
    // which entry was chosen.
    static QByteArray imageBytes(int index) { return encodedImage("PNG", QColor(index * 15, 0, 0)); }

    // The feed answers with these on every request; failures() replaces body directly and keeps
    // status at 200.
    int status = 200;
    QByteArray body;
};

// The returned outcome may hold a save that is still unfinished if ten seconds pass, so callers
// check isFinished themselves.
SaveFreeWallpaperIntent::Outcome run(const QString& album) {
    SaveFreeWallpaperIntent::Outcome outcome = QCoro::waitFor(SaveFreeWallpaperIntent{album}.perform());
    // The blocking read runs on a pool thread against the fake backend, which answers on this one.
    QDeadlineTimer deadline(10'000);
    // Events must be pumped here, in slices of at most 20 ms, because the fake backend that
    // answers the pool thread's read runs on this thread.
    while (!outcome.save.isFinished() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return outcome;
}

} // namespace

// The expected indices match ((count - 1) / 7) * 7 in integer division; for example count 100
// gives 99 / 7 = 14, and 14 * 7 = 98. A count of 0 yields no index.
void SaveFreeWallpaperTest::choosesTheLatestFreeWallpaper() {
    const std::pair<qsizetype, qsizetype> cases[] = {{1, 0}, {7, 0}, {8, 7}, {14, 7}, {15, 14}, {100, 98}};
    for (const auto& [count, index] : cases)
        QCOMPARE(latestFreeWallpaperIndex(count), index);
    QCOMPARE(latestFreeWallpaperIndex(0), std::nullopt);
}

void SaveFreeWallpaperTest::savesTheChosenWallpaper() {
    // chosen is the feed index whose image must be saved; line is the single console line expected
    // from the save.
    const struct {
        int count;
        int status;
        QString album;
        int chosen;
        QString line;
    } cases[] = {
        {8, 200, "", 7, "Image successfully saved."},
        {14, 200, "Walls", 7, "Image successfully saved to album."},
        {15, 500, "Walls", 14, "Image successfully saved to album."}, // an error status with a feed is used
        {1, 200, "New Album", 0, "Image successfully saved to album."},
    };
    for (const auto& c : cases) {
        // A fresh folder and backend for each case keep the check of exactly one saved file true.
        PicturesFolder pictures;
        FeedBackend backend;
        backend.serveFeed(c.count, c.status);
        // Only lines logged under the orvanel.device category are captured.
        ConsoleCapture console("orvanel.device");
        const SaveFreeWallpaperIntent::Outcome outcome = run(c.album);
        QVERIFY(outcome.save.isFinished());
        QVERIFY2(!outcome.error, qPrintable(outcome.error.value_or("")));
        QVERIFY(outcome.save.result());
        QCOMPARE(console.lines(), QStringList{c.line});
        QCOMPARE(pictures.files().size(), 1);
        // An empty album puts the file at the top of the pictures folder, which QFileInfo reports
        // as ".", and any other album puts it in a folder of that name.
        QCOMPARE(QFileInfo(pictures.files().first()).path(), c.album.isEmpty() ? QString(".") : c.album);
        QCOMPARE(pictures.read(pictures.files().first()), FeedBackend::imageBytes(c.chosen));
        // The feed is fetched with no query and no cache headers.
        const RecordedRequest feed = backend.fake.requestsTo("/api/images").first();
        QCOMPARE(feed.rawTarget, QByteArray("/api/images")); // a plain GET: no stamp
        QVERIFY(!feed.headers.contains("cache-control") && !feed.headers.contains("pragma"));
    }
    // Refused access is only a console line for the run, but the save reports that nothing was saved,
    // so the command does not exit as if it had.
    PicturesFolder pictures;
    FeedBackend backend;
    backend.serveFeed(3);
    // Creating a file where the pictures folder should be makes the save fail, so the
    // refused-access path runs without any permission setup.
    QFile blocker(pictures.root());
    QVERIFY(blocker.open(QIODevice::WriteOnly)); // the pictures folder is a file
    blocker.close();
    ConsoleCapture console("orvanel.device");
    const SaveFreeWallpaperIntent::Outcome refused = run({});
    QVERIFY(!refused.error);
    QVERIFY(refused.save.isFinished() && !refused.save.result());
    QCOMPARE(console.lines(), QStringList{"Photo library access denied."});
}

// One backend serves every case, and each case only swaps the body while the status stays 200;
// error texts are matched as substrings.
void SaveFreeWallpaperTest::failures() {
    PicturesFolder pictures;
    FeedBackend backend;
    const struct {
        QByteArray body;
        QString error; // the whole text, or a part of it
    } cases[] = {
        {"[]", "No free images found"}, {R"([{"url":"a"},{"votes":1}])", "Missing/invalid url"},
        {R"(["a",1])", "number"},       {"not json", "JSON"},
        {R"({"images":[]})", "array"},
    };
    for (const auto& c : cases) {
        backend.body = c.body;
        const SaveFreeWallpaperIntent::Outcome outcome = run({});
        QVERIFY(outcome.error);
        QVERIFY2(outcome.error->contains(c.error), qPrintable(*outcome.error));
    }
    // Listening on port 0 gets a free port from the system, and the probe closes at the end of the
    // block, so nothing from this test listens there when run connects.
    quint16 closedPort;
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    // The text of a connection failure is not fixed here, so only a non-empty error is required.
    backend::overrideBaseUrl(QUrl(QString("http://127.0.0.1:%1").arg(closedPort)));
    const SaveFreeWallpaperIntent::Outcome refused = run({});
    QVERIFY(refused.error && !refused.error->isEmpty());
    // A base address without a scheme or host makes the intent report "Invalid URL" before any
    // request is sent.
    backend::overrideBaseUrl(QUrl("relative"));
    QCOMPARE(run({}).error, QString("Invalid URL"));
    // None of the failing runs may leave a file in the pictures folder.
    QCOMPARE(pictures.files(), QStringList());
}

// The desktop file is read as INI-like text: a line starting with [ opens a group, and any other
// line containing = adds a key; lines before the first group go to the group named by the empty
// string.
void SaveFreeWallpaperTest::desktopEntryOffersBothPhrases() {
    QFile file(QStringLiteral(ORVANEL_DESKTOP_ENTRY));
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QMap<QString, QMap<QString, QString>> groups;
    QString group;
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n')) {
        // mid(1, size - 2) drops both brackets; opening in Text mode turns CRLF into LF, so no
        // carriage return is left on the line.
        if (line.startsWith('['))
            group = line.mid(1, line.size() - 2);
        else if (line.contains('='))
            groups[group].insert(line.section('=', 0, 0), line.section('=', 1));
    }
    const QMap<QString, QString> entry = groups.value("Desktop Entry");
    QCOMPARE(entry.value("Icon"), QString("orvanel"));
    QCOMPARE(entry.value("Name"), QString("Orvanel"));
    QStringList names;
    // Empty parts are skipped, so a trailing semicolon in Actions adds no action; every listed
    // action must run the same command.
    for (const QString& action : entry.value("Actions").split(';', Qt::SkipEmptyParts)) {
        const QMap<QString, QString> fields = groups.value("Desktop Action " + action);
        QCOMPARE(fields.value("Exec"), QString("orvanel save-free-wallpaper"));
        names.append(fields.value("Name"));
    }
    // The action names must appear in the same order as the phrases filled in with the application
    // name.
    QCOMPARE(names, AppShortcuts::phrasesFor("Orvanel"));
    // The first phrase is checked with its ${applicationName} placeholder still in place.
    QCOMPARE(AppShortcuts::phrases().first(),
             QString("Save the latest free wallpaper in ${applicationName}"));
}
