// The generation screen's flow and clocks, driven in virtual time against the fake backend.
#include "backend/blockingread.h"
#include "client/community/consolecapture.h"
#include "generation/ui/createimagesview.h"
#include "limits/limits.h"
#include "platform/feedbackgenerator.h"
#include "platform/reviewprompt.h"
#include "platform/usagesignals.h"
#include "support/backendonvirtualtime.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

using namespace orvanel;
using namespace orvanel::test;
using namespace std::chrono_literals;

namespace {

// Create path the fake is scripted on in every test here.
const QString kCreatePath = "/api/create-images";

// A direct success naming one image on the fake's own base URL, so the screen can fetch it from
// the fake.
ScriptedResponse directImages(const QUrl& base) {
    return ScriptedResponse::json(200, R"({"images":[")" + base.toString().toUtf8() + R"(/img/a.png"]})");
}

// One screen on the run's client, the backend faked, time virtual.
class Fixture : public BackendOnVirtualTime {
  public:
    // The client is created first because the view takes a raw pointer to it. The feedback and
    // usage recorders are reset so that played() and sent() hold only this test's entries.
    Fixture() {
        client = std::make_unique<CreateImageViewModel>();
        view = makeView();
        FeedbackGenerator::resetForTesting();
        UsageSignals::resetForTesting();
        UsageSignals::configure(QString::fromLatin1(UsageSignals::kAppIdentifier));
    }
    // A destroyed client's attempt that sleeps between polls ends when its sleep is due.
    ~Fixture() {
        // The view goes first, since it points at the client.
        view.reset();
        client.reset();
        // Advancing by the longest poll delay wakes any attempt still sleeping so it can end. The
        // two thread pools are then drained so no blocking read outlives the fixture.
        scheduler.advance(limits::kLongestPollDelay);
        blockingReadPool().waitForDone();
        QThreadPool::globalInstance()->waitForDone();
    }

    // A new screen on the same client. Tests use it to tell state kept by the client (results)
    // from state kept per screen (hasUploaded).
    std::unique_ptr<CreateImagesView> makeView() {
        auto screen = std::make_unique<CreateImagesView>();
        screen->setViewModel(client.get());
        return screen;
    }

    void advance(qint64 ms) { scheduler.advance(Milliseconds(ms)); }
    // Moves virtual time to an absolute moment since the fixture began.
    void advanceTo(qint64 ms) { scheduler.advance(Milliseconds(ms - scheduler.nowMs())); }

    std::unique_ptr<CreateImageViewModel> client;
    std::unique_ptr<CreateImagesView> view;
};

} // namespace

class CreateImagesViewTest : public QObject {
    Q_OBJECT

