// Placeholder until the community area lands; replaced by the real command.
#include "app/commands.h"

#include <cstdio>

namespace orvanel {

int runFeedCommand(const QStringList&) {
    std::fputs("orvanel: the command 'feed' is not available in this build\n", stderr);
    return 2;
}

} // namespace orvanel
