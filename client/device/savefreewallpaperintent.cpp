/*
 * Runs the shortcut action on the calling thread. It fetches the feed at imagesBaseURL, decodes
 * the image list via QtConcurrent::run, picks one record with latestFreeWallpaperIndex and passes
 * its address to PhotoAlbumSaver with the blocking-read fetch. A failing step ends the run with a
 * user-facing error and starts no save. The phrase helpers only substitute the app name into fixed
 * templates.
 */
#include "savefreewallpaperintent.h"

#include "backend/httptransfer.h"
#include "community/feedloader.h"
#include "community/imagedata.h"
#include "limits/limits.h"
#include "photoalbumsaver.h"

#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace orvanel {

namespace {

// Early exit: the error text, plus a save future that is already finished, so callers can wait on
// save without checking for an error first.
SaveFreeWallpaperIntent::Outcome failure(const QString& description) {
    return {description, QtFuture::makeReadyFuture(false)};
}

} // namespace

QStringList AppShortcuts::phrases() {
    return {QStringLiteral("Save the latest free wallpaper in ${applicationName}"),
            QStringLiteral("Download free wallpaper with ${applicationName}")};
}

QStringList AppShortcuts::phrasesFor(const QString& applicationName) {
    QStringList named = phrases();
    // Edits the returned copy, so phrases() keeps its placeholder; every occurrence in a phrase is
    // replaced.
    for (QString& phrase : named)
        phrase.replace(QStringLiteral("${applicationName}"), applicationName);
    return named;
}

std::optional<qsizetype> latestFreeWallpaperIndex(qsizetype count) {
    // Counts 1 to 7 give 0, 10 gives 7, 14 gives 7 and 15 gives 14; zero or a negative count gives
    // none.
    if (count <= 0)
        return std::nullopt;
    return 7 * ((count - 1) / 7);
}

QCoro::Task<SaveFreeWallpaperIntent::Outcome> SaveFreeWallpaperIntent::perform() const {
    const QUrl feed = imagesBaseURL();
    // An unparsable or relative base address ends the run before any request is sent.
    if (!feed.isValid() || feed.isRelative())
        co_return failure(QStringLiteral("Invalid URL"));
    // Unlike the feed screen's load: no stamp, no headers, default caching, and the status is not examined.
    const HttpResult result = co_await exchange(makeRequest(feed), "GET", {}, limits::kRequestTimeout);
    if (result.error)
        co_return failure(result.error->description);
    const ImageListDecode decoded = co_await QtConcurrent::run(decodeImageList, result.body);
    if (!decoded.images)
        co_return failure(decoded.error);
    const std::optional<qsizetype> chosen = latestFreeWallpaperIndex(decoded.images->size());
    if (!chosen)
        co_return failure(QStringLiteral("No free images found"));
    // The run ends once the save has started, not when it finishes; the caller waits on the
    // returned future for the result.
    const PhotoAlbumSaver saver(PhotoAlbumSaver::AccessRefusal::reported);
    co_return Outcome{std::nullopt, saver.saveImageFromURL(decoded.images->at(*chosen).url, albumName,
                                                           PhotoAlbumSaver::Fetch::blockingRead)};
}

} // namespace orvanel
