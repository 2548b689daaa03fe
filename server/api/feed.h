// The community side: the feed, the popular list, votes and uploads, with the feed's bytes built
// once per change and served from memory (the page cache, with sendfile(2); see BodyFile).
#pragma once

#include "http/router.h"
#include "store/imagefiles.h"
#include "store/store.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace orvanel::server {

struct FeedSettings {
    std::string publicUrl;
    int feedLimit = 500;
    int popularPageSize = 24;
    std::size_t maxUploadBytes = limits::kDefaultMaxUploadBytes;
    std::string trustedProxy;
};

class FeedService {
  public:
    FeedService(Store& store, ImageFiles& images, FeedSettings settings);

    struct Body {
        std::shared_ptr<const std::string> bytes;
        std::shared_ptr<const BodyFile> file;
    };
    struct FeedBytes {
        Body json;
        Body gzip;
    };
    // The current feed; built again only after a change.
    FeedBytes feed();
    // Something changed the feed or the votes outside this service (another node): build again.
    void invalidate() { changed(); }
    void addRoutes(Router& router);

  private:
    Response images(const Request& request);
    Response popular(const Request& request);
    Response upvote(const Request& request);
    Response upload(const Request& request);
    std::string voterOf(const Request& request) const;
    void changed() { ++version_; }

    Store& store_;
    ImageFiles& images_;
    const FeedSettings settings_;

    std::atomic<std::uint64_t> version_{1};
    std::mutex feedMutex_;
    std::uint64_t builtVersion_ = 0;
    FeedBytes built_;
};

} // namespace orvanel::server
