// The feed screen's state: ordering, the live vote refresh in virtual time, and upvotes.
#include "community/homeimageviewer.h"
#include "consolecapture.h"
#include "fixtures.h"
#include "limits/limits.h"
#include "platform/usagesignals.h"
#include "support/fakebackend.h"
#include "tests.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <qcoro/qcorotask.h>

using namespace orvanel;
using namespace orvanel::test;
using namespace std::chrono_literals;
using SortMode = HomeImageViewer::SortMode;

namespace {

// Builds a bare record for the list. A record without createdAt sorts as if its time were 0: it
// comes after 5 but before -1 in the latest order.
ImageData record(const QString& url, qint64 votes = 0, std::optional<double> createdAt = std::nullopt) {
    ImageData image;
    image.url = url;
    image.votes = votes;
    image.createdAt = createdAt;
    return image;
}

// Reads the count from the displayed list rather than the base list. It returns -1 for a url that
// is not shown, so a missing record cannot pass for a count of zero.
qint64 votesOf(const HomeImageViewer& viewer, const QString& url) {
    for (const ImageData& image : viewer.displayedImages())
        if (image.url == url)
            return image.votes;
    return -1;
}

// Builds a compact JSON array of url and votes objects in the shape the images endpoint answers
// with. Each pair gives one entry, and duplicates are kept in order.
QByteArray feedBody(const QList<std::pair<QString, qint64>>& votes) {
    QJsonArray array;
    for (const auto& [url, count] : votes)
        array.append(QJsonObject{{"url", url}, {"votes", count}});
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// Gives image i the time count - i, so index 0 is the newest and the latest order equals the load
// order. For example, count 5 gives times 5, 4, 3, 2, 1.
QList<ImageData> numbered(int count) {
    QList<ImageData> images;
    for (int i = 0; i < count; ++i)
        images.append(record(QString("https://w/%1.png").arg(i), 0, count - i));
    return images;
}

} // namespace

// Resets and reconfigures the usage signals so that UsageSignals::sent() holds only what the
// current case sends.
void FeedStateTest::init() {
    UsageSignals::resetForTesting();
    UsageSignals::configure(UsageSignals::kAppIdentifier);
}

// Traces the first case: times D 9, A 5, B 5 and C (none, so 0) give latest D, A, B, C. The equal
// A and B keep their load order. Oldest is the exact reverse, so B comes before A.
void FeedStateTest::baseOrderAndOldest() {
    const struct {
        QList<ImageData> loaded;
        QStringList latest;
        QStringList oldest;
    } cases[] = {
        {{record("A", 0, 5), record("C"), record("D", 0, 9), record("B", 0, 5)},
         {"D", "A", "B", "C"},
         {"C", "B", "A", "D"}},
        {{record("E", 0, -1), record("F")}, {"F", "E"}, {"E", "F"}},
        {{}, {}, {}},
    };
    for (const auto& c : cases) {
        HomeImageViewer viewer;
        viewer.setLoadedImages(c.loaded);
        // The base list is always stored newest first. A sort mode reorders only the displayed
        // list, which the later checks on originalImages confirm.
        QCOMPARE(urlsOf(viewer.originalImages()), c.latest);
        QCOMPARE(urlsOf(viewer.displayedImages()), c.latest);
        viewer.setSortMode(SortMode::oldest);
        QCOMPARE(urlsOf(viewer.displayedImages()), c.oldest);
        QCOMPARE(urlsOf(viewer.originalImages()), c.latest);
        QCOMPARE(viewer.images()->rowCount(), int(c.latest.size()));
    }
    // The label lookup is case sensitive, so the lower-case spelling finds no mode.
    QCOMPARE(HomeImageViewer::sortModeFromLabel("Oldest"), SortMode::oldest);
    QCOMPARE(HomeImageViewer::sortModeFromLabel("oldest"), std::nullopt);
    HomeImageViewer viewer;
    // The labels follow the declaration order of the modes, and a new viewer starts on Latest.
    QCOMPARE(viewer.sortModeLabels(), (QStringList{"Latest", "Oldest", "Random"}));
    QCOMPARE(viewer.sortModeLabel(), QString("Latest"));
}

void FeedStateTest::orderChangesMoveToTheFirstPage() {
    HomeImageViewer viewer;
    QSignalSpy pages(&viewer, &HomeImageViewer::scrollIDChanged);
    viewer.setLoadedImages(numbered(5));
    const QStringList base = urlsOf(viewer.originalImages());
    // Installing a load puts the page in view on the first record of the base list.
    QCOMPARE(viewer.scrollID(), base.first());
    viewer.setScrollID(base.at(4));
    // A change of order moves the view to the first page of the new order. Under oldest that page
    // is the base list's last record, whatever page was in view before.
    viewer.setSortMode(SortMode::oldest);
    QCOMPARE(viewer.scrollID(), base.last());
    QCOMPARE(viewer.displayedImages().first().url, base.last());
    viewer.setScrollID(base.at(2));
    viewer.setSortMode(SortMode::latest);
    QCOMPARE(urlsOf(viewer.displayedImages()), base);
    QCOMPARE(viewer.scrollID(), base.first());
    QCOMPARE(viewer.property("scrollID"), QVariant(base.first()));
    // An empty load leaves no page to show. The scrollID property then reads as a null QVariant,
    // and upvoting is disabled.
    viewer.setLoadedImages({});
    QCOMPARE(viewer.scrollID(), std::nullopt);
    QVERIFY(viewer.property("scrollID").isNull());
    QVERIFY(viewer.isUpvoteDisabled());
    // Loads, explicit scrolls and order changes each emit; the check sets only a lower bound on
    // the count.
    QVERIFY(pages.count() >= 5);
}

void FeedStateTest::randomIsDrawnAfreshEachTime() {
    HomeImageViewer viewer;
    // Sixty records make a shuffle that happens to equal the base order so unlikely that the
    // inequality checks below don't fail by chance.
    const QList<ImageData> loaded = numbered(60);
    viewer.setLoadedImages(loaded);
    const QStringList base = urlsOf(viewer.originalImages());
    // The spy is made after the load, so only the resets caused by sort changes are counted.
    QSignalSpy resets(viewer.images(), &QAbstractItemModel::modelReset);

    viewer.setSortMode(SortMode::random);
    const QStringList first = urlsOf(viewer.displayedImages());
    QStringList sorted = first;
    sorted.sort();
    QStringList expected = base;
    expected.sort();
    QCOMPARE(sorted, expected); // a permutation of the base list
    QVERIFY(first != base);
    QCOMPARE(viewer.scrollID(), first.first());

    viewer.setSortMode(SortMode::random); // the chosen mode again draws nothing
    QCOMPARE(urlsOf(viewer.displayedImages()), first);
    // The single reset comes from the first switch to random; choosing the same mode again neither
    // reshuffles nor resets the model.
    QCOMPARE(resets.count(), 1);

    viewer.setSortMode(SortMode::latest);
    viewer.setSortMode(SortMode::random);
    const QStringList second = urlsOf(viewer.displayedImages());
    QVERIFY(second != first);

    // A fresh load while random is chosen draws a new shuffle, and the base list stays newest
    // first.
    viewer.setLoadedImages(loaded); // a new load under random reshuffles
    QVERIFY(urlsOf(viewer.displayedImages()) != second);
    QCOMPARE(urlsOf(viewer.originalImages()), base);
}

void FeedStateTest::installedLoadWritesLoadedLines() {
    BackendOnVirtualTime backend;
    HomeImageViewer viewer;
    QSignalSpy finished(&viewer, &HomeImageViewer::loadFinished);
    // One viewer serves all four cases in turn. A failed load keeps what the case before it
    // installed, which is why the 500 case still shows b, a.
    const struct {
        ScriptedResponse response;
        bool succeeds;
        QStringList lines; // the Loaded lines, after any line of the load itself
        QStringList shown;
    } cases[] = {
        {ScriptedResponse::json(200, R"([{"url":"a","createdAt":1},{"url":"b","createdAt":2}])"),
         true,
         {"Loaded 2 images. scrollID=b"},
         {"b", "a"}},
        {ScriptedResponse::text(500, "down"), false, {"HTTP 500. Body: down"}, {"b", "a"}},
        {ScriptedResponse::json(200, R"([{"url":"c"},{"votes":2}])"),
         true,
         {"Loaded 1 images. scrollID=c", "Loaded (fallback) 1 images. scrollID=c"},
         {"c"}},
        {ScriptedResponse::json(200, "[]"), true, {"Loaded 0 images. scrollID=nil"}, {}},
    };
    for (const auto& c : cases) {
        // A new capture for each case keeps one case's console lines out of the next one's
        // comparison.
        ConsoleCapture console("orvanel.community");
        backend.fake.enqueue("/api/images", c.response);
        finished.clear();
        viewer.loadImages();
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toBool(), c.succeeds);
        QStringList lines = console.lines();
        // The primary decode's error text is dropped here because it depends on the decoder's
        // message.
        lines.removeIf([](const QString& line) { return line.startsWith("Primary decode failed: "); });
        QCOMPARE(lines, c.lines);
        QCOMPARE(urlsOf(viewer.displayedImages()), c.shown);
    }
}

