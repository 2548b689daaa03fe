// `orvanel generate`: one generation against the configured backend, reported the way the
// generation client reports it.
#include "app/commands.h"
#include "createimageviewmodel.h"
#include "platform/commandline.h"
#include "promptcomposer.h"

#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaEnum>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <functional>
#include <sys/socket.h>
#include <unistd.h>

namespace orvanel {

namespace {

// Exit status for a cancelled generation, matching the 130 that the command's help text promises.
constexpr int kInterrupted = 130;

// Flushes after every line so that status messages and addresses appear at once, even when the
// stream is piped and would otherwise be buffered.
void printLine(FILE* stream, const QString& text) {
    std::fputs(text.toUtf8().constData(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

// The choice of one option, checked against its list; the error names every valid choice.
struct ChoiceOption {
    QString name;
    QString noun;
    QStringList choices;
};

QString invalidChoiceMessage(const ChoiceOption& option, const QString& value) {
    return QStringLiteral("orvanel generate: \"%1\" is not a valid %2. Valid choices for --%3: %4.")
        .arg(value, option.noun, option.name, option.choices.join(QStringLiteral(", ")));
}

// The prompt the options ask for, or the message that refuses them.
struct PromptRequest {
    QString prompt;
    QString refusal;
};

// Options are collected in the fixed style, color, element order, so values[i] lines up with
// options[i] only when all three are set; the size check guarantees that before the loop indexes
// both. Example: --style Fluid --color White gives two values and the refusal, whatever the values
// are.
PromptRequest promptFromOptions(const QCommandLineParser& parser) {
    const ChoiceOption options[] = {
        {QStringLiteral("style"), QStringLiteral("style"), styleChoices()},
        {QStringLiteral("color"), QStringLiteral("color"), colorChoices()},
        {QStringLiteral("element"), QStringLiteral("element"), objectChoices()},
    };
    QStringList values;
    for (const ChoiceOption& option : options)
        if (parser.isSet(option.name))
            values.append(parser.value(option.name));
    if (values.isEmpty())
        return {defaultPrompt(), {}};
    if (values.size() != 3)
        return {
            {},
            QStringLiteral("orvanel generate: give all three of --style, --color and --element, or none.")};
    // Each value is checked against its own list, and the first one that is not in its list is
    // named in the refusal.
    for (int i = 0; i < 3; ++i)
        if (!options[i].choices.contains(values[i]))
            return {{}, invalidChoiceMessage(options[i], values[i])};
    return {composePrompt(values[0], values[1], values[2]), {}};
}

// Brings SIGINT to the main thread: the handler only writes a byte to a socket pair, and a
// QSocketNotifier runs onInterrupt from the event loop. A second SIGINT ends the process as usual.
class InterruptWatcher {
  public:
    // If the socket pair cannot be made, no handler is installed and notifier_ stays null, so
    // SIGINT keeps its previous behavior and the destructor does nothing.
    explicit InterruptWatcher(std::function<void()> onInterrupt) {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds_) != 0)
            return;
        // The handler is static and cannot reach this object, so the write end is published
        // through the static writeFd.
        writeFd = fds_[0];
        notifier_ = std::make_unique<QSocketNotifier>(fds_[1], QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated,
                         [this, onInterrupt = std::move(onInterrupt)]() {
                             char byte;
                             // Reading the byte drains the socket, so the notifier does not fire
                             // again for the same interrupt.
                             if (::read(fds_[1], &byte, 1) == 1)
                                 onInterrupt();
                         });
        struct sigaction action = {};
        action.sa_handler = &InterruptWatcher::handle;
        // SA_RESETHAND restores the default action after the first delivery, which is why a second
        // Ctrl-C ends the process. SA_RESTART lets system calls that the signal interrupts resume.
        action.sa_flags = SA_RESETHAND | SA_RESTART;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGINT, &action, &previous_);
    }

    // The previous handler is restored before the descriptors close, so a late SIGINT cannot reach
    // handle with a closed writeFd.
    ~InterruptWatcher() {
        if (!notifier_)
            return;
        ::sigaction(SIGINT, &previous_, nullptr);
        notifier_.reset();
        writeFd = -1;
        ::close(fds_[0]);
        ::close(fds_[1]);
    }

    InterruptWatcher(const InterruptWatcher&) = delete;
    InterruptWatcher& operator=(const InterruptWatcher&) = delete;

  private:
    // Only async-signal-safe work happens here: one write of one byte. A failed write is ignored
    // because the handler can report nothing.
    static void handle(int) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(writeFd, &byte, 1);
    }

