// The feed screen's own logic: the first page's freeze and bounce, the panel's page in view, upvoting
// and saving from the panel, appear and disappear, all in virtual time against a fake backend.
#include "client/community/consolecapture.h"
#include "community/ui/feedscreen.h"
#include "device/photoalbumsaver.h"
#include "platform/usagesignals.h"
#include "screenfixture.h"
#include "tests.h"

#include <QSignalSpy>
#include <QTest>

using namespace orvanel;
using namespace orvanel::test;
using namespace std::chrono_literals;
using SortMode = HomeImageViewer::SortMode;

namespace {

QList<ImageData> fivePages() {
    QList<ImageData> images;
    for (int i = 0; i < 5; ++i)
        images.append(record(QString("https://w/%1.png").arg(i), 10 + i, 5 - i));
    return images;
}

} // namespace

void FeedScreenTest::init() {
    UsageSignals::resetForTesting();
    UsageSignals::configure(UsageSignals::kAppIdentifier);
}

void FeedScreenTest::loadableAddresses() {
    const struct {
        QString address;
        bool loadable;
    } cases[] = {
        {"https://cdn.example/w/1.jpg", true},
        {"http://127.0.0.1:8080/images/a.png?x=1", true},
        {"file:///tmp/a.png", true},
        {"", false},
        {"not an address", false},
        {"/images/a.png", false},
        {"https://", false},
        {"http://exa mple.com/a.png", false},
        {"ftp://example.com/a.png", false},
        {"javascript:alert(1)", false},
    };
    for (const auto& c : cases)
        QVERIFY2(FeedScreen::isLoadableAddress(c.address) == c.loadable, qPrintable(c.address));
}

void FeedScreenTest::firstPageHooksFreezeAndBounce() {
    enum class Event { imageAppeared, failureAppeared };
    const struct {
        const char* name;
        Event event;
        int page;
        bool unfreezes;
        bool bounces;
    } cases[] = {
        {"first page loaded", Event::imageAppeared, 0, true, true},
        {"first page failed", Event::failureAppeared, 0, true, false},
        {"another page loaded", Event::imageAppeared, 3, false, false},
        {"another page failed", Event::failureAppeared, 3, false, false},
    };
    for (const auto& c : cases) {
        ScreenFixture fixture;
        FeedScreen screen;
        QSignalSpy bounces(&screen, &FeedScreen::bounce);
        const QString url = QString("https://w/%1.png").arg(c.page);
        // Before any load there is no first page: nothing unfreezes.
        screen.pageImageAppeared("https://w/0.png");
        QVERIFY(!screen.firstImageLoaded());
        screen.viewer()->setLoadedImages(fivePages());
        if (c.event == Event::imageAppeared)
            screen.pageImageAppeared(url);
        else
            screen.pageFailureAppeared(url);
        QVERIFY2(screen.firstImageLoaded() == c.unfreezes, c.name);
        fixture.scheduler.advance(2999ms);
        QCOMPARE(bounces.count(), 0);
        fixture.scheduler.advance(1ms);
        QVERIFY2(bounces.count() == (c.bounces ? 1 : 0), c.name);
    }

    // The first page coming on screen anew bounces again; the flag is never cleared.
    ScreenFixture fixture;
    FeedScreen screen;
    QSignalSpy bounces(&screen, &FeedScreen::bounce);
    screen.viewer()->setLoadedImages(fivePages());
    screen.pageImageAppeared("https://w/0.png");
    fixture.scheduler.advance(1000ms);
    screen.pageImageAppeared("https://w/0.png");
    fixture.scheduler.advance(2000ms);
    QCOMPARE(bounces.count(), 1);
    fixture.scheduler.advance(1000ms);
    QCOMPARE(bounces.count(), 2);
    screen.viewer()->setLoadedImages({});
    QVERIFY(screen.firstImageLoaded());
}

void FeedScreenTest::panelFollowsThePageInView() {
    ConsoleCapture console("orvanel.community");
    FeedScreen screen;
    // Loading: "xx", upvote disabled, no save button.
    QCOMPARE(screen.hasCurrentImage(), false);
    QCOMPARE(screen.indexOfCurrentImage(), -1);
    QVERIFY(screen.viewer()->isUpvoteDisabled());

    QSignalSpy changes(&screen, &FeedScreen::currentImageChanged);
    screen.viewer()->setLoadedImages(fivePages());
    QVERIFY(changes.count() >= 1);
    QCOMPARE(screen.currentURL(), QString("https://w/0.png"));
    QCOMPARE(screen.currentVotes(), 10);
    QVERIFY(console.has("Current index: 0"));

    screen.viewer()->setScrollID(QString("https://w/3.png"));
    QCOMPARE(screen.indexOfCurrentImage(), 3);
    QCOMPARE(screen.currentVotes(), 13);
    QVERIFY(console.has("Current index: 3"));

    // A vote count that changes on the page in view reaches the panel.
    changes.clear();
    screen.viewer()->images()->setVotes({{3, 40}});
    QCOMPARE(changes.count(), 1);
    QCOMPARE(screen.currentVotes(), 40);

    // A page that is not in the list is no page in view, and writes no index line.
    const int lines = int(console.lines().size());
    screen.viewer()->setScrollID(QString("https://elsewhere/x.png"));
    QCOMPARE(screen.hasCurrentImage(), false);
    QCOMPARE(console.lines().size(), lines);
}

