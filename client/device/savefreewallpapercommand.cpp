// `orvanel save-free-wallpaper [--album NAME]`: the shortcut action from the command line or the
// desktop entry. Exits once the save has finished: 0 when the wallpaper is in the library, else 1.
#include "app/commands.h"
#include "platform/commandline.h"
#include "savefreewallpaperintent.h"

#include <QCommandLineParser>
#include <cstdio>

namespace orvanel {

int runSaveFreeWallpaperCommand(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromLatin1(SaveFreeWallpaperIntent::kTitle));
    const QCommandLineOption albumOption(QStringLiteral("album"),
                                         QString::fromLatin1(SaveFreeWallpaperIntent::kAlbumNameTitle),
                                         QStringLiteral("NAME"));
    parser.addOption(albumOption);
    if (const std::optional<int> status =
            parseCommandLine(parser, arguments, QStringLiteral("orvanel save-free-wallpaper [--album NAME]")))
        return *status;

    const SaveFreeWallpaperIntent intent{parser.value(albumOption)};
    SaveFreeWallpaperIntent::Outcome outcome = QCoro::waitFor(intent.perform());
    if (outcome.error) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(*outcome.error));
        return 1;
    }
    // The blocking read and the save run on pool threads; the console says why a save failed, or
    // nothing when the read did, so the exit status must tell.
    if (!outcome.save.result()) {
        std::fputs("orvanel save-free-wallpaper: the wallpaper was not saved\n", stderr);
        return 1;
    }
    return 0;
}

} // namespace orvanel
