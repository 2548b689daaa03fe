/*
 * Drives CreateImageViewModel through whole generation attempts against a scripted backend that
 * runs on virtual time, so poll delays and time-outs pass instantly and can be measured exactly. A
 * Fixture owns the client, queues scripted answers for the create and status paths, starts
 * attempts as coroutines that write their outcome into the fixture, and moves virtual time forward
 * only when the attempt sleeps. A table of scenarios checks, for each row, the outcome, the error
 * text, the stamped image addresses, the queue messages and the gaps between requests. The
 * remaining tests check the exact requests sent, time-outs, cancellation from three directions,
 * superseded attempts and which property changes emit signals.
 */
#include "generation/createimageviewmodel.h"
#include "limits/limits.h"
#include "support/backendonvirtualtime.h"
#include "tests.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace orvanel;
using namespace orvanel::test;
using namespace std::chrono_literals;

namespace {

// Both paths are the keys the fake backend queues answers under and the paths it records requests
// to.
const QString kCreatePath = "/api/create-images";
const QString kStatusPath = "/api/create-images-status";

// extra is inserted just before the closing brace, so it must begin with a comma, as in
// queuedJob(R"(,"pollAfterMs":100)").
ScriptedResponse queuedJob(const QByteArray& extra = {}) {
    return ScriptedResponse::json(202, R"({"jobId":"job-1","status":"queued")" + extra + "}");
}

// members follows the comma after jobId, so it must not begin with a comma; every status answer
// carries the same jobId as queuedJob.
ScriptedResponse status(const QByteArray& members) {
    return ScriptedResponse::json(200, R"({"jobId":"job-1",)" + members + "}");
}

// The returned task must be kept alive until the attempt ends; outcome stays empty until then,
// which is how the tests tell a finished attempt from a sleeping one.
QCoro::Task<void> record(QCoro::Task<GenerationOutcome> attempt, std::optional<GenerationOutcome>& outcome) {
    outcome = co_await std::move(attempt);
}

// One client against the fake backend, in virtual time.
class Fixture : public BackendOnVirtualTime {
  public:
    // Only non-empty messages are recorded, so queueMessages lists each text the client showed in
    // order and leaves out the moments it cleared the message.
    Fixture() {
        client = std::make_unique<CreateImageViewModel>();
        QObject::connect(client.get(), &CreateImageViewModel::queueStatusMessageChanged, [this]() {
            if (client->queueStatusMessage())
                queueMessages << *client->queueStatusMessage();
        });
    }

    void start(const QString& prompt = "a prompt", CancelToken taskCancel = {}) {
        // Each task is kept in attempts so it outlives the call, and every attempt writes into the
        // same outcome, so a test that starts a second attempt must reset outcome first.
        attempts.push_back(record(client->generateImages(prompt, taskCancel), outcome));
    }

    // True once the attempt has ended or sleeps between polls with no request in flight.
    bool settle() {
        // An attempt counts as asleep when its last transfer has finished and the scheduler holds
        // a pending timer; with no transfer yet the only way to settle is an outcome, and qWaitFor
        // keeps processing events until one holds or it times out.
        return QTest::qWaitFor([this]() {
            const auto& transfer = client->currentRequestTask();
            return outcome.has_value() ||
                   (transfer && transfer->isFinished() && scheduler.pendingCount() > 0);
        });
    }

    // Sleeps through every wait the attempt asks for until it ends.
    void runToEnd() {
        // The 100-step cap turns an attempt that keeps polling forever into a failure instead of a
        // hang.
        for (int step = 0; step < 100; ++step) {
            QVERIFY2(settle(), "the attempt neither ended nor went to sleep");
            if (outcome)
                return;
            // Virtual time jumps exactly to the next due timer, so the gap between two requests
            // equals the delay the client chose, for example 1500 for a default first poll.
            scheduler.advance(Milliseconds(scheduler.nextDueInMs()));
        }
        QFAIL("the attempt did not end");
    }

