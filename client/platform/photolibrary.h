// The photo library on the desktop: the user's pictures folder (ORVANEL_PHOTOS_DIR overrides it), each
// album a sub-folder named by its exact title. Photos are written whole (a temporary file, then a
// rename that never replaces another file) under generated names; an album title can never name a
// path outside the library. Safe to use from any thread.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <optional>

namespace orvanel {

// An image as the library accepts it: bytes that decode, with the format they really are in.
struct LibraryImage {
    QByteArray bytes;
    QByteArray format; // Qt's name of the format: "png", "jpeg", "gif", ...

    // None when the bytes do not decode as an image.
    static std::optional<LibraryImage> fromBytes(const QByteArray& bytes);
    // A decoded bitmap, kept as PNG.
    static LibraryImage fromImage(const QImage& image);
};

// The outcome of one change, as a photo framework reports it: a success flag and an optional error.
struct LibraryChange {
    bool success = false;
    std::optional<QString> error;
    QString savedPath; // the new photo's file, when one was saved
};

class PhotoLibrary {
  public:
    enum class Authorization { authorized, denied };

    // ORVANEL_PHOTOS_DIR when set, otherwise the desktop's pictures folder.
    static QString defaultRoot();
    explicit PhotoLibrary(QString root = defaultRoot());

    QString root() const { return root_; }
    // Authorized when the library folder exists (it is created if missing) and can be written.
    Authorization requestAuthorization() const;
    // The album titles in the order the library enumerates them (by name).
    QStringList albumTitles() const;
    bool hasAlbum(const QString& title) const;
    // Fails without touching the disk when the title cannot name one folder inside the library.
    LibraryChange createAlbum(const QString& title) const;
    // Adds the photo, inside the album when one is given (it must exist).
    LibraryChange addPhoto(const LibraryImage& image,
                           const std::optional<QString>& album = std::nullopt) const;

    // A title names exactly one folder inside the library: not empty, ".", ".." or containing "/" or NUL.
    static bool isUsableAlbumTitle(const QString& title);

  private:
    QString folderOf(const std::optional<QString>& album) const;
    QString root_;
};

} // namespace orvanel