void FeedScreenTest::orderChangesMoveToTheFirstPage() {
    FeedScreen screen;
    screen.viewer()->setLoadedImages(fivePages());
    screen.viewer()->setScrollID(QString("https://w/4.png"));
    screen.viewer()->setSortMode(SortMode::oldest);
    QCOMPARE(screen.indexOfCurrentImage(), 0);
    QCOMPARE(screen.currentURL(), QString("https://w/4.png"));
    screen.viewer()->setScrollID(QString("https://w/2.png"));
    QCOMPARE(screen.indexOfCurrentImage(), 2);
    screen.viewer()->setSortMode(SortMode::latest);
    QCOMPARE(screen.indexOfCurrentImage(), 0);
    QCOMPARE(screen.currentURL(), QString("https://w/0.png"));
    // An empty load returns to the loading state.
    screen.viewer()->setLoadedImages({});
    QCOMPARE(screen.hasCurrentImage(), false);
}

void FeedScreenTest::upvoteFromThePanel() {
    ScreenFixture fixture;
    ConsoleCapture console("orvanel.community");
    FeedScreen screen;

    // With no page in view the button does nothing at all.
    screen.upvoteCurrentImage();
    QVERIFY(console.lines().isEmpty());

    fixture.fake.enqueue("/api/upvote", ScriptedResponse::json(200, "{}"));
    screen.viewer()->setLoadedImages(fivePages());
    screen.viewer()->setScrollID(QString("https://w/1.png"));
    screen.upvoteCurrentImage();
    QCOMPARE(screen.currentVotes(), 12);
    QCOMPARE(FeedbackGenerator::played(), (QStringList{"impact", "success"}));
    QVERIFY(screen.viewer()->showUpvoteAlert());
    QVERIFY(console.has("User Upvoted Image"));
    QTRY_VERIFY(screen.viewer()->votedURLs().contains("https://w/1.png"));
    QCOMPARE(fixture.fake.requestsTo("/api/upvote").size(), 1);

    // Once accepted, the panel's tap sends nothing, plays nothing, and still writes its line.
    screen.upvoteCurrentImage();
    QCOMPARE(console.lines().count("User Upvoted Image"), 2);
    QVERIFY(console.has("Already voted or vote in-flight for https://w/1.png"));
    QCOMPARE(FeedbackGenerator::played().size(), 2);
    QCOMPARE(screen.currentVotes(), 12);
    QCOMPARE(fixture.fake.requestsTo("/api/upvote").size(), 1);
}

void FeedScreenTest::saveShowsTheToastAtOnce() {
    for (const bool refused : {false, true}) {
        ScreenFixture fixture(refused);
        ConsoleCapture console("orvanel.device");
        fixture.servePicture("/w/pic.png");
        FeedScreen screen;
        const QString address = fixture.address("/w/pic.png");
        screen.viewer()->setLoadedImages({record(address)});
        screen.saveImage(address);
        // The toast and the feedback come with the tap, before anything was fetched.
        QVERIFY(screen.showSavedAlert());
        QCOMPARE(FeedbackGenerator::played(), QStringList{"success"});
        QVERIFY(fixture.fake.requestsTo("/w/pic.png").isEmpty());
        QVERIFY(!screen.showSaveFailedAlert());
        if (refused) {
            QTRY_VERIFY(console.has("Photo library access denied."));
            // The refusal is owned up to: the failure toast follows with its reason.
            QTRY_VERIFY(screen.showSaveFailedAlert());
            QCOMPARE(screen.saveFailureReason(), SaveOutcome::kNoAccess);
        } else {
            QTRY_VERIFY(console.has("Image successfully saved."));
            QCOMPARE(fixture.savedPhotos(), 1);
            QVERIFY(!screen.showSaveFailedAlert());
        }
        screen.setShowSavedAlert(false);
        QVERIFY(!screen.showSavedAlert());
    }

    // A failed download: its console line, then the failure toast after the optimistic one.
    ScreenFixture fixture;
    ConsoleCapture console("orvanel.device");
    FeedScreen screen;
    screen.saveImage(fixture.address("/missing.png"));
    QVERIFY(screen.showSavedAlert());
    QTRY_VERIFY(console.has("The downloaded bytes are not an image"));
    QTRY_VERIFY(screen.showSaveFailedAlert());
    QCOMPARE(screen.saveFailureReason(), SaveOutcome::kNotAnImage);
    QCOMPARE(fixture.savedPhotos(), 0);
    screen.setShowSaveFailedAlert(false);
    QVERIFY(!screen.showSaveFailedAlert());
}

