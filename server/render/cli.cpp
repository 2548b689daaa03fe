// Placeholder until the renderer's commands land.
#include "cli.h"

#include <cstdio>

namespace orvanel::render {

int runRenderCommand(const std::vector<std::string>&) {
    std::fputs("orvanel-server: 'render' is not available in this build\n", stderr);
    return 2;
}

int runContactSheetCommand(const std::vector<std::string>&) {
    std::fputs("orvanel-server: 'contact-sheet' is not available in this build\n", stderr);
    return 2;
}

} // namespace orvanel::render