void FeedStateTest::liveUpdatesRunEveryFifteenSecondsWhileShown() {
    BackendOnVirtualTime backend;
    backend.fake.setFallback("/api/images", [](const RecordedRequest&) {
        return ScriptedResponse::json(200, feedBody({{"a", 1}}));
    });
    HomeImageViewer viewer;
    viewer.setLoadedImages({record("a")});
    const auto refreshes = [&] { return backend.fake.requestsTo("/api/images").size(); };
    // The next due item is exactly 15 s away only once a pass has ended and scheduled its wait,
    // with no virtual time spent since then.
    const auto passEnded = [&] { return backend.scheduler.nextDueInMs() == 15'000; };

    viewer.startLiveUpdates();
    QVERIFY(viewer.liveUpdatesRunning());
    QTRY_COMPARE(refreshes(), 1); // at once
    QTRY_VERIFY(passEnded());
    QCOMPARE(votesOf(viewer, "a"), qint64(1));
    // The boundary is exact: at 14,999 ms nothing has been sent, and the final millisecond starts
    // the second pass.
    backend.scheduler.advance(14'999ms);
    QCOMPARE(refreshes(), 1);
    backend.scheduler.advance(1ms);
    QTRY_COMPARE(refreshes(), 2);
    const auto requests = backend.fake.requestsTo("/api/images");
    // The two requests are stamped with the fake backend's virtual clock, so the gap between them
    // is exactly the 15 s wait.
    QCOMPARE(requests.at(1).receivedAtMs - requests.at(0).receivedAtMs, 15'000);
    QTRY_VERIFY(passEnded());

    viewer.stopLiveUpdates(); // covered by another screen
    QVERIFY(!viewer.liveUpdatesRunning());
    // Stopping cancels the scheduled wait. Neither 60 s of virtual time nor a short real wait then
    // brings another request.
    QCOMPARE(backend.scheduler.pendingCount(), std::size_t(0));
    backend.scheduler.advance(60s);
    QTest::qWait(20);
    QCOMPARE(refreshes(), 2);

    viewer.startLiveUpdates(); // back on screen: a pass at once
    QTRY_COMPARE(refreshes(), 3);
    QTRY_VERIFY(passEnded());
    // Starting again while the loop runs sends a pass at once, yet still leaves only one wait
    // pending, so loops never pile up.
    viewer.startLiveUpdates(); // a restart replaces the running loop rather than adding one
    QTRY_COMPARE(refreshes(), 4);
    QTRY_VERIFY(passEnded());
    QCOMPARE(backend.scheduler.pendingCount(), std::size_t(1));

    // A pass in flight is abandoned when the loop stops, and nothing comes of it.
    BackendOnVirtualTime held;
    HomeImageViewer waiting;
    held.fake.enqueue("/api/images", ScriptedResponse::held());
    waiting.startLiveUpdates();
    QTRY_COMPARE(held.fake.requests().size(), 1);
    waiting.stopLiveUpdates();
    // Stopping with the pass still held also drops whatever that pass had scheduled on virtual
    // time.
    QTRY_COMPARE(held.scheduler.pendingCount(), std::size_t(0));
}

void FeedStateTest::refreshOnlyRaisesCounts() {
    BackendOnVirtualTime backend;
    // Every case starts from a 5 and b 0. A lower count is ignored, for example a 3 against 5. A
    // duplicate url ends on its highest count, 9. A 500 status is ignored even with a valid body,
    // and so is a body that isn't JSON. An entry without a url is skipped while the others still
    // apply.
    const struct {
        ScriptedResponse answer;
        qint64 votesOfA;
        qint64 votesOfB;
    } cases[] = {
        {ScriptedResponse::json(200, feedBody({{"a", 3}, {"b", 2}})), 5, 2},
        {ScriptedResponse::json(200, feedBody({{"a", 8}})), 8, 0},
        {ScriptedResponse::json(200, feedBody({{"a", 3}, {"a", 9}, {"b", 7}})), 9, 7}, // a duplicate url
        {ScriptedResponse::json(500, feedBody({{"a", 50}, {"b", 50}})), 5, 0},
        {ScriptedResponse::json(200, "not json"), 5, 0},
        {ScriptedResponse::json(200, R"([{"url":"a","votes":12},{"votes":40}])"), 12, 0},
    };
    for (const auto& c : cases) {
        HomeImageViewer viewer;
        viewer.setLoadedImages({record("a", 5), record("b")});
        backend.fake.enqueue("/api/images", c.answer);
        // waitFor drives the refresh coroutine to completion on the test's own event loop.
        QCoro::waitFor(viewer.refreshVotes());
        QCOMPARE(votesOf(viewer, "a"), c.votesOfA);
        QCOMPARE(votesOf(viewer, "b"), c.votesOfB);
        // A refresh writes only the displayed list; the base list keeps the loaded count.
        QCOMPARE(viewer.originalImages().first().votes, qint64(5));
    }
    // A raised count holds only until the list is rebuilt from the base list.
    HomeImageViewer viewer;
    viewer.setLoadedImages({record("a", 5)});
    backend.fake.enqueue("/api/images", ScriptedResponse::json(200, feedBody({{"a", 8}})));
    QCoro::waitFor(viewer.refreshVotes());
    QCOMPARE(votesOf(viewer, "a"), qint64(8));
    // Rebuilding the list for a new order copies from the base list, so the refreshed 8 falls back
    // to the loaded 5.
    viewer.setSortMode(SortMode::oldest);
    QCOMPARE(votesOf(viewer, "a"), qint64(5));
}

void FeedStateTest::refreshKeepsMembershipOrderAndPage() {
    BackendOnVirtualTime backend;
    HomeImageViewer viewer;
    viewer.setLoadedImages({record("a", 1, 3), record("b", 1, 2), record("c", 1, 1)});
    viewer.setScrollID(QString("b"));
    QSignalSpy resets(viewer.images(), &QAbstractItemModel::modelReset);
    QSignalSpy changes(viewer.images(), &QAbstractItemModel::dataChanged);
    // The unknown url is not added to the list. Only c's count changes, from 1 to 4.
    backend.fake.enqueue("/api/images", ScriptedResponse::json(200, feedBody({{"new", 9}, {"c", 4}})));
    QCoro::waitFor(viewer.refreshVotes());
    QCOMPARE(urlsOf(viewer.displayedImages()), (QStringList{"a", "b", "c"}));
    QCOMPARE(urlsOf(viewer.originalImages()), (QStringList{"a", "b", "c"}));
    QCOMPARE(viewer.scrollID(), QString("b"));
    QCOMPARE(votesOf(viewer, "c"), qint64(4));
    // Refreshed counts reach the model as a single dataChanged and never as a reset, so the page
    // in view and the list order stay put.
    QCOMPARE(resets.count(), 0);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(viewer.images()->data(viewer.images()->index(2), ImageListModel::VotesRole).toLongLong(), 4);
}

void FeedStateTest::upvoteAcceptedOnce() {
    // All three statuses count as an accepted vote.
    for (int status : {200, 201, 204}) {
        BackendOnVirtualTime backend;
        // Usage signals are reset for each status here as well, because init runs once per test
        // function, not once per pass of this loop.
        UsageSignals::resetForTesting();
        UsageSignals::configure(UsageSignals::kAppIdentifier);
        ConsoleCapture console("orvanel.community");
        HomeImageViewer viewer;
        viewer.setLoadedImages({record("https://w/a.png", 5)});
        // Holding the first request keeps the vote in flight so the tap's immediate effects can be
        // checked.
        backend.fake.enqueue("/api/upvote", ScriptedResponse::held());
        QVERIFY(!viewer.isUpvoteDisabled());

        viewer.upvote("https://w/a.png");
        // The count rises by one at the tap, before the backend has answered.
        QCOMPARE(votesOf(viewer, "https://w/a.png"), qint64(6)); // at the tap
        QVERIFY(viewer.showUpvoteAlert());
        QVERIFY(viewer.votingURLs().contains("https://w/a.png"));
        QVERIFY(viewer.isUpvoteDisabled());
        QTRY_COMPARE(backend.fake.requestsTo("/api/upvote").size(), 1);
        const RecordedRequest sent = backend.fake.requestsTo("/api/upvote").first();
        QCOMPARE(sent.method, QByteArray("POST"));
        QCOMPARE(sent.headers.value("content-type"), QByteArray("application/json"));
        QCOMPARE(QJsonDocument::fromJson(sent.body).object(), (QJsonObject{{"url", "https://w/a.png"}}));

        // A second tap on a url whose vote is in flight only writes a line; no request is sent.
        viewer.upvote("https://w/a.png"); // while in flight
        QCOMPARE(console.lines(), QStringList{"Already voted or vote in-flight for https://w/a.png"});
        // Once the upvote timeout passes in virtual time, the vote is treated as failed and the
        // optimistic +1 is taken back, from 6 to 5.
        backend.scheduler.advance(limits::kUpvoteTimeout);
        QTRY_VERIFY(viewer.votingURLs().isEmpty()); // timed out: the vote came back
        QCOMPARE(votesOf(viewer, "https://w/a.png"), qint64(5));

        backend.fake.enqueue("/api/upvote", ScriptedResponse::json(status, ""));
        viewer.upvote("https://w/a.png");
        // On acceptance the url moves into votedURLs, the count stays raised and one usage signal
        // is sent.
        QTRY_VERIFY(viewer.votedURLs().contains("https://w/a.png"));
        QVERIFY(viewer.votingURLs().isEmpty());
        QCOMPARE(votesOf(viewer, "https://w/a.png"), qint64(6));
        QCOMPARE(UsageSignals::sent(), QStringList{"Wallpaper_Upvoted"});
        // An accepted url and a url not in the list both send nothing. Only the accepted url
        // writes a line, so the last line is still the one for a.png, and the two requests counted
        // are the held one and the accepted one.
        viewer.upvote("https://w/a.png");
        viewer.upvote("https://w/not-shown.png");
        QTest::qWait(20);
        QCOMPARE(backend.fake.requestsTo("/api/upvote").size(), 2);
        QCOMPARE(console.lines().last(), QString("Already voted or vote in-flight for https://w/a.png"));
        QCOMPARE(votesOf(viewer, "https://w/a.png"), qint64(6));
    }
}

void FeedStateTest::upvoteFailuresTakeTheVoteBack() {
    const struct {
        ScriptedResponse answer;
        QString line;
    } cases[] = {
        {ScriptedResponse::text(404, "no"), "Upvote failed: bad server response (HTTP 404)"},
        {ScriptedResponse::text(500, ""), "Upvote failed: bad server response (HTTP 500)"},
        {ScriptedResponse::held(), "Upvote failed: The request timed out."},
    };
    for (const auto& c : cases) {
        BackendOnVirtualTime backend;
        ConsoleCapture console("orvanel.community");
        HomeImageViewer viewer;
        QSignalSpy errors(&viewer, &HomeImageViewer::lastVoteErrorChanged);
        viewer.setLoadedImages({record("a", 5)});
        backend.fake.enqueue("/api/upvote", c.answer);
        viewer.upvote("a");
        QTRY_COMPARE(backend.fake.requestsTo("/api/upvote").size(), 1);
        // For the held case the timeout falls at 6 s of virtual time: at 5,999 ms the optimistic 6
        // still shows, and one more millisecond ends the vote.
        if (c.answer.hold) {
            backend.scheduler.advance(5'999ms);
            QTest::qWait(20);
            QCOMPARE(votesOf(viewer, "a"), qint64(6));
            backend.scheduler.advance(1ms);
        }
        // Every failure ends the same way: the count goes back to 5, the url can be voted again,
        // and the alert shows with one error change and one console line. No usage signal is sent.
        QTRY_VERIFY(viewer.votingURLs().isEmpty());
        QCOMPARE(votesOf(viewer, "a"), qint64(5));
        QVERIFY(viewer.votedURLs().isEmpty());
        QVERIFY(viewer.canUpvote("a"));
        QVERIFY(viewer.showUpvoteAlert());
        QCOMPARE(viewer.lastVoteError(), QString("Couldn\u2019t submit your upvote. Try again."));
        QCOMPARE(errors.count(), 1);
        QCOMPARE(console.lines(), QStringList{c.line});
        QCOMPARE(UsageSignals::sent(), QStringList());
    }
}

void FeedStateTest::upvoteFailureAfterReorderNeverGoesBelowZero() {
    BackendOnVirtualTime backend;
    HomeImageViewer viewer;
    viewer.setLoadedImages({record("a", 0, 2), record("b", 4, 1)});
    backend.fake.enqueue("/api/upvote", ScriptedResponse::held());
    viewer.upvote("a");
    QCOMPARE(votesOf(viewer, "a"), qint64(1));
    // The reorder copies the base list, where a is 0, so the +1 from the tap is already gone.
    viewer.setSortMode(SortMode::oldest); // rebuilt from the base list: a shows 0 again
    QCOMPARE(votesOf(viewer, "a"), qint64(0));
    QTRY_COMPARE(backend.fake.requestsTo("/api/upvote").size(), 1);
    backend.scheduler.advance(limits::kUpvoteTimeout);
    QTRY_VERIFY(viewer.votingURLs().isEmpty());
    // When the vote times out it withdraws its +1 from a count that no longer holds it, yet the
    // count stays at 0 rather than going to -1, and b is untouched.
    QCOMPARE(votesOf(viewer, "a"), qint64(0));
    QCOMPARE(votesOf(viewer, "b"), qint64(4));
}

void FeedStateTest::upvotesOfDifferentWallpapersAreIndependent() {
    BackendOnVirtualTime backend;
    // The fallback accepts only url a and answers 503 for any other url.
    backend.fake.setFallback("/api/upvote", [](const RecordedRequest& request) {
        const bool accepted = QJsonDocument::fromJson(request.body).object().value("url").toString() == "a";
        return ScriptedResponse::json(accepted ? 200 : 503, "");
    });
    HomeImageViewer viewer;
    viewer.setLoadedImages({record("a", 1), record("b", 1)});
    viewer.upvote("a");
    viewer.upvote("b");
    // Both votes are in flight at the same time, and each ends on its own answer: a is kept at 2
    // and b falls back to 1.
    QCOMPARE(viewer.votingURLs().size(), 2);
    QTRY_VERIFY(viewer.votingURLs().isEmpty());
    QCOMPARE(backend.fake.requestsTo("/api/upvote").size(), 2);
    QCOMPARE(viewer.votedURLs(), QSet<QString>{"a"});
    QCOMPARE(votesOf(viewer, "a"), qint64(2));
    QCOMPARE(votesOf(viewer, "b"), qint64(1));
}

// A screen closed while its load, refresh and upvote are in flight: whatever ends later leaves it alone
// (under the address sanitizer a touch would be a use after free), while an open screen beside it
// sees the same requests end.
void FeedStateTest::closedScreenIsLeftAlone() {
    BackendOnVirtualTime backend;
    // Every images and upvote request is held, so all of them are still open when one screen
    // closes.
    const auto hold = [](const RecordedRequest&) { return ScriptedResponse::held(); };
    backend.fake.setFallback("/api/images", hold);
    backend.fake.setFallback("/api/upvote", hold);
    ConsoleCapture console("orvanel.community");
    HomeImageViewer open;
    auto closed = std::make_unique<HomeImageViewer>();
    for (HomeImageViewer* viewer : {&open, closed.get()}) {
        viewer->setLoadedImages({record("https://w/a.png", 5)});
        viewer->upvote("https://w/a.png");
        viewer->loadImages();
    }
    bool closedRefreshEnded = false;
    QObject context;
    // The refresh is watched through a context object so its end can be seen after the viewer that
    // started it is gone.
    QCoro::connect(closed->refreshVotes(), &context, [&closedRefreshEnded] { closedRefreshEnded = true; });
    QTRY_COMPARE(backend.fake.requestsTo("/api/upvote").size(), 2);
    // The three images requests are the two loads plus the closed screen's refresh.
    QTRY_COMPARE(backend.fake.requestsTo("/api/images").size(), 3);
    QSignalSpy openLoads(&open, &HomeImageViewer::loadFinished);

    closed.reset();
    QTRY_VERIFY(closedRefreshEnded); // its refresh is cancelled with it
    // Advancing by the request timeout ends the open screen's held load and upvote.
    backend.scheduler.advance(limits::kRequestTimeout);
    QTRY_COMPARE(openLoads.size(), 1);
    QCOMPARE(openLoads.first().first().toBool(), false);
    QTRY_VERIFY(open.votingURLs().isEmpty());
    QCOMPARE(votesOf(open, "https://w/a.png"), qint64(5));
    // Exactly one timeout line is written, the open screen's, so the closed screen's upvote ended
    // without writing anything.
    QCOMPARE(console.lines().count("Upvote failed: The request timed out."), 1);
}
