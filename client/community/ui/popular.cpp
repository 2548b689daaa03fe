#include "popular.h"

#include "backend/backend.h"
#include "backend/blockingread.h"
#include "backend/httptransfer.h"
#include "limits/limits.h"
#include "platform/observedfield.h"

#include <QSet>
#include <QUrlQuery>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace orvanel {

namespace {

QUrl pageAddress(int page) {
    QUrl address = backend::url(Endpoint::popular);
    address.setQuery(QStringLiteral("page=") + QString::number(page));
    return address;
}

// Writes the console line of an exchange that brought no usable answer; true when it did so.
bool reportFailedAnswer(const HttpResult& result) {
    if (result.error) {
        if (result.error->code == TransportErrorCode::badServerResponse)
            qCInfo(lcCommunity).noquote() << "The answer is not an HTTP response";
        else
            qCInfo(lcCommunity).noquote() << "Network error: " + result.error->description;
        return true;
    }
    if (!result.isSuccess()) {
        qCInfo(lcCommunity).noquote()
            << "HTTP " + QString::number(result.statusCode) +
                   ". Body: " + utf8Text(result.body).value_or(QStringLiteral("<nil>"));
        return true;
    }
    return false;
}

// A save that has read its image and handed it to the library (whose answer comes later), or why
// there was no image to hand over.
struct StartedSave {
    std::optional<QFuture<SaveOutcome>> saved;
    QString failure;
};

// Reads the image and hands it to the library; resumes once the read is over. Bound to no screen: a
// save goes on when the gallery closes.
QCoro::Task<StartedSave> readAndSave(PhotoAlbumSaver saver, QString url) {
    const PhotoAlbumSaver::ImageRead read =
        co_await QtConcurrent::run(&blockingReadPool(), PhotoAlbumSaver::readImage, url);
    if (!read.image)
        co_return StartedSave{std::nullopt, read.failure};
    co_return StartedSave{saver.saveImage(*read.image), {}};
}

} // namespace

QList<ImageData> unseenImages(const QList<ImageData>& shown, const QList<ImageData>& page) {
    QSet<QString> seen;
    seen.reserve(shown.size() + page.size());
    for (const ImageData& image : shown)
        seen.insert(image.url);
    QList<ImageData> unseen;
    for (const ImageData& image : page) {
        if (seen.contains(image.url))
            continue;
        seen.insert(image.url);
        unseen.append(image);
    }
    return unseen;
}

Popular::Popular(QObject* parent) : QObject(parent) {}

QVariant Popular::selectedImage() const {
    if (!selectedImage_)
        return {};
    return QVariantMap{{QStringLiteral("url"), selectedImage_->url},
                       {QStringLiteral("votes"), selectedImage_->votes}};
}

void Popular::setShowDownloadAlert(bool shown) {
    assignObserved(this, showDownloadAlert_, shown, &Popular::showDownloadAlertChanged);
}

void Popular::setIsLoading(bool loading) {
    assignObserved(this, isLoading_, loading, &Popular::isLoadingChanged);
}

void Popular::loadPopularPage() {
    qCInfo(lcCommunity).noquote() << "Loading images for page " + QString::number(currentPage_);
    const QUrl address = pageAddress(currentPage_);
    if (!address.isValid() || address.isRelative()) {
        qCInfo(lcCommunity).noquote() << "Invalid URL";
        return;
    }
    setIsLoading(true);
    // An answer that arrives after the gallery closed is dropped with it.
    QCoro::connect(exchange(makeRequest(address), "GET", {}, limits::kRequestTimeout), this,
                   [this](const HttpResult& result) { takePage(result); });
}

void Popular::takePage(const HttpResult& result) {
    if (!reportFailedAnswer(result)) {
        const ImageListDecode decoded = decodeImageList(result.body);
        if (decoded.images)
            mergePage(*decoded.images);
        else
            qCInfo(lcCommunity).noquote() << "Decoding error: " + decoded.error;
    }
    setIsLoading(false);
}

void Popular::mergePage(const QList<ImageData>& page) {
    const QList<ImageData> added = unseenImages(popularImages_.records(), page);
    popularImages_.append(added);
    if (!added.isEmpty()) {
        ++currentPage_;
        emit currentPageChanged();
    }
    qCInfo(lcCommunity).noquote() << "Popular: added " + QString::number(added.size()) + " (total " +
                                         QString::number(popularImages_.count()) + "), next page " +
                                         QString::number(currentPage_);
}

void Popular::loadMore() {
    buttonPress_.impactOccurred();
    loadPopularPage();
}

void Popular::selectImage(int row) {
    if (row < 0 || row >= popularImages_.count())
        return;
    buttonPress_.impactOccurred();
    selectedImage_ = popularImages_.records().at(row);
    emit selectedImageChanged();
}

void Popular::closeSelectedImage() {
    if (selectedImage_) {
        selectedImage_.reset();
        emit selectedImageChanged();
    }
    buttonPress_.impactOccurred();
}

void Popular::saveSelectedImage() {
    if (!selectedImage_)
        return;
    // The confirmation waits for the read, not for the library; a closed gallery shows none. With no
    // image there is nothing to announce: the failure is told at once, not after a "saved".
    QCoro::connect(readAndSave(saver_, selectedImage_->url), this, [this](StartedSave started) {
        if (!started.saved) {
            haptic_.notificationOccurred(FeedbackGenerator::Notification::error);
            saveFailed(started.failure);
            return;
        }
        whenSaveFails(*started.saved, this, [this](const QString& reason) { saveFailed(reason); });
        haptic_.notificationOccurred(FeedbackGenerator::Notification::success);
        setShowDownloadAlert(true);
    });
}

void Popular::saveFailed(const QString& reason) {
    saveFailureReason_ = reason;
    showSaveFailedAlert_ = true;
    emit saveFailedChanged();
}

void Popular::setShowSaveFailedAlert(bool shown) {
    assignObserved(this, showSaveFailedAlert_, shown, &Popular::saveFailedChanged);
}

} // namespace orvanel
