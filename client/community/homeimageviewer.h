// The state of the community feed screen: the loaded feed, its order, the live vote refresh and upvotes.
// The screen draws `images` (one page per row) and forwards taps; all of this lives on the main thread.
#pragma once

#include "backend/httptransfer.h"
#include "feedloader.h"
#include "imagelistmodel.h"
#include "scheduler/scheduler.h"

#include <QObject>
#include <QSet>
#include <QUrl>
#include <QVariant>
#include <chrono>
#include <qcoro/qcorotask.h>

namespace orvanel {

class HomeImageViewer : public QObject {
    Q_OBJECT
    Q_PROPERTY(orvanel::ImageListModel* images READ images CONSTANT)
    Q_PROPERTY(SortMode sortMode READ sortMode WRITE setSortMode NOTIFY sortModeChanged)
    Q_PROPERTY(QString sortModeLabel READ sortModeLabel NOTIFY sortModeChanged)
    Q_PROPERTY(QStringList sortModeLabels READ sortModeLabels CONSTANT)
    // The url of the page in view; null when there is none.
    Q_PROPERTY(QVariant scrollID READ scrollIDValue WRITE setScrollIDValue NOTIFY scrollIDChanged)
    Q_PROPERTY(
        bool showUpvoteAlert READ showUpvoteAlert WRITE setShowUpvoteAlert NOTIFY showUpvoteAlertChanged)
    Q_PROPERTY(QString lastVoteError READ lastVoteError NOTIFY lastVoteErrorChanged)
    Q_PROPERTY(bool isUpvoteDisabled READ isUpvoteDisabled NOTIFY upvoteStateChanged)
    Q_PROPERTY(bool liveUpdatesRunning READ liveUpdatesRunning NOTIFY liveUpdatesRunningChanged)

  public:
    enum class SortMode { latest, oldest, random };
    Q_ENUM(SortMode)

    static constexpr std::chrono::seconds kLiveUpdateInterval{15};
    static inline const QString kVoteErrorText =
        QStringLiteral("Couldn\u2019t submit your upvote. Try again.");

    explicit HomeImageViewer(QObject* parent = nullptr);
    ~HomeImageViewer() override;

    // "Latest", "Oldest", "Random"; a label names a mode only when it is one of these exactly.
    static QString label(SortMode mode);
    static std::optional<SortMode> sortModeFromLabel(const QString& label);

    ImageListModel* images() { return &images_; }
    const QList<ImageData>& displayedImages() const { return images_.records(); }
    const QList<ImageData>& originalImages() const { return originalImages_; }
    SortMode sortMode() const { return sortMode_; }
    // Choosing another mode reorders at once; choosing the current one changes nothing.
    void setSortMode(SortMode mode);
    QString sortModeLabel() const { return label(sortMode_); }
    QStringList sortModeLabels() const;
    std::optional<QString> scrollID() const { return scrollID_; }
    void setScrollID(std::optional<QString> url);
    bool showUpvoteAlert() const { return showUpvoteAlert_; }
    void setShowUpvoteAlert(bool shown);
    QString lastVoteError() const { return lastVoteError_; }
    bool isUpvoteDisabled() const;
    bool liveUpdatesRunning() const { return liveUpdateToken_.has_value(); }
    const QSet<QString>& votingURLs() const { return votingURLs_; }
    const QSet<QString>& votedURLs() const { return votedURLs_; }

    // One full load; a successful one is installed through setLoadedImages, then loadFinished is emitted.
    Q_INVOKABLE void loadImages();
    // Orders a loaded list newest first into the base list and rebuilds the displayed list.
    void setLoadedImages(QList<ImageData> images);
    // Rebuilds the displayed list from the base list for the current mode and moves to the first page.
    Q_INVOKABLE void applySort();
    // Starts (or restarts) the vote refresh loop: a pass now, then one 15 s after each pass ends.
    Q_INVOKABLE void startLiveUpdates();
    Q_INVOKABLE void stopLiveUpdates();
    // One pass of the vote refresh: raises the shown counts to the backend's, never lowers them.
    QCoro::Task<void> refreshVotes();
    // One optimistic upvote of the first shown record with this url.
    Q_INVOKABLE void upvote(const QString& url);
    Q_INVOKABLE bool canUpvote(const QString& url) const;

  signals:
    void sortModeChanged();
    void scrollIDChanged();
    void showUpvoteAlertChanged();
    void lastVoteErrorChanged();
    void upvoteStateChanged();
    void liveUpdatesRunningChanged();
    // A load ended: installed (succeeded) or failed with only its console line.
    void loadFinished(bool succeeded);
    // An upvote went ahead at the tap; the screen plays its feedback.
    void upvoteStarted(const QString& url);

  private:
    QVariant scrollIDValue() const { return scrollID_ ? QVariant(*scrollID_) : QVariant(); }
    void setScrollIDValue(const QVariant& value);
    void install(std::optional<FeedLoad> load);
    QCoro::Task<void> runLiveUpdates(CancelToken token);
    QCoro::Task<void> refreshVotes(CancelToken token);
    void sendUpvote(const QUrl& address, const QString& url);
    void upvoteAnswered(const QString& url, const HttpResult& result);
    void upvoteSucceeded(const QString& url);
    void upvoteFailed(const QString& url);
    // Takes one vote back from the first shown record with this url, never below 0.
    void takeBackVote(const QString& url);

    const QUrl imagesBaseURL_;
    ImageListModel images_;
    QList<ImageData> originalImages_;
    SortMode sortMode_ = SortMode::latest;
    std::optional<QString> scrollID_;
    bool showUpvoteAlert_ = false;
    QString lastVoteError_;
    QSet<QString> votingURLs_;
    QSet<QString> votedURLs_;
    std::optional<CancelToken> liveUpdateToken_;
};

// The base order: newest first by createdAt (absent as 0), records with equal stamps in their given order.
QList<ImageData> orderedNewestFirst(QList<ImageData> images);

} // namespace orvanel
