/*
 * Builds the backend from settings: it picks the store, derives the public URL, and wires the
 * queue, retention, fair use, feed and sized images to that store and image files. It then
 * registers the routes and subscribes to store events. run() starts retention and the queue,
 * serves HTTP on the calling thread, and then stops the queue and retention.
 */
#include "app.h"

#include "api/apidocument.h"
#include "api/generation.h"
#include "api/hosting.h"
#include "api/sizedimages.h"
#include "clock.h"
#include "jobs/seeding.h"
#include "store/postgres/pgstore.h"
#include "store/sqlite/sqlitestore.h"

#include <cstdio>
#include <filesystem>
#include <systemd/sd-daemon.h>
#include <thread>

namespace orvanel::server {
namespace {

// A non-empty database setting selects PostgreSQL; otherwise an SQLite file orvanel.db is used,
// with the data directory created first.
std::unique_ptr<Store> openStore(const Settings& settings) {
    if (!settings.database.empty())
        return std::make_unique<PostgresStore>(settings.database, limits::kDatabaseConnections);
    std::filesystem::create_directories(settings.dataDir);
    return std::make_unique<SqliteStore>(std::filesystem::path(settings.dataDir) / "orvanel.db");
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

// Members initialise in their declaration order in app.h. store_ precedes images_, which uses
// store_->sharedImages(). http_ binds before publicUrl_, so the default URL carries the port
// actually bound. publicUrl_ precedes feed_, which copies it.
ServerApp::ServerApp(const Settings& settings, std::unique_ptr<Renderer> renderer)
    : settings_(settings), renderer_(std::move(renderer)), store_(openStore(settings)),
      images_(std::filesystem::path(settings.dataDir) / "images", store_->sharedImages()),
      http_(settings.listenHost, settings.listenPort, router_, metrics_,
            HttpServerOptions{settings.maxConnections, settings.handlerThreads, settings.handlerQueue}),
      publicUrl_(settings.publicUrl.empty() ? defaultPublicUrl(settings.listenHost, http_.port())
                                            : withoutTrailingSlash(settings.publicUrl)),
      queue_(*store_, images_, *renderer_, settings.workers, settings.queueCapacity, nowMs,
             QueueLimits{settings.jobLeaseMs, settings.maxJobsPerClient}),
      retention_(*store_, images_, settings.retainPrivate, nowMs), proxies_(settings.trustedProxy),
      clientRate_(settings.clientRatePerMinute, nowMs),
      feed_(*store_, images_,
            FeedSettings{publicUrl_, settings.feedLimit, settings.popularPageSize, settings.maxUploadBytes},
            ClientPolicy{proxies_, clientRate_}),
      sizedImages_(std::make_unique<SizedImages>(*store_, images_, *renderer_,
                                                 std::filesystem::path(settings.dataDir) / "sized")) {
    // seedFeed returns how many wallpapers it added; a line is printed only when that count is
    // non-zero.
    if (const int seeded =
            seedFeed(*store_, images_, *renderer_, settings.seedFeed, settings.workers, nowMs()))
        std::printf("seeded the feed with %d wallpapers\n", seeded);
    feed_.addRoutes(router_);
    addGenerationRoutes(router_, queue_, publicUrl_, ClientPolicy{proxies_, clientRate_});
    // Must come before addImageRoutes, because the originals' route would otherwise take the
    // /images/<id>/<W>x<H>.jpg paths.
    sizedImages_->addRoutes(router_);
    addImageRoutes(router_, images_);
    addOperationsRoutes(router_, *store_, metrics_, queue_);
    addApiDocumentRoute(router_);
    // The handlers capture this, which is why the destructor replaces them with empty events.
    store_->subscribe(StoreEvents{[this] { feed_.invalidate(); }, [this] { queue_.wake(); }});
}

ServerApp::~ServerApp() {
    // No reports may reach the feed and the queue once they are gone.
    store_->subscribe(StoreEvents{});
}

void ServerApp::run(bool handleSignals) {
    retention_.start();
    queue_.start();
    // With ioThreads at 0 or below, one thread per core is used, at least 1, because
    // hardware_concurrency() may report 0.
    const int threads = settings_.ioThreads > 0
                            ? settings_.ioThreads
                            : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::printf("listening on %s:%u\n", settings_.listenHost.c_str(), static_cast<unsigned>(port()));
    std::fflush(stdout);
    // The socket listens already (bound in the constructor), so clients may connect from here on.
    // Without NOTIFY_SOCKET (not under systemd) these do nothing.
    sd_notify(0, "READY=1");
    http_.run(threads, handleSignals);
    // http_.run returns only once serving has ended; the queue and retention then stop in the
    // reverse of their start order.
    sd_notify(0, "STOPPING=1");
    queue_.stop();
    retention_.stop();
    std::printf("stopped\n");
    std::fflush(stdout);
}

} // namespace orvanel::server
