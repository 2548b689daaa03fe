// The one component that puts wallpapers into the photo library, optionally into an album found or
// created by title. It writes console lines; the futures it returns tell whether the photo is in the
// library, or in a word or two why not, so a screen can own up to a save that failed.
#pragma once

#include "platform/photolibrary.h"

#include <QFuture>
#include <QLoggingCategory>
#include <QString>
#include <functional>

Q_DECLARE_LOGGING_CATEGORY(lcDevice)

namespace orvanel {

// How a save ended: saved, or the reason it was not, short enough for a toast.
struct SaveOutcome {
    bool saved = false;
    QString reason; // empty when saved

    static SaveOutcome success() { return {true, {}}; }
    static SaveOutcome failure(QString why) { return {false, std::move(why)}; }

    // The reasons, as the user reads them in English; screens translate them (context "FailureReason").
    static inline const QString kNoConnection =
        QStringLiteral(QT_TRANSLATE_NOOP("FailureReason", "no connection"));
    static inline const QString kNotAnImage =
        QStringLiteral(QT_TRANSLATE_NOOP("FailureReason", "not an image"));
    static inline const QString kNoAccess = QStringLiteral(QT_TRANSLATE_NOOP("FailureReason", "no access"));
    static inline const QString kNotWritten =
        QStringLiteral(QT_TRANSLATE_NOOP("FailureReason", "not written"));
};

// Runs onFailure with the reason on context's thread once save has ended without saving; nothing when
// it saved or context is gone by then.
void whenSaveFails(const QFuture<SaveOutcome>& save, QObject* context,
                   std::function<void(const QString& reason)> onFailure);

class PhotoAlbumSaver {
  public:
    // Whether a refused library access is written to the console: the feed and the shortcut say so,
    // the generation screen and the popular gallery stay silent.
    enum class AccessRefusal { silent, reported };
    // How saveImageFromURL obtains the image.
    enum class Fetch {
        blockingRead, // on the blocking-read pool; every failure before the save is silent
        dataTask,     // an asynchronous GET from the main thread, failures written to the console
    };

    explicit PhotoAlbumSaver(AccessRefusal refusal = AccessRefusal::silent,
                             PhotoLibrary library = PhotoLibrary());

    // Saves on a pool thread: into the library, or into the album (found or created) when albumName is
    // not empty. A name that is empty after trimming counts as no album.
    QFuture<SaveOutcome> saveImage(LibraryImage image, QString albumName = {}) const;
    // Fetches the image at address, then saves it as saveImage does. Call the data-task form on the
    // main thread; the blocking-read form may be called from any thread.
    QFuture<SaveOutcome> saveImageFromURL(QString address, QString albumName, Fetch fetch) const;

    // The blocking-read form's fetch on the calling thread: the image, or why there is none (the address
    // does not parse or the read fails: no connection; the bytes are no image); nothing is written.
    struct ImageRead {
        std::optional<LibraryImage> image;
        QString failure; // a SaveOutcome reason when there is no image
    };
    static ImageRead readImage(const QString& address);

  private:
    SaveOutcome save(const LibraryImage& image, const QString& albumName) const;
    SaveOutcome saveIntoAlbum(const LibraryImage& image, const QString& albumName) const;

    AccessRefusal refusal_;
    PhotoLibrary library_;
};

} // namespace orvanel
