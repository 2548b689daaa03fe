// The community side: the feed, the popular list, votes and uploads. The feed's bytes come from
// FeedCache, uploads are taken in by publishUpload.
#pragma once

#include "api/clientaddress.h"
#include "api/fairuse.h"
#include "api/feedcache.h"
#include "http/router.h"
#include "store/imagefiles.h"
#include "store/store.h"

#include <string>

namespace orvanel::server {

struct FeedSettings {
    std::string publicUrl;
    int feedLimit = 500;
    int popularPageSize = 24;
    std::size_t maxUploadBytes = limits::kDefaultMaxUploadBytes;
};

// Who is asking and how often they may: the client's address and the rate of generations and uploads.
struct ClientPolicy {
    const TrustedProxies& proxies;
    ClientRateLimit& rate;
};

class FeedService {
  public:
    FeedService(Store& store, ImageFiles& images, FeedSettings settings, ClientPolicy clients);

    // Something changed the feed or the votes outside this service (another node): build again.
    void invalidate() { cache_.changed(); }
    void addRoutes(Router& router);

  private:
    Response images(const Request& request);
    Response popular(const Request& request);
    Response upvote(const Request& request);
    Response upload(const Request& request);

    Store& store_;
    ImageFiles& images_;
    const FeedSettings settings_;
    ClientPolicy clients_;
    FeedCache cache_;
};

} // namespace orvanel::server
