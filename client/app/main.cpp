// Entry of `orvanel`: a command when the first argument names one, otherwise the app's window.
#include "appwindow.h"
#include "commands.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QTranslator>
#include <cstdio>
#include <cstring>
#include <memory>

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
    "  set-wallpaper FILE_OR_URL\n"
    "                      set a picture as the desktop wallpaper, at the screen's size\n"
    "  daily [--source popular|latest|new] [--album NAME]\n"
    "                      save today's wallpaper and set it on the desktop\n"
    "\n"
    "Options:\n"
    "  -h, --help          show this help\n"
    "  -v, --version       show the version and build\n"
    "\n"
    "Environment:\n"
    "  ORVANEL_BACKEND_URL  the backend's base address (default http://127.0.0.1:8080)\n"
    "  ORVANEL_PHOTOS_DIR   the pictures folder that saved wallpapers go to\n";

struct Command {
    const char* name;
    int (*run)(const QStringList&);
    bool readsScreen; // runs with the display's screens when there is a display
};

const Command* findCommand(const char* name) {
    static constexpr Command commands[] = {
        {"generate", orvanel::runGenerateCommand, false},
        {"feed", orvanel::runFeedCommand, false},
        {"save-free-wallpaper", orvanel::runSaveFreeWallpaperCommand, false},
        {"set-wallpaper", orvanel::runSetWallpaperCommand, true},
        {"daily", orvanel::runDailyCommand, true},
    };
    for (const Command& command : commands)
        if (std::strcmp(command.name, name) == 0)
            return &command;
    return nullptr;
}

// The screen's size needs a GUI application, which needs a display; without one (a timer before the
// session, a server) the command runs on and assumes a common size.
bool hasDisplay() {
    return qEnvironmentVariableIsSet("WAYLAND_DISPLAY") || qEnvironmentVariableIsSet("DISPLAY") ||
           qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
}

void setApplicationNames() {
    QCoreApplication::setOrganizationName(QStringLiteral("Orvanel"));
    QCoreApplication::setApplicationName(QStringLiteral("Orvanel"));
}

int runWindow(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    setApplicationNames();
    // The window's texts in the user's language, when the build carries a translation for it; the
    // commands stay in English, like the console lines.
    QTranslator translator;
    if (translator.load(QLocale(), QStringLiteral("orvanel"), QStringLiteral("_"), QStringLiteral(":/i18n")))
        QCoreApplication::installTranslator(&translator);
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
    const Command* command = findCommand(argv[1]);
    if (!command) {
        std::fprintf(stderr, "orvanel: unknown command '%s'\n\n%s", argv[1], kUsage);
        return 2;
    }
    const std::unique_ptr<QCoreApplication> app = command->readsScreen && hasDisplay()
                                                      ? std::make_unique<QGuiApplication>(argc, argv)
                                                      : std::make_unique<QCoreApplication>(argc, argv);
    setApplicationNames();
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeAt(1); // the command's own parser sees "orvanel" then its options
    return command->run(arguments);
}