    static inline volatile std::sig_atomic_t writeFd = -1;
    int fds_[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier_;
    struct sigaction previous_ = {};
};

int exitStatus(GenerationOutcome outcome) {
    switch (outcome) {
    case GenerationOutcome::succeeded:
        return 0;
    case GenerationOutcome::failed:
        return 1;
    case GenerationOutcome::cancelled:
        return kInterrupted;
    }
    // Reached only for a value outside the three enumerators.
    Q_UNREACHABLE();
}

// QJsonDocument serializes only arrays and objects, so a single value is wrapped in an array and
// the brackets are cut off afterwards. Example: "a" becomes ["a"], then "a" after mid(1, size -
// 2).
QByteArray compactJson(const QJsonValue& value) {
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

// One line of JSON, its members in the order the command's help documents them.
QByteArray jsonReport(GenerationOutcome outcome, const CreateImageViewModel& client,
                      const QStringList& messages) {
    // valueToKey yields the enumerator's name, for example "succeeded", which becomes the outcome
    // member.
    const char* outcomeName = QMetaEnum::fromType<GenerationOutcome>().valueToKey(static_cast<int>(outcome));
    const std::pair<const char*, QJsonValue> members[] = {
        {"outcome", QString::fromLatin1(outcomeName)},
        {"imageURLStrings", QJsonArray::fromStringList(client.imageURLStrings())},
        {"lastError", client.lastError() ? QJsonValue(*client.lastError()) : QJsonValue()},
        {"queueStatusMessages", QJsonArray::fromStringList(messages)},
    };
    // Members are joined by hand instead of through a QJsonObject, which would sort its keys
    // alphabetically and lose the documented order.
    QByteArrayList fields;
    for (const auto& [name, value] : members)
        fields.append(compactJson(QString::fromLatin1(name)) + ':' + compactJson(value));
    return '{' + fields.join(',') + '}';
}

} // namespace

int runGenerateCommand(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Runs one generation against the backend (ORVANEL_BACKEND_URL) and prints the image addresses.\n"
        "Without choices it submits the default prompt. Exit status: 0 succeeded, 1 failed, 130 cancelled."));
    parser.addOptions({
        {QStringLiteral("style"), QStringLiteral("The design style, for example Fluid."),
         QStringLiteral("S")},
        {QStringLiteral("color"), QStringLiteral("The color, for example White."), QStringLiteral("C")},
        {QStringLiteral("element"), QStringLiteral("The shape element, for example Circles."),
         QStringLiteral("E")},
        {QStringLiteral("json"), QStringLiteral("Print one JSON object instead of the addresses.")},
    });
    // A returned status means the parse already ended the command, and that status is passed on
    // unchanged.
    if (const std::optional<int> status = parseCommandLine(
            parser, arguments, QStringLiteral("orvanel generate [--style S --color C --element E] [--json]")))
        return *status;
    const PromptRequest request = promptFromOptions(parser);
    if (!request.refusal.isEmpty()) {
        printLine(stderr, request.refusal);
        return kBadArgumentsStatus;
    }

    CreateImageViewModel client;
    QStringList messages;
    // Each non-empty queue message is kept for the JSON report and echoed to stderr at once.
    // Notifications that clear the message are skipped.
    QObject::connect(&client, &CreateImageViewModel::queueStatusMessageChanged, [&]() {
        if (const std::optional<QString>& message = client.queueStatusMessage()) {
            messages.append(*message);
            printLine(stderr, *message);
        }
    });
    CancelToken taskCancel;
    // Ctrl-C does what the generation screen's cancel does: supersede the attempt and cancel its task.
    const InterruptWatcher interrupt([&]() {
        client.cancelGeneration();
        taskCancel.cancel();
    });
    // The interrupt notifier needs a running event loop, and waitFor's nested loop provides it
    // while the generation is in progress.
    const GenerationOutcome outcome = QCoro::waitFor(client.generateImages(request.prompt, taskCancel));

    if (outcome == GenerationOutcome::failed && client.lastError())
        printLine(stderr, *client.lastError());
    // With --json, one object is printed whatever the outcome. Without it, addresses are printed
    // only on success, and a failure leaves stdout empty.
    if (parser.isSet(QStringLiteral("json")))
        printLine(stdout, QString::fromUtf8(jsonReport(outcome, client, messages)));
    else if (outcome == GenerationOutcome::succeeded)
        for (const QString& address : client.imageURLStrings())
            printLine(stdout, address);
    return exitStatus(outcome);
}

} // namespace orvanel
