// The shortcut action "Save The Latest Free Wallpaper": fetch the feed, pick the latest free wallpaper
// and save it into the photo library, optionally into an album the user names. Runs without a window.
#pragma once

#include "photoalbumsaver.h"

#include <QFuture>
#include <QString>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

namespace orvanel {

// The spoken phrases the app publishes for the action; `${applicationName}` stands for the app's name.
struct AppShortcuts {
    static QStringList phrases();
    static QStringList phrasesFor(const QString& applicationName);
};

struct SaveFreeWallpaperIntent {
    static constexpr const char* kTitle = "Save The Latest Free Wallpaper";
    static constexpr const char* kAlbumNameTitle = "Album Name";

    // The action's one parameter; empty saves without an album.
    QString albumName;

    struct Outcome {
        std::optional<QString> error; // the user-facing text of a failed run
        QFuture<SaveOutcome> save;    // the save that the run started; empty when none
    };
    // Resumes on the calling (main) thread once the save has started, or with the error that ended the run.
    QCoro::Task<Outcome> perform() const;
};

// Position of the latest free wallpaper among count records in feed order: 7 * floor((count - 1) / 7);
// none for an empty feed.
std::optional<qsizetype> latestFreeWallpaperIndex(qsizetype count);

} // namespace orvanel
