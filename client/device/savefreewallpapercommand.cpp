// Placeholder until the device area lands; replaced by the real command.
#include "app/commands.h"

#include <cstdio>

namespace orvanel {

int runSaveFreeWallpaperCommand(const QStringList&) {
    std::fputs("orvanel: the command 'save-free-wallpaper' is not available in this build\n", stderr);
    return 2;
}

} // namespace orvanel
