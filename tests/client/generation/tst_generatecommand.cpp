// `orvanel generate` end to end: the built executable against the fake backend, in real time, so
// only short delays are scripted here; the delays themselves are tested in virtual time elsewhere.
#include "generation/promptcomposer.h"
#include "support/fakebackend.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <csignal>

using namespace orvanel;
using namespace orvanel::test;

namespace {

// Paths the fake backend is scripted on; requestsTo filters the recorded requests by the same
// strings.
const QString kCreatePath = "/api/create-images";
const QString kStatusPath = "/api/create-images-status";

// Outcome of one run of the executable. exitCode stays -1 when the run timed out and was killed,
// or when it ended abnormally, and in the timeout case out and err stay empty.
struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

class Command {
  public:
    // Points the child at the fake through ORVANEL_BACKEND_URL and removes the display variables,
    // so the child inherits none of the test machine's display settings.
    explicit Command(const FakeBackend& fake) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("ORVANEL_BACKEND_URL", fake.baseUrl().toString());
        environment.remove("DISPLAY");
        environment.remove("WAYLAND_DISPLAY");
        environment.remove("QT_QPA_PLATFORM");
        process.setProcessEnvironment(environment);
    }

    // Starts asynchronously. Output is only collected in finish(), so start() must always be
    // followed by finish().
    void start(const QStringList& arguments) { process.start(ORVANEL_EXECUTABLE, arguments); }

    // Waits while the test's event loop keeps the fake backend answering.
    Run finish() {
        Run run;
        // qWaitFor spins the event loop in 30-second slices at most. A blocking waitForFinished
        // here would stall the in-process fake, and the child would hang on its request.
        if (!QTest::qWaitFor([this]() { return process.state() == QProcess::NotRunning; }, 30'000)) {
            // On timeout, kill and reap the child before returning the default Run. Its -1 and
            // empty streams then make every later comparison fail.
            process.kill();
            process.waitForFinished();
            return run;
        }
        // A child ended by a signal it did not handle reports -1, so a crash is never mistaken for
        // an exit status.
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.out = process.readAllStandardOutput();
        run.err = process.readAllStandardError();
        return run;
    }

    QProcess process;
};

// Each call builds a fresh process against the same fake. Scripted responses and recorded requests
// therefore carry over from one run to the next within a test.
Run runCommand(const FakeBackend& fake, const QStringList& arguments) {
    Command command(fake);
    command.start(arguments);
    return command.finish();
}

// Returns an empty object unless stdout holds exactly one line after trimming. Any extra output
// makes the callers' value() checks fail instead of reading a partial report.
QJsonObject jsonLine(const QByteArray& out) {
    const QList<QByteArray> lines = out.trimmed().split('\n');
    if (lines.size() != 1)
        return {};
    return QJsonDocument::fromJson(lines.first()).object();
}

} // namespace

class GenerateCommandTest : public QObject {
    Q_OBJECT
  private slots:
    void refusesIncompleteOrUnknownChoices_data();
    void refusesIncompleteOrUnknownChoices();
    void printsTheStampedAddressesOfTheDefaultPrompt();
    void reportsAQueuedJobAsJson();
    void failureGoesToStandardErrorWithStatusOne();
    void interruptCancelsTheAttempt();
    void helpVersionAndBadArgumentsOfEveryCommand();
};

// Each row gives the arguments and a fragment that stderr must contain. Choices are given as a set
// of three, spelled exactly.
void GenerateCommandTest::refusesIncompleteOrUnknownChoices_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("complaint");
    // Any incomplete subset of the three choices gets the same complaint, whatever is given.
    QTest::newRow("one of three") << QStringList{"generate", "--style", "Fluid"} << "give all three";
    QTest::newRow("two of three") << QStringList{"generate", "--color", "Red", "--element", "Dots"}
                                  << "give all three";
    QTest::newRow("unknown style") << QStringList{"generate", "--style",   "Baroque", "--color",
                                                  "Red",      "--element", "Dots"}
                                   << "Valid choices for --style: Fluid, Geometric,";
    // "red" is refused although "Red" is listed, so the command compares choices case-sensitively.
    QTest::newRow("colors are exact")
        << QStringList{"generate", "--style", "Fluid", "--color", "red", "--element", "Dots"}
        << "Valid choices for --color: White, Black, Red,";
    QTest::newRow("unknown element") << QStringList{"generate", "--style",   "Fluid", "--color",
                                                    "Red",      "--element", "Dot"}
                                     << "Brush Strokes, Cloud Forms,";
    // The complaint names the option without its leading dashes.
    QTest::newRow("unknown option") << QStringList{"generate", "--colour", "Red"}
                                    << "Unknown option 'colour'";
}

