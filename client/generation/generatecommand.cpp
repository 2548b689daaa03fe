// Placeholder until the generation area lands; replaced by the real command.
#include "app/commands.h"

#include <cstdio>

namespace orvanel {

int runGenerateCommand(const QStringList&) {
    std::fputs("orvanel: the command 'generate' is not available in this build\n", stderr);
    return 2;
}

} // namespace orvanel
