/*
 * Saves a picture into the photo library, optionally into a named album. saveImage runs save on
 * the global pool with a copy of the saver. saveImageFromURL either reads and saves on
 * blockingReadPool, or starts the fetchAndSave coroutine, which fetches asynchronously, decodes on
 * a pool thread, awaits saveImage and reports through a shared QPromise. save checks library
 * authorization before anything is written.
 */
#include "photoalbumsaver.h"

#include "backend/blockingread.h"
#include "backend/httptransfer.h"
#include "limits/limits.h"

#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>
#include <memory>
#include <qcoro/qcorofuture.h>

Q_LOGGING_CATEGORY(lcDevice, "orvanel.device")

namespace orvanel {

namespace {

// StrictMode plus the relative check turns away malformed text and bare paths, so only absolute
// addresses reach a request.
std::optional<QUrl> parseAddress(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return std::nullopt;
    return url;
}

// A failed change that carries no error logs nothing. The result is the change's success either
// way.
bool logSaved(const LibraryChange& change, const char* successLine) {
    if (change.error)
        qCInfo(lcDevice).noquote() << "Error saving image: " + *change.error;
    else if (change.success)
        qCInfo(lcDevice).noquote() << successLine;
    return change.success;
}

// The saver and the address are taken by value and the promise by shared pointer, so they live in
// the coroutine's frame after saveImageFromURL has returned. Each branch falls through to the two
// lines at the end, so the future gets exactly one result, false on any failure.
QCoro::Task<void> fetchAndSave(PhotoAlbumSaver saver, QString address, QString albumName,
                               std::shared_ptr<QPromise<bool>> promise) {
    bool saved = false;
    const std::optional<QUrl> url = parseAddress(address);
    if (!url) {
        qCInfo(lcDevice).noquote() << "Invalid URL";
    } else if (const HttpResult result =
                   co_await exchange(makeRequest(*url), "GET", {}, limits::kRequestTimeout);
               result.error) {
        qCInfo(lcDevice).noquote() << "Failed to load image data: " + result.error->description;
    } else if (const auto image = co_await QtConcurrent::run(LibraryImage::fromBytes, result.body); !image) {
        qCInfo(lcDevice).noquote() << "Unable to create UIImage from data";
    } else {
        saved = co_await saver.saveImage(*image, albumName);
    }
    promise->addResult(saved);
    promise->finish();
}

} // namespace

PhotoAlbumSaver::PhotoAlbumSaver(AccessRefusal refusal, PhotoLibrary library)
    : refusal_(refusal), library_(std::move(library)) {}

// The lambda holds its own copy of the saver, so the future does not depend on this object staying
// alive.
QFuture<bool> PhotoAlbumSaver::saveImage(LibraryImage image, QString albumName) const {
    return QtConcurrent::run([saver = *this, image = std::move(image), albumName = std::move(albumName)]() {
        return saver.save(image, albumName);
    });
}

QFuture<bool> PhotoAlbumSaver::saveImageFromURL(QString address, QString albumName, Fetch fetch) const {
    if (fetch == Fetch::blockingRead)
        return QtConcurrent::run(&blockingReadPool(), [saver = *this, address = std::move(address),
                                                       albumName = std::move(albumName)]() {
            const std::optional<LibraryImage> image = readImage(address);
            return image && saver.save(*image, albumName);
        });
    // The promise must be started before fetchAndSave can report into it. The returned task is not
    // kept; only the promise carries the outcome back.
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    QFuture<bool> future = promise->future();
    fetchAndSave(*this, std::move(address), std::move(albumName), promise);
    return future;
}

// Blocks the calling thread. It gives none for a bad address, an unread resource or bytes that are
// not a picture.
std::optional<LibraryImage> PhotoAlbumSaver::readImage(const QString& address) {
    const std::optional<QUrl> url = parseAddress(address);
    if (!url)
        return std::nullopt;
    const std::optional<QByteArray> bytes = readWholeResource(*url);
    return bytes ? LibraryImage::fromBytes(*bytes) : std::nullopt;
}

bool PhotoAlbumSaver::save(const LibraryImage& image, const QString& albumName) const {
    if (library_.requestAuthorization() != PhotoLibrary::Authorization::authorized) {
        if (refusal_ == AccessRefusal::reported)
            qCInfo(lcDevice).noquote() << "Photo library access denied.";
        return false;
    }
    // A blank name would make an invisible folder; it means no album.
    if (albumName.trimmed().isEmpty())
        return logSaved(library_.addPhoto(image), "Image successfully saved.");
    return saveIntoAlbum(image, albumName);
}

bool PhotoAlbumSaver::saveIntoAlbum(const LibraryImage& image, const QString& albumName) const {
    if (!library_.hasAlbum(albumName)) {
        const LibraryChange created = library_.createAlbum(albumName);
        if (!created.success) {
            qCInfo(lcDevice).noquote()
                << "Error creating album: " + created.error.value_or(QStringLiteral("Unknown error"));
            return false;
        }
    }
    // The album is looked up again after it is created; if it still cannot be found, the photo is
    // added to the library without an album.
    const std::optional<QString> album =
        library_.hasAlbum(albumName) ? std::optional<QString>(albumName) : std::nullopt;
    return logSaved(library_.addPhoto(image, album), "Image successfully saved to album.");
}

} // namespace orvanel
