/*
 * Turns a file path or web address into the desktop's background. The text overload of
 * setDesktopWallpaper calls fetchWallpaper, which reads the picture (asking the server for a copy
 * at screen size when the address is one of its originals) and decodes it. The image overload then
 * calls keepWallpaper, which writes the bytes into the wallpapers folder and trims the older files
 * there, and hands the kept path to setDesktopBackground. An offline fetch stays apart from other
 * failures in the outcome, so callers can tell no answer from a bad answer.
 */
#include "desktopwallpaper.h"

#include "backend/blockingread.h"
#include "desktopbackground.h"
#include "limits/limits.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScreen>
#include <QStandardPaths>
#include <algorithm>

namespace orvanel {

namespace {

// The server's bounds for sized images (its limits header): 8K UHD either way round, at most 4:1.
constexpr int kMaxLongSide = 7680;
constexpr int kMaxShortSide = 4320;
constexpr int kMaxAspect = 4;
constexpr int kMinSide = 16;

QString keptFolder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("wallpapers"));
}

// Shrinks by one factor so the shape is kept. For example, 15360x8640 gives min(1, 0.5, 0.5) and
// becomes 7680x4320, while 3840x2160 stays as it is. An empty size divides by zero into infinity,
// which min passes over, so it comes back unchanged for isServable to turn away.
QSize withinServerBounds(QSize size) {
    const int longSide = std::max(size.width(), size.height());
    const int shortSide = std::min(size.width(), size.height());
    const double shrink = std::min({1.0, double(kMaxLongSide) / longSide, double(kMaxShortSide) / shortSide});
    return QSize(int(size.width() * shrink), int(size.height() * shrink));
}

// Checked after the shrink. For example, 7680x1000 fails because 7680 > 4 × 1000, so the original
// address is fetched instead.
bool isServable(QSize size) {
    const int longSide = std::max(size.width(), size.height());
    const int shortSide = std::min(size.width(), size.height());
    return shortSide >= kMinSide && longSide <= shortSide * kMaxAspect;
}

void dropOldWallpapers(const QString& folder, const QString& kept) {
    // QDir::Time lists the newest first. The kept file is skipped in the count, so it stays and so
    // do kKeptDesktopWallpapers − 1 of the next newest; every older file is removed.
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files, QDir::Time);
    int newer = 0;
    for (const QFileInfo& file : files)
        if (file.absoluteFilePath() != kept && ++newer >= limits::kKeptDesktopWallpapers)
            QFile::remove(file.absoluteFilePath());
}

FetchedWallpaper failedFetch(const QString& address, const QString& error) {
    return {FetchedWallpaper::Outcome::failed, std::nullopt, address, error};
}

} // namespace

QSize primaryScreenPixels() {
    // A plain QCoreApplication has no screens, so the cast guards the call. For example, a
    // 1280x800 logical screen at ratio 2 gives 2560x1600.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            return (QSizeF(screen->size()) * screen->devicePixelRatio()).toSize();
    return QSize(1920, 1080);
}

QUrl sizedImageAddress(const QUrl& address, QSize size) {
    // Only lower-case 32-digit hex ids ending in .jpg or .png match. For example, /images/<id>.png
    // at 3840x2160 becomes /images/<id>/3840x2160.jpg with the query dropped.
    static const QRegularExpression original(QStringLiteral("^(.*/images/)([0-9a-f]{32})\\.(jpg|png)$"));
    const QRegularExpressionMatch match = original.match(address.path());
    const QSize bounded = withinServerBounds(size);
    if (!match.hasMatch() || !isServable(bounded))
        return address;
    QUrl sized = address;
    sized.setQuery(QString());
    sized.setPath(match.captured(1) + match.captured(2) +
                  QStringLiteral("/%1x%2.jpg").arg(bounded.width()).arg(bounded.height()));
    return sized;
}

