// `orvanel set-wallpaper FILE_OR_URL`: one picture as the desktop's background, fetched at the primary
// screen's size. Exit status 0 when set, 1 when not (the reason names the desktop and the kept file).
#include "app/commands.h"
#include "desktopwallpaper.h"
#include "platform/commandline.h"

#include <QCommandLineParser>
#include <cstdio>

namespace orvanel {

int runSetWallpaperCommand(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Sets a picture as the desktop wallpaper: a file, or an address fetched at the primary screen's "
        "size\n"
        "(the server's own wallpapers drawn at that size). The picture is kept in the data folder and\n"
        "applied with the desktop's own tool. Exit status: 0 set, 1 not set."));
    parser.addPositionalArgument(QStringLiteral("FILE_OR_URL"),
                                 QStringLiteral("The picture: a path or an address."));
    if (const std::optional<int> status =
            parseCommandLine(parser, arguments, QStringLiteral("orvanel set-wallpaper FILE_OR_URL"), 1))
        return *status;

    const QString picture = parser.positionalArguments().constFirst();
    const QSize screen = primaryScreenPixels();
    const DesktopWallpaperOutcome outcome =
        setDesktopWallpaper(picture, screen, QProcessEnvironment::systemEnvironment());
    if (outcome.outcome != DesktopWallpaperOutcome::Outcome::set) {
        std::fprintf(stderr, "orvanel set-wallpaper: %s\n", qUtf8Printable(outcome.message));
        return 1;
    }
    std::printf("%s\n", qUtf8Printable(outcome.message));
    return 0;
}

} // namespace orvanel