    // Starts an attempt whose create request, or else its first status request, is left unanswered.
    void startWithRequestHeld(bool duringPoll) {
        // A held response keeps its request open without an answer, which leaves that request in
        // flight for the time-out and cancellation tests.
        if (duringPoll) {
            fake.enqueue(kCreatePath, queuedJob());
            fake.enqueue(kStatusPath, ScriptedResponse::held());
        } else {
            fake.enqueue(kCreatePath, ScriptedResponse::held());
        }
        start();
        if (duringPoll) {
            // After the create answer the client sleeps, and 1500 ms is the default first poll
            // delay in the scenario table, so this advance sends the held status request.
            QVERIFY(settle());
            scheduler.advance(1500ms);
        }
        // The held request is sent asynchronously, so the test waits until the fake has recorded
        // one request, or two when a create came first.
        QTRY_COMPARE(fake.requests().size(), duringPoll ? 2 : 1);
    }

    // The virtual milliseconds between consecutive requests.
    QList<qint64> gaps() const {
        // n recorded requests give n - 1 gaps: a create at 0 ms and a poll at 1500 ms give {1500},
        // and a direct answer with no poll gives an empty list.
        QList<qint64> result;
        for (qsizetype i = 1; i < fake.requests().size(); ++i)
            result << fake.requests()[i].receivedAtMs - fake.requests()[i - 1].receivedAtMs;
        return result;
    }

