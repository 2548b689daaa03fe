// A stand-alone runner for the renderer's operator commands, for trying them without the server:
// render-cli render ... | render-cli contact-sheet ...
#include "cli.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + std::min(argc, 2), argv + argc);
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "render")
        return orvanel::render::runRenderCommand(arguments);
    if (command == "contact-sheet")
        return orvanel::render::runContactSheetCommand(arguments);
    std::fputs("usage: render-cli render|contact-sheet ...\n", stderr);
    return 2;
}