void FeedScreenTest::appearDisappearAndLoads() {
    ScreenFixture fixture;
    ConsoleCapture console("orvanel.community");
    fixture.fake.setFallback("/api/images", [](const RecordedRequest&) {
        return ScriptedResponse::json(200, recordsBody({{"https://w/a.png", 1}, {"https://w/b.png", 2}}));
    });
    FeedScreen screen;
    screen.appeared();
    QVERIFY(console.has("View appeared with scrollID: nil and images count: 0"));
    QVERIFY(screen.viewer()->liveUpdatesRunning());
    QTRY_COMPARE(fixture.fake.requestsTo("/api/images").size(), 1); // the refresh's first pass

    // The loading view's appearance loads; the load installs the list.
    screen.loadingViewAppeared();
    QTRY_COMPARE(screen.viewer()->displayedImages().size(), 2);
    QCOMPARE(fixture.fake.requestsTo("/api/images").size(), 2);
    QVERIFY(console.has("Loaded 2 images. scrollID=https://w/a.png"));

    screen.disappeared();
    QVERIFY(!screen.viewer()->liveUpdatesRunning());
    fixture.scheduler.advance(60s);
    QCOMPARE(fixture.fake.requestsTo("/api/images").size(), 2);

    // Coming back refreshes at once; a pull reloads.
    screen.appeared();
    QVERIFY(console.has("View appeared with scrollID: https://w/a.png and images count: 2"));
    QTRY_COMPARE(fixture.fake.requestsTo("/api/images").size(), 3);
    screen.pullToRefresh();
    QTRY_COMPARE(fixture.fake.requestsTo("/api/images").size(), 4);
    screen.disappeared();
}

void FeedScreenTest::failedLoadRetriesWithGrowingDelay() {
    ScreenFixture fixture;
    bool serverUp = false;
    fixture.fake.setFallback("/api/images", [&](const RecordedRequest&) {
        return serverUp ? ScriptedResponse::json(200, recordsBody({{"https://w/a.png", 1}}))
                        : ScriptedResponse::text(503, "down");
    });
    const auto requests = [&] { return fixture.fake.requestsTo("/api/images").size(); };
    FeedScreen screen;
    screen.windowActivated(); // nothing failed yet: nothing to try again
    screen.loadingViewAppeared();
    QTRY_VERIFY(screen.serverUnreachable());
    QCOMPARE(requests(), 1);

    // Each failure waits twice as long as the one before, never more than a minute.
    qsizetype sent = 1;
    for (const int delayMs : {2000, 4000, 8000, 16000, 32000, 60000, 60000}) {
        QTRY_VERIFY(screen.isRetryPending()); // the last failure has been handled
        fixture.scheduler.advance(Milliseconds(delayMs - 1));
        QVERIFY2(screen.isRetryPending(), qPrintable(QString::number(delayMs)));
        fixture.scheduler.advance(1ms);
        QVERIFY(!screen.isRetryPending());
        ++sent;
        QTRY_COMPARE(requests(), sent);
        QVERIFY(screen.serverUnreachable());
    }

    // The window coming back tries at once; so does a pull.
    QTRY_VERIFY(screen.isRetryPending());
    screen.windowActivated();
    QVERIFY(!screen.isRetryPending());
    ++sent;
    QTRY_COMPARE(requests(), sent);
    QTRY_VERIFY(screen.isRetryPending());
    serverUp = true;
    screen.pullToRefresh();
    QTRY_COMPARE(screen.viewer()->displayedImages().size(), 1);
    QVERIFY(!screen.serverUnreachable());
    QVERIFY(!screen.isRetryPending());
    ++sent;
    QCOMPARE(requests(), sent);
    QCOMPARE(screen.retryDelay(), FeedScreen::kFirstRetryDelay);

    // With pages shown a failed load changes nothing and nothing retries.
    serverUp = false;
    screen.pullToRefresh();
    ++sent;
    QTRY_COMPARE(requests(), sent);
    fixture.scheduler.advance(120s);
    QCOMPARE(requests(), sent);
    QVERIFY(!screen.serverUnreachable());
    QCOMPARE(screen.viewer()->displayedImages().size(), 1);
}

void FeedScreenTest::retriesStopWhenTheLoadingViewGoes() {
    ScreenFixture fixture;
    fixture.fake.setFallback("/api/images",
                             [](const RecordedRequest&) { return ScriptedResponse::text(503, ""); });
    FeedScreen screen;
    screen.loadingViewAppeared();
    QTRY_VERIFY(screen.isRetryPending());
    screen.loadingViewDisappeared(); // another screen covers the feed
    QVERIFY(!screen.isRetryPending());
    fixture.scheduler.advance(120s);
    QCOMPARE(fixture.fake.requestsTo("/api/images").size(), 1);
    QVERIFY(screen.serverUnreachable()); // still true: the line shows again with the loading view
}