  private slots:
    // Settings and saved photos go to a temporary directory for the whole run, so the user-scope
    // settings stay untouched.
    void initTestCase() {
        settingsDir_ = std::make_unique<QTemporaryDir>();
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir_->path());
        qputenv("ORVANEL_PHOTOS_DIR", settingsDir_->filePath("photos").toUtf8());
    }

    void generateSubmitsTheDefaultPromptAndShowsTheGeneratingView() {
        Fixture f;
        ConsoleCapture console("orvanel.generation.screen");
        // A held response never answers, so the attempt stays running for the whole test.
        f.fake.enqueue(kCreatePath, ScriptedResponse::held());
        f.view->generate();
        // The prompt is logged, the usage signal sent and the feedback played at the tap itself,
        // before the request reaches the fake.
        QCOMPARE(console.lines(), QStringList{"Prompt sent to the generation service: " + defaultPrompt()});
        QCOMPARE(f.view->screenState(), CreateImagesView::Generating);
        QCOMPARE(UsageSignals::sent(), QStringList{"Wallpaper_Generated"});
        QCOMPARE(FeedbackGenerator::played(), QStringList{"success"});
        // QTRY because the request reaches the fake only once the event loop runs.
        QTRY_COMPARE(f.fake.requestsTo(kCreatePath).size(), 1);
        QVERIFY(f.fake.requestsTo(kCreatePath).first().body.contains(defaultPrompt().toUtf8()));
    }

    // Nothing answers: 42 progress ticks reach 0.75 at 3.36 s, the countdown's 31st tick asks for
    // the dialog at 34.36 s, and while nobody answers it is asked for again every 31 s or so.
    void stillWorkingDialogFollowsTheCountdown() {
        Fixture f;
        f.fake.enqueue(kCreatePath, ScriptedResponse::held());
        f.view->generate();
        // 42 ticks in 3360 ms puts one progress tick every 80 ms, so 3359 is one millisecond short
        // of the countdown starting.
        f.advanceTo(3359);
        QVERIFY(!f.view->isWrappingTimerRunning());
        f.advanceTo(3360);
        QVERIFY(f.view->isWrappingTimerRunning());
        QCOMPARE(f.view->wrappingSeconds(), 30);
        // The countdown shows 0 at 34359, but the dialog waits for the 31st one-second tick at
        // 3360 + 31 × 1000 = 34360.
        f.advanceTo(34359);
        QCOMPARE(f.view->wrappingSeconds(), 0);
        QVERIFY(!f.view->showTimeoutDialog());
        f.advanceTo(34360);
        QVERIFY(f.view->showTimeoutDialog());
        QVERIFY(!f.view->isWrappingTimerRunning());
        // With the dialog open the countdown stops, and progress holds at the soft cap.
        QCOMPARE(f.view->progress(), GenerationClocks::kSoftCap);

        // Unanswered, the next progress tick re-arms the countdown, which asks again 31 s later.
        f.advanceTo(34440);
        QVERIFY(f.view->isWrappingTimerRunning());
        // Retry answers the dialog, closes it and restarts progress from zero.
        f.view->answerTimeoutDialog(CreateImagesView::Retry); // closes it; a fresh attempt begins
        QVERIFY(!f.view->showTimeoutDialog());
        QCOMPARE(f.view->progress(), 0.0);
    }

    void waitThirtyMoreSecondsRestartsTheCountdown() {
        Fixture f;
        f.fake.enqueue(kCreatePath, ScriptedResponse::held());
        f.view->generate();
        f.advanceTo(34360);
        QVERIFY(f.view->showTimeoutDialog());
        // The user answers late, at 40 s, and the new countdown is timed from that answer.
        f.advanceTo(40000);
        f.view->answerTimeoutDialog(CreateImagesView::WaitLonger);
        QVERIFY(!f.view->showTimeoutDialog());
        QCOMPARE(f.view->wrappingSeconds(), 30);
        f.advanceTo(70999);
        QVERIFY(!f.view->showTimeoutDialog());
        // 40000 + 31 × 1000 = 71000: the same 31 ticks as the first countdown.
        f.advanceTo(71000);
        QVERIFY(f.view->showTimeoutDialog());
    }

    // Chosen after the attempt has ended, "Wait 30 more seconds" has nothing to wait for: the dialog
    // does not come back over the outcome.
    void waitingLongerAfterTheAttemptEndedDoesNotBringTheDialogBack_data() {
        QTest::addColumn<QByteArray>("finalStatus");
        QTest::addColumn<int>("screenState");
        // Each fragment is spliced into the status answer after the job id. Only the success row
        // names an image.
        QTest::newRow("succeeded") << QByteArray(R"("status":"succeeded","images":["/img/a.png"])")
                                   << int(CreateImagesView::Results);
        QTest::newRow("failed") << QByteArray(R"("status":"failed","error":"The renderer is down")")
                                << int(CreateImagesView::Choosing);
    }
    void waitingLongerAfterTheAttemptEndedDoesNotBringTheDialogBack() {
        QFETCH(QByteArray, finalStatus);
        QFETCH(int, screenState);
        Fixture f;
        f.fake.enqueue(kCreatePath,
                       ScriptedResponse::json(202, R"({"jobId":"j","status":"queued","pollAfterMs":40000})"));
        f.view->generate();
        // The queued answer sets a queue message. Its poll is not due until 40 s of virtual time.
        QTRY_VERIFY(f.client->queueStatusMessage().has_value()); // the poll is due at 40 s
        f.advanceTo(34360);
        QVERIFY(f.view->showTimeoutDialog());
        // The relative image path is made to point at the fake; the failed row has no such path,
        // so nothing changes.
        finalStatus.replace("/img/", f.fake.baseUrl().toString().toUtf8() + "/img/");
        f.fake.enqueue("/api/create-images-status",
                       ScriptedResponse::json(200, R"({"jobId":"j",)" + finalStatus + "}"));
        // Reaching 40 s makes the poll due, and it consumes the final status enqueued just above.
        f.advanceTo(40000);
        QTRY_VERIFY(!f.view->isGenerationTaskRunning());
        QCOMPARE(int(f.view->screenState()), screenState);
        QVERIFY(f.view->showTimeoutDialog()); // still open over the outcome

        f.view->answerTimeoutDialog(CreateImagesView::WaitLonger);
        QVERIFY(!f.view->showTimeoutDialog());
        // Waiting longer after the outcome closes the dialog without restarting the countdown.
        QVERIFY(!f.view->isWrappingTimerRunning());
        // Two more minutes bring neither the dialog nor a change of screen.
        f.advance(120000);
        QVERIFY(!f.view->showTimeoutDialog());
        QCOMPARE(int(f.view->screenState()), screenState);
    }

    void statusTextRotatesEveryThreeSecondsAndStopsAtTheLast() {
        Fixture f;
        f.fake.enqueue(kCreatePath, ScriptedResponse::held());
        f.view->generate();
        // The text advances every 3000 ms and stops on "Wrapping up..." at 12 s. The cycle counts
        // as complete from 15 s, three seconds after the last text appeared.
        const QList<QPair<qint64, QString>> expected = {
            {0, "Generating..."},         {2999, "Generating..."},         {3000, "Applying shaders..."},
            {6000, "Blending colors..."}, {9000, "Rendering textures..."}, {12000, "Wrapping up..."},
            {14999, "Wrapping up..."},    {15000, "Wrapping up..."},       {45000, "Wrapping up..."},
        };
        for (const auto& [at, text] : expected) {
            f.advanceTo(at);
            QCOMPARE(f.view->statusText(), text);
            QCOMPARE(f.view->isCycleComplete(), at >= 15000);
        }
        // A new attempt starts the rotation over.
        f.fake.enqueue(kCreatePath, ScriptedResponse::held());
        // Retry resets the rotation at once, without waiting for time to pass.
        f.view->retryGeneration();
        QCOMPARE(f.view->statusText(), QString("Generating..."));
        f.advance(3000);
        QCOMPARE(f.view->statusText(), QString("Applying shaders..."));
    }

    void queueTextReplacesTheRotatingText() {
        Fixture f;
        f.fake.enqueue(kCreatePath,
                       ScriptedResponse::json(202, R"({"jobId":"j","status":"queued","pollAfterMs":60000})"));
        f.view->generate();
        QTRY_VERIFY(f.client->queueStatusMessage().has_value());
        // While the client holds a queue message, it replaces the rotating text, and 3 s later the
        // rotation still has not taken over.
        QCOMPARE(f.view->statusText(), *f.client->queueStatusMessage());
        f.advance(3000);
        QCOMPARE(f.view->statusText(), *f.client->queueStatusMessage());
        // Ends the attempt that would otherwise sleep for 60 s before its poll.
        f.view->abandonGeneration();
    }

    // An attempt that ends before the estimate reaches 0.75 never starts the countdown; the results
    // end the generating view.
    void quickSuccessShowsResultsWithoutTheCountdown() {
        Fixture f;
        f.fake.enqueue(kCreatePath, directImages(f.fake.baseUrl()));
        f.view->generate();
        QTRY_COMPARE(f.view->screenState(), CreateImagesView::Results);
        QVERIFY(!f.view->isGenerating());
        QVERIFY(!f.view->isGenerationTaskRunning());
        QVERIFY(!f.view->isProgressTimerRunning());
        f.advance(60000);
        QVERIFY(!f.view->isWrappingTimerRunning());
        QVERIFY(!f.view->showTimeoutDialog());
        // One success for the tap and one for the results.
        QCOMPARE(FeedbackGenerator::played(), QStringList({"success", "success"}));
    }

    void failureShowsTheClientsText() {
        Fixture f;
        f.fake.enqueue(kCreatePath, ScriptedResponse::json(500, R"({"error":"The renderer is down"})"));
        f.view->generate();
        QTRY_VERIFY(f.view->showError());
        QVERIFY(f.client->lastError().has_value());
        // The screen shows the client's own error text, returns to choosing and stops its progress
        // clock.
        QCOMPARE(f.view->errorMessage(), *f.client->lastError());
        QCOMPARE(f.view->screenState(), CreateImagesView::Choosing);
        QVERIFY(!f.view->isProgressTimerRunning());
        // Success at the tap, then error for the failure.
        QCOMPARE(FeedbackGenerator::played(), QStringList({"success", "error"}));
    }

    // Retry cancels the running attempt and starts another; the old attempt's late `cancelled` must
    // leave the new attempt's task, clocks and generating view alone.
    void retrySupersedesTheRunningAttempt() {
        Fixture f;
        f.fake.enqueue(kCreatePath, ScriptedResponse::held());
        f.fake.enqueue(kCreatePath, ScriptedResponse::held());
        f.view->generate();
        QTRY_COMPARE(f.fake.requestsTo(kCreatePath).size(), 1);
        f.advanceTo(34360);
        // Kept so the test can see the first transfer finish after it has been superseded.
        const std::shared_ptr<HttpTransfer> firstRequest = f.client->currentRequestTask();
        f.view->answerTimeoutDialog(CreateImagesView::Retry);
        QTRY_COMPARE(f.fake.requestsTo(kCreatePath).size(), 2);
        QTRY_VERIFY(firstRequest->isFinished()); // the first attempt's cancelled outcome has arrived
        // Runs whatever the late cancelled outcome scheduled at the current virtual time, before
        // the checks below.
        f.scheduler.runDue();
        QCOMPARE(f.view->screenState(), CreateImagesView::Generating);
        QVERIFY(f.view->isGenerationTaskRunning());
        QVERIFY(f.view->isProgressTimerRunning());
        QVERIFY(f.client->isLoading());
        // 3360 ms after the retry the countdown starts again, so the new attempt's clocks began
        // fresh.
        f.advance(3360);
        QVERIFY(f.view->isWrappingTimerRunning());
        // The retry sends the same body as the first attempt.
        QCOMPARE(f.fake.requestsTo(kCreatePath).at(1).body, f.fake.requestsTo(kCreatePath).at(0).body);
    }

    void leavingTheScreenAbandonsTheAttemptAndKeepsResults() {
        Fixture f;
        f.fake.enqueue(kCreatePath, ScriptedResponse::held());
        f.view->generate();
        QTRY_COMPARE(f.fake.requestsTo(kCreatePath).size(), 1);
        // Leaving the screen abandons the attempt: loading and the clocks stop, and no images
        // remain.
        f.view->screenDisappeared();
        QVERIFY(!f.client->isLoading());
        QVERIFY(!f.view->isGenerating());
        QVERIFY(!f.view->isProgressTimerRunning());
        QVERIFY(f.client->imageURLStrings().isEmpty());

        // Results of an earlier success outlive the screen: a new one opens on them.
        f.fake.enqueue(kCreatePath, directImages(f.fake.baseUrl()));
        f.view->generate();
        QTRY_COMPARE(f.view->screenState(), CreateImagesView::Results);
        f.view->screenDisappeared();
        // A new screen on the same client opens on the kept results; hasUploaded belongs to each
        // screen and starts false.
        f.view = f.makeView();
        QCOMPARE(f.view->screenState(), CreateImagesView::Results);
        QVERIFY(!f.view->hasUploaded());
    }

    void discardClearsEveryResultAndBouncesTheColumnsAgain() {
        Fixture f;
        f.fake.enqueue(kCreatePath, directImages(f.fake.baseUrl()));
        f.view->generate();
        QTRY_COMPARE(f.view->screenState(), CreateImagesView::Results);
        // Discarding clears the client's results, returns to choosing and plays the warning
        // feedback.
        f.view->discardResults();
        QCOMPARE(f.view->screenState(), CreateImagesView::Choosing);
        QVERIFY(f.client->imageURLStrings().isEmpty());
        QVERIFY(!f.client->isLoading());
        QCOMPARE(FeedbackGenerator::played().last(), QString("warning"));

        QSignalSpy bounces(f.view.get(), &CreateImagesView::bounceColumn);
        // Trace: nothing by 99 ms, one bounce by 299 ms, the second at 300 ms and the third by 600
        // ms. The third carries column 2.
        f.view->choicesAppeared();
        f.advance(99);
        QCOMPARE(bounces.size(), 0);
        f.advance(1);
        f.advance(199);
        QCOMPARE(bounces.size(), 1);
        f.advance(1);
        QCOMPARE(bounces.size(), 2);
        f.advance(300);
        QCOMPARE(bounces.size(), 3);
        QCOMPARE(bounces.at(2).at(0).toInt(), 2);
    }

    void uploadDisablesEveryUploadButtonOfTheScreen() {
        Fixture f;
        // Fallbacks answer every request to their path, however many arrive.
        f.fake.setFallback("/img/a.png",
                           [](const RecordedRequest&) { return ScriptedResponse::text(200, "PNGDATA"); });
        f.fake.setFallback("/api/upload",
                           [](const RecordedRequest&) { return ScriptedResponse::json(200, "{}"); });
        const QString address = f.fake.baseUrl().toString() + "/img/a.png";
        f.view->uploadResult(address);
        // The second tap is ignored once hasUploaded is set, so one signal, one feedback and one
        // upload result.
        f.view->uploadResult(address);
        QVERIFY(f.view->hasUploaded());
        QVERIFY(f.view->showUploadAlert());
        QCOMPARE(UsageSignals::sent(), QStringList{"Wallpaper_Uploaded"});
        QCOMPARE(FeedbackGenerator::played(), QStringList{"success"});
        QTRY_COMPARE(f.fake.requestsTo("/api/upload").size(), 1);
        // The uploaded body holds the image bytes fetched from the fake.
        QVERIFY(f.fake.requestsTo("/api/upload").first().body.contains("PNGDATA"));
        // A fresh screen has its upload buttons enabled again.
        QVERIFY(!f.makeView()->hasUploaded());
    }

    // The toast and the rating request come at the tap, whatever becomes of the save; a failure then
    // follows as its own toast with the reason.
    void saveThanksAtTheTapThenOwnsUpToAFailure() {
        const struct {
            QString path;
            QString reason;
        } cases[] = {
            {"not an address", SaveOutcome::kNoConnection},
            {"/img/page", SaveOutcome::kNotAnImage},
        };
        for (const auto& c : cases) {
            Fixture f;
            f.fake.setFallback("/img/page",
                               [](const RecordedRequest&) { return ScriptedResponse::text(200, "<p>"); });
            const int requestsBefore = ReviewPrompt::instance().requestCount();
            // Relative paths are made absolute against the fake; the non-address is passed as is.
            f.view->saveResult(c.path.startsWith('/') ? f.fake.baseUrl().toString() + c.path : c.path);
            QVERIFY(f.view->showDownloadAlert());
            QVERIFY(!f.view->showSaveFailedAlert());
            // The rating request is counted at the tap, before the save has an outcome.
            QCOMPARE(ReviewPrompt::instance().requestCount(), requestsBefore + 1);
            QCOMPARE(FeedbackGenerator::played(), QStringList{"success"});
            // The failure toast appears only once the save has ended.
            QTRY_VERIFY(f.view->showSaveFailedAlert());
            QCOMPARE(f.view->saveFailureReason(), c.reason);
            f.view->setShowSaveFailedAlert(false);
            QVERIFY(!f.view->showSaveFailedAlert());
        }
    }

    // A refused upload is owned up to, and the upload buttons come back for another try.
    void failedUploadCanBeTriedAgain() {
        Fixture f;
        f.fake.setFallback("/img/a.png",
                           [](const RecordedRequest&) { return ScriptedResponse::text(200, "PNGDATA"); });
        // Consumed in order: the first upload is refused with 503, the second accepted.
        f.fake.enqueue("/api/upload", ScriptedResponse::text(503, "busy"));
        f.fake.enqueue("/api/upload", ScriptedResponse::json(200, "{}"));
        const QString address = f.fake.baseUrl().toString() + "/img/a.png";
        f.view->uploadResult(address);
        QVERIFY(f.view->hasUploaded());
        QVERIFY(f.view->showUploadAlert());
        QTRY_VERIFY(f.view->showUploadFailedAlert());
        // The reason is the status, "HTTP 503", even though the body said "busy".
        QCOMPARE(f.view->uploadFailureReason(), QString("HTTP 503"));
        // hasUploaded is cleared on failure, which brings the upload buttons back.
        QVERIFY(!f.view->hasUploaded());

        f.view->setShowUploadFailedAlert(false);
        f.view->uploadResult(address);
        QVERIFY(f.view->hasUploaded());
        QTRY_COMPARE(f.fake.requestsTo("/api/upload").size(), 2);
        // Both taps sent an upload, so each produced its own usage signal.
        QCOMPARE(UsageSignals::sent(), (QStringList{"Wallpaper_Uploaded", "Wallpaper_Uploaded"}));
    }

    // Removes the temporary settings and photos directory after the last test.
    void cleanupTestCase() { settingsDir_.reset(); }

  private:
    std::unique_ptr<QTemporaryDir> settingsDir_;
};

QTEST_GUILESS_MAIN(CreateImagesViewTest)
#include "tst_createimagesview.moc"
