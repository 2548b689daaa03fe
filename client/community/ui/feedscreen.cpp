/*
 * Drives the feed screen from HomeImageViewer's state and the QML events that reach it. It relays
 * the viewer's and model's change signals as currentImageChanged. It runs full loads, at most one
 * at a time. After a failed load with nothing shown, it retries with a doubling delay while the
 * loading view is up. It also tracks the first page's image for the freeze and the bounce, and
 * handles upvotes and saves.
 */
#include "feedscreen.h"

#include "device/photoalbumsaver.h"
#include "platform/observedfield.h"

#include <QUrl>
#include <algorithm>

namespace orvanel {

FeedScreen::FeedScreen(QObject* parent) : QObject(parent) {
    connect(&viewer_, &HomeImageViewer::scrollIDChanged, this, &FeedScreen::scrollIDChanged);
    connect(&viewer_, &HomeImageViewer::upvoteStarted, this, [this]() {
        buttonPress_.impactOccurred();
        haptic_.notificationOccurred(FeedbackGenerator::Notification::success);
    });
    connect(&viewer_, &HomeImageViewer::loadFinished, this, &FeedScreen::loadFinished);
    ImageListModel* images = viewer_.images();
    // A reset or vote change can alter the url or votes of the page in view, so both are announced
    // as a change of the current image.
    connect(images, &QAbstractItemModel::modelReset, this, &FeedScreen::currentImageChanged);
    connect(images, &QAbstractItemModel::dataChanged, this, &FeedScreen::currentImageChanged);
}

FeedScreen::~FeedScreen() {
    // Cancels a retry that is still pending.
    if (retryTimer_ != 0)
        Scheduler::current().cancel(retryTimer_);
}

void FeedScreen::setShowSavedAlert(bool shown) {
    assignObserved(this, showSavedAlert_, shown, &FeedScreen::showSavedAlertChanged);
}

void FeedScreen::setShowSaveFailedAlert(bool shown) {
    assignObserved(this, showSaveFailedAlert_, shown, &FeedScreen::saveFailedChanged);
}

int FeedScreen::indexOfCurrentImage() const {
    const std::optional<QString> scrollID = viewer_.scrollID();
    // With no page scrolled to, the row is -1 and currentURL and currentVotes fall back to empty
    // and 0.
    if (!scrollID)
        return -1;
    // Searched in the displayed list, not in images(), so the row matches what the pager shows.
    const QList<ImageData>& shown = viewer_.displayedImages();
    const auto found = std::find_if(shown.cbegin(), shown.cend(),
                                    [&](const ImageData& image) { return image.url == *scrollID; });
    return found == shown.cend() ? -1 : int(found - shown.cbegin());
}

QString FeedScreen::currentURL() const {
    const int row = indexOfCurrentImage();
    return row < 0 ? QString() : viewer_.displayedImages().at(row).url;
}

qint64 FeedScreen::currentVotes() const {
    const int row = indexOfCurrentImage();
    return row < 0 ? 0 : viewer_.displayedImages().at(row).votes;
}

bool FeedScreen::isLoadableAddress(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return false;
    const QString scheme = url.scheme();
    if (scheme == u"file")
        return !url.path().isEmpty();
    return (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

void FeedScreen::appeared() {
    viewer_.startLiveUpdates();
    const QString scrollID = viewer_.scrollID().value_or(QStringLiteral("nil"));
    qCInfo(lcCommunity).noquote() << "View appeared with scrollID: " + scrollID + " and images count: " +
                                         QString::number(viewer_.displayedImages().size());
}

void FeedScreen::disappeared() {
    viewer_.stopLiveUpdates();
}

void FeedScreen::loadingViewAppeared() {
    // Set before the load so that a failure of this very load may schedule a retry.
    loadingViewShown_ = true;
    startLoad();
}

void FeedScreen::startLoad() {
    setLoading(true);
    viewer_.loadImages();
}

void FeedScreen::loadingViewDisappeared() {
    loadingViewShown_ = false;
    if (retryTimer_ != 0) {
        Scheduler::current().cancel(retryTimer_);
        retryTimer_ = 0;
    }
}

void FeedScreen::pullToRefresh() {
    loadNow();
}

void FeedScreen::windowActivated() {
    if (serverUnreachable_)
        loadNow();
}

void FeedScreen::loadNow() {
    // A pending retry is dropped, because this load takes its place.
    if (retryTimer_ != 0) {
        Scheduler::current().cancel(retryTimer_);
        retryTimer_ = 0;
    }
    if (!loading_)
        startLoad();
}

void FeedScreen::loadFinished(bool succeeded) {
    // Cleared first, so a retry or pull that arrives afterwards is not blocked by loading_.
    setLoading(false);
    if (succeeded) {
        retryDelay_ = kFirstRetryDelay;
        setServerUnreachable(false);
        return;
    }
    if (!viewer_.displayedImages().isEmpty())
        return; // the pages shown stay; nothing retries
    setServerUnreachable(true);
    if (!loadingViewShown_ || retryTimer_ != 0)
        return;
    retryTimer_ = Scheduler::current().schedule(retryDelay_, this, [this]() {
        // Cleared before loadNow so that loadNow does not cancel the timer that has just fired.
        retryTimer_ = 0;
        loadNow();
    });
    // The delay grows only when a retry is scheduled: 2, 4, 8, 16 and 32 s, then 60 s for every
    // later retry. A success sets it back to 2 s.
    retryDelay_ = std::min(retryDelay_ * 2, kLongestRetryDelay);
}

void FeedScreen::setServerUnreachable(bool unreachable) {
    assignObserved(this, serverUnreachable_, unreachable, &FeedScreen::serverUnreachableChanged);
}

void FeedScreen::setLoading(bool loading) {
    assignObserved(this, loading_, loading, &FeedScreen::loadingChanged);
}

bool FeedScreen::isFirstPage(const QString& url) const {
    const QList<ImageData>& shown = viewer_.displayedImages();
    // Compared with the first displayed record, so an empty feed has no first page.
    return !shown.isEmpty() && shown.first().url == url;
}

void FeedScreen::setFirstImageLoaded() {
    // Latches: once set, later images and failures change nothing.
    if (firstImageLoaded_)
        return;
    firstImageLoaded_ = true;
    emit firstImageLoadedChanged();
}

void FeedScreen::pageImageAppeared(const QString& url) {
    if (!isFirstPage(url))
        return;
    setFirstImageLoaded();
    // A bounce is scheduled each time the first page's image appears anew. The timer id is not
    // kept, so nothing here cancels it.
    Scheduler::current().schedule(kBounceDelay, this, [this]() { emit bounce(); });
}

void FeedScreen::pageFailureAppeared(const QString& url) {
    if (isFirstPage(url))
        setFirstImageLoaded();
}

void FeedScreen::upvoteCurrentImage() {
    const std::optional<QString> scrollID = viewer_.scrollID();
    if (!scrollID)
        return;
    // The url must also be in images(), not only in the displayed list, before the upvote goes
    // ahead.
    if (viewer_.images()->indexOfUrl(*scrollID) < 0)
        return;
    viewer_.upvote(*scrollID);
    qCInfo(lcCommunity).noquote() << "User Upvoted Image";
}

void FeedScreen::saveImage(const QString& url) {
    haptic_.notificationOccurred(FeedbackGenerator::Notification::success);
    const QFuture<SaveOutcome> saved = PhotoAlbumSaver(PhotoAlbumSaver::AccessRefusal::reported)
                                           .saveImageFromURL(url, {}, PhotoAlbumSaver::Fetch::dataTask);
    // The toast is shown at once, before the save's outcome is known; a later failure raises the
    // second alert.
    setShowSavedAlert(true);
    whenSaveFails(saved, this, [this](const QString& reason) {
        saveFailureReason_ = reason;
        // Set directly rather than through setShowSaveFailedAlert, so a single saveFailedChanged
        // covers both the flag and the reason.
        showSaveFailedAlert_ = true;
        emit saveFailedChanged();
    });
}

void FeedScreen::scrollIDChanged() {
    emit currentImageChanged();
    const int row = indexOfCurrentImage();
    if (row >= 0)
        qCInfo(lcCommunity).noquote() << "Current index: " + QString::number(row);
}

} // namespace orvanel
