#include "api/feed.h"

#include "api/imagecheck.h"
#include "api/jsonbody.h"
#include "api/multipart.h"
#include "clock.h"
#include "text.h"

#include <charconv>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <zlib.h>

namespace orvanel::server {
namespace {

nlohmann::json recordJson(const Wallpaper& wallpaper, const std::string& publicUrl) {
    return {{"url", publicUrl + "/images/" + wallpaper.fileName},
            {"votes", wallpaper.votes},
            {"name", wallpaper.name},
            {"createdAt", wallpaper.publishedAtMs.value_or(wallpaper.createdAtMs)}};
}

std::string gzip(const std::string& data) {
    z_stream stream{};
    // 15 window bits + 16: a gzip wrapper rather than raw zlib.
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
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

bool acceptsGzip(const Request& request) {
    const auto accepted = request.header("accept-encoding");
    return accepted && accepted->find("gzip") != std::string_view::npos;
}

// The stored file name an address points at: the last path segment after "/images/", without query
// or fragment. Addresses from other hosts are looked up by that name too.
std::string fileNameOf(const std::string& url) {
    const auto path = url.substr(0, url.find_first_of("?#"));
    const auto at = path.rfind("/images/");
    return at == std::string::npos ? std::string() : path.substr(at + 8);
}

// A page number from 1, or none for a missing, non-numeric or smaller value.
std::optional<std::int64_t> pageNumber(const std::optional<std::string>& text) {
    std::int64_t page = 0;
    if (!text || text->empty())
        return std::nullopt;
    const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), page);
    if (ec == std::errc::result_out_of_range && (*text)[0] != '-')
        return std::numeric_limits<std::int64_t>::max();
    if (ec != std::errc() || end != text->data() + text->size() || page < 1)
        return std::nullopt;
    return page;
}

} // namespace

FeedService::FeedService(Store& store, ImageFiles& images, FeedSettings settings)
    : store_(store), images_(images), settings_(std::move(settings)) {}

FeedService::FeedBytes FeedService::feed() {
    std::lock_guard lock(feedMutex_);
    const auto version = version_.load();
    if (builtVersion_ != version) {
        auto array = nlohmann::json::array();
        for (const auto& wallpaper : store_.feed(settings_.feedLimit))
            array.push_back(recordJson(wallpaper, settings_.publicUrl));
        auto json = std::make_shared<const std::string>(array.dump());
        auto zipped = std::make_shared<const std::string>(gzip(*json));
        built_ = {{json, std::make_shared<const BodyFile>(*json, images_.directory())},
                  {zipped, std::make_shared<const BodyFile>(*zipped, images_.directory())}};
        builtVersion_ = version;
    }
    return built_;
}

Response FeedService::images(const Request& request) {
    const auto bytes = feed();
    Response response = Response::json(200, {});
    response.withHeader("Cache-Control", "no-store").withHeader("Vary", "Accept-Encoding");
    const bool zipped = acceptsGzip(request);
    if (zipped)
        response.withHeader("Content-Encoding", "gzip");
    const Body& body = zipped ? bytes.gzip : bytes.json;
    response.body = body.bytes;
    response.bodyFile = body.file;
    return response;
}

Response FeedService::popular(const Request& request) {
    const auto page = pageNumber(request.queryValue("page"));
    if (!page)
        return Response::error(400, "Bad request", "The query needs a page number from 1.");
    const std::int64_t size = settings_.popularPageSize;
    auto array = nlohmann::json::array();
    if (*page - 1 <= std::numeric_limits<int>::max() / size) {
        for (const auto& wallpaper :
             store_.popular(static_cast<int>((*page - 1) * size), static_cast<int>(size)))
            array.push_back(recordJson(wallpaper, settings_.publicUrl));
    }
    return Response::json(200, array.dump()).withHeader("Cache-Control", "no-cache");
}

std::string FeedService::voterOf(const Request& request) const {
    if (settings_.trustedProxy.empty() || request.peerAddress != settings_.trustedProxy)
        return request.peerAddress;
    const auto forwarded = request.header("x-forwarded-for");
    if (!forwarded)
        return request.peerAddress;
    // The trusted proxy appends the address it saw last; earlier entries are the client's word.
    const auto comma = forwarded->rfind(',');
    const auto last = trimmed(forwarded->substr(comma == std::string_view::npos ? 0 : comma + 1));
    return last.empty() ? request.peerAddress : std::string(last);
}

Response FeedService::upvote(const Request& request) {
    auto url = stringMember(request.body, "url");
    if (auto* error = std::get_if<Response>(&url))
        return *error;
    const auto& address = std::get<std::string>(url);
    const auto fileName = fileNameOf(address);
    std::optional<std::int64_t> votes;
    if (ImageFiles::isStoredName(fileName))
        votes = store_.upvote(fileName, voterOf(request));
    if (!votes)
        return Response::error(404, "Not found", "No wallpaper of the feed has this address.");
    changed();
    return Response::json(200, nlohmann::json{{"url", address}, {"votes", *votes}}.dump());
}

Response FeedService::upload(const Request& request) {
    const auto boundary = formBoundary(request.header("content-type").value_or(""));
    if (!boundary)
        return Response::error(415, "Unsupported media type",
                               "Send the image as multipart/form-data with a boundary.");
    const auto form = parseFormData(request.body, *boundary);
    if (!form.problem.empty())
        return Response::error(400, "Bad request", form.problem);
    const auto* part = form.find("image");
    if (!part)
        return Response::error(400, "Bad request", "The form has no part named \"image\".");
    const auto check = checkImage(part->body);
    if (!check.accepted())
        return Response::error(check.tooLarge ? 413 : 415, "Not accepted", check.problem);

    const auto fileName = images_.save(part->body, check.extension);
    const auto [wallpaper, created] = store_.addWallpaper(
        NewWallpaper{fileName, contentHash(part->body), "Upload", nowMs(), std::nullopt, true, 0});
    if (!created)
        images_.remove(fileName); // the same bytes are stored already
    changed();
    return Response::json(200, recordJson(wallpaper, settings_.publicUrl).dump());
}

void FeedService::addRoutes(Router& router) {
    // The feed is built once per change and then served from memory: cheap enough for the I/O thread,
    // and it must not wait behind uploads on the worker pool.
    router.add(
        "GET", "/api/images", [this](const Request& r) { return images(r); }, limits::kMaxJsonBodyBytes,
        Runs::inIoThread);
    router.add("GET", "/api/popular", [this](const Request& r) { return popular(r); });
    router.add("POST", "/api/upvote", [this](const Request& r) { return upvote(r); });
    router.add(
        "POST", "/api/upload", [this](const Request& r) { return upload(r); }, settings_.maxUploadBytes);
}

} // namespace orvanel::server
