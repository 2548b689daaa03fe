// First start to upload, end to end: the real app window against a real orvanel-server.
#include "appdriver.h"
#include "backend/backend.h"
#include "platform/preferencestore.h"

#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QSettings>
#include <QTest>

using namespace orvanel;
using namespace orvanel::test;

namespace {
QJsonArray feed(const ServerProcess& server) {
    return QJsonDocument::fromJson(server.get(QStringLiteral("/api/images"))).array();
}

int feedSize(const ServerProcess& server) {
    return feed(server).size();
}

qint64 votesOf(const ServerProcess& server, const QString& url) {
    for (const QJsonValue& record : feed(server))
        if (record[QStringLiteral("url")].toString() == url)
            return record[QStringLiteral("votes")].toInteger();
    return -1;
}

// The feed's urls as the server lists them, newest first.
QStringList feedUrls(const ServerProcess& server) {
    QStringList urls;
    for (const QJsonValue& record : feed(server))
        urls << record[QStringLiteral("url")].toString();
    return urls;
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
        QVERIFY(app.runUntil([&] { return app.isShown("generatingView"); }, 3000));
        QVERIFY(app.runUntil([&] { return app.isShown("resultCard0"); }));

        QVERIFY(app.tap("uploadButton"));
        QVERIFY(app.runUntil([&] { return app.isShown("uploadedToast"); }, 3000));
        QVERIFY(!app.item("uploadButton")->isEnabled());
        QVERIFY(app.runUntil([&] { return feedSize(server) == feedBefore + 1; }, 60'000));

        QVERIFY(app.tap("saveButton"));
        QVERIFY(app.runUntil([&] { return app.isShown("savedToast"); }, 3000));
        QVERIFY(app.runUntil([&] { return !filesUnder(photos.path()).isEmpty(); }, 60'000));
        QCOMPARE(filesUnder(photos.path()).size(), 1);

        backend::overrideBaseUrl(QUrl());
    }

    void feedUpvoteSortSaveAndPopular() {
        QTemporaryDir settings, photos;
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
        PreferenceStore::instance().reloadForTesting();
        PreferenceStore::instance().setHasShownWelcome(true);
        qputenv("ORVANEL_PHOTOS_DIR", photos.path().toUtf8());
        // Pages of two, so three wallpapers make a second popular page.
        ServerProcess server;
        QVERIFY(server.start(QStringLiteral(ORVANEL_SERVER_EXECUTABLE), 3, {"--popular-page-size", "2"}));
        backend::overrideBaseUrl(server.baseUrl());
        const QStringList newestFirst = feedUrls(server);
        QCOMPARE(newestFirst.size(), 3);

        AppSession app;
        QVERIFY(app.load());
        app.runFor(5000);
        app.settle(1800);
        QVERIFY(app.isShown("feedScreen"));
        QObject* screen = app.item("feed")->property("screen").value<QObject*>();
        QVERIFY(app.runUntil([&] { return app.isShown("wallpaper"); }, 30'000));
        QCOMPARE(screen->property("currentURL").toString(), newestFirst.first());
        QCOMPARE(app.item("feedTitle")->property("text").toString(), QString("Latest"));

        const QString upvoted = newestFirst.first();
        const qint64 votesBefore = votesOf(server, upvoted);
        QVERIFY(app.tap("upvoteButton"));
        QCOMPARE(screen->property("currentVotes").toLongLong(), votesBefore + 1);
        QVERIFY(app.runUntil([&] { return votesOf(server, upvoted) == votesBefore + 1; }, 10'000));
        QVERIFY(app.runUntil([&] { return app.isShown("upvoteToast"); }, 3000));
        QVERIFY(!app.item("upvoteButton")->isEnabled());

        QVERIFY(app.tap("feedTitle"));
        QVERIFY(app.runUntil([&] { return app.isShown("sortOldest"); }, 3000));
        app.settle(300);
        QVERIFY(app.tap("sortOldest"));
        QVERIFY(app.runUntil([&] { return screen->property("currentURL").toString() == newestFirst.last(); },
                             3000));
        QCOMPARE(app.item("feedTitle")->property("text").toString(), QString("Oldest"));

        QVERIFY(app.runUntil([&] { return app.isShown("saveButton"); }, 3000));
        QVERIFY(app.tap("saveButton"));
        QVERIFY(app.runUntil([&] { return app.isShown("savedToast"); }, 3000));
        QVERIFY(app.runUntil([&] { return filesUnder(photos.path()).size() == 1; }, 30'000));

        QVERIFY(app.tap("popularButton"));
        QVERIFY(app.runUntil([&] { return app.isShown("cell1"); }, 30'000));
        QVERIFY(!app.isShown("cell2"));
        app.settle(600); // the push transition moves the button until it ends
        QVERIFY(app.tap("loadMoreButton"));
        QVERIFY(app.runUntil([&] { return app.isShown("cell2"); }, 30'000));

        QVERIFY(app.tap("cell0"));
        QVERIFY(app.runUntil([&] { return app.isShown("fullScreenSaveButton"); }, 3000));
        QVERIFY(app.tap("fullScreenSaveButton"));
        QVERIFY(app.runUntil([&] { return app.isShown("popularSavedToast"); }, 30'000));
        QVERIFY(app.runUntil([&] { return filesUnder(photos.path()).size() == 2; }, 30'000));
        QVERIFY(app.tap("closeButton"));
        QVERIFY(app.runUntil([&] { return !app.isShown("fullScreenSaveButton"); }, 3000));

        backend::overrideBaseUrl(QUrl());
    }
};

QTEST_MAIN(AppFlowTest)
#include "tst_appflow.moc"
