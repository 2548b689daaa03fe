// The whole backend wired together: store, image store, generation queue, routes and the HTTP front
// end. main() runs one; tests run one in process with a fake renderer.
#pragma once

#include "api/clientaddress.h"
#include "api/fairuse.h"
#include "api/feed.h"
#include "http/metrics.h"
#include "http/router.h"
#include "http/server.h"
#include "jobs/queue.h"
#include "jobs/renderer.h"
#include "jobs/retention.h"
#include "settings.h"
#include "store/imagefiles.h"
#include "store/sqlite/sqlitestore.h"

#include <memory>
#include <string>

namespace orvanel::server {

class ServerApp {
  public:
    // Opens the data directory, seeds an empty feed when asked and binds the listen address. Throws
    // when any of these fails.
    ServerApp(const Settings& settings, std::unique_ptr<Renderer> renderer);
    ~ServerApp();

    unsigned short port() const { return http_.port(); }
    const std::string& publicUrl() const { return publicUrl_; }

    // Prints the ready line "listening on HOST:PORT", serves until a signal (when handleSignals) or
    // stop(), then finishes the requests and the generation jobs in hand.
    void run(bool handleSignals);
    void stop() { http_.stop(); }

  private:
    Settings settings_;
    std::unique_ptr<Renderer> renderer_;
    SqliteStore store_;
    ImageFiles images_;
    Metrics metrics_;
    Router router_;
    HttpServer http_;
    std::string publicUrl_;
    GenerationQueue queue_;
    Retention retention_;
    TrustedProxies proxies_;
    ClientRateLimit clientRate_;
    FeedService feed_;
};

} // namespace orvanel::server
