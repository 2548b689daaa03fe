// First start to upload, end to end: the real app window against a real orvanel-server.
#include "appdriver.h"

#include "backend/backend.h"

#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQuickItem>
#include <QSettings>
#include <QTest>

using namespace orvanel;
using namespace orvanel::test;

namespace {
int feedSize(const ServerProcess& server) {
    return QJsonDocument::fromJson(server.get(QStringLiteral("/api/images"))).array().size();
}

QStringList filesUnder(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}
} // namespace

class AppFlowTest : public QObject {
    Q_OBJECT

private slots:
    void firstStartThroughGenerateSaveAndUpload() {
        QTemporaryDir settings, photos;
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
        qputenv("ORVANEL_PHOTOS_DIR", photos.path().toUtf8());
        ServerProcess server;
        QVERIFY(server.start(QStringLiteral(ORVANEL_SERVER_EXECUTABLE), 2));
        backend::overrideBaseUrl(server.baseUrl());
        const int feedBefore = feedSize(server);
        QCOMPARE(feedBefore, 2);

        AppSession app;
        QVERIFY(app.load());
        QVERIFY(app.isShown("launchScreen"));
        QVERIFY(!app.isShown("welcome"));
        app.runFor(4900);
        QVERIFY(app.isShown("launchScreen"));
        app.runFor(200);
        app.settle(1800); // the 1.5-second cross-fade plays in real time
        QVERIFY(!app.isShown("launchScreen"));
        QVERIFY(app.isShown("welcome"));

        for (int page = 0; page < 4; ++page) {
            QVERIFY(app.tap("nextButton"));
            app.settle(500);
        }
        QVERIFY(app.runUntil([&] { return app.isShown("feedScreen"); }, 3000));
        QVERIFY(!app.isShown("welcome"));

        QVERIFY(app.tap("createButton"));
        QVERIFY(app.runUntil([&] { return app.isShown("generateButton"); }, 3000));
        app.settle(500);
        QVERIFY(app.tap("generateButton"));
        QVERIFY(app.isShown("generatingView"));
        QVERIFY(app.runUntil([&] { return app.isShown("resultCard0"); }));

        QVERIFY(app.tap("uploadButton"));
        QVERIFY(app.isShown("uploadedToast"));
        QVERIFY(!app.item("uploadButton")->isEnabled());
        QVERIFY(app.runUntil([&] { return feedSize(server) == feedBefore + 1; }, 60'000));

        QVERIFY(app.tap("saveButton"));
        QVERIFY(app.isShown("savedToast"));
        QVERIFY(app.runUntil([&] { return !filesUnder(photos.path()).isEmpty(); }, 60'000));
        QCOMPARE(filesUnder(photos.path()).size(), 1);

        backend::overrideBaseUrl(QUrl());
    }
};

QTEST_MAIN(AppFlowTest)
#include "tst_appflow.moc"
