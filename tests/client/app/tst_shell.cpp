// The shell's timelines and services, in virtual time.
#include "bounceheight.h"
#include "home.h"
#include "info.h"
#include "platform/feedbackgenerator.h"
#include "platform/preferencestore.h"
#include "platform/reviewprompt.h"
#include "platform/usagesignals.h"
#include "skelderapp.h"
#include "welcome.h"

#include <QDesktopServices>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace orvanel;
using namespace std::chrono_literals;

// Receives the addresses the app hands to the desktop.
class UrlSink : public QObject {
    Q_OBJECT
  public:
    // Every address handed to the desktop, in order. The test checks its size and last entry after
    // each row is opened.
    QList<QUrl> opened;
  public slots:
    // QDesktopServices calls this by name once it is registered for the https scheme, so it must
    // stay a slot with this signature.
    void open(const QUrl& url) { opened.append(url); }
};

// init runs before every slot, so each test starts with cleared settings, a reloaded preference
// store and no recorded feedback.
class ShellTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        // Points user-scope native settings at a temporary directory for the whole run, so the
        // tests never write the real user settings.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir_.path());
    }

    void init() {
        // Clearing the settings alone is not enough, because the preference store holds its own
        // loaded values. It is reloaded only after the clear, and recorded feedback is reset so
        // counts start at zero.
        QSettings(QStringLiteral("Orvanel"), QStringLiteral("Orvanel")).clear();
        PreferenceStore::instance().reloadForTesting();
        FeedbackGenerator::resetForTesting();
    }

    // The fade is timed from the first appearance. The layer appears at 0 s and again at 2 s, is
    // still shown at 4.999 s (2 s + 2999 ms) and is gone at exactly 5 s, so the second call
    // neither restarts the wait nor adds a timer.
    void launchCrossFadesFiveSecondsAfterTheLaunchLayerFirstAppeared() {
        ManualScheduler scheduler;
        ScopedScheduler scope(scheduler);
        UsageSignals::resetForTesting();
        SkelderApp app;
        QVERIFY(UsageSignals::isConfigured());
        QVERIFY(app.isShowingLaunchScreen());
        QCOMPARE(app.launchScreenOpacity(), 1.0);
        app.launchScreenAppeared();
        scheduler.advance(2s);
        app.launchScreenAppeared(); // a later appearance does not push the fade back
        scheduler.advance(2999ms);
        QVERIFY(app.isShowingLaunchScreen());
        // The spy is created only now, so it counts just the single state change at the 5-second
        // mark.
        QSignalSpy changed(&app, &SkelderApp::launchStateChanged);
        scheduler.advance(1ms);
        QCOMPARE(changed.size(), 1);
        QVERIFY(!app.isShowingLaunchScreen());
        QCOMPARE(app.launchScreenOpacity(), 0.0);
        // No timer may remain after the fade, so nothing fires later.
        QCOMPARE(scheduler.pendingCount(), std::size_t(0));
    }

    // Exactly one attention timer while the feed shows; a return restarts the 10-second phase.
    void attentionTimerRunsOnlyWhileTheFeedShows() {
        ManualScheduler scheduler;
        ScopedScheduler scope(scheduler);
        Home home;
        QSignalSpy flips(&home, &Home::isActiveChanged);
        // Each appearance should log this info line once. ignoreMessage hides it from the output
        // and fails the test if it is never logged.
        QTest::ignoreMessage(QtInfoMsg, "Home View Launched");
        home.feedAppeared();
        QTest::ignoreMessage(QtInfoMsg, "Home View Launched");
        home.feedAppeared();
        // Two appearances in a row still leave a single pending timer.
        QCOMPARE(scheduler.pendingCount(), std::size_t(1));
        // While the feed shows, the active flag flips every 10 s: on at 10 s, off at 20 s.
        scheduler.advance(10s);
        QCOMPARE(flips.size(), 1);
        QVERIFY(home.isActive());
        scheduler.advance(10s);
        QCOMPARE(flips.size(), 2);
        QVERIFY(!home.isActive());

        scheduler.advance(4s);
        // Leaving 4 s into a phase stops the timer, so the next 30 s bring no flip.
        home.feedDisappeared();
        QVERIFY(!home.isAttentionTimerRunning());
        scheduler.advance(30s);
        QCOMPARE(flips.size(), 2);

        // Coming back starts a full new 10 s phase rather than resuming the 6 s that were left:
        // there is no flip at 9.999 s and one at 10 s.
        QTest::ignoreMessage(QtInfoMsg, "Home View Launched");
        home.feedAppeared();
        scheduler.advance(9999ms);
        QCOMPARE(flips.size(), 2);
        scheduler.advance(1ms);
        QCOMPARE(flips.size(), 3);
        QCOMPARE(scheduler.pendingCount(), std::size_t(1));
    }

    // Runs without a scheduler. The welcome flag comes from the shared preference store, so a
    // change made there reaches Home through its signal and is also written to settings.
    void homeFollowsThePreferenceAndKeepsOneGenerationClient() {
        Home home;
        QVERIFY(!home.hasShownWelcome());
        CreateImageViewModel* client = home.createImagesViewModel();
        QVERIFY(client);
        QSignalSpy changed(&home, &Home::hasShownWelcomeChanged);
        PreferenceStore::instance().setHasShownWelcome(true);
        QCOMPARE(changed.size(), 1);
        QVERIFY(home.hasShownWelcome());
        // The generation view model is the same object before and after the change; it is not
        // rebuilt.
        QCOMPARE(home.createImagesViewModel(), client);
        QVERIFY(QSettings(QStringLiteral("Orvanel"), QStringLiteral("Orvanel"))
                    .value("hasShownWelcome")
                    .toBool());
    }

    void nextPagesOnThenFinishesAfterOneAndAHalfSeconds() {
        ManualScheduler scheduler;
        ScopedScheduler scope(scheduler);
        Welcome welcome;
        // Three taps move through pages 1 to 3.
        for (int expected : {1, 2, 3}) {
            welcome.next();
            QCOMPARE(welcome.selectedTab(), expected);
        }
        QVERIFY(!welcome.showProgress());
        // A tap on the last page does not move on. It shows progress and starts a 1.5 s finish
        // instead.
        welcome.next();
        QVERIFY(welcome.showProgress());
        QCOMPARE(welcome.selectedTab(), 3);
        scheduler.advance(1000ms);
        // This second tap does not push the first finish back: the flag is set at exactly 1.5 s
        // after the first finishing tap (1000 + 499 + 1 ms).
        welcome.next(); // a second tap while finishing: feedback again, a second (harmless) finish
        scheduler.advance(499ms);
        QVERIFY(!PreferenceStore::instance().hasShownWelcome());
        scheduler.advance(1ms);
        QVERIFY(PreferenceStore::instance().hasShownWelcome());
        scheduler.advance(1s);
        QVERIFY(PreferenceStore::instance().hasShownWelcome());
        // One impact per tap, including the tap made while finishing: 3 + 1 + 1 gives five.
        QCOMPARE(FeedbackGenerator::played(), QStringList(5, "impact"));
    }

    void swipingToTheLastPageThenNextFinishesToo() {
        ManualScheduler scheduler;
        ScopedScheduler scope(scheduler);
        Welcome welcome;
        welcome.setSelectedTab(7); // a swipe never goes past the last page
        QCOMPARE(welcome.selectedTab(), 3);
        // Once next has started the finish from the last page, moving the tab back does not cancel
        // it, and the flag is set after 1.5 s.
        welcome.next();
        welcome.setSelectedTab(1); // swiping back does not stop the finish
        scheduler.advance(1500ms);
        QVERIFY(PreferenceStore::instance().hasShownWelcome());
    }

    // With a content height of 10, the offset drops by 1 per tick to -10 at tick 10, jumps back to
    // 0 at tick 11, and repeats: -1 at tick 12, -10 at 21, 0 at 22.
    void scrollerJumpsBackOnTheFirstTickPastTheContentHeight() {
        ManualScheduler scheduler;
        ScopedScheduler scope(scheduler);
        InfiniteScroller scroller;
        scroller.setContentHeight(10);
        const QList<QPair<int, double>> expected = {{1, -1},  {10, -10}, {11, 0},
                                                    {12, -1}, {21, -10}, {22, 0}};
        int ticks = 0;
        for (const auto& [afterTicks, offset] : expected) {
            // Advances by the ticks since the last check times kTickMs, so each check lands
            // exactly on a tick boundary.
            scheduler.advance(Milliseconds((afterTicks - ticks) * InfiniteScroller::kTickMs));
            ticks = afterTicks;
            QCOMPARE(scroller.yOffset(), offset);
        }
    }

    void infoShowsTheBuildsVersionAndOpensEachRowsOwnAddress() {
        Info info;
        QCOMPARE(info.appVersion(), QStringLiteral(ORVANEL_TEST_VERSION));
        QCOMPARE(info.build(), QStringLiteral(ORVANEL_TEST_BUILD));
        const QVariantList links = info.links();
        QStringList titles;
        for (const QVariant& link : links)
            titles << link.toMap().value("title").toString();
        QCOMPARE(titles, QStringList({"FAQ", "Rate app", "Support", "Free Wallpaper Shortcut"}));
        // The second row, Rate app, must carry a write-review action in its address.
        QVERIFY(links.at(1).toMap().value("url").toString().contains("action=write-review"));

        UrlSink sink;
        // Registering a handler for https sends openUrl calls to the sink's open slot instead of
        // the desktop, so each address can be checked. It is removed at the end so that later
        // tests are unaffected.
        QDesktopServices::setUrlHandler("https", &sink, "open");
        for (int row = 0; row < links.size(); ++row) {
            info.openLink(row);
            QCOMPARE(sink.opened.size(), row + 1);
            QCOMPARE(sink.opened.last().toString(), links.at(row).toMap().value("url").toString());
            // Opening each row also plays exactly one feedback; the count starts from the reset in
            // init.
            QCOMPARE(FeedbackGenerator::played().size(), row + 1);
        }
        QDesktopServices::unsetUrlHandler("https");
    }

    // The third row, Support, takes its address from the links/support setting, which is written
    // before the Info is built.
    void linkAddressesAreSettings() {
        QSettings(QStringLiteral("Orvanel"), QStringLiteral("Orvanel"))
            .setValue("links/support", "https://example.org/help");
        Info info;
        QCOMPARE(info.links().at(2).toMap().value("url").toString(), QString("https://example.org/help"));
    }

    // Each row gives a table, a time and the expected displacement. The feed table rises to -100
    // at 0.30 s, holds until 0.34, lands at 0.64, bounces to -40 at 0.84 and to -10 at 1.14, and
    // rests at 0 from 1.24 on. The generation table goes the other way, to 60 and then 20, and
    // rests from 1.04 on.
    void bounceDisplacementsFollowEachScreensTable_data() {
        QTest::addColumn<int>("table");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<double>("displacement");
        // Stored as int to match the int column; the test turns it back with BounceTable(table).
        const int feed = int(BounceTable::feed), generation = int(BounceTable::generation);
        for (auto [t, d] : {std::pair{0.0, 0.0},
                            {0.30, -100.0},
                            {0.34, -100.0},
                            {0.64, 0.0},
                            {0.84, -40.0},
                            {1.04, 0.0},
                            {1.14, -10.0},
                            {1.24, 0.0},
                            {5.0, 0.0}})
            QTest::addRow("feed at %.2f", t) << feed << t << d;
        for (auto [t, d] :
             {std::pair{0.30, 60.0}, {0.64, 0.0}, {0.84, 20.0}, {1.04, 0.0}, {1.09, 0.0}, {1.2, 0.0}})
            QTest::addRow("generation at %.2f", t) << generation << t << d;
    }
    void bounceDisplacementsFollowEachScreensTable() {
        QFETCH(int, table);
        QFETCH(double, seconds);
        QFETCH(double, displacement);
        // Compared within 1e-9 rather than exactly, because the displacement is computed in
        // floating point.
        QVERIFY(qAbs(bounceDisplacementAt(BounceTable(table), seconds) - displacement) < 1e-9);
    }

    void bounceMovesWithTheStepsCurves() {
        // Halfway up an ease-out step the element has gone more than half the way; coming down an
        // ease-in step, less.
        QVERIFY(bounceDisplacementAt(BounceTable::feed, 0.15) < -50);
        // 0.49 s is halfway through the ease-in step from 0.34 to 0.64, so the element is still
        // above the -50 midpoint.
        QVERIFY(bounceDisplacementAt(BounceTable::feed, 0.49) < -50);
        // With no height the displacement is 0. up10 gives -10 on the feed table but 0 on the
        // generation table.
        QCOMPARE(displacement(BounceTable::feed, std::nullopt), 0.0);
        QCOMPARE(displacement(BounceTable::generation, BounceHeight::up10), 0.0);
        QCOMPARE(displacement(BounceTable::feed, BounceHeight::up10), -10.0);
    }

    // Of five requests, on days 0, 10, 20, 30 and 200, only the first three show a prompt. On day
    // 365 the day-0 prompt falls outside the one-year window, so a fourth is allowed.
    void reviewPromptAppearsAtMostThreeTimesInAYear() {
        ReviewPrompt& prompt = ReviewPrompt::instance();
        QSignalSpy shown(&prompt, &ReviewPrompt::showRequested);
        const QDateTime start(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC);
        for (int day : {0, 10, 20, 30, 200})
            prompt.requestReviewAt(start.addDays(day));
        QCOMPARE(shown.size(), 3);
        prompt.requestReviewAt(start.addDays(365)); // the first one has aged out
        QCOMPARE(shown.size(), 4);
    }

  private:
    // Holds the settings written during the run and is removed when the test object is destroyed.
    QTemporaryDir settingsDir_;
};

// Creates the application object and runs every private slot, initTestCase first and init before
// each test.
QTEST_MAIN(ShellTest)
#include "tst_shell.moc"
