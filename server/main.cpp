// orvanel-server: the backend, and the renderer's operator commands.
#include "app.h"
#include "render/cli.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    // The renderer's operator commands are dispatched before the server's own parsing, so their
    // options never reach parseCommandLine.
    if (!arguments.empty() && (arguments[0] == "render" || arguments[0] == "contact-sheet")) {
        const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
        return arguments[0] == "render" ? orvanel::render::runRenderCommand(rest)
                                        : orvanel::render::runContactSheetCommand(rest);
    }
    // Environment lookups are passed in as a function, and an unset variable reads as no value.
    const auto commandLine = orvanel::server::parseCommandLine(arguments, [](const std::string& name) {
        const char* value = std::getenv(name.c_str());
        return value ? std::optional<std::string>(value) : std::nullopt;
    });
    // Without settings the parser has produced either help or an error; the text goes to stdout
    // when the status is 0 and to stderr otherwise.
    if (!commandLine.settings) {
        std::fputs(commandLine.output.c_str(), commandLine.exitStatus == 0 ? stdout : stderr);
        return commandLine.exitStatus;
    }
    // One log line per request, visible as it happens.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // A failure while building the app or while running it ends the process with status 1.
    try {
        orvanel::server::ServerApp app(*commandLine.settings,
                                       std::make_unique<orvanel::server::WallpaperRenderer>());
        app.run(true);
    } catch (const std::exception& error) {
        std::cerr << "orvanel-server: " << error.what() << std::endl;
        return 1;
    }
    return 0;
}
