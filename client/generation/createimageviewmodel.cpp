/*
 * Turns one prompt into image addresses. It POSTs the prompt as JSON and publishes the images at
 * once when the answer carries them; otherwise it polls the status endpoint with the returned job
 * id until a terminal status. Each attempt keeps a copy of generationToken_. cancelGeneration and
 * the destructor bump the counter, and most awaits are followed by QPointer and token checks, so a
 * stale or orphaned coroutine returns cancelled without touching state. currentRequestTask_ shares
 * the in-flight transfer, and that is how cancellation reaches a request the attempt is awaiting.
 */
#include "createimageviewmodel.h"

#include "backend/backend.h"
#include "imageaddress.h"
#include "limits/limits.h"
#include "platform/observedfield.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcGeneration, "orvanel.generation", QtInfoMsg)

namespace orvanel {

namespace {

using namespace std::chrono_literals;

Milliseconds boundedDelay(qint64 milliseconds) {
    // Caps from above only. The callers apply their floor first, so if a floor exceeded the cap,
    // the cap would win.
    return std::min(Milliseconds(milliseconds), limits::kLongestPollDelay);
}

// The wait after a queued create answer: the backend's suggestion, but never under the floor.
Milliseconds firstPollDelay(std::optional<qint64> pollAfterMs) {
    // With floor F and cap C, a suggestion under F waits F, one over C waits C, and one in between
    // is used as given; no suggestion gives the default delay.
    return pollAfterMs ? boundedDelay(std::max<qint64>(*pollAfterMs, limits::kFirstPollFloor.count()))
                       : limits::kDefaultPollDelay;
}

// The wait after a "queued" status: the backend's suggestion, but never under the floor.
Milliseconds queuedPollDelay(std::optional<qint64> retryAfterMs) {
    return retryAfterMs ? boundedDelay(std::max<qint64>(*retryAfterMs, limits::kQueuedPollFloor.count()))
                        : limits::kDefaultPollDelay;
}

QString queuedText(std::optional<qint64> queuePosition) {
    // A missing position, 0 or 1 shows "Queued"; 3 shows "Queued (3 ahead)".
    if (!queuePosition || *queuePosition <= 1)
        return CreateImageViewModel::tr("Queued");
    return CreateImageViewModel::tr("Queued (%1 ahead)").arg(*queuePosition);
}

QNetworkRequest createRequest(const QUrl& endpoint) {
    QNetworkRequest request = makeUncachedRequest(endpoint);
    request.setRawHeader("Content-Type", "application/json");
    return request;
}

QByteArray createBody(const QString& prompt) {
    return QJsonDocument(QJsonObject{{QStringLiteral("prompt"), prompt}}).toJson(QJsonDocument::Compact);
}

// The status endpoint with the job id as its only query item, every reserved character encoded.
QNetworkRequest statusRequest(QUrl statusEndpoint, const QString& jobId) {
    // Only unreserved characters survive toPercentEncoding, so an id such as "a&b=c" becomes
    // "a%26b%3Dc" and cannot add query items of its own.
    statusEndpoint.setQuery(QStringLiteral("jobId=") + QString::fromLatin1(QUrl::toPercentEncoding(jobId)),
                            QUrl::StrictMode);
    return makeUncachedRequest(statusEndpoint);
}

// A refused poll reports its body as text; an empty body would leave the user a blank error.
QString statusFailureText(const HttpResult& answer) {
    return answer.body.isEmpty() ? statusCodeText(answer.statusCode)
                                 : bodyTextOrStatus(answer.body, answer.statusCode);
}

} // namespace

CreateImageViewModel::CreateImageViewModel(QObject* parent)
    : QObject(parent), endpoint_(backend::url(Endpoint::createImages)),
      statusEndpoint_(backend::url(Endpoint::createImagesStatus)) {}

// A running attempt outlives its client (the app quits mid-generation): supersede it quietly, cancel its
// request, and let each of its coroutines see through its QPointer that the client is gone.
CreateImageViewModel::~CreateImageViewModel() {
    // Any coroutine still suspended sees isCurrent false after this. The transfer is taken out of
    // the member before cancel is called on it.
    ++generationToken_;
    if (const std::shared_ptr<HttpTransfer> transfer = std::exchange(currentRequestTask_, nullptr))
        transfer->cancel();
}

QCoro::Task<GenerationOutcome> CreateImageViewModel::generateImages(QString prompt, CancelToken taskCancel) {
    if (isLoading_) {
        // The refusal leaves the token alone, so the running attempt continues unaffected.
        setLastError(QStringLiteral("A generation is already in progress."));
        co_return GenerationOutcome::failed;
    }
    // Captured before the first await; a later bump makes this attempt's isCurrent checks fail.
    const qint64 token = ++generationToken_;
    emit generationTokenChanged();
    setIsLoading(true);
    setLastError(std::nullopt);
    setQueueStatusMessage(std::nullopt);
    const QPointer<CreateImageViewModel> self(this);
    const GenerationOutcome outcome = co_await runAttempt(std::move(prompt), token, std::move(taskCancel));
    qCDebug(lcGeneration) << "attempt" << token << "ended" << outcome;
    // The client may have been destroyed while suspended; after that no member may be touched.
    if (!self)
        co_return GenerationOutcome::cancelled;
    // Guarded by the token, so an attempt that was superseded and then replaced does not clear the
    // newer attempt's loading state.
    finishGeneration(token);
    co_return outcome;
}

QCoro::Task<GenerationOutcome> CreateImageViewModel::runAttempt(QString prompt, qint64 token,
                                                                CancelToken taskCancel) {
    const QPointer<CreateImageViewModel> self(this);
    // performRequest stores the transfer so cancelGeneration can cancel it while this coroutine
    // waits.
    const HttpResult answer = co_await performRequest(createRequest(endpoint_), "POST", createBody(prompt));
    if (!self)
        co_return GenerationOutcome::cancelled;
    if (answer.error)
        co_return outcomeOfTransportError(*answer.error);
    if (!isCurrent(token))
        co_return GenerationOutcome::cancelled;
    qCDebug(lcGeneration) << "create answered" << answer.statusCode;
    if (!answer.isSuccess()) {
        const QString text = errorTextFromBody(answer.body, answer.statusCode);
        // An empty error text still leaves the user a message.
        co_return fail(text.isEmpty() ? tr("Server error") : text);
    }
    const Decoded<CreateImageResponse> direct = CreateImageResponse::decode(answer.body);
    // A direct answer counts only with at least one image. Otherwise the same body is read as a
    // queued-job answer, and if that also fails to decode, its decode error is shown.
    if (direct.record && !direct.record->images.isEmpty())
        co_return publish(direct.record->images);
    const Decoded<QueueCreateImageResponse> queued = QueueCreateImageResponse::decode(answer.body);
    if (!queued.record)
        co_return fail(queued.error);
    setQueueStatusMessage(tr("Queued"));
    co_return co_await pollJob(queued.record->jobId, firstPollDelay(queued.record->pollAfterMs), token,
                               std::move(taskCancel));
}

QCoro::Task<GenerationOutcome> CreateImageViewModel::pollJob(QString jobId, Milliseconds firstDelay,
                                                             qint64 token, CancelToken taskCancel) {
    const QPointer<CreateImageViewModel> self(this);
    // Each round sleeps, checks, GETs the status, decodes it and lets actOnStatus choose the next
    // delay or the end.
    Milliseconds delay = firstDelay;
    for (;;) {
        qCDebug(lcGeneration) << "polling job" << jobId << "in" << delay.count() << "ms";
        // A false sleep result or a destroyed client ends the attempt cancelled. A superseded
        // attempt is only noticed by the token check below, after its full delay.
        if (!co_await Scheduler::current().sleep(delay, taskCancel) || !self)
            co_return GenerationOutcome::cancelled;
        // A superseded attempt sends no further poll: its answer would only be ignored.
        if (!isCurrent(token))
            co_return GenerationOutcome::cancelled;
        const HttpResult answer = co_await performRequest(statusRequest(statusEndpoint_, jobId), "GET", {});
        if (!self)
            co_return GenerationOutcome::cancelled;
        if (answer.error)
            co_return outcomeOfTransportError(*answer.error);
        if (!isCurrent(token))
            co_return GenerationOutcome::cancelled;
        qCDebug(lcGeneration) << "status answered" << answer.statusCode;
        if (!answer.isSuccess())
            co_return fail(statusFailureText(answer));
        const Decoded<QueueImageStatusResponse> status = QueueImageStatusResponse::decode(answer.body);
        if (!status.record)
            co_return fail(status.error);
        // The variant holds either the next delay, which keeps the loop going, or a terminal
        // outcome.
        const auto next = actOnStatus(*status.record);
        if (const auto* outcome = std::get_if<GenerationOutcome>(&next))
            co_return *outcome;
        delay = std::get<Milliseconds>(next);
    }
}

std::variant<Milliseconds, GenerationOutcome>
CreateImageViewModel::actOnStatus(const QueueImageStatusResponse& status) {
    // Statuses are matched exactly; any other string, including another letter case, fails as
    // unknown.
    if (status.status == QLatin1String("queued")) {
        setQueueStatusMessage(queuedText(status.queuePosition));
        return queuedPollDelay(status.retryAfterMs);
    }
    if (status.status == QLatin1String("processing")) {
        setQueueStatusMessage(tr("Processing"));
        return limits::kProcessingPollDelay;
    }
    if (status.status == QLatin1String("succeeded")) {
        // A success with no images fails instead of publishing an empty list.
        if (status.images.isEmpty())
            return fail(tr("The server returned no images."));
        return publish(status.images);
    }
    if (status.status == QLatin1String("failed"))
        return fail(status.error && !status.error->isEmpty() ? *status.error : tr("Generation failed."));
    return fail(tr("Unknown generation status."));
}

// One exchange as a task of its own, so that cancelGeneration can cancel it without owning the attempt.
QCoro::Task<HttpResult> CreateImageViewModel::performRequest(QNetworkRequest request, QByteArray verb,
                                                             QByteArray body) {
    const std::shared_ptr<HttpTransfer> transfer = HttpTransfer::start(
        std::move(request), std::move(verb), std::move(body), limits::kGenerationRequestTimeout);
    // Each request replaces the previous one, so only the latest transfer can be cancelled. The
    // local shared_ptr keeps the transfer alive while it is awaited, even after the member is
    // cleared.
    currentRequestTask_ = transfer;
    co_return co_await transfer->result();
}

GenerationOutcome CreateImageViewModel::outcomeOfTransportError(const TransportError& error) {
    // A cancelled transfer sets no lastError; a timeout gets fixed text, and the other codes show
    // the transport's description.
    switch (error.code) {
    case TransportErrorCode::cancelled:
        return GenerationOutcome::cancelled;
    case TransportErrorCode::timedOut:
        return fail(tr("The request timed out."));
    case TransportErrorCode::badServerResponse:
    case TransportErrorCode::other:
        return fail(error.description);
    }
    // Reached only by a value outside the enumerators handled above.
    Q_UNREACHABLE();
}

GenerationOutcome CreateImageViewModel::fail(const QString& text) {
    setLastError(text);
    return GenerationOutcome::failed;
}

// Stamps every address with one timestamp for the whole answer and publishes them in the backend's order.
GenerationOutcome CreateImageViewModel::publish(const QStringList& addresses) {
    // One stamp for the whole answer: three addresses received in second s all carry s, whatever
    // time stamping takes.
    const qint64 seconds = QDateTime::currentSecsSinceEpoch();
    QStringList stamped;
    stamped.reserve(addresses.size());
    for (const QString& address : addresses)
        stamped.append(stampImageAddress(address, seconds));
    setImageURLStrings(stamped);
    return GenerationOutcome::succeeded;
}

void CreateImageViewModel::finishGeneration(qint64 token) {
    if (!isCurrent(token))
        return;
    // Drops the finished transfer so cancelGeneration has nothing stale to cancel.
    setIsLoading(false);
    currentRequestTask_.reset();
    setQueueStatusMessage(std::nullopt);
}

void CreateImageViewModel::cancelGeneration() {
    // lastError and imageURLStrings are kept; only loading, queue status and the in-flight request
    // are reset.
    ++generationToken_;
    emit generationTokenChanged();
    if (const std::shared_ptr<HttpTransfer> transfer = std::exchange(currentRequestTask_, nullptr))
        transfer->cancel();
    // The client is idle at once, although a superseded coroutine may still be asleep until its
    // delay ends.
    setIsLoading(false);
    setQueueStatusMessage(std::nullopt);
}

void CreateImageViewModel::setImageURLStrings(const QStringList& addresses) {
    assignObserved(this, imageURLStrings_, QStringList(addresses),
                   &CreateImageViewModel::imageURLStringsChanged);
}

void CreateImageViewModel::setIsLoading(bool loading) {
    assignObserved(this, isLoading_, loading, &CreateImageViewModel::isLoadingChanged);
}

void CreateImageViewModel::setLastError(std::optional<QString> text) {
    assignObserved(this, lastError_, std::move(text), &CreateImageViewModel::lastErrorChanged);
}

void CreateImageViewModel::setQueueStatusMessage(std::optional<QString> text) {
    assignObserved(this, queueStatusMessage_, std::move(text),
                   &CreateImageViewModel::queueStatusMessageChanged);
}

namespace {
QVariant stringOrNull(const std::optional<QString>& text) {
    // A missing value becomes a QVariant holding nullptr, which QML reads as null, not as an empty
    // string.
    return text ? QVariant(*text) : QVariant::fromValue(nullptr);
}
} // namespace

QVariant CreateImageViewModel::lastErrorForQml() const {
    return stringOrNull(lastError_);
}

QVariant CreateImageViewModel::queueStatusMessageForQml() const {
    return stringOrNull(queueStatusMessage_);
}

} // namespace orvanel
