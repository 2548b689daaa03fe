// The one component that puts wallpapers into the photo library, optionally into an album found or
// created by title. It reports only on the console; the futures it returns (true once the photo is in
// the library) let a caller that must outlive the save (the shortcut command, tests) wait for it and
// learn whether it worked, and everyone else ignore them.
#pragma once

#include "platform/photolibrary.h"

#include <QFuture>
#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcDevice)

namespace orvanel {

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
    QFuture<bool> saveImage(LibraryImage image, QString albumName = {}) const;
    // Fetches the image at address, then saves it as saveImage does. Call the data-task form on the
    // main thread; the blocking-read form may be called from any thread.
    QFuture<bool> saveImageFromURL(QString address, QString albumName, Fetch fetch) const;

    // The blocking-read form's fetch on the calling thread: none when the address does not parse, the
    // read fails or the bytes are no image; nothing is written.
    static std::optional<LibraryImage> readImage(const QString& address);

  private:
    bool save(const LibraryImage& image, const QString& albumName) const;
    bool saveIntoAlbum(const LibraryImage& image, const QString& albumName) const;

    AccessRefusal refusal_;
    PhotoLibrary library_;
};

} // namespace orvanel
