/*
 * Writes photos into a folder tree under one root, with albums as sub-folders. addPhoto checks the
 * album, then writes the bytes to a hidden temporary file in the target folder and flushes them to
 * disk. Next it tries "Orvanel <timestamp>" names, adding " (2)", " (3)" and so on, with a rename
 * that fails rather than replace a file. Every failure comes back as a LibraryChange that carries
 * an error text.
 */
#include "photolibrary.h"

#include "limits/limits.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace orvanel {

namespace {

QString extensionFor(const QByteArray& format) {
    // Qt's readers name JPEG "jpeg", but the file gets ".jpg"; every other format uses its own
    // name, so "png" gives ".png".
    if (format == "jpeg")
        return QStringLiteral("jpg");
    return QString::fromLatin1(format);
}

QString photoName(const QDateTime& when, int attempt, const QString& extension) {
    const QString stem =
        QStringLiteral("Orvanel ") + when.toString(QStringLiteral("yyyy-MM-dd 'at' HH.mm.ss"));
    // Attempt 1 gives "<stem>.png" and attempt 3 gives "<stem> (3).png". Every attempt of one save
    // shares one timestamp, so a second save in the same second lands on " (2)".
    return attempt == 1 ? stem + u'.' + extension : stem + QStringLiteral(" (%1).").arg(attempt) + extension;
}

LibraryChange failed(const QString& error) {
    return {false, error, {}};
}

} // namespace

std::optional<LibraryImage> LibraryImage::fromBytes(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    // The format comes from the data's header; read() then decodes the whole image, so a known
    // header over broken data still yields none.
    const QByteArray format = reader.format();
    if (format.isEmpty() || reader.read().isNull())
        return std::nullopt;
    // The original bytes are kept as they are, not re-encoded.
    return LibraryImage{bytes, format};
}

LibraryImage LibraryImage::fromImage(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return {bytes, "png"};
}

QString PhotoLibrary::defaultRoot() {
    const QByteArray configured = qgetenv("ORVANEL_PHOTOS_DIR");
    // An empty variable counts as unset.
    if (!configured.isEmpty())
        return QString::fromLocal8Bit(configured);
    return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
}

PhotoLibrary::PhotoLibrary(QString root) : root_(std::move(root)) {}

PhotoLibrary::Authorization PhotoLibrary::requestAuthorization() const {
    // mkpath also creates missing parents; the checks that follow still refuse a folder that
    // exists but cannot be written.
    if (root_.isEmpty() || !QDir().mkpath(root_))
        return Authorization::denied;
    const QFileInfo folder(root_);
    return folder.isDir() && folder.isWritable() ? Authorization::authorized : Authorization::denied;
}

bool PhotoLibrary::isUsableAlbumTitle(const QString& title) {
    return !title.isEmpty() && title != u'.' && title != QStringLiteral("..") && !title.contains(u'/') &&
           !title.contains(QChar(0));
}

QStringList PhotoLibrary::albumTitles() const {
    // Hidden folders count as albums, while "." and ".." do not. The ".part" temporaries are
    // files, so they never appear as albums.
    return QDir(root_).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

bool PhotoLibrary::hasAlbum(const QString& title) const {
    return isUsableAlbumTitle(title) && QFileInfo(folderOf(title)).isDir();
}

LibraryChange PhotoLibrary::createAlbum(const QString& title) const {
    if (!isUsableAlbumTitle(title))
        return failed(
            QStringLiteral("The album name \u201c%1\u201d cannot be used as a folder name.").arg(title));
    if (QDir(root_).mkdir(title) || hasAlbum(title)) // another save may have created it meanwhile
        return {true, std::nullopt, {}};
    return failed(QStringLiteral("Could not create the folder %1.").arg(folderOf(title)));
}

QString PhotoLibrary::folderOf(const std::optional<QString>& album) const {
    // No album means the root folder itself.
    return album ? QDir(root_).filePath(*album) : root_;
}

LibraryChange PhotoLibrary::addPhoto(const LibraryImage& image, const std::optional<QString>& album) const {
    if (album && !hasAlbum(*album))
        return failed(
            QStringLiteral("The album \u201c%1\u201d does not exist.").arg(album.value_or(QString())));
    const QString folder = folderOf(album);
    // Hidden while incomplete; removed by the destructor unless the rename below took it.
    QTemporaryFile partial(QDir(folder).filePath(QStringLiteral(".orvanel-XXXXXX.part")));
    if (!partial.open())
        return failed(partial.errorString());
    // A short write fails the save, just as a failed flush does.
    if (partial.write(image.bytes) != image.bytes.size() || !partial.flush())
        return failed(partial.errorString());
    if (::fsync(partial.handle()) != 0) // the photo is on the disk before its name appears
        return failed(QString::fromLocal8Bit(std::strerror(errno)));
    // The path is encoded once, since every rename attempt reuses it.
    const QByteArray partialPath = QFile::encodeName(partial.fileName());
    const QDateTime now = QDateTime::currentDateTime();
    const QString extension = extensionFor(image.format);
    for (int attempt = 1; attempt <= limits::kMaxPhotoNameAttempts; ++attempt) {
        const QString target = QDir(folder).filePath(photoName(now, attempt, extension));
        // RENAME_NOREPLACE: the name is taken atomically, or the call fails and the other file stays.
        if (::renameat2(AT_FDCWD, partialPath.constData(), AT_FDCWD, QFile::encodeName(target).constData(),
                        RENAME_NOREPLACE) == 0) {
            partial.setAutoRemove(false);
            return {true, std::nullopt, target};
        }
        // EEXIST only means the name is taken, so the loop tries the next number; any other error
        // ends the save, and the temporary file is deleted.
        if (errno != EEXIST)
            return failed(QString::fromLocal8Bit(std::strerror(errno)));
    }
    // All 1000 names were taken; the temporary file is removed when partial goes out of scope.
    return failed(QStringLiteral("No free file name for the photo in %1.").arg(folder));
}

} // namespace orvanel
