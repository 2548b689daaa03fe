// The photo album saver on a temporary pictures folder: albums, unsafe titles, refused access, files
// that are never replaced or left half-written, and both ways of fetching an image.
#include "backend/blockingread.h"
#include "client/community/consolecapture.h"
#include "community/feedloader.h"
#include "device/photoalbumsaver.h"
#include "limits/limits.h"
#include "picturesfolder.h"
#include "support/backendonvirtualtime.h"
#include "tests.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTest>
#include <QThreadPool>
#include <algorithm>
#include <csignal>
#include <qcoro/qcorotask.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace orvanel;
using namespace orvanel::test;

namespace {

// The photo used by most cases; saved files are compared with these bytes exactly.
const QByteArray kPng = encodedImage("PNG", Qt::red);

// Whether the saver says the photo reached the library.
bool saveAndWait(const PhotoAlbumSaver& saver, const QByteArray& bytes, const QString& album) {
    // saveImage returns a future, and result() blocks until the save has ended.
    return saver.saveImage(*LibraryImage::fromBytes(bytes), album).result();
}

// The probe closes when it goes out of scope on return, so the port had a listener a moment ago
// and now has none.
quint16 closedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

// The cases run in order against one library, and each save must add exactly one new file. The
// repeated "Walls" checks that an existing album is reused rather than made again.
void PhotoAlbumSaverTest::savesIntoTheLibraryOrAnAlbum() {
    const struct {
        QString album;
        QString folder; // where the photo lands, relative to the library
        QString line;
    } cases[] = {
        {"", "", "Image successfully saved."},
        {"   ", "", "Image successfully saved."}, // blank: no album, never an invisible folder
        {"Walls", "Walls", "Image successfully saved to album."},
        {"Walls", "Walls", "Image successfully saved to album."}, // found, not created twice
        {"walls", "walls", "Image successfully saved to album."}, // titles compare exactly
        {"Über Wände", "Über Wände", "Image successfully saved to album."},
    };
    PicturesFolder pictures;
    const PhotoAlbumSaver saver;
    QStringList expectedFolders;
    for (const auto& c : cases) {
        // A capture per case, so the lines compared are only those of this save.
        ConsoleCapture console("orvanel.device");
        const QStringList before = pictures.files();
        QVERIFY(saveAndWait(saver, kPng, c.album));
        QCOMPARE(console.lines(), QStringList{c.line});
        QStringList added = pictures.files();
        // removeOne takes away one match at a time, so the remainder is exactly the file this save
        // added.
        for (const QString& old : before)
            added.removeOne(old);
        QCOMPARE(added.size(), 1);
        // A file saved into the library itself has the relative path ".".
        QCOMPARE(QFileInfo(added.first()).path(), c.folder.isEmpty() ? QString(".") : c.folder);
        // The file must be a .png and not a hidden file.
        QVERIFY2(added.first().endsWith(".png") && !QFileInfo(added.first()).fileName().startsWith('.'),
                 qPrintable(added.first()));
        QCOMPARE(pictures.read(added.first()), kPng);
    }
    // Three albums: the blank titles made none, and the second "Walls" made no second album.
    QCOMPARE(PhotoLibrary(pictures.root()).albumTitles(), (QStringList{"Walls", "walls", "Über Wände"}));
    // Six saves, six files.
    QCOMPARE(pictures.files().size(), 6);

    // The real format decides the extension, and the bytes are kept as they came.
    const QByteArray jpeg = encodedImage("JPEG", Qt::blue);
    saveAndWait(saver, jpeg, "Walls");
    // Only the JPEG matches ".jpg"; the six PNG files do not.
    QStringList jpegs = pictures.files().filter(".jpg");
    QCOMPARE(jpegs.size(), 1);
    QCOMPARE(pictures.read(jpegs.first()), jpeg);
}

// Each unsafe title is refused with exactly one error line. Nothing is written into the library,
// nothing appears beside it, and no album is made.
void PhotoAlbumSaverTest::unsafeAlbumTitlesNeverLeaveTheLibrary() {
    PicturesFolder pictures;
    const PhotoAlbumSaver saver;
    for (const QString& title : QStringList{"../x", "a/b", ".", "..", "../../escaped", "/abs"}) {
        ConsoleCapture console("orvanel.device");
        QVERIFY(!saveAndWait(saver, kPng, title));
        QCOMPARE(console.lines().size(), 1);
        QVERIFY2(console.lines().first().startsWith("Error creating album: "),
                 qPrintable(console.lines().first()));
        QCOMPARE(pictures.files(), QStringList());
        // Hidden entries are listed too, so a title that escaped the library could not hide a
        // folder next to "Pictures".
        QCOMPARE(QDir(pictures.parent()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{"Pictures"});
        QCOMPARE(PhotoLibrary(pictures.root()).albumTitles(), QStringList());
    }
}

void PhotoAlbumSaverTest::refusedAccessWhenTheLibraryCannotBeMade() {
    PicturesFolder pictures;
    // A library that cannot be made: its parent is a file.
    QFile blocker(pictures.parent() + "/file");
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const PhotoLibrary impossible(pictures.parent() + "/file/Pictures");
    // The library itself reports the denial before any saver is tried.
    QCOMPARE(impossible.requestAuthorization(), PhotoLibrary::Authorization::denied);
    for (auto refusal : {PhotoAlbumSaver::AccessRefusal::reported, PhotoAlbumSaver::AccessRefusal::silent}) {
        ConsoleCapture console("orvanel.device");
        // Both refusal modes fail the save; only reported logs a line.
        QVERIFY(!saveAndWait(PhotoAlbumSaver(refusal, impossible), kPng, "Walls"));
        QCOMPARE(console.lines(), refusal == PhotoAlbumSaver::AccessRefusal::reported
                                      ? QStringList{"Photo library access denied."}
                                      : QStringList());
    }
}

void PhotoAlbumSaverTest::refusedAccessOfAReadOnlyFolder() {
    PicturesFolder pictures;
    QVERIFY(QDir().mkpath(pictures.root()));
    // Owner read and execute only: the folder can be listed but not written to.
    QFile::setPermissions(pictures.root(), QFile::ReadOwner | QFile::ExeOwner);
    // Restoring write access lets the temporary folder be removed afterwards; the guard is
    // declared before QSKIP so it runs on a skip too.
    const auto restore = qScopeGuard([&] {
        QFile::setPermissions(pictures.root(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    // Root is not stopped by permission bits, so the test cannot show a refusal there.
    if (QFileInfo(pictures.root()).isWritable())
        QSKIP("running as root: permission bits do not make a folder read-only");
    ConsoleCapture console("orvanel.device");
    saveAndWait(PhotoAlbumSaver(PhotoAlbumSaver::AccessRefusal::reported), kPng, {});
    QCOMPARE(console.lines(), QStringList{"Photo library access denied."});
    QCOMPARE(pictures.files(), QStringList());
}

void PhotoAlbumSaverTest::neverReplacesAnotherFile() {
    PicturesFolder pictures;
    QVERIFY(QDir().mkpath(pictures.root()));
    // Occupy every name the next seconds could produce first, with other contents.
    const QDateTime now = QDateTime::currentDateTime();
    QStringList occupied;
    for (int second = 0; second < 3; ++second)
        for (const QString& suffix : {QString(), QString(" (2)")}) {
            const QString name =
                "Orvanel " + now.addSecs(second).toString("yyyy-MM-dd 'at' HH.mm.ss") + suffix + ".png";
            QFile file(QDir(pictures.root()).filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("someone else's photo");
            occupied.append(name);
        }
    const PhotoAlbumSaver saver;
    // Three saves must produce three new files while leaving every occupied name untouched.
    for (int i = 0; i < 3; ++i)
        saveAndWait(saver, kPng, {});
    for (const QString& name : occupied)
        QCOMPARE(pictures.read(name), QByteArray("someone else's photo"));
    QStringList added = pictures.files();
    for (const QString& name : occupied)
        added.removeOne(name);
    QCOMPARE(added.size(), 3);
    for (const QString& name : added)
        QCOMPARE(pictures.read(name), kPng);
}

void PhotoAlbumSaverTest::fullDiskLeavesNoPartialFile() {
    PicturesFolder pictures;
    // Random pixels keep the PNG from compressing, so it stays well over the 4 KiB limit.
    QImage noise(256, 256, QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, QRandomGenerator::global()->generate());
    QByteArray large;
    QBuffer buffer(&large);
    buffer.open(QIODevice::WriteOnly);
    noise.save(&buffer, "PNG");
    QVERIFY(large.size() > 64 * 1024);

    // A file-size limit makes every write past 4 KiB fail as a full disk would.
    rlimit original{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &original), 0);
    // Writing past the limit raises SIGXFSZ, which by default ends the process. Ignoring it makes
    // the write fail with an error instead.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tight = original;
    tight.rlim_cur = 4096;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &tight), 0);
    ConsoleCapture console("orvanel.device");
    const bool saved = saveAndWait(PhotoAlbumSaver(), large, "Walls");
    // The limit and the handler are restored before any assertion, since a failed QVERIFY returns
    // early and would leave them in place.
    setrlimit(RLIMIT_FSIZE, &original);
    std::signal(SIGXFSZ, previousHandler);

    QVERIFY(!saved);
    QCOMPARE(console.lines().size(), 1);
    QVERIFY2(console.lines().first().startsWith("Error saving image: "), qPrintable(console.lines().first()));
    // After the failed write, no file is left in the library.
    QCOMPARE(pictures.files(), QStringList());
}

// With dataTask every outcome logs exactly one line. A 404 body that happens to be a PNG is still
// saved, because the status is not examined.
void PhotoAlbumSaverTest::fetchesByDataTask() {
    PicturesFolder pictures;
    FakeBackend fake;
    fake.setFallback("/w.png", [](const RecordedRequest&) { return ScriptedResponse{200, kPng, {}, false}; });
    fake.setFallback("/gone.png", [](const RecordedRequest&) {
        return ScriptedResponse{404, kPng, {}, false};
    });
    fake.setFallback("/page", [](const RecordedRequest&) { return ScriptedResponse::text(200, "<html>"); });
    const QString base = fake.baseUrl().toString();
    const struct {
        QString address;
        QString line;
        int files; // photos in the library afterwards
    } cases[] = {
        {base + "/w.png", "Image successfully saved.", 1},
        {base + "/gone.png", "Image successfully saved.", 2}, // the status is not examined
        {"http://[bad", "Invalid URL", 2},
        {QString("http://127.0.0.1:%1/w.png").arg(closedPort()), "Failed to load image data: ", 2},
        {base + "/page", "Unable to create UIImage from data", 2},
    };
    const PhotoAlbumSaver saver(PhotoAlbumSaver::AccessRefusal::reported);
    for (const auto& c : cases) {
        ConsoleCapture console("orvanel.device");
        const int before = pictures.files().size();
        QFuture<bool> saved = saver.saveImageFromURL(c.address, {}, PhotoAlbumSaver::Fetch::dataTask);
        QTRY_VERIFY(saved.isFinished());
        // The save reports success exactly when the case expects a new file.
        QCOMPARE(saved.result(), c.files > before);
        QCOMPARE(console.lines().size(), 1);
        QVERIFY2(console.lines().first().startsWith(c.line), qPrintable(console.lines().first()));
        QCOMPARE(pictures.files().size(), c.files);
    }
    // The fetch is a plain GET with no cache-control header.
    const RecordedRequest sent = fake.requestsTo("/w.png").first();
    QCOMPARE(sent.method, QByteArray("GET"));
    QVERIFY(!sent.headers.contains("cache-control"));
}

// With blockingRead, every failure before the save is silent. Only the successful save logs a
// line, and it lands in the Walls album.
void PhotoAlbumSaverTest::fetchesByBlockingRead() {
    PicturesFolder pictures;
    FakeBackend fake;
    fake.setFallback("/w.png", [](const RecordedRequest&) { return ScriptedResponse{200, kPng, {}, false}; });
    fake.setFallback("/page", [](const RecordedRequest&) { return ScriptedResponse::text(200, "<html>"); });
    const QString base = fake.baseUrl().toString();
    const PhotoAlbumSaver saver;
    for (const QString& address :
         {base + "/page", QString("http://[bad"), QString("http://127.0.0.1:%1/w.png").arg(closedPort())}) {
        ConsoleCapture console("orvanel.device");
        QFuture<bool> saved = saver.saveImageFromURL(address, "Walls", PhotoAlbumSaver::Fetch::blockingRead);
        QTRY_VERIFY(saved.isFinished());
        QVERIFY(!saved.result());
        QCOMPARE(console.lines(), QStringList()); // every failure before the save is silent
    }
    QCOMPARE(pictures.files(), QStringList());
    ConsoleCapture console("orvanel.device");
    QFuture<bool> saved =
        saver.saveImageFromURL(base + "/w.png", "Walls", PhotoAlbumSaver::Fetch::blockingRead);
    QTRY_VERIFY(saved.isFinished());
    QVERIFY(saved.result());
    QCOMPARE(console.lines(), QStringList{"Image successfully saved to album."});
    QCOMPARE(pictures.files().size(), 1);
    QVERIFY(pictures.files().first().startsWith("Walls/"));
}

// Saves whose downloads stall (more of them than the global pool has threads) wait on the blocking-read
// pool; the feed's load, which decodes on the global pool, finishes meanwhile.
void PhotoAlbumSaverTest::stalledDownloadsLeaveTheFeedsWorkFree() {
    PicturesFolder pictures;
    BackendOnVirtualTime backend;
    backend.fake.setFallback("/w.png", [](const RecordedRequest&) { return ScriptedResponse::held(); });
    backend.fake.setFallback("/api/images", [](const RecordedRequest&) {
        return ScriptedResponse::json(200, R"([{"url":"https://w/a.png","votes":1}])");
    });
    const PhotoAlbumSaver saver;
    QList<QFuture<bool>> saves;
    // One more save than the global pool has threads; if the downloads ran there, they would
    // occupy every global thread.
    for (int i = 0; i <= QThreadPool::globalInstance()->maxThreadCount(); ++i)
        saves << saver.saveImageFromURL(backend.address("/w.png"), {}, PhotoAlbumSaver::Fetch::blockingRead);
    // Only kBlockingReadThreads downloads reach the server at once; the other saves wait in the
    // blocking-read pool's queue.
    QTRY_COMPARE(backend.fake.requestsTo("/w.png").size(), limits::kBlockingReadThreads);

    // The outer optional records that the callback ran; the inner one is the loader's result.
    std::optional<std::optional<FeedLoad>> load;
    QObject context;
    QCoro::connect(loadImages(), &context, [&load](std::optional<FeedLoad> loaded) { load = loaded; });
    QTRY_VERIFY(load.has_value());
    QVERIFY(load->has_value());
    QCOMPARE((*load)->images.size(), 1);
    // The feed loaded while every save was still waiting on its download.
    QVERIFY(
        std::none_of(saves.cbegin(), saves.cend(), [](const QFuture<bool>& s) { return s.isFinished(); }));

    // Each drop ends the downloads in flight; the queued ones then start and are dropped in turn.
    QTRY_VERIFY(
        (backend.fake.dropHeldConnections(),
         std::all_of(saves.cbegin(), saves.cend(), [](const QFuture<bool>& s) { return s.isFinished(); })));
    // After each held download is dropped, the save ends without saving.
    for (const QFuture<bool>& save : saves)
        QVERIFY(!save.result());
    // Waiting for the pool ensures no blocking read is still running when the library is checked.
    blockingReadPool().waitForDone();
    QCOMPARE(pictures.files(), QStringList());
}
