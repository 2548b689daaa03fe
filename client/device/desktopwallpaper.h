// Setting a wallpaper as the desktop's background: fetched at the screen's size in physical pixels
// (through the server's sized address when it is one of the server's images), kept in the user's data
// folder, then applied with the desktop's own tool.
#pragma once

#include "platform/photolibrary.h"

#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QUrl>
#include <optional>

namespace orvanel {

// The primary screen's size in physical pixels; 1920 x 1080 without a screen (no display).
QSize primaryScreenPixels();

// The server's address of the same wallpaper at size (/images/<id>/<W>x<H>.jpg), the size shrunk to the
// server's bound keeping its shape; address unchanged when it is not an original of the server's.
QUrl sizedImageAddress(const QUrl& address, QSize size);

struct FetchedWallpaper {
    enum class Outcome { fetched, offline, failed } outcome = Outcome::failed;
    std::optional<LibraryImage> image;
    QString address; // what was read: the sized address, or the file
    QString error;   // why not, for the user
};

// Reads fileOrUrl: a local file (path or file: URL) as it is, an http(s) address at size. Offline means
// no answer came (no network, server down); every other failure is failed. Blocks the calling thread.
FetchedWallpaper fetchWallpaper(const QString& fileOrUrl, QSize size);

// Keeps the image in <data folder>/wallpapers under a name made from its bytes (so a new picture gets a
// new name, which desktops need to notice a change), dropping all but the newest few kept before. The
// kept file's path, or none with the reason in error.
std::optional<QString> keepWallpaper(const LibraryImage& image, QString* error);

struct DesktopWallpaperOutcome {
    enum class Outcome { set, offline, failed } outcome = Outcome::failed;
    QString file;    // the kept picture, when it got that far
    QString message; // for the user: what happened or why not
};

// fetchWallpaper, keepWallpaper and the desktop's tool in turn. Blocks the calling thread; never call
// it on the main thread of a window.
DesktopWallpaperOutcome setDesktopWallpaper(const QString& fileOrUrl, QSize size,
                                            const QProcessEnvironment& environment);
// The same with a picture in hand.
DesktopWallpaperOutcome setDesktopWallpaper(const LibraryImage& image,
                                            const QProcessEnvironment& environment);

} // namespace orvanel