// Usage errors exit with 2 and print nothing on stdout. The empty request list shows that
// validation finishes before anything is sent.
void GenerateCommandTest::refusesIncompleteOrUnknownChoices() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, complaint);
    FakeBackend fake;
    const Run run = runCommand(fake, arguments);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(complaint.toUtf8()), run.err.constData());
    QVERIFY(run.out.isEmpty());
    QVERIFY(fake.requests().isEmpty());
}

void GenerateCommandTest::printsTheStampedAddressesOfTheDefaultPrompt() {
    FakeBackend fake;
    // One direct answer with two addresses. The first should gain a _ts stamp, and the second
    // carries a query item the stamping leaves alone, so it prints unchanged.
    fake.enqueue(
        kCreatePath,
        ScriptedResponse::json(
            200, R"({"images":["https://img.test/1.jpg","https://s.test/2.jpg?GoogleAccessId=a"]})"));
    // No choices means the fixed default prompt is sent, which is not the composed prompt of the
    // three defaults.
    const Run run = runCommand(fake, {"generate"});
    QCOMPARE(run.exitCode, 0);
    const QList<QByteArray> lines = run.out.trimmed().split('\n');
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[0].startsWith("https://img.test/1.jpg?_ts="), lines[0].constData());
    QCOMPARE(lines[1], QByteArray("https://s.test/2.jpg?GoogleAccessId=a"));
    QCOMPARE(QJsonDocument::fromJson(fake.requests().first().body).object().value("prompt").toString(),
             defaultPrompt());
}

// A 202 queued answer with pollAfterMs 1, then three status answers consumed one per poll in
// order: queued with position 2, processing, then succeeded with one image.
void GenerateCommandTest::reportsAQueuedJobAsJson() {
    FakeBackend fake;
    fake.enqueue(kCreatePath,
                 ScriptedResponse::json(202, R"({"jobId":"j","status":"queued","pollAfterMs":1})"));
    fake.enqueue(
        kStatusPath,
        ScriptedResponse::json(
            200, R"({"jobId":"j","status":"queued","images":[],"queuePosition":2,"retryAfterMs":1})"));
    fake.enqueue(kStatusPath,
                 ScriptedResponse::json(200, R"({"jobId":"j","status":"processing","images":[]})"));
    fake.enqueue(kStatusPath, ScriptedResponse::json(
                                  200, R"({"jobId":"j","status":"succeeded","images":["https://i/1"]})"));
    // "Brush Strokes" travels as a single argument; its space is part of the choice.
    const Run run = runCommand(
        fake, {"generate", "--style", "Neon", "--color", "Black", "--element", "Brush Strokes", "--json"});
    QCOMPARE(run.exitCode, 0);
    const QJsonObject report = jsonLine(run.out);
    QCOMPARE(report.value("outcome").toString(), QString("succeeded"));
    const QJsonArray images = report.value("imageURLStrings").toArray();
    QCOMPARE(images.size(), 1);
    QVERIFY(images.first().toString().startsWith("https://i/1?_ts="));
    QVERIFY(report.value("lastError").isNull());
    // Trace: the create answer gives "Queued" (no position), the first poll gives "Queued (2
    // ahead)", the second gives "Processing". The success adds no message.
    QCOMPARE(report.value("queueStatusMessages").toArray(),
             QJsonArray({"Queued", "Queued (2 ahead)", "Processing"}));
    // The same messages go to stderr one per line, so stdout holds only the JSON report.
    QCOMPARE(run.err, QByteArray("Queued\nQueued (2 ahead)\nProcessing\n"));
    QCOMPARE(QJsonDocument::fromJson(fake.requests().first().body).object().value("prompt").toString(),
             composePrompt("Neon", "Black", "Brush Strokes"));
}

void GenerateCommandTest::failureGoesToStandardErrorWithStatusOne() {
    FakeBackend fake;
    // Two identical refusals, one for each of the two runs below.
    fake.enqueue(kCreatePath, ScriptedResponse::json(500, R"({"error":"Busy","message":"Try later"})"));
    fake.enqueue(kCreatePath, ScriptedResponse::json(500, R"({"error":"Busy","message":"Try later"})"));
    // The expected text joins the error and the message with a spaced en dash.
    const QString text = QString::fromUtf8("Busy \u2013 Try later");

    // Without --json a failure prints nothing on stdout and only the text, with a newline, on
    // stderr.
    const Run plain = runCommand(fake, {"generate"});
    QCOMPARE(plain.exitCode, 1);
    QVERIFY(plain.out.isEmpty());
    QCOMPARE(QString::fromUtf8(plain.err), text + "\n");

    // With --json the exit status is still 1; only the report moves to stdout.
    const Run json = runCommand(fake, {"generate", "--json"});
    QCOMPARE(json.exitCode, 1);
    const QJsonObject report = jsonLine(json.out);
    QCOMPARE(report.value("outcome").toString(), QString("failed"));
    QCOMPARE(report.value("lastError").toString(), text);
    QCOMPARE(report.value("imageURLStrings").toArray(), QJsonArray());
    QCOMPARE(report.value("queueStatusMessages").toArray(), QJsonArray());
}

void GenerateCommandTest::interruptCancelsTheAttempt() {
    FakeBackend fake;
    // pollAfterMs 60000 keeps the child asleep far longer than the test waits, so only the
    // interrupt can end it in time.
    fake.enqueue(kCreatePath,
                 ScriptedResponse::json(202, R"({"jobId":"j","status":"queued","pollAfterMs":60000})"));
    Command command(fake);
    command.start({"generate", "--json"});
    // Asleep for a minute after the queued answer: the interrupt must end it at once.
    command.process.setReadChannel(QProcess::StandardError);
    QVERIFY(QTest::qWaitFor([&]() { return command.process.peek(64).startsWith("Queued\n"); }, 30'000));
    ::kill(pid_t(command.process.processId()), SIGINT);
    const Run run = command.finish();
    // 130 is compared as a normal exit status. If the child died of the signal instead, finish()
    // would report -1.
    QCOMPARE(run.exitCode, 130);
    const QJsonObject report = jsonLine(run.out);
    QCOMPARE(report.value("outcome").toString(), QString("cancelled"));
    QVERIFY(report.value("lastError").isNull());
    QCOMPARE(report.value("queueStatusMessages").toArray(), QJsonArray({"Queued"}));
    // No status request was made: the attempt ended during its first sleep.
    QCOMPARE(fake.requestsTo(kStatusPath).size(), 0);
}

// Help and version go to stdout with status 0. The top-level help must show the generate synopsis.
void GenerateCommandTest::helpVersionAndBadArgumentsOfEveryCommand() {
    FakeBackend fake;
    const Run help = runCommand(fake, {"--help"});
    QCOMPARE(help.exitCode, 0);
    QVERIFY(help.out.contains("generate [--style S --color C --element E] [--json]"));
    const Run version = runCommand(fake, {"--version"});
    QCOMPARE(version.exitCode, 0);
    QVERIFY(version.out.startsWith("orvanel "));
    // Every command names itself in its help and refuses what it does not know, sending nothing.
    for (const QString& command : {"generate", "feed", "save-free-wallpaper"}) {
        const Run commandHelp = runCommand(fake, {command, "--help"});
        QCOMPARE(commandHelp.exitCode, 0);
        QVERIFY2(commandHelp.out.startsWith("Usage: orvanel " + command.toUtf8() + " ["), commandHelp.out);
        for (const QStringList& bad : {QStringList{command, "--bogus"}, QStringList{command, "stray"}}) {
            const Run refused = runCommand(fake, bad);
            QCOMPARE(refused.exitCode, 2);
            QVERIFY2(refused.err.startsWith("orvanel " + command.toUtf8() + ": "), refused.err);
        }
    }
    // None of the runs above reached the backend.
    QVERIFY(fake.requests().isEmpty());
}

// A core application without a GUI supplies the event loop that qWaitFor and the fake backend rely
// on.
QTEST_GUILESS_MAIN(GenerateCommandTest)
#include "tst_generatecommand.moc"