    // Held through a unique_ptr so destroyingTheClientEndsItsAttempt can delete the client while
    // an attempt still runs.
    std::unique_ptr<CreateImageViewModel> client;
    std::optional<GenerationOutcome> outcome;
    QStringList queueMessages;
    std::vector<QCoro::Task<void>> attempts;
};

// Every decoding failure in the table begins with this text, followed by the reason the decoder
// gives.
const QString kDecodeFailure = "The data couldn't be read: ";

struct Scenario {
    const char* name;
    ScriptedResponse create;
    QList<ScriptedResponse> statuses;
    GenerationOutcome outcome;
    std::optional<QString> lastError;
    // Each stamped address is expected to carry the same _ts value, and addresses left unstamped,
    // such as the signed link, have no {ts}.
    QStringList images; // "{ts}" stands for the answer's one timestamp
    QStringList queueMessages;
    // Virtual milliseconds between consecutive requests, the create request included, as computed
    // by Fixture::gaps.
    QList<qint64> gaps;
};

// The table is built once and returned by reference, so the row numbers handed out by
// attemptRunsToItsOutcome_data index the same rows in the test. In the queue-position row the
// expected gaps show a queued retryAfterMs of 200 becoming 750, 3000 kept, a queued answer with no
// delay waiting 1500, and both processing answers waiting 1000 even when 5000 is asked for. Its
// six status answers produce four recorded messages because repeated texts add no entry.
const QList<Scenario>& scenarios() {
    using O = GenerationOutcome;
    // clang-format off
    static const QList<Scenario> table = {
        {"direct answer, no poll", ScriptedResponse::json(200, R"({"images":["https://img.test/1.jpg"]})"), {},
         O::succeeded, std::nullopt, {"https://img.test/1.jpg?_ts={ts}"}, {}, {}},
        {"direct answer keeps order, duplicates and signed links",
         ScriptedResponse::json(201, R"({"images":["https://img.test/b.jpg?w=1","https://img.test/b.jpg?w=1",
            "https://s.test/a.jpg?X-Goog-Signature=z","https://img.test/a.jpg"]})"),
         {}, O::succeeded, std::nullopt,
         {"https://img.test/b.jpg?w=1&_ts={ts}", "https://img.test/b.jpg?w=1&_ts={ts}",
          "https://s.test/a.jpg?X-Goog-Signature=z", "https://img.test/a.jpg?_ts={ts}"},
         {}, {}},
        {"empty direct images are read as a job without jobId", ScriptedResponse::json(200, R"({"images":[]})"), {},
         O::failed, kDecodeFailure + R"(the required key "jobId" is missing or null in the server's answer.)", {}, {},
         {}},
        {"first poll after 1500 ms by default", queuedJob(), {status(R"("status":"succeeded","images":["https://i/1"])")},
         O::succeeded, std::nullopt, {"https://i/1?_ts={ts}"}, {"Queued"}, {1500}},
        {"first poll never before 500 ms", queuedJob(R"(,"pollAfterMs":100)"),
         {status(R"("status":"succeeded","images":["https://i/1"])")}, O::succeeded, std::nullopt,
         {"https://i/1?_ts={ts}"}, {"Queued"}, {500}},
        {"first poll when the backend asks", queuedJob(R"(,"pollAfterMs":2000,"message":"ok")"),
         {status(R"("status":"succeeded","images":["https://i/1"])")}, O::succeeded, std::nullopt,
         {"https://i/1?_ts={ts}"}, {"Queued"}, {2000}},
        {"a delay too large to sleep is capped", queuedJob(R"(,"pollAfterMs":9223372036854775807)"),
         {status(R"("status":"queued","images":[],"retryAfterMs":9223372036854775807)"),
          status(R"("status":"succeeded","images":["https://i/1"])")},
         O::succeeded, std::nullopt, {"https://i/1?_ts={ts}"}, {"Queued"}, {60000, 60000}},
        {"queue positions, processing and the waits between polls", queuedJob(),
         {status(R"("status":"queued","images":[],"queuePosition":3,"retryAfterMs":200)"),
          status(R"("status":"queued","images":[],"queuePosition":1,"retryAfterMs":3000)"),
          status(R"("status":"queued","images":[],"queuePosition":0)"),
          status(R"("status":"processing","images":[],"retryAfterMs":5000,"attempts":1)"),
          status(R"("status":"processing","images":[])"),
          status(R"("status":"succeeded","images":["https://i/1","https://i/2?s=1"],"attempts":1)")},
         O::succeeded, std::nullopt, {"https://i/1?_ts={ts}", "https://i/2?s=1&_ts={ts}"},
         {"Queued", "Queued (3 ahead)", "Queued", "Processing"}, {1500, 750, 3000, 1500, 1000, 1000}},
        {"status without images fails while queued", queuedJob(), {status(R"("status":"queued","queuePosition":2)")},
         O::failed, kDecodeFailure + R"(the required key "images" is missing or null in the server's answer.)", {},
         {"Queued"}, {1500}},
        {"succeeded without images", queuedJob(), {status(R"("status":"succeeded","images":[])")}, O::failed,
         "The server returned no images.", {}, {"Queued"}, {1500}},
        {"failed with the backend's text", queuedJob(), {status(R"("status":"failed","images":[],"error":"GPU lost")")},
         O::failed, "GPU lost", {}, {"Queued"}, {1500}},
        {"failed with an empty text", queuedJob(), {status(R"("status":"failed","images":[],"error":"")")}, O::failed,
         "Generation failed.", {}, {"Queued"}, {1500}},
        {"failed without a text", queuedJob(), {status(R"("status":"failed","images":[])")}, O::failed,
         "Generation failed.", {}, {"Queued"}, {1500}},
        {"status compared case-sensitively", queuedJob(), {status(R"("status":"Succeeded","images":["https://i/1"])")},
         O::failed, "Unknown generation status.", {}, {"Queued"}, {1500}},
        {"refused create with error and message",
         ScriptedResponse::json(500, R"({"error":"Busy","message":"Try later"})"), {}, O::failed,
         QString::fromUtf8("Busy \u2013 Try later"), {}, {}, {}},
        {"refused create with an empty record", ScriptedResponse::json(500, "{}"), {}, O::failed, "Server error", {},
         {}, {}},
        {"refused create with an empty body", ScriptedResponse::text(500, ""), {}, O::failed, "Server error", {}, {},
         {}},
        {"refused create with text", ScriptedResponse::text(429, "slow down"), {}, O::failed, "slow down", {}, {}, {}},
        {"refused create, not UTF-8", ScriptedResponse::text(500, "\xc3\x28"), {}, O::failed, "HTTP 500", {}, {}, {}},
        {"refused poll with text", queuedJob(), {ScriptedResponse::text(503, "maintenance")}, O::failed,
         "maintenance", {}, {"Queued"}, {1500}},
        {"refused poll keeps a JSON body as text", queuedJob(),
         {ScriptedResponse::json(503, R"({"error":"Busy","message":"Try later"})")}, O::failed,
         R"({"error":"Busy","message":"Try later"})", {}, {"Queued"}, {1500}},
        {"refused poll, not UTF-8", queuedJob(), {ScriptedResponse::text(503, "\xff")}, O::failed, "HTTP 503", {},
         {"Queued"}, {1500}},
        {"refused poll with an empty body", queuedJob(), {ScriptedResponse::text(503, "")}, O::failed, "HTTP 503", {},
         {"Queued"}, {1500}},
        {"status answer that is no JSON", queuedJob(), {ScriptedResponse::text(200, "OK")}, O::failed,
         kDecodeFailure + "the server's answer is not valid JSON (illegal value at offset 1).", {}, {"Queued"},
         {1500}},
    };
    // clang-format on
    return table;
}

// Rows for a test that runs once with the create request and once with a status request in flight.
void addRequestInFlightRows() {
    // Row false holds the create request; row true answers the create and holds the first status
    // request.
    QTest::addColumn<bool>("duringPoll");
    QTest::newRow("create request") << false;
    QTest::newRow("status request") << true;
}

// The one timestamp of an answer, checked to be the same in every stamped address and to be now.
std::optional<QString> answerTimestamp(const QStringList& addresses, qint64 before, qint64 after) {
    // Addresses without a stamp are skipped, so a list with none yields nullopt. A stamp that
    // differs from an earlier one, or that lies outside [before, after] in seconds, yields an
    // error text instead; that text replaces {ts} and makes the comparison of addresses fail.
    static const QRegularExpression stamp("_ts=(\\d+)");
    std::optional<QString> seen;
    for (const QString& address : addresses) {
        const auto match = stamp.match(address);
        if (!match.hasMatch())
            continue;
        if (seen && *seen != match.captured(1))
            return QString("two timestamps");
        seen = match.captured(1);
    }
    // before and after are wall-clock seconds taken around the run, so the stamp is checked
    // against the real clock, not the virtual one.
    if (seen && (seen->toLongLong() < before || seen->toLongLong() > after))
        return QString("a timestamp that is not now");
    return seen;
}

} // namespace

// Each row carries only its index into scenarios(), and the row name is the scenario's name.
void CreateImageViewModelTest::attemptRunsToItsOutcome_data() {
    QTest::addColumn<int>("row");
    for (int row = 0; row < scenarios().size(); ++row)
        QTest::newRow(scenarios()[row].name) << row;
}

void CreateImageViewModelTest::attemptRunsToItsOutcome() {
    QFETCH(int, row);
    const Scenario& scenario = scenarios()[row];
    Fixture f;
    f.fake.enqueue(kCreatePath, scenario.create);
    for (const ScriptedResponse& answer : scenario.statuses)
        f.fake.enqueue(kStatusPath, answer);
    // The stamp range is taken in real seconds on both sides of the whole run, because the
    // addresses are stamped from the system clock.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    f.start();
    f.runToEnd();
    const qint64 after = QDateTime::currentSecsSinceEpoch();

    QCOMPARE(f.outcome, std::optional(scenario.outcome));
    QCOMPARE(f.client->lastError(), scenario.lastError);
    const std::optional<QString> timestamp = answerTimestamp(f.client->imageURLStrings(), before, after);
    QStringList expectedImages = scenario.images;
    // With no stamp, "none" replaces {ts}, so a row that expects a stamp fails when none was
    // added.
    expectedImages.replaceInStrings("{ts}", timestamp.value_or("none"));
    QCOMPARE(f.client->imageURLStrings(), expectedImages);
    QCOMPARE(f.queueMessages, scenario.queueMessages);
    QCOMPARE(f.gaps(), scenario.gaps);
    // One status request per scripted status answer proves that the attempt stopped polling once
    // it reached its outcome.
    QCOMPARE(f.fake.requestsTo(kStatusPath).size(), scenario.statuses.size());
    // Idle again, ready for the next attempt.
    QVERIFY(!f.client->isLoading());
    QVERIFY(!f.client->queueStatusMessage());
    QVERIFY(!f.client->currentRequestTask());
}

void CreateImageViewModelTest::sendsTheExactCreateAndStatusRequests() {
    Fixture f;
    // The job id holds characters that are reserved in a query, a literal percent and a non-ASCII
    // letter, to check the encoding of the status address below.
    const QString jobId = QString::fromUtf8("a b&c=d+e/f?#%é");
    f.fake.enqueue(kCreatePath, ScriptedResponse::json(
                                    202, QJsonDocument(QJsonObject{{"jobId", jobId}, {"status", "queued"}})
                                             .toJson(QJsonDocument::Compact)));
    f.fake.enqueue(kStatusPath, status(R"("status":"succeeded","images":["https://i/1"])"));
    // Quotes, a non-ASCII dash, accented letters and a newline check that the prompt reaches the
    // JSON body unchanged.
    const QString prompt = QString::fromUtf8("Say \"hi\" — ünïcode\n");
    f.start(prompt);
    f.runToEnd();
    QCOMPARE(f.outcome, std::optional(GenerationOutcome::succeeded));
    QCOMPARE(f.fake.requests().size(), 2);

    const RecordedRequest& create = f.fake.requests()[0];
    QCOMPARE(create.method, QByteArray("POST"));
    QCOMPARE(create.rawTarget, QByteArray("/api/create-images"));
    QCOMPARE(create.headers.value("content-type"), QByteArray("application/json"));
    const QJsonObject body = QJsonDocument::fromJson(create.body).object();
    // The body must hold the prompt key and no other key.
    QCOMPARE(body.keys(), QStringList({"prompt"}));
    QCOMPARE(body.value("prompt").toString(), prompt);

    const RecordedRequest& poll = f.fake.requests()[1];
    QCOMPARE(poll.method, QByteArray("GET"));
    QCOMPARE(poll.rawTarget,
             QByteArray("/api/create-images-status?jobId=a%20b%26c%3Dd%2Be%2Ff%3F%23%25%C3%A9"));
    QCOMPARE(poll.query.queryItemValue("jobId", QUrl::FullyDecoded), jobId);
    QVERIFY(poll.body.isEmpty());
    QVERIFY(!poll.headers.contains("content-type"));
}

void CreateImageViewModelTest::requestTimeOutFailsTheAttempt_data() {
    addRequestInFlightRows();
}

void CreateImageViewModelTest::requestTimeOutFailsTheAttempt() {
    QFETCH(bool, duringPoll);
    Fixture f;
    f.startWithRequestHeld(duringPoll);
    // 89,999 ms after the held request was sent, the only timer left is due in 1 ms, so the
    // request times out 90,000 ms after it was sent; during a poll that count starts at the status
    // request, not at the create request.
    f.scheduler.advance(89'999ms);
    QCOMPARE(f.scheduler.nextDueInMs(), 1); // the time-out, and nothing else, is still pending
    QVERIFY(!f.outcome);
    f.scheduler.advance(1ms);
    QTRY_COMPARE(f.outcome, std::optional(GenerationOutcome::failed));
    QCOMPARE(f.client->lastError(), std::optional<QString>("The request timed out."));
    QVERIFY(!f.client->isLoading());
}

void CreateImageViewModelTest::cancelGenerationCancelsTheRequestInFlight_data() {
    addRequestInFlightRows();
}

void CreateImageViewModelTest::cancelGenerationCancelsTheRequestInFlight() {
    QFETCH(bool, duringPoll);
    Fixture f;
    // Images already shown before the attempt must survive its cancellation.
    f.client->setImageURLStrings({"https://img.test/earlier.jpg"});
    f.startWithRequestHeld(duringPoll);
    // The Queued message appears only once the create request has been answered, so it is absent
    // while the create request itself is held.
    QCOMPARE(f.client->queueStatusMessage(), duringPoll ? std::optional<QString>("Queued") : std::nullopt);
    const qint64 tokenBefore = f.client->generationToken();

    f.client->cancelGeneration();
    QVERIFY(!f.client->isLoading());
    QVERIFY(!f.client->queueStatusMessage());
    QVERIFY(!f.client->currentRequestTask());
    // Cancelling increments the generation token by one, which is what marks the running attempt
    // as superseded.
    QCOMPARE(f.client->generationToken(), tokenBefore + 1);
    QTRY_COMPARE(f.outcome, std::optional(GenerationOutcome::cancelled));
    QVERIFY(!f.client->lastError());
    QCOMPARE(f.client->imageURLStrings(), QStringList({"https://img.test/earlier.jpg"}));
    // No pending timer remains, so the request's time-out was disarmed along with the request.
    QCOMPARE(f.scheduler.pendingCount(), std::size_t(0));
}

void CreateImageViewModelTest::destroyingTheClientEndsItsAttempt_data() {
    // Phase 0 and 1 use the held-request helper; phase 2 lets the create request succeed and
    // leaves the attempt sleeping between polls.
    QTest::addColumn<int>("phase");
    QTest::newRow("create request in flight") << 0;
    QTest::newRow("status request in flight") << 1;
    QTest::newRow("asleep between polls") << 2;
}

// Quitting mid-generation destroys the client under a running attempt: the attempt must end without
// touching it again, and send nothing more.
void CreateImageViewModelTest::destroyingTheClientEndsItsAttempt() {
    QFETCH(int, phase);
    Fixture f;
    if (phase < 2) {
        f.startWithRequestHeld(phase == 1);
    } else {
        // A 5000 ms poll delay leaves the attempt asleep, with no request in flight, when the
        // client is destroyed.
        f.fake.enqueue(kCreatePath, queuedJob(R"(,"pollAfterMs":5000)"));
        f.start();
        QVERIFY(f.settle());
    }
    const qsizetype requestsBefore = f.fake.requests().size();
    f.client.reset();
    // Advancing by the longest poll delay expires any sleep the attempt could be in, so a missed
    // end would show up as another request.
    f.scheduler.advance(limits::kLongestPollDelay);
    QTRY_COMPARE(f.outcome, std::optional(GenerationOutcome::cancelled));
    QCOMPARE(f.fake.requests().size(), requestsBefore);
}

// The task's cancel token must end the attempt while it sleeps, without waiting for the 30,000 ms
// delay to run out.
void CreateImageViewModelTest::taskCancellationWakesTheAttemptFromItsSleep() {
    Fixture f;
    CancelToken taskCancel;
    f.fake.enqueue(kCreatePath, queuedJob(R"(,"pollAfterMs":30000)"));
    f.start("a prompt", taskCancel);
    QVERIFY(f.settle());
    QVERIFY(!f.outcome);
    f.scheduler.advance(10'000ms);
    taskCancel.cancel();
    // A plain comparison with no waiting, so cancelling the token ends the attempt within that
    // call.
    QCOMPARE(f.outcome, std::optional(GenerationOutcome::cancelled));
    QVERIFY(!f.client->isLoading());
    QVERIFY(!f.client->queueStatusMessage());
    QVERIFY(!f.client->lastError());
    // A further 60,000 ms would pass every delay the attempt asked for; only the create request
    // was ever sent.
    f.scheduler.advance(60'000ms);
    QCOMPARE(f.fake.requests().size(), 1);
}

// cancelGeneration alone does not wake a sleeping attempt; the old attempt ends only when its
// timer fires, and by then it must neither poll nor disturb the attempt that replaced it.
void CreateImageViewModelTest::supersededSleeperEndsWithoutPollingAndSparesTheNextAttempt() {
    Fixture f;
    f.fake.enqueue(kCreatePath, queuedJob(R"(,"pollAfterMs":5000)"));
    f.start("first");
    QVERIFY(f.settle());
    f.client->cancelGeneration();
    QVERIFY(!f.client->isLoading());
    QVERIFY(!f.outcome); // asleep, not woken

    // The next attempt starts at once; its create request is in flight when the old one wakes.
    std::optional<GenerationOutcome> second;
    f.fake.enqueue(kCreatePath, ScriptedResponse::held());
    auto secondAttempt = record(f.client->generateImages("second"), second);
    QTRY_COMPARE(f.fake.requests().size(), 2);
    const auto secondRequest = f.client->currentRequestTask();
    // This fires the first attempt's 5000 ms timer while the second attempt's create request is
    // still held.
    f.scheduler.advance(5000ms);
    QCOMPARE(f.outcome, std::optional(GenerationOutcome::cancelled));
    QCOMPARE(f.fake.requestsTo(kStatusPath).size(), 0);
    QVERIFY(f.client->isLoading());
    // The old attempt leaves isLoading and the current request of the second attempt untouched
    // when it ends.
    QCOMPARE(f.client->currentRequestTask(), secondRequest);

    f.client->cancelGeneration(); // still reaches the second attempt's request
    QTRY_COMPARE(second, std::optional(GenerationOutcome::cancelled));
}

// The status answer arrives, and cancelGeneration runs from the transfer's finished signal before
// the attempt reads the answer, so the late images must be dropped.
void CreateImageViewModelTest::lateAnswerOfASupersededAttemptIsIgnored() {
    Fixture f;
    f.client->setImageURLStrings({"https://img.test/earlier.jpg"});
    f.fake.enqueue(kCreatePath, queuedJob());
    f.fake.enqueue(kStatusPath, status(R"("status":"succeeded","images":["https://i/late"])"));
    f.start();
    QVERIFY(f.settle());
    f.scheduler.advance(1500ms);
    // The answer arrives; the user cancels before the client reads it.
    QObject::connect(f.client->currentRequestTask().get(), &HttpTransfer::finished, f.client.get(),
                     [&]() { f.client->cancelGeneration(); });
    QTRY_COMPARE(f.outcome, std::optional(GenerationOutcome::cancelled));
    QCOMPARE(f.client->imageURLStrings(), QStringList({"https://img.test/earlier.jpg"}));
    QVERIFY(!f.client->lastError());
    QVERIFY(!f.client->isLoading());
}

// A second generateImages call while one attempt runs must fail at once and leave the running
// attempt's token and loading state as they were.
void CreateImageViewModelTest::secondAttemptWhileOneRunsIsRefused() {
    Fixture f;
    f.fake.enqueue(kCreatePath, queuedJob());
    f.fake.enqueue(kStatusPath, status(R"("status":"succeeded","images":["https://i/1"])"));
    f.start("first");
    QVERIFY(f.settle());
    const qint64 token = f.client->generationToken();

    std::optional<GenerationOutcome> refused;
    auto refusal = record(f.client->generateImages("second"), refused);
    // Compared without waiting, so the refusal completes before generateImages returns control to
    // the test.
    QCOMPARE(refused, std::optional(GenerationOutcome::failed));
    QCOMPARE(f.client->lastError(), std::optional<QString>("A generation is already in progress."));
    QCOMPARE(f.client->generationToken(), token);
    QVERIFY(f.client->isLoading());

    f.runToEnd();
    QCOMPARE(f.outcome, std::optional(GenerationOutcome::succeeded));
    QCOMPARE(f.fake.requestsTo(kCreatePath).size(), 1);
    QCOMPARE(f.client->imageURLStrings().size(), 1);
}

// Each spy counts notifications; the checks below expect a signal only when a value actually
// changes.
void CreateImageViewModelTest::observedFieldsNotifyOnlyOnRealChange() {
    Fixture f;
    QSignalSpy images(f.client.get(), &CreateImageViewModel::imageURLStringsChanged);
    QSignalSpy loading(f.client.get(), &CreateImageViewModel::isLoadingChanged);
    QSignalSpy error(f.client.get(), &CreateImageViewModel::lastErrorChanged);
    QSignalSpy token(f.client.get(), &CreateImageViewModel::generationTokenChanged);

    // Setting the empty list on an empty list and setting the same list twice both count as no
    // change: three calls give one signal.
    f.client->setImageURLStrings({});
    QCOMPARE(images.size(), 0);
    f.client->setImageURLStrings({"https://i/1"});
    f.client->setImageURLStrings({"https://i/1"});
    QCOMPARE(images.size(), 1);

    f.fake.enqueue(kCreatePath, queuedJob());
    f.fake.enqueue(kStatusPath, status(R"("status":"failed","images":[],"error":"boom")"));
    f.start();
    f.runToEnd();
    // isLoading goes true and then false, the error goes from none to "boom" once, the token
    // increments once, and a failure leaves the images unchanged.
    QCOMPARE(loading.size(), 2);
    QCOMPARE(error.size(), 1);
    QCOMPARE(token.size(), 1);
    QCOMPARE(images.size(), 1);

    // The same failure again: lastError is cleared at the start and set again, two real changes.
    f.outcome.reset();
    f.fake.enqueue(kCreatePath, ScriptedResponse::json(500, R"({"error":"boom"})"));
    f.start();
    f.runToEnd();
    // Clearing "boom" at the start and setting "boom" again are two changes, taking the count from
    // 1 to 3.
    QCOMPARE(error.size(), 3);
    // Read through the Qt property system; a missing queue message comes back as a null QVariant.
    QCOMPARE(f.client->property("lastError"), QVariant("boom"));
    QVERIFY(f.client->property("queueStatusMessage").isNull());
}
