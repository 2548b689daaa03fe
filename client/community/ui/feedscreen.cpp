#include "feedscreen.h"

#include "device/photoalbumsaver.h"

#include <QUrl>
#include <algorithm>

namespace orvanel {

FeedScreen::FeedScreen(QObject* parent) : QObject(parent) {
    connect(&viewer_, &HomeImageViewer::scrollIDChanged, this, &FeedScreen::scrollIDChanged);
    connect(&viewer_, &HomeImageViewer::upvoteStarted, this, [this]() {
        buttonPress_.impactOccurred();
        haptic_.notificationOccurred(FeedbackGenerator::Notification::success);
    });
    ImageListModel* images = viewer_.images();
    connect(images, &QAbstractItemModel::modelReset, this, &FeedScreen::currentImageChanged);
    connect(images, &QAbstractItemModel::dataChanged, this, &FeedScreen::currentImageChanged);
}

void FeedScreen::setShowSavedAlert(bool shown) {
    if (shown == showSavedAlert_)
        return;
    showSavedAlert_ = shown;
    emit showSavedAlertChanged();
}

int FeedScreen::indexOfCurrentImage() const {
    const std::optional<QString> scrollID = viewer_.scrollID();
    if (!scrollID)
        return -1;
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
    viewer_.loadImages();
}

void FeedScreen::pullToRefresh() {
    viewer_.loadImages();
}

bool FeedScreen::isFirstPage(const QString& url) const {
    const QList<ImageData>& shown = viewer_.displayedImages();
    return !shown.isEmpty() && shown.first().url == url;
}

void FeedScreen::setFirstImageLoaded() {
    if (firstImageLoaded_)
        return;
    firstImageLoaded_ = true;
    emit firstImageLoadedChanged();
}

void FeedScreen::pageImageAppeared(const QString& url) {
    if (!isFirstPage(url))
        return;
    setFirstImageLoaded();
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
    if (viewer_.images()->indexOfUrl(*scrollID) < 0)
        return;
    viewer_.upvote(*scrollID);
    qCInfo(lcCommunity).noquote() << "User Upvoted Image";
}

void FeedScreen::saveImage(const QString& url) {
    haptic_.notificationOccurred(FeedbackGenerator::Notification::success);
    PhotoAlbumSaver(PhotoAlbumSaver::AccessRefusal::reported)
        .saveImageFromURL(url, {}, PhotoAlbumSaver::Fetch::dataTask);
    setShowSavedAlert(true);
}

void FeedScreen::scrollIDChanged() {
    emit currentImageChanged();
    const int row = indexOfCurrentImage();
    if (row >= 0)
        qCInfo(lcCommunity).noquote() << "Current index: " + QString::number(row);
}

} // namespace orvanel
