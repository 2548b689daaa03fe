// The server's settings: command-line flags, each with an ORVANEL_* environment variable.
#pragma once

#include "http/limits.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvanel::server {

struct Settings {
    std::string listenHost = "127.0.0.1";
    unsigned short listenPort = 8080;
    std::string dataDir = "./var";
    std::string database;  // a postgresql:// URI; empty: SQLite in dataDir
    std::string publicUrl; // empty: "http://" + the bound listen address
    int workers = 2;       // render threads
    int ioThreads = 0;     // 0: one per core
    int seedFeed = 0;      // wallpapers to generate into an empty feed at start-up
    int queueCapacity = limits::kDefaultQueueCapacity;
    int feedLimit = 500;
    int popularPageSize = 24;
    std::size_t maxUploadBytes = limits::kDefaultMaxUploadBytes;
    std::string trustedProxy; // addresses and CIDR ranges whose X-Forwarded-For is believed; empty: none
    int maxConnections = 0;   // 0: half the descriptor limit (see limits.h)
    int handlerThreads = 0;   // 0: one per core, at least limits::kMinDefaultHandlerThreads
    int handlerQueue = limits::kDefaultHandlerQueue;
    int maxJobsPerClient = limits::kDefaultMaxJobsPerClient;
    int clientRatePerMinute = limits::kDefaultClientRatePerMinute; // 0: no limit
    std::chrono::milliseconds retainPrivate = limits::kDefaultRetainPrivate;
    std::int64_t jobLeaseMs = limits::kDefaultJobLeaseMs;
};

// What the command line asks for: run with settings, or print text and exit with a status.
struct CommandLine {
    std::optional<Settings> settings;
    std::string output;
    int exitStatus = 0;
};

// Reads flags (which win) and environment variables (looked up through getEnv). Unknown flags and
// malformed values give a usage error (exit status 2) naming the culprit.
CommandLine parseCommandLine(const std::vector<std::string>& arguments,
                             const std::function<std::optional<std::string>(const std::string&)>& getEnv);

std::string helpText();

} // namespace orvanel::server
