// Commands whose areas have not landed yet. Each area replaces its entry with the real command.
#include "commands.h"

#include <cstdio>

namespace orvanel {

namespace {
int notYetAvailable(const char* name) {
    std::fprintf(stderr, "orvanel: the command '%s' is not available in this build\n", name);
    return 2;
}
} // namespace

int runGenerateCommand(const QStringList&) { return notYetAvailable("generate"); }
int runFeedCommand(const QStringList&) { return notYetAvailable("feed"); }
int runSaveFreeWallpaperCommand(const QStringList&) { return notYetAvailable("save-free-wallpaper"); }

} // namespace orvanel
