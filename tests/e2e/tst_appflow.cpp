// First start to upload, end to end: the real app window against a real orvanel-server.
#include "appdriver.h"
#include "backend/backend.h"
#include "platform/preferencestore.h"
#include "support/objectsearch.h"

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
// On a failed GET the body is empty, so fromJson gives a null document and array() an empty one,
// and the feed then counts as zero records.
QJsonArray feed(const ServerProcess& server) {
    return QJsonDocument::fromJson(server.get(QStringLiteral("/api/images"))).array();
}

int feedSize(const ServerProcess& server) {
    return feed(server).size();
}

// Returns -1 when the url is not in the feed, so a missing record differs from one with zero
// votes.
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

// The walk is recursive, so a picture saved into a subfolder of the photos folder still counts.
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
    // A fresh settings folder means a first start, so the launch screen leads to the onboarding
    // rather than to the feed.
    void firstStartThroughGenerateSaveAndUpload() {
        QTemporaryDir settings, photos;
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
        qputenv("ORVANEL_PHOTOS_DIR", photos.path().toUtf8());
        ServerProcess server;
        QVERIFY(server.start(QStringLiteral(ORVANEL_SERVER_EXECUTABLE), 2));
        backend::overrideBaseUrl(server.baseUrl());
        const int feedBefore = feedSize(server);
        // The server was seeded with two wallpapers; the upload below must make it three.
        QCOMPARE(feedBefore, 2);

        AppSession app;
        QVERIFY(app.load());
        QVERIFY(app.isShown("launchScreen"));
        QVERIFY(!app.isShown("welcome"));
        // At 4900 virtual ms the launch screen is still up; 200 ms more passes its end, and the
        // cross-fade away from it runs in real time, hence waitFor rather than runFor.
        app.runFor(4900);
        QVERIFY(app.isShown("launchScreen"));
        app.runFor(200);
        QVERIFY(app.waitFor([&] { return !app.isShown("launchScreen"); })); // the cross-fade, in real time
        QVERIFY(app.isShown("welcome"));

        // The Welcome object behind the item, whose properties show which page the taps reached.
        QObject* welcome = findByClass(app.item("welcome"), "orvanel::Welcome");
        QVERIFY(welcome);
        // After the n-th tap selectedTab reads n. The fourth tap, below, starts the progress
        // instead of opening a new page.
        for (int page = 1; page < 4; ++page) {
            QVERIFY(app.tap("nextButton"));
            QCOMPARE(welcome->property("selectedTab").toInt(), page);
        }
        QVERIFY(app.tap("nextButton"));
        QVERIFY(welcome->property("showProgress").toBool());
        // The onboarding hands over to the feed within 3 virtual seconds.
        QVERIFY(app.runUntil([&] { return app.isShown("feedScreen"); }, 3000));
        QVERIFY(!app.isShown("welcome"));

        QVERIFY(app.tap("createButton"));
        // The create screen is pushed onto the navigation stack above the feed, so depth is
        // already 2 when the tap returns.
        QCOMPARE(app.item("navigation")->property("depth").toInt(), 2);
        QVERIFY(app.runUntil([&] { return app.isShown("generateButton"); }, 3000));
        QObject* create = app.item("createScreen")->property("view").value<QObject*>();
        QVERIFY(create);
        QVERIFY(app.tap("generateButton"));
        // The tap itself sets this, before any virtual time passes.
        QVERIFY(create->property("isGenerating").toBool());
        QVERIFY(app.runUntil([&] { return app.isShown("generatingView"); }, 3000));
        QVERIFY(app.runUntil([&] { return app.isShown("resultCard0"); }));

        // Both flags are set during the tap; the toast follows within 3 virtual seconds, and the
        // button is disabled after that.
        QVERIFY(app.tap("uploadButton"));
        QVERIFY(create->property("hasUploaded").toBool());
        QVERIFY(create->property("showUploadAlert").toBool());
        QVERIFY(app.runUntil([&] { return app.isShown("uploadedToast"); }, 3000));
        QVERIFY(!app.item("uploadButton")->isEnabled());
        // Only the server's own listing proves the upload arrived: one more record than the two
        // that were seeded.
        QVERIFY(app.runUntil([&] { return feedSize(server) == feedBefore + 1; }, 60'000));

        QVERIFY(app.tap("saveButton"));
        QVERIFY(create->property("showDownloadAlert").toBool());
        QVERIFY(app.runUntil([&] { return app.isShown("savedToast"); }, 3000));
        // Exactly one file: the save of the generated picture lands once in the temporary photos
        // folder.
        QVERIFY(app.runUntil([&] { return !filesUnder(photos.path()).isEmpty(); }, 60'000));
        QCOMPARE(filesUnder(photos.path()).size(), 1);

        // Clears the override before the server goes out of scope, so a later test does not start
        // with it.
        backend::overrideBaseUrl(QUrl());
    }

    void feedUpvoteSortSaveAndPopular() {
        QTemporaryDir settings, photos;
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
        // The store is first reloaded from the new settings folder, so the welcome flag set next
        // is stored there and this start skips the onboarding.
        PreferenceStore::instance().reloadForTesting();
        PreferenceStore::instance().setHasShownWelcome(true);
        qputenv("ORVANEL_PHOTOS_DIR", photos.path().toUtf8());
        // Pages of two, so three wallpapers make a second popular page.
        ServerProcess server;
        // With three wallpapers and pages of two, the popular grid first shows cell0 and cell1;
        // cell2 needs the second page.
        QVERIFY(server.start(QStringLiteral(ORVANEL_SERVER_EXECUTABLE), 3, {"--popular-page-size", "2"}));
        backend::overrideBaseUrl(server.baseUrl());
        const QStringList newestFirst = feedUrls(server);
        QCOMPARE(newestFirst.size(), 3);

        AppSession app;
        QVERIFY(app.load());
        app.runFor(5000);
        QVERIFY(app.waitFor([&] { return !app.isShown("launchScreen"); }));
        QVERIFY(app.isShown("feedScreen"));
        QObject* screen = app.item("feed")->property("screen").value<QObject*>();
        QVERIFY(app.runUntil([&] { return app.isShown("wallpaper"); }, 30'000));
        QCOMPARE(screen->property("currentURL").toString(), newestFirst.first());
        QCOMPARE(app.item("feedTitle")->property("text").toString(), QString("Latest"));

        const QString upvoted = newestFirst.first();
        const qint64 votesBefore = votesOf(server, upvoted);
        QVERIFY(app.tap("upvoteButton"));
        // The app raises its own count during the tap; the server's count catches up later, within
        // 10 virtual seconds.
        QCOMPARE(screen->property("currentVotes").toLongLong(), votesBefore + 1);
        QVERIFY(app.runUntil([&] { return votesOf(server, upvoted) == votesBefore + 1; }, 10'000));
        QVERIFY(app.runUntil([&] { return app.isShown("upvoteToast"); }, 3000));
        QVERIFY(!app.item("upvoteButton")->isEnabled());

        QVERIFY(app.tap("feedTitle"));
        QVERIFY(app.runUntil([&] { return app.isShown("sortOldest"); }, 3000));
        QVERIFY(app.tap("sortOldest"));
        // Sorting oldest first makes the last url of the server's newest-first list the current
        // one, before any time passes.
        QCOMPARE(screen->property("currentURL").toString(), newestFirst.last());
        QCOMPARE(app.item("feedTitle")->property("text").toString(), QString("Oldest"));

        QVERIFY(app.tap("saveButton"));
        QVERIFY(screen->property("showSavedAlert").toBool());
        QVERIFY(app.runUntil([&] { return app.isShown("savedToast"); }, 3000));
        QVERIFY(app.runUntil([&] { return filesUnder(photos.path()).size() == 1; }, 30'000));

        QVERIFY(app.tap("popularButton"));
        QCOMPARE(app.item("navigation")->property("depth").toInt(), 2);
        QVERIFY(app.runUntil([&] { return app.isShown("cell1"); }, 30'000));
        // The first page stops at two cells.
        QVERIFY(!app.isShown("cell2"));
        QObject* popular = app.item("popularScreen")->property("popular").value<QObject*>();
        QVERIFY(popular);
        QCOMPARE(popular->property("currentPage").toInt(), 2);
        QVERIFY(app.tap("loadMoreButton"));
        // The tap sets isLoading before any time passes; the third cell arrives with the second
        // page.
        QVERIFY(popular->property("isLoading").toBool());
        QVERIFY(app.runUntil([&] { return app.isShown("cell2"); }, 30'000));

        QVERIFY(app.tap("cell0"));
        QVERIFY(!popular->property("selectedImage").isNull());
        QVERIFY(app.runUntil([&] { return app.isShown("fullScreenSaveButton"); }, 3000));
        QVERIFY(app.tap("fullScreenSaveButton"));
        QVERIFY(app.runUntil([&] { return app.isShown("popularSavedToast"); }, 30'000));
        // Two files: the one saved from the feed and the one saved from the full-screen view.
        QVERIFY(app.runUntil([&] { return filesUnder(photos.path()).size() == 2; }, 30'000));
        QVERIFY(app.tap("closeButton"));
        // Closing clears the selected image at once; the full-screen view then leaves within 3
        // virtual seconds.
        QVERIFY(popular->property("selectedImage").isNull());
        QVERIFY(app.runUntil([&] { return !app.isShown("fullScreenSaveButton"); }, 3000));

        backend::overrideBaseUrl(QUrl());
    }
};

QTEST_MAIN(AppFlowTest)
#include "tst_appflow.moc"
