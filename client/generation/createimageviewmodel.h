// The generation service client: turns one prompt into the addresses of freshly generated images by
// running a job on the backend, and lets its owner abandon a running attempt at any moment.
#pragma once

#include "backend/httptransfer.h"
#include "generationrecords.h"
#include "scheduler/scheduler.h"

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <variant>

namespace orvanel {

// One instance lives for the whole run, on the main thread. Every observed property notifies only
// when its value really changes. Destroying it ends a running attempt `cancelled`.
//
// Cancelling a running attempt takes two hands, and the generation screen uses both together:
// - cancelGeneration() supersedes the attempt: the client is idle at once, the in-flight request is
//   cancelled (so an attempt waiting on it ends `cancelled`), and every later answer is ignored.
// - the CancelToken passed to generateImages is the attempt's own cancellation: it ends the attempt
//   `cancelled` at its next cancellation check, waking it from a sleep between polls at once. It does
//   not abort an in-flight request. An attempt that is only superseded while asleep ends when it wakes.
class CreateImageViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList imageURLStrings READ imageURLStrings WRITE setImageURLStrings NOTIFY
                   imageURLStringsChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    // A string, or null when there is none.
    Q_PROPERTY(QVariant lastError READ lastErrorForQml NOTIFY lastErrorChanged)
    // A string, or null when there is none.
    Q_PROPERTY(QVariant queueStatusMessage READ queueStatusMessageForQml NOTIFY queueStatusMessageChanged)
    Q_PROPERTY(QUrl endpoint READ endpoint CONSTANT)
    Q_PROPERTY(QUrl statusEndpoint READ statusEndpoint CONSTANT)
    Q_PROPERTY(qint64 generationToken READ generationToken NOTIFY generationTokenChanged)

  public:
    enum class GenerationOutcome {
        succeeded, // the addresses are in imageURLStrings
        failed,    // the text is in lastError
        cancelled, // superseded or cancelled; nothing was published
    };
    Q_ENUM(GenerationOutcome)

    // Builds both endpoint addresses from the backend's base address as it is now.
    explicit CreateImageViewModel(QObject* parent = nullptr);
    ~CreateImageViewModel() override;

    // Runs one attempt from submission to a terminal answer and resumes on the main thread.
    // Refused with `failed` ("A generation is already in progress.") while another attempt runs.
    // Leaves imageURLStrings alone until it succeeds; the caller empties it when it wants.
    QCoro::Task<GenerationOutcome> generateImages(QString prompt, CancelToken taskCancel = CancelToken());

    // Supersedes the running attempt, if any, and returns the client to idle at once. lastError and
    // imageURLStrings stay as they are.
    Q_INVOKABLE void cancelGeneration();

    const QStringList& imageURLStrings() const { return imageURLStrings_; }
    void setImageURLStrings(const QStringList& addresses);
    bool isLoading() const { return isLoading_; }
    const std::optional<QString>& lastError() const { return lastError_; }
    const std::optional<QString>& queueStatusMessage() const { return queueStatusMessage_; }
    const QUrl& endpoint() const { return endpoint_; }
    const QUrl& statusEndpoint() const { return statusEndpoint_; }
    qint64 generationToken() const { return generationToken_; }
    // The in-flight request that cancelGeneration cancels; none when no attempt runs.
    const std::shared_ptr<HttpTransfer>& currentRequestTask() const { return currentRequestTask_; }

  signals:
    void imageURLStringsChanged();
    void isLoadingChanged();
    void lastErrorChanged();
    void queueStatusMessageChanged();
    void generationTokenChanged();

  private:
    QCoro::Task<GenerationOutcome> runAttempt(QString prompt, qint64 token, CancelToken taskCancel);
    QCoro::Task<GenerationOutcome> pollJob(QString jobId, Milliseconds firstDelay, qint64 token,
                                           CancelToken taskCancel);
    QCoro::Task<HttpResult> performRequest(QNetworkRequest request, QByteArray verb, QByteArray body);
    // The wait before the next poll, or the attempt's outcome when the status is terminal.
    std::variant<Milliseconds, GenerationOutcome> actOnStatus(const QueueImageStatusResponse& status);
    GenerationOutcome outcomeOfTransportError(const TransportError& error);
    GenerationOutcome fail(const QString& text);
    GenerationOutcome publish(const QStringList& addresses);
    void finishGeneration(qint64 token);
    bool isCurrent(qint64 token) const { return token == generationToken_; }

    QVariant lastErrorForQml() const;
    QVariant queueStatusMessageForQml() const;
    void setIsLoading(bool loading);
    void setLastError(std::optional<QString> text);
    void setQueueStatusMessage(std::optional<QString> text);

    QStringList imageURLStrings_;
    bool isLoading_ = false;
    std::optional<QString> lastError_;
    std::optional<QString> queueStatusMessage_;
    const QUrl endpoint_;
    const QUrl statusEndpoint_;
    std::shared_ptr<HttpTransfer> currentRequestTask_;
    qint64 generationToken_ = 0;
};

using GenerationOutcome = CreateImageViewModel::GenerationOutcome;

} // namespace orvanel
