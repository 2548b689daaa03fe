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
#include "store/store.h"

#include <memory>
#include <string>

namespace orvanel::server {

class SizedImages;

class ServerApp {
  public:
    // Opens the data directory, seeds an empty feed when asked and binds the listen address. Throws
    // when any of these fails.
    ServerApp(const Settings& settings, std::unique_ptr<Renderer> renderer);
    ~ServerApp();

    unsigned short port() const { return http_.port(); }
    const std::string& publicUrl() const { return publicUrl_; }
    const Router& router() const { return router_; }

    // Prints the ready line "listening on HOST:PORT" and tells systemd it is ready (when started by
    // a Type=notify unit), serves until a signal (when handleSignals) or stop(), then finishes the
    // requests and the generation jobs in hand.
    void run(bool handleSignals);
    void stop() { http_.stop(); }

  private:
    Settings settings_;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<Store> store_;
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
    std::unique_ptr<SizedImages> sizedImages_;
};

} // namespace orvanel::server
