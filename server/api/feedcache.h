// The feed's bytes, built once per change and served many times: the JSON and its gzip variant,
// each with its entity tag and, where the data folder allows, in an unnamed file that the front end
// sends with sendfile(2) (see BodyFile). When that file cannot be written (a full disk), the bytes
// are served from memory instead.
#pragma once

#include "http/message.h"
#include "store/store.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace orvanel::server {

// A wallpaper as clients read it: address, votes, name and the time it entered the feed.
nlohmann::json wallpaperJson(const Wallpaper& wallpaper, const std::string& publicUrl);

class FeedCache {
  public:
    struct Variant {
        std::shared_ptr<const std::string> bytes;
        std::shared_ptr<const BodyFile> file; // none when it could not be written
        std::string etag;                     // quoted, as sent
    };
    struct Snapshot {
        Variant json;
        Variant gzip;
    };

    // bodyDirectory: where the unnamed body files go (the data folder's file system).
    FeedCache(Store& store, std::filesystem::path bodyDirectory, std::string publicUrl, int limit);

    // The current feed; built again only after changed(). When the store fails then, the feed built
    // last is served until the store answers again (the first build throws).
    Snapshot current();
    void changed() { ++version_; }

  private:
    Variant variant(std::string bytes, const std::string& etag) const;

    Store& store_;
    const std::filesystem::path bodyDirectory_;
    const std::string publicUrl_;
    const int limit_;

    std::atomic<std::uint64_t> version_{1};
    std::mutex mutex_;
    std::uint64_t builtVersion_ = 0;
    Snapshot built_;
};

} // namespace orvanel::server
