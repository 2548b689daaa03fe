// `orvanel daily`'s run against the fake backend with a stand-in gsettings: which wallpaper each
// source picks (a new design is generated as a job, polled in virtual time), that it lands in the
// album and on the desktop, what the state file remembers, and offline against other failures.
#include "device/dailywallpaper.h"
#include "limits/limits.h"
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
#include <optional>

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

// A generation service that draws one new design: the job is queued, then done at the first poll;
// the design is drawn at whatever size it is asked for.
struct Generator : BackendOnVirtualTime {
    const QString id = idOf(7);
    const QByteArray picture = encodedImage("JPEG", QColor(200, 30, 120), 16);
    Generator() {
        fake.setFallback("/api/create-images", [](const RecordedRequest&) {
            return ScriptedResponse::json(202, R"({"jobId":"j1","status":"queued","pollAfterMs":1000})");
        });
        fake.setFallback("/api/create-images-status", [this](const RecordedRequest&) {
            return ScriptedResponse::json(
                200, QJsonDocument(QJsonObject{{"jobId", "j1"},
                                               {"status", "succeeded"},
                                               {"images", QJsonArray{address("/images/" + id + ".jpg")}}})
                         .toJson());
        });
        fake.setFallback("/images/" + id + "/1920x1080.jpg", [this](const RecordedRequest&) {
            return ScriptedResponse{200, picture, {}, false};
        });
    }
};

QCoro::Task<void> record(QCoro::Task<DailyOutcome> run, std::optional<DailyOutcome>& outcome) {
    outcome = co_await std::move(run);
}

// Runs the daily to its end, moving the virtual clock on whenever it sleeps between polls of a job (a
// timer due sooner than any request's time-out, so no request is timed out). None when it hangs.
std::optional<DailyOutcome> runThroughPolls(ManualScheduler& scheduler, DailyRequest request) {
    std::optional<DailyOutcome> outcome;
    const QCoro::Task<void> running = record(runDaily(std::move(request)), outcome);
    const auto sleeping = [&] {
        const qint64 due = scheduler.nextDueInMs();
        return due >= 0 && due < limits::kRequestTimeout.count();
    };
    while (!outcome) {
        if (!QTest::qWaitFor([&] { return outcome || sleeping(); }, 60'000))
            return std::nullopt;
        if (!outcome)
            scheduler.advance(Milliseconds(scheduler.nextDueInMs()));
    }
    return outcome;
}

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

void DailyWallpaperTest::newDesignIsDrawnAtTheScreensSize() {
    Generator generator;
    DailySetting setting;
    const DailyRequest request = setting.request(DailySource::fresh);
    const std::optional<DailyOutcome> outcome = runThroughPolls(generator.scheduler, request);
    QVERIFY2(outcome, "the daily run did not end");
    QCOMPARE(outcome->outcome, DailyOutcome::Outcome::set);

    // One design of the Create screen's choices, fetched once at the screen's size.
    const QList<RecordedRequest> created = generator.fake.requestsTo("/api/create-images");
    QCOMPARE(created.size(), 1);
    QVERIFY2(!QJsonDocument::fromJson(created.constFirst().body)["prompt"].toString().isEmpty(),
             created.constFirst().body.constData());
    QCOMPARE(generator.fake.requestsTo("/api/create-images-status").size(), 1);
    QCOMPARE(generator.fake.requestsTo("/images/" + generator.id + "/1920x1080.jpg").size(), 1);

    const QStringList saved = setting.pictures.files();
    QCOMPARE(saved.size(), 1);
    QVERIFY2(saved.constFirst().startsWith("Orvanel Daily/"), qPrintable(saved.constFirst()));
    const DailyState state = DailyState::load(request.statePath);
    // The generation client marks the address with the time it got it (?_ts=).
    QCOMPARE(QUrl(state.address).adjusted(QUrl::RemoveQuery).toString(),
             generator.address("/images/" + generator.id + ".jpg"));
    QCOMPARE(state.day, QDate::currentDate().toString(Qt::ISODate));
    QVERIFY(state.used.isEmpty()); // only popular picks are kept from coming twice
    QFile kept(state.picture);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), generator.picture);
    QCOMPARE(setting.setPictures(), QStringList{QUrl::fromLocalFile(state.picture).toString()});
    QVERIFY2(outcome->message.contains(state.picture), qPrintable(outcome->message));
}

void DailyWallpaperTest::offlineKeepsTodaysWallpaperOtherFailuresSayWhy() {
    DailySetting setting;
    for (const DailySource source : {DailySource::popular, DailySource::fresh}) {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const QUrl nobody(QString("http://127.0.0.1:%1").arg(closed.serverPort()));
        closed.close();
        backend::overrideBaseUrl(nobody);
        const DailyOutcome outcome = QCoro::waitFor(runDaily(setting.request(source)));
        backend::overrideBaseUrl(QUrl());
        QCOMPARE(outcome.outcome, DailyOutcome::Outcome::offline);
        QVERIFY2(outcome.message.startsWith("offline (") &&
                     outcome.message.endsWith("keeping today's wallpaper"),
                 qPrintable(outcome.message));
    }
    {
        // The service answers but cannot draw: a failure with its reason, not offline.
        Generator busy;
        busy.fake.setFallback("/api/create-images", [](const RecordedRequest&) {
            return ScriptedResponse::json(503,
                                          R"({"error":"Busy","message":"The generation queue is full."})");
        });
        const std::optional<DailyOutcome> outcome =
            runThroughPolls(busy.scheduler, setting.request(DailySource::fresh));
        QVERIFY2(outcome, "the daily run did not end");
        QCOMPARE(outcome->outcome, DailyOutcome::Outcome::failed);
        QVERIFY2(outcome->message.contains("The generation queue is full."), qPrintable(outcome->message));
        QVERIFY(busy.fake.requestsTo("/images/" + busy.id + "/1920x1080.jpg").isEmpty());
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
