#include "photoalbumsaver.h"

#include "backend/blockingread.h"
#include "backend/httptransfer.h"
#include "limits/limits.h"

#include <QFutureWatcher>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>
#include <memory>
#include <qcoro/qcorofuture.h>

Q_LOGGING_CATEGORY(lcDevice, "orvanel.device")

namespace orvanel {

namespace {

std::optional<QUrl> parseAddress(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return std::nullopt;
    return url;
}

SaveOutcome logSaved(const LibraryChange& change, const char* successLine) {
    if (change.error)
        qCInfo(lcDevice).noquote() << "Error saving image: " + *change.error;
    else if (change.success)
        qCInfo(lcDevice).noquote() << successLine;
    return change.success ? SaveOutcome::success() : SaveOutcome::failure(SaveOutcome::kNotWritten);
}

QCoro::Task<void> fetchAndSave(PhotoAlbumSaver saver, QString address, QString albumName,
                               std::shared_ptr<QPromise<SaveOutcome>> promise) {
    SaveOutcome outcome;
    const std::optional<QUrl> url = parseAddress(address);
    if (!url) {
        qCInfo(lcDevice).noquote() << "Invalid URL";
        outcome = SaveOutcome::failure(SaveOutcome::kNoConnection);
    } else if (const HttpResult result =
                   co_await exchange(makeRequest(*url), "GET", {}, limits::kRequestTimeout);
               result.error) {
        qCInfo(lcDevice).noquote() << "Failed to load image data: " + result.error->description;
        outcome = SaveOutcome::failure(SaveOutcome::kNoConnection);
    } else if (const auto image = co_await QtConcurrent::run(LibraryImage::fromBytes, result.body); !image) {
        qCInfo(lcDevice).noquote() << "The downloaded bytes are not an image";
        outcome = SaveOutcome::failure(SaveOutcome::kNotAnImage);
    } else {
        outcome = co_await saver.saveImage(*image, albumName);
    }
    promise->addResult(outcome);
    promise->finish();
}

} // namespace

void whenSaveFails(const QFuture<SaveOutcome>& save, QObject* context,
                   std::function<void(const QString& reason)> onFailure) {
    // A watcher owned by context: when context goes first, so does the watcher, and nothing is called.
    auto* watcher = new QFutureWatcher<SaveOutcome>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
                     [watcher, onFailure = std::move(onFailure)]() {
                         const SaveOutcome outcome = watcher->result();
                         watcher->deleteLater();
                         if (!outcome.saved)
                             onFailure(outcome.reason);
                     });
    watcher->setFuture(save);
}

PhotoAlbumSaver::PhotoAlbumSaver(AccessRefusal refusal, PhotoLibrary library)
    : refusal_(refusal), library_(std::move(library)) {}

QFuture<SaveOutcome> PhotoAlbumSaver::saveImage(LibraryImage image, QString albumName) const {
    return QtConcurrent::run([saver = *this, image = std::move(image), albumName = std::move(albumName)]() {
        return saver.save(image, albumName);
    });
}

QFuture<SaveOutcome> PhotoAlbumSaver::saveImageFromURL(QString address, QString albumName,
                                                       Fetch fetch) const {
    if (fetch == Fetch::blockingRead)
        return QtConcurrent::run(&blockingReadPool(), [saver = *this, address = std::move(address),
                                                       albumName = std::move(albumName)]() {
            const ImageRead read = readImage(address);
            return read.image ? saver.save(*read.image, albumName) : SaveOutcome::failure(read.failure);
        });
    auto promise = std::make_shared<QPromise<SaveOutcome>>();
    promise->start();
    QFuture<SaveOutcome> future = promise->future();
    fetchAndSave(*this, std::move(address), std::move(albumName), promise);
    return future;
}

PhotoAlbumSaver::ImageRead PhotoAlbumSaver::readImage(const QString& address) {
    const std::optional<QUrl> url = parseAddress(address);
    const std::optional<QByteArray> bytes = url ? readWholeResource(*url) : std::nullopt;
    if (!bytes)
        return {std::nullopt, SaveOutcome::kNoConnection};
    std::optional<LibraryImage> image = LibraryImage::fromBytes(*bytes);
    if (!image)
        return {std::nullopt, SaveOutcome::kNotAnImage};
    return {std::move(image), {}};
}

SaveOutcome PhotoAlbumSaver::save(const LibraryImage& image, const QString& albumName) const {
    if (library_.requestAuthorization() != PhotoLibrary::Authorization::authorized) {
        if (refusal_ == AccessRefusal::reported)
            qCInfo(lcDevice).noquote() << "Photo library access denied.";
        return SaveOutcome::failure(SaveOutcome::kNoAccess);
    }
    // A blank name would make an invisible folder; it means no album.
    if (albumName.trimmed().isEmpty())
        return logSaved(library_.addPhoto(image), "Image successfully saved.");
    return saveIntoAlbum(image, albumName);
}

SaveOutcome PhotoAlbumSaver::saveIntoAlbum(const LibraryImage& image, const QString& albumName) const {
    if (!library_.hasAlbum(albumName)) {
        const LibraryChange created = library_.createAlbum(albumName);
        if (!created.success) {
            qCInfo(lcDevice).noquote()
                << "Error creating album: " + created.error.value_or(QStringLiteral("Unknown error"));
            return SaveOutcome::failure(SaveOutcome::kNotWritten);
        }
    }
    const std::optional<QString> album =
        library_.hasAlbum(albumName) ? std::optional<QString>(albumName) : std::nullopt;
    return logSaved(library_.addPhoto(image, album), "Image successfully saved to album.");
}

} // namespace orvanel
