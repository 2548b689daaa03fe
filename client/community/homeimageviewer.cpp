/*
 * Keeps the feed screen's state: originalImages_ is the newest-first base list, and images_ is the
 * displayed order that applySort derives from it for the chosen mode. A full load is fetched and
 * sorted off the main thread, then installed through setLoadedImages. The live loop repeats
 * refreshVotes, which sends the last ETag and merges only higher vote counts; a worker plans the
 * merge and the main thread applies it, replanning when the list changed meanwhile. An upvote
 * raises the count at once and keeps its url in votingURLs_ until the answer, then moves it to
 * votedURLs_ or takes the vote back.
 */
#include "homeimageviewer.h"

#include "backend/backend.h"
#include "backend/httptransfer.h"
#include "background.h"
#include "feedloader.h"
#include "limits/limits.h"
#include "platform/usagesignals.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRandomGenerator>
#include <algorithm>

namespace orvanel {

namespace {

// The raises a refresh answer asks for, by row of the list it was planned against.
using VoteRaises = QList<std::pair<int, qint64>>;

// The worker's result for one refresh: the answer's counts by url for replanning, the raises
// against the snapshot, and the snapshot already raised, so an unchanged model can take it whole.
struct VotePlan {
    QHash<QString, qint64> votesByUrl;
    VoteRaises raises;       // by row of the snapshot
    QList<ImageData> raised; // the snapshot with the raises applied
};

// The backend lists each url once; should it not, the larger count wins, which is what the merge
// would end with anyway.
QHash<QString, qint64> votesByUrl(const QList<ImageData>& answer) {
    QHash<QString, qint64> votes;
    votes.reserve(answer.size());
    for (const ImageData& record : answer) {
        auto it = votes.find(record.url);
        if (it == votes.end())
            votes.insert(record.url, record.votes);
        else
            *it = std::max(*it, record.votes);
    }
    return votes;
}

// Lists only rows whose count is below the answer's, so counts never go down, and a url missing
// from the answer keeps its shown count. Example: shown 3 and answer 5 gives (row, 5); answer 2
// gives nothing. Rows come out in ascending order.
VoteRaises raisesFor(const QHash<QString, qint64>& votes, const QList<ImageData>& shown) {
    VoteRaises raises;
    if (votes.isEmpty())
        return raises;
    for (qsizetype row = 0; row < shown.size(); ++row) {
        const auto it = votes.constFind(shown.at(row).url);
        if (it != votes.cend() && *it > shown.at(row).votes)
            raises.append({int(row), *it});
    }
    return raises;
}

VotePlan planVoteMerge(const QByteArray& body, const QList<ImageData>& shown) {
    VotePlan plan;
    plan.votesByUrl = votesByUrl(decodeRefreshBody(body));
    plan.raises = raisesFor(plan.votesByUrl, shown);
    // The copy and its raises are made on the worker, so the main thread's part of an unchanged
    // merge is only a swap.
    plan.raised = shown;
    for (const auto& [row, votes] : plan.raises)
        plan.raised[row].votes = votes;
    return plan;
}

// Each position i takes a random element from i up to the end; a list of fewer than two records is
// left as it is.
void shuffle(QList<ImageData>& images) {
    for (qsizetype i = 0; i + 1 < images.size(); ++i)
        std::swap(images[i], images[QRandomGenerator::global()->bounded(i, images.size())]);
}

// One full load, ordered newest first on a worker: sorting 100,000 records costs several frames, and
// setLoadedImages then finds them in order.
QCoro::Task<std::optional<FeedLoad>> loadOrdered(QUrl feedAddress) {
    std::optional<FeedLoad> load = co_await loadImages(feedAddress);
    if (load)
        load->images =
            co_await takeResultWhenFinished(QtConcurrent::run(orderedNewestFirst, std::move(load->images)));
    co_return load;
}

} // namespace

QList<ImageData> orderedNewestFirst(QList<ImageData> images) {
    const auto newerFirst = [](const ImageData& a, const ImageData& b) {
        return a.createdAtOrZero() > b.createdAtOrZero();
    };
    // A list that arrives ordered (sorted on a worker) costs one pass here.
    if (!std::is_sorted(images.cbegin(), images.cend(), newerFirst))
        std::stable_sort(images.begin(), images.end(), newerFirst);
    return images;
}

HomeImageViewer::HomeImageViewer(QObject* parent) : QObject(parent), imagesBaseURL_(imagesBaseURL()) {
    // After a reset the page in view may no longer be in the list, which changes isUpvoteDisabled.
    connect(&images_, &QAbstractItemModel::modelReset, this, &HomeImageViewer::upvoteStateChanged);
}

// Cancelling the token lets a running live loop and its pending transfer end instead of going on
// after the viewer is gone.
HomeImageViewer::~HomeImageViewer() {
    if (liveUpdateToken_)
        liveUpdateToken_->cancel();
}

QString HomeImageViewer::label(SortMode mode) {
    switch (mode) {
    case SortMode::latest:
        return QStringLiteral(QT_TRANSLATE_NOOP("HomeImageViewer", "Latest"));
    case SortMode::oldest:
        return QStringLiteral(QT_TRANSLATE_NOOP("HomeImageViewer", "Oldest"));
    case SortMode::random:
        return QStringLiteral(QT_TRANSLATE_NOOP("HomeImageViewer", "Random"));
    }
    Q_UNREACHABLE();
}

// Compares with the untranslated labels exactly, so "latest" or "Latest " gives none.
std::optional<HomeImageViewer::SortMode> HomeImageViewer::sortModeFromLabel(const QString& text) {
    for (SortMode mode : {SortMode::latest, SortMode::oldest, SortMode::random})
        if (label(mode) == text)
            return mode;
    return std::nullopt;
}

QStringList HomeImageViewer::sortModeLabels() const {
    return {label(SortMode::latest), label(SortMode::oldest), label(SortMode::random)};
}

void HomeImageViewer::setSortMode(SortMode mode) {
    if (mode == sortMode_)
        return;
    sortMode_ = mode;
    emit sortModeChanged();
    applySort();
}

void HomeImageViewer::setScrollID(std::optional<QString> url) {
    if (url == scrollID_)
        return;
    scrollID_ = std::move(url);
    emit scrollIDChanged();
    emit upvoteStateChanged();
}

void HomeImageViewer::setScrollIDValue(const QVariant& value) {
    setScrollID(value.isNull() ? std::nullopt : std::optional<QString>(value.toString()));
}

void HomeImageViewer::setShowUpvoteAlert(bool shown) {
    if (shown == showUpvoteAlert_)
        return;
    showUpvoteAlert_ = shown;
    emit showUpvoteAlertChanged();
}

// Disabled when no page is in view, when that url is not in the list, or while its vote is in
// flight or already counted.
bool HomeImageViewer::isUpvoteDisabled() const {
    return !scrollID_ || images_.indexOfUrl(*scrollID_) < 0 || !canUpvote(*scrollID_);
}

void HomeImageViewer::loadImages() {
    // A load that ends after the screen closed is dropped with it.
    QCoro::connect(loadOrdered(imagesBaseURL_), this,
                   [this](std::optional<FeedLoad> load) { install(std::move(load)); });
}

void HomeImageViewer::install(std::optional<FeedLoad> load) {
    // A failed load leaves the shown feed untouched and only reports false.
    if (!load) {
        emit loadFinished(false);
        return;
    }
    feedETag_ = load->etag;
    setLoadedImages(std::move(load->images));
    const QString shownID = scrollID_.value_or(QStringLiteral("nil"));
    const QString count = QString::number(originalImages_.size());
    qCInfo(lcCommunity).noquote() << "Loaded " + count + " images. scrollID=" + shownID;
    if (load->fromFallback)
        qCInfo(lcCommunity).noquote() << "Loaded (fallback) " + count + " images. scrollID=" + shownID;
    emit loadFinished(true);
}

void HomeImageViewer::setLoadedImages(QList<ImageData> images) {
    // The previous base list is freed on a pool thread so a large list costs the main thread
    // nothing; orderedNewestFirst costs one pass when loadOrdered already sorted it.
    releaseInBackground(std::exchange(originalImages_, orderedNewestFirst(std::move(images))));
    applySort();
}

void HomeImageViewer::applySort() {
    QList<ImageData> displayed = originalImages_;
    // oldest is the base list reversed, so records with equal stamps also appear in reverse of
    // their given order.
    if (sortMode_ == SortMode::oldest)
        std::reverse(displayed.begin(), displayed.end());
    else if (sortMode_ == SortMode::random)
        shuffle(displayed);
    images_.reset(std::move(displayed));
    const QList<ImageData>& shown = images_.records();
    // Every reorder moves the view to the first page, or to none when the list is empty.
    setScrollID(shown.isEmpty() ? std::nullopt : std::optional<QString>(shown.first().url));
}

void HomeImageViewer::startLiveUpdates() {
    if (liveUpdateToken_)
        liveUpdateToken_->cancel();
    // The previous token is cancelled first, so the old loop stops at its next check before the
    // new one runs.
    liveUpdateToken_ = CancelToken();
    emit liveUpdatesRunningChanged();
    runLiveUpdates(*liveUpdateToken_);
}

void HomeImageViewer::stopLiveUpdates() {
    if (!liveUpdateToken_)
        return;
    liveUpdateToken_->cancel();
    liveUpdateToken_.reset();
    emit liveUpdatesRunningChanged();
}

QCoro::Task<void> HomeImageViewer::runLiveUpdates(CancelToken token) {
    // A pass runs at once and the interval counts from its end, so passes are 15 s apart after
    // each finishes, not on a fixed clock.
    while (!token.isCancelled()) {
        co_await refreshVotes(token);
        co_await Scheduler::current().sleep(kLiveUpdateInterval, token);
    }
}

QCoro::Task<void> HomeImageViewer::refreshVotes() {
    return refreshVotes(CancelToken());
}

QCoro::Task<void> HomeImageViewer::refreshVotes(CancelToken token) {
    const QPointer<HomeImageViewer> self(this); // the screen may close while the pass waits
    std::optional<QNetworkRequest> request = makeImagesRequest(imagesBaseURL_);
    if (!request)
        co_return;
    // With the last answer's ETag the backend may answer 304, which ends the pass below without
    // any change.
    if (!feedETag_.isEmpty())
        request->setRawHeader("If-None-Match", feedETag_);
    auto transfer = HttpTransfer::start(*request, "GET", {}, limits::kRequestTimeout);
    // The cancel callback is removed after the await, so a later cancel of a long-lived token does
    // not reach this finished transfer.
    const int cancelId = token.onCancel([transfer]() { transfer->cancel(); });
    // Destroying the viewer cancels the transfer, so the await resumes and the self check ends the
    // pass.
    connect(this, &QObject::destroyed, transfer.get(), &HttpTransfer::cancel);
    const HttpResult result = co_await transfer->result();
    token.removeOnCancel(cancelId);
    // A 304 (nothing changed since that ETag) is not a success: the feed stays exactly as it is.
    if (token.isCancelled() || !self || !result.isSuccess())
        co_return;
    feedETag_ = etagOf(result.headers);
    // Decoding 12 MB takes far longer than a frame, so a worker decodes and applies the raises to a copy
    // of the shown list; the main thread swaps that copy in, or, when the list changed meanwhile, applies
    // the raises itself.
    QList<ImageData> snapshot = images_.records();
    // Both counters are compared once the worker is done: an unchanged revision lets the raised
    // snapshot be swapped in, an unchanged layout generation lets the planned rows be reused.
    const quint64 revision = images_.revision();
    const quint64 generation = images_.layoutGeneration();
    VotePlan plan = co_await takeResultWhenFinished(QtConcurrent::run(planVoteMerge, result.body, snapshot));
    releaseInBackground(std::move(snapshot)); // it may hold the last reference to rows replaced meanwhile
    if (token.isCancelled() || !self)
        co_return;
    if (revision == images_.revision()) {
        // The first and last raised rows bound the span that changed, since raisesFor lists rows
        // in ascending order.
        if (!plan.raises.isEmpty())
            images_.replaceVotes(std::move(plan.raised), plan.raises.first().first, plan.raises.last().first);
    } else {
        // When rows moved, the raises are planned again from the answer's counts against the
        // current records, a pass over the list on the main thread.
        const VoteRaises raises = generation == images_.layoutGeneration()
                                      ? plan.raises
                                      : raisesFor(plan.votesByUrl, images_.records());
        VoteRaises changes;
        for (const auto& [row, votes] : raises)
            if (votes > images_.records().at(row).votes) // an upvote may have raised it meanwhile
                changes.append({row, votes});
        images_.setVotes(changes);
    }
    // The plan holds a full copy of the list, so it too is freed on a pool thread.
    releaseInBackground(std::move(plan));
}

bool HomeImageViewer::canUpvote(const QString& url) const {
    return !votingURLs_.contains(url) && !votedURLs_.contains(url);
}

// A url not in the shown list is ignored without a console line.
void HomeImageViewer::upvote(const QString& url) {
    const int row = images_.indexOfUrl(url);
    if (row < 0)
        return;
    if (!canUpvote(url)) {
        qCInfo(lcCommunity).noquote() << "Already voted or vote in-flight for " + url;
        return;
    }
    votingURLs_.insert(url);
    // The count rises before the request is sent: 7 shows 8 at once and goes back to 7 if
    // upvoteFailed runs.
    images_.setVotes({{row, images_.records().at(row).votes + 1}});
    emit upvoteStateChanged();
    emit upvoteStarted(url);
    setShowUpvoteAlert(true);
    const QUrl address = backend::url(Endpoint::upvote);
    // A bad endpoint address still goes through upvoteFailed, so the early vote is taken back and
    // the error text shown.
    if (!address.isValid() || address.isRelative()) {
        qCInfo(lcCommunity).noquote() << "Bad upvote URL";
        upvoteFailed(url);
        return;
    }
    sendUpvote(address, url);
}

void HomeImageViewer::sendUpvote(const QUrl& address, const QString& url) {
    QNetworkRequest request = makeUncachedRequest(address);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    const QByteArray body =
        QJsonDocument(QJsonObject{{QStringLiteral("url"), url}}).toJson(QJsonDocument::Compact);
    // An answer that arrives after the screen closed is dropped with it.
    QCoro::connect(exchange(request, "POST", body, limits::kUpvoteTimeout), this,
                   [this, url](const HttpResult& result) { upvoteAnswered(url, result); });
}

void HomeImageViewer::upvoteAnswered(const QString& url, const HttpResult& result) {
    if (result.isSuccess()) {
        upvoteSucceeded(url);
        return;
    }
    // A transport error gives the library's wording; an HTTP answer outside 2xx gives its status,
    // such as "bad server response (HTTP 500)".
    const QString description = result.error
                                    ? result.error->description
                                    : QStringLiteral("bad server response (HTTP %1)").arg(result.statusCode);
    qCInfo(lcCommunity).noquote() << "Upvote failed: " + description;
    upvoteFailed(url);
}

void HomeImageViewer::upvoteSucceeded(const QString& url) {
    // The url moves from voting to voted, so canUpvote stays false for it as long as this viewer
    // lives.
    votedURLs_.insert(url);
    votingURLs_.remove(url);
    emit upvoteStateChanged();
    UsageSignals::send(QStringLiteral("Wallpaper_Upvoted"));
}

void HomeImageViewer::upvoteFailed(const QString& url) {
    takeBackVote(url);
    votingURLs_.remove(url);
    emit upvoteStateChanged();
    // The text never changes, so lastVoteErrorChanged fires only on the first failure.
    if (lastVoteError_ != kVoteErrorText) {
        lastVoteError_ = kVoteErrorText;
        emit lastVoteErrorChanged();
    }
}

void HomeImageViewer::takeBackVote(const QString& url) {
    const int row = images_.indexOfUrl(url);
    // The check keeps the count at 0 or above; a url no longer in the list has nothing to take
    // back.
    if (row >= 0 && images_.records().at(row).votes >= 1)
        images_.setVotes({{row, images_.records().at(row).votes - 1}});
}

} // namespace orvanel
