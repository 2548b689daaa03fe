/*
 * Builds the feed's response bodies from the store on demand and keeps them until changed() bumps
 * the version. current() compares the atomic version with the one last built, under the mutex.
 * When they differ it reads the feed, renders it as JSON and gzips it, then wraps both in Variants
 * whose bytes may also go to a BodyFile.
 */
#include "api/feedcache.h"

#include "store/imagefiles.h"

#include <iostream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <zlib.h>

namespace orvanel::server {
namespace {

std::string gzip(const std::string& data) {
    z_stream stream{};
    // 15 window bits + 16: a gzip wrapper rather than raw zlib.
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    // deflateBound sizes the output for the worst case, so a single deflate call with Z_FINISH is
    // expected to end the stream, and anything but Z_STREAM_END is an error.
    std::string out(deflateBound(&stream, data.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&stream, Z_FINISH);
    deflateEnd(&stream);
    if (rc != Z_STREAM_END)
        throw std::runtime_error("deflate failed");
    out.resize(stream.total_out);
    return out;
}

} // namespace

nlohmann::json wallpaperJson(const Wallpaper& wallpaper, const std::string& publicUrl) {
    return {{"url", publicUrl + "/images/" + wallpaper.fileName},
            {"votes", wallpaper.votes},
            {"name", wallpaper.name},
            {"createdAt", wallpaper.publishedAtMs.value_or(wallpaper.createdAtMs)}};
}

FeedCache::FeedCache(Store& store, std::filesystem::path bodyDirectory, std::string publicUrl, int limit)
    : store_(store), bodyDirectory_(std::move(bodyDirectory)), publicUrl_(std::move(publicUrl)),
      limit_(limit) {}

FeedCache::Snapshot FeedCache::current() {
    std::lock_guard lock(mutex_);
    // The version is read before the build, so a changed() during the build leaves builtVersion_
    // behind and the next call builds again.
    const auto version = version_.load();
    if (builtVersion_ != version) {
        std::vector<Wallpaper> wallpapers;
        try {
            wallpapers = store_.feed(limit_);
        } catch (const std::exception&) {
            // While the database does not answer, the feed built last is better than none.
            if (builtVersion_ == 0)
                throw;
            return built_;
        }
        auto array = nlohmann::json::array();
        for (const auto& wallpaper : wallpapers)
            array.push_back(wallpaperJson(wallpaper, publicUrl_));
        auto json = array.dump();
        // The tag follows the content, so it holds across restarts and across servers of one store.
        const auto tag = contentHash(json).substr(0, 32);
        auto zipped = gzip(json);
        // The gzip tag adds "-gzip", which keeps the validators of the two encodings apart.
        built_ = {variant(std::move(json), "\"" + tag + "\""),
                  variant(std::move(zipped), "\"" + tag + "-gzip\"")};
        builtVersion_ = version;
    }
    // Returned by copy, so callers share the bytes through shared_ptr and keep them alive across a
    // later rebuild.
    return built_;
}

FeedCache::Variant FeedCache::variant(std::string bytes, const std::string& etag) const {
    Variant variant{std::make_shared<const std::string>(std::move(bytes)), nullptr, etag};
    try {
        variant.file = std::make_shared<const BodyFile>(*variant.bytes, bodyDirectory_);
    } catch (const std::exception& error) {
        std::cerr << "feed body file: " << error.what() << "; serving the feed from memory" << std::endl;
    }
    return variant;
}

} // namespace orvanel::server
