// `orvanel daily`'s run against the fake backend with a stand-in gsettings: which wallpaper each
// source picks, that it lands in the album and on the desktop, what the state file remembers, and
// offline against other failures.
#include "device/dailywallpaper.h"
#include "picturesfolder.h"
#include "standins.h"
#include "support/backendonvirtualtime.h"
#include "tests.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTest>

using namespace orvanel;
using namespace orvanel::test;

namespace {

QString idOf(int index) {
    return QString("%1").arg(index, 32, 16, QChar('0'));
}

// Wallpapers 0..count-1 in the community, each a distinct picture at any size the server is asked for.
struct Community : BackendOnVirtualTime {
    explicit Community(int count) {
        QJsonArray records;
        for (int i = 0; i < count; ++i) {
            records.append(QJsonObject{{"url", address("/images/" + idOf(i) + ".jpg")},
                                       {"votes", 100 - i}, // the popular order: 0 first
                                       {"createdAt", 1000 + (i * 7) % count}});
            fake.setFallback("/images/" + idOf(i) + "/1920x1080.jpg", [i](const RecordedRequest&) {
                return ScriptedResponse{200, encodedImage("JPEG", QColor(i * 40, 90, 10)), {}, false};
            });
        }
        fake.setFallback("/api/popular", [records](const RecordedRequest& request) {
            const int page = request.query.queryItemValue("page").toInt();
            return ScriptedResponse::json(200, QJsonDocument(page == 1 ? records : QJsonArray()).toJson());
        });
        fake.setFallback("/api/images", [records](const RecordedRequest&) {
            return ScriptedResponse::json(200, QJsonDocument(records).toJson());
        });
    }
};

struct DailySetting {
    PicturesFolder pictures;
    StandInTools tools;
    QTemporaryDir data;
    DailySetting() {
        tools.add("gsettings");
        qputenv("XDG_DATA_HOME", data.path().toLocal8Bit()); // where the set pictures are kept
    }
    ~DailySetting() { qunsetenv("XDG_DATA_HOME"); }

    DailyRequest request(DailySource source) const {
        DailyRequest request;
        request.source = source;
        request.albumName = "Orvanel Daily";
        request.screen = QSize(1920, 1080);
        request.environment = tools.environment({{"XDG_CURRENT_DESKTOP", "GNOME"}});
        request.statePath = QDir(data.path()).filePath("daily.json");
        return request;
    }
    // The picture each gsettings call set as picture-uri, in order.
    QStringList setPictures() const {
        QStringList set;
        for (const QString& call : tools.calls())
            if (call.contains("[picture-uri] "))
                set.append(call.section("[picture-uri] [", 1).chopped(1));
        return set;
    }
};

} // namespace

void DailyWallpaperTest::popularTakesTheMostUpvotedNotUsedBefore() {
    Community community(2);
    DailySetting setting;
    const QString addresses[] = {community.address("/images/" + idOf(0) + ".jpg"),
                                 community.address("/images/" + idOf(1) + ".jpg")};
    // Two wallpapers: the first, the second, then (every one used) the first again.
    for (const QString& expected : {addresses[0], addresses[1], addresses[0]}) {
        const DailyOutcome outcome = QCoro::waitFor(runDaily(setting.request(DailySource::popular)));
        QCOMPARE(outcome.outcome, DailyOutcome::Outcome::set);
        const DailyState state = DailyState::load(setting.request(DailySource::popular).statePath);
        QCOMPARE(state.address, expected);
        QCOMPARE(state.day, QDate::currentDate().toString(Qt::ISODate));
        QVERIFY(QFileInfo::exists(state.picture));
        QCOMPARE(setting.setPictures().constLast(), QUrl::fromLocalFile(state.picture).toString());
    }
    QCOMPARE(DailyState::load(setting.request(DailySource::popular).statePath).used,
             QStringList{addresses[0]});
    // Each day's picture went into the album, fetched at the screen's size.
    const QStringList saved = setting.pictures.files();
    QCOMPARE(saved.size(), 3);
    for (const QString& file : saved)
        QVERIFY2(file.startsWith("Orvanel Daily/"), qPrintable(file));
    QCOMPARE(setting.setPictures().size(), 3);
}

void DailyWallpaperTest::latestTakesTheNewest() {
    Community community(5); // createdAt 1000, 1002, 1004, 1001, 1003: the third is newest
    DailySetting setting;
    const DailyOutcome outcome = QCoro::waitFor(runDaily(setting.request(DailySource::latest)));
    QCOMPARE(outcome.outcome, DailyOutcome::Outcome::set);
    QCOMPARE(DailyState::load(setting.request(DailySource::latest).statePath).address,
             community.address("/images/" + idOf(2) + ".jpg"));
    QVERIFY(DailyState::load(setting.request(DailySource::latest).statePath).used.isEmpty());
}

void DailyWallpaperTest::offlineKeepsTodaysWallpaperOtherFailuresSayWhy() {
    DailySetting setting;
    {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const QUrl nobody(QString("http://127.0.0.1:%1").arg(closed.serverPort()));
        closed.close();
        backend::overrideBaseUrl(nobody);
        const DailyOutcome outcome = QCoro::waitFor(runDaily(setting.request(DailySource::popular)));
        backend::overrideBaseUrl(QUrl());
        QCOMPARE(outcome.outcome, DailyOutcome::Outcome::offline);
        QVERIFY2(outcome.message.startsWith("offline (") &&
                     outcome.message.endsWith("keeping today's wallpaper"),
                 qPrintable(outcome.message));
    }
    {
        Community empty(0);
        const DailyOutcome outcome = QCoro::waitFor(runDaily(setting.request(DailySource::latest)));
        QCOMPARE(outcome.outcome, DailyOutcome::Outcome::failed);
        QCOMPARE(outcome.message, QString("The community has no wallpapers yet"));
    }
    {
        Community broken(1);
        broken.fake.setFallback("/api/popular",
                                [](const RecordedRequest&) { return ScriptedResponse::json(500, "{}"); });
        const DailyOutcome outcome = QCoro::waitFor(runDaily(setting.request(DailySource::popular)));
        QCOMPARE(outcome.outcome, DailyOutcome::Outcome::failed);
        QVERIFY2(outcome.message.contains("answered 500"), qPrintable(outcome.message));
    }
    {
        Community community(1);
        StandInTools none; // a desktop whose tool is missing: saved, remembered, but not set
        DailyRequest request = setting.request(DailySource::popular);
        request.environment = none.environment({{"XDG_CURRENT_DESKTOP", "GNOME"}});
        const DailyOutcome outcome = QCoro::waitFor(runDaily(request));
        QCOMPARE(outcome.outcome, DailyOutcome::Outcome::failed);
        QVERIFY2(outcome.message.contains("gsettings is not installed"), qPrintable(outcome.message));
        QCOMPARE(setting.pictures.files().size(), 1);
    }
    QVERIFY(setting.tools.calls().isEmpty());
}
