#include "app.h"

#include "api/generation.h"
#include "api/hosting.h"
#include "clock.h"
#include "jobs/seeding.h"

#include <cstdio>
#include <filesystem>
#include <thread>

namespace orvanel::server {
namespace {

std::filesystem::path databaseIn(const std::string& dataDir) {
    std::filesystem::create_directories(dataDir);
    return std::filesystem::path(dataDir) / "orvanel.db";
}

std::string defaultPublicUrl(const std::string& host, unsigned short port) {
    const bool ipv6 = host.find(':') != std::string::npos;
    return "http://" + (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

std::string withoutTrailingSlash(std::string url) {
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    return url;
}

} // namespace

ServerApp::ServerApp(const Settings& settings, std::unique_ptr<Renderer> renderer)
    : settings_(settings), renderer_(std::move(renderer)), store_(databaseIn(settings.dataDir)),
      images_(std::filesystem::path(settings.dataDir) / "images"),
      http_(settings.listenHost, settings.listenPort, router_, metrics_,
            HttpServerOptions{settings.maxConnections, settings.handlerThreads, settings.handlerQueue}),
      publicUrl_(settings.publicUrl.empty() ? defaultPublicUrl(settings.listenHost, http_.port())
                                            : withoutTrailingSlash(settings.publicUrl)),
      queue_(store_, images_, *renderer_, settings.workers, settings.queueCapacity, nowMs,
             settings.maxJobsPerClient),
      retention_(store_, images_, settings.retainPrivate, nowMs), proxies_(settings.trustedProxy),
      clientRate_(settings.clientRatePerMinute, nowMs),
      feed_(store_, images_,
            FeedSettings{publicUrl_, settings.feedLimit, settings.popularPageSize, settings.maxUploadBytes},
            ClientPolicy{proxies_, clientRate_}) {
    if (const int seeded =
            seedFeed(store_, images_, *renderer_, settings.seedFeed, settings.workers, nowMs()))
        std::printf("seeded the feed with %d wallpapers\n", seeded);
    feed_.addRoutes(router_);
    addGenerationRoutes(router_, queue_, publicUrl_, ClientPolicy{proxies_, clientRate_});
    addImageRoutes(router_, images_);
    addOperationsRoutes(router_, store_, metrics_, queue_);
}

ServerApp::~ServerApp() = default;

void ServerApp::run(bool handleSignals) {
    retention_.start();
    queue_.start();
    const int threads = settings_.ioThreads > 0
                            ? settings_.ioThreads
                            : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::printf("listening on %s:%u\n", settings_.listenHost.c_str(), static_cast<unsigned>(port()));
    std::fflush(stdout);
    http_.run(threads, handleSignals);
    queue_.stop();
    retention_.stop();
    std::printf("stopped\n");
    std::fflush(stdout);
}

} // namespace orvanel::server
