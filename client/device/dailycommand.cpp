// `orvanel daily [--source popular|latest|new] [--album NAME]`: today's wallpaper into the pictures
// folder and onto the desktop; what the systemd user timer runs once a day. Offline it keeps the
// wallpaper there is and exits 0; every other failure exits 1 with the reason.
#include "app/commands.h"
#include "dailywallpaper.h"
#include "desktopwallpaper.h"
#include "platform/commandline.h"
#include "platform/photolibrary.h"

#include <QCommandLineParser>
#include <cstdio>

namespace orvanel {

namespace {

// Also the --album default, and quoted into that option's help text.
const QString kDefaultAlbum = QStringLiteral("Orvanel Daily");

// Matching is exact and case-sensitive: "new" selects DailySource::fresh, while "Popular" or an
// empty value gives nullopt.
std::optional<DailySource> sourceNamed(const QString& name) {
    if (name == u"popular")
        return DailySource::popular;
    if (name == u"latest")
        return DailySource::latest;
    if (name == u"new")
        return DailySource::fresh;
    return std::nullopt;
}

} // namespace

int runDailyCommand(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Sets today's wallpaper: the most upvoted one not used before (popular), the newest (latest), or a\n"
        "new design drawn by the server at the screen's size (new). It is saved into the pictures folder's\n"
        "album and set as the desktop wallpaper. Exit status: 0 set, or offline (the wallpaper stays);\n"
        "1 any other failure."));
    // The last argument is the default value, so omitting --source reads back as "popular".
    const QCommandLineOption sourceOption(
        QStringLiteral("source"),
        QStringLiteral("Where today's wallpaper comes from: popular (default), latest or new."),
        QStringLiteral("popular|latest|new"), QStringLiteral("popular"));
    const QCommandLineOption albumOption(
        QStringLiteral("album"),
        QStringLiteral("The album it is saved into (default \"%1\").").arg(kDefaultAlbum),
        QStringLiteral("NAME"), kDefaultAlbum);
    parser.addOptions({sourceOption, albumOption});
    // A returned status ends the command at once with it; otherwise parsing succeeded and the run
    // continues.
    if (const std::optional<int> status = parseCommandLine(
            parser, arguments, QStringLiteral("orvanel daily [--source popular|latest|new] [--album NAME]")))
        return *status;
    const std::optional<DailySource> source = sourceNamed(parser.value(sourceOption));
    // An unknown source exits with the bad-arguments status before anything is fetched.
    if (!source) {
        std::fprintf(stderr, "orvanel daily: \"%s\" is not a source; use popular, latest or new.\n",
                     qUtf8Printable(parser.value(sourceOption)));
        return kBadArgumentsStatus;
    }

    // Checked before any network work, so a bad album name fails with kBadArgumentsStatus instead
    // of after a download.
    if (!PhotoLibrary::isUsableAlbumTitle(parser.value(albumOption))) {
        std::fprintf(stderr, "orvanel daily: \"%s\" cannot name an album in the pictures folder.\n",
                     qUtf8Printable(parser.value(albumOption)));
        return kBadArgumentsStatus;
    }
    DailyRequest request;
    request.source = *source;
    request.albumName = parser.value(albumOption);
    request.screen = primaryScreenPixels();
    request.environment = QProcessEnvironment::systemEnvironment();
    // waitFor runs runDaily's task to completion before the command reads its outcome.
    const DailyOutcome outcome = QCoro::waitFor(runDaily(request));
    // Every outcome but failed prints to stdout and exits 0; failed goes to stderr with status 1.
    const bool ok = outcome.outcome != DailyOutcome::Outcome::failed;
    std::fprintf(ok ? stdout : stderr, "orvanel daily: %s\n", qUtf8Printable(outcome.message));
    return ok ? 0 : 1;
}

} // namespace orvanel