FetchedWallpaper fetchWallpaper(const QString& fileOrUrl, QSize size) {
    // AssumeLocalFile resolves a relative path against the working folder rather than reading it
    // as a host name.
    const QUrl given = QUrl::fromUserInput(fileOrUrl, QDir::currentPath(), QUrl::AssumeLocalFile);
    const bool web = given.scheme() == u"http" || given.scheme() == u"https";
    if (!web && !given.isLocalFile())
        return failedFetch(fileOrUrl, QStringLiteral("Not a file or an http address: %1").arg(fileOrUrl));
    if (given.isLocalFile() && !QFileInfo(given.toLocalFile()).isFile())
        return failedFetch(fileOrUrl, QStringLiteral("No such file: %1").arg(given.toLocalFile()));
    const QUrl address = web ? sizedImageAddress(given, size) : given;
    // Messages name the sized address actually read, not the one given.
    const QString shown = web ? address.toString() : address.toLocalFile();
    const BlockingRead read = readResource(address);
    // Only a web read with no body counts as offline; an unreadable local file is a plain failure.
    if (!read.body && web)
        return {FetchedWallpaper::Outcome::offline, std::nullopt, shown,
                QStringLiteral("No answer from %1: %2").arg(address.host(), read.error)};
    if (!read.body)
        return failedFetch(shown, QStringLiteral("Cannot read %1: %2").arg(shown, read.error));
    // A body that came with a non-2xx status is treated as an error page, not a picture.
    if (web && (read.statusCode < 200 || read.statusCode > 299))
        return failedFetch(shown,
                           QStringLiteral("The server answered %1 for %2").arg(read.statusCode).arg(shown));
    std::optional<LibraryImage> image = LibraryImage::fromBytes(*read.body);
    if (!image)
        return failedFetch(shown, QStringLiteral("Not a picture: %1").arg(shown));
    return {FetchedWallpaper::Outcome::fetched, std::move(image), shown, {}};
}

std::optional<QString> keepWallpaper(const LibraryImage& image, QString* error) {
    const QString folder = keptFolder();
    // The first 32 hex digits of the SHA-256, so the same bytes always map to the same path and
    // are overwritten in place.
    const QString name = QString::fromLatin1(
        QCryptographicHash::hash(image.bytes, QCryptographicHash::Sha256).toHex().left(32));
    const QString extension =
        image.format == "jpeg" ? QStringLiteral("jpg") : QString::fromLatin1(image.format);
    const QString path = QDir(folder).filePath(name + u'.' + extension);
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and renames it only on commit, so a short or failed
    // write never leaves a partial picture. error must not be null.
    if (!QDir().mkpath(folder) || !file.open(QIODevice::WriteOnly) ||
        file.write(image.bytes) != image.bytes.size() || !file.commit()) {
        *error = QStringLiteral("Cannot keep the picture in %1: %2").arg(folder, file.errorString());
        return std::nullopt;
    }
    // Trimming runs only after a successful commit, so a failed keep deletes nothing.
    dropOldWallpapers(folder, path);
    return path;
}

DesktopWallpaperOutcome setDesktopWallpaper(const LibraryImage& image,
                                            const QProcessEnvironment& environment) {
    QString error;
    const std::optional<QString> kept = keepWallpaper(image, &error);
    if (!kept)
        return {DesktopWallpaperOutcome::Outcome::failed, {}, error};
    const BackgroundChange change = setDesktopBackground(*kept, environment);
    // The kept path is still returned so the message and the caller can point to the picture.
    if (!change.applied)
        return {DesktopWallpaperOutcome::Outcome::failed, *kept, change.error};
    return {DesktopWallpaperOutcome::Outcome::set, *kept,
            QStringLiteral("Desktop wallpaper set: %1").arg(*kept)};
}

DesktopWallpaperOutcome setDesktopWallpaper(const QString& fileOrUrl, QSize size,
                                            const QProcessEnvironment& environment) {
    const FetchedWallpaper fetched = fetchWallpaper(fileOrUrl, size);
    if (!fetched.image)
        return {fetched.outcome == FetchedWallpaper::Outcome::offline
                    ? DesktopWallpaperOutcome::Outcome::offline
                    : DesktopWallpaperOutcome::Outcome::failed,
                {},
                fetched.error};
    return setDesktopWallpaper(*fetched.image, environment);
}

} // namespace orvanel
