// Entry of `orvanel`: a command when the first argument names one, otherwise the app's window.
#include "appwindow.h"
#include "commands.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kUsage =
    "Usage: orvanel [COMMAND] [OPTIONS]\n"
    "\n"
    "Designs abstract wallpapers and shares them with the community.\n"
    "Without a command, opens the app's window.\n"
    "\n"
    "Commands:\n"
    "  generate [--style S --color C --element E] [--json]\n"
    "                      run one generation and print the image addresses\n"
    "  feed [--sort latest|oldest|random] [--json]\n"
    "                      print the community feed as the app orders it\n"
    "  save-free-wallpaper [--album NAME]\n"
    "                      save the latest free wallpaper into the pictures folder\n"
    "\n"
    "Options:\n"
    "  -h, --help          show this help\n"
    "  -v, --version       show the version and build\n"
    "\n"
    "Environment:\n"
    "  ORVANEL_BACKEND_URL  the backend's base address (default http://127.0.0.1:8080)\n"
    "  ORVANEL_PHOTOS_DIR   the pictures folder that saved wallpapers go to\n";

using Command = int (*)(const QStringList&);

Command findCommand(const char* name) {
    struct Entry {
        const char* name;
        Command run;
    };
    static constexpr Entry commands[] = {
        {"generate", orvanel::runGenerateCommand},
        {"feed", orvanel::runFeedCommand},
        {"save-free-wallpaper", orvanel::runSaveFreeWallpaperCommand},
    };
    for (const Entry& entry : commands)
        if (std::strcmp(entry.name, name) == 0)
            return entry.run;
    return nullptr;
}

void setApplicationNames() {
    QCoreApplication::setOrganizationName(QStringLiteral("Orvanel"));
    QCoreApplication::setApplicationName(QStringLiteral("Orvanel"));
}

int runWindow(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    setApplicationNames();
    QQmlApplicationEngine engine;
    if (!orvanel::loadAppWindow(engine))
        return 1;
    return QGuiApplication::exec();
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 2)
        return runWindow(argc, argv);
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (std::strcmp(argv[1], "--version") == 0 || std::strcmp(argv[1], "-v") == 0) {
        std::printf("orvanel %s (build %s)\n", ORVANEL_VERSION, ORVANEL_BUILD_NUMBER);
        return 0;
    }
    const Command command = findCommand(argv[1]);
    if (!command) {
        std::fprintf(stderr, "orvanel: unknown command '%s'\n\n%s", argv[1], kUsage);
        return 2;
    }
    QCoreApplication app(argc, argv);
    setApplicationNames();
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeAt(1); // the command's own parser sees "orvanel" then its options
    return command(arguments);
}
