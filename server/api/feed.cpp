/*
 * Serves the community endpoints over Store, ImageFiles and a FeedCache. The feed route hands out
 * the cached JSON or gzip bytes with their tag, and the popular route pages straight from the
 * store. Votes and uploads write through the store and then mark the cache changed, so the next
 * feed request rebuilds it. Uploads and generation share one ClientRateLimit through ClientPolicy,
 * and the client's address comes from clientAddress with the trusted proxies.
 */
#include "api/feed.h"

#include "api/conditional.h"
#include "api/jsonbody.h"
#include "api/multipart.h"
#include "api/uploads.h"
#include "clock.h"

#include <charconv>
#include <iostream>
#include <limits>
#include <nlohmann/json.hpp>

namespace orvanel::server {
namespace {

// The stored file name an address points at: the last path segment after "/images/", without query
// or fragment. Addresses from other hosts are looked up by that name too.
std::string fileNameOf(const std::string& url) {
    // Example: "/images/ab12.jpg?v=2" gives "ab12.jpg", and an address without "/images/" gives an
    // empty name.
    const auto path = url.substr(0, url.find_first_of("?#"));
    const auto at = path.rfind("/images/");
    // 8 is the length of "/images/", and rfind uses its last occurrence.
    return at == std::string::npos ? std::string() : path.substr(at + 8);
}

// A page number from 1, or none for a missing, non-numeric or smaller value.
std::optional<std::int64_t> pageNumber(const std::optional<std::string>& text) {
    std::int64_t page = 0;
    if (!text || text->empty())
        return std::nullopt;
    const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), page);
    // A positive value too big for int64 becomes the maximum rather than an error, so popular
    // answers with an empty page instead of 400.
    if (ec == std::errc::result_out_of_range && (*text)[0] != '-')
        return std::numeric_limits<std::int64_t>::max();
    if (ec != std::errc() || end != text->data() + text->size() || page < 1)
        return std::nullopt;
    return page;
}

} // namespace

FeedService::FeedService(Store& store, ImageFiles& images, FeedSettings settings, ClientPolicy clients)
    : store_(store), images_(images), settings_(std::move(settings)), clients_(clients),
      cache_(store, images.directory(), settings_.publicUrl, settings_.feedLimit) {}

Response FeedService::images(const Request& request) {
    const auto feed = cache_.current();
    // The plain and gzip variants carry different tags, so If-None-Match is checked against the
    // tag of the variant being served.
    const bool zipped = acceptsGzip(request);
    const auto& variant = zipped ? feed.gzip : feed.json;
    Response response = Response::json(200, {});
    if (noneMatchHits(request, variant.etag)) {
        // A 304 carries no body or content type, but it gets the same caching headers below.
        response.status = 304;
        response.contentType.clear();
    } else {
        response.body = variant.bytes;
        response.bodyFile = variant.file;
        if (zipped)
            response.withHeader("Content-Encoding", "gzip");
    }
    // The app keeps the feed itself and asks again with the tag; shared caches keep nothing.
    return response.withHeader("Cache-Control", "no-store")
        .withHeader("Vary", "Accept-Encoding")
        .withHeader("ETag", variant.etag);
}

Response FeedService::popular(const Request& request) {
    const auto page = pageNumber(request.queryValue("page"));
    if (!page)
        return Response::error(400, "Bad request", "The query needs a page number from 1.");
    const std::int64_t size = settings_.popularPageSize;
    auto array = nlohmann::json::array();
    // Keeps the int offset in range. Page 3 with size 24 reads from offset 48, while a page whose
    // offset would pass the int maximum gets an empty array.
    if (*page - 1 <= std::numeric_limits<int>::max() / size) {
        for (const auto& wallpaper :
             store_.popular(static_cast<int>((*page - 1) * size), static_cast<int>(size)))
            array.push_back(wallpaperJson(wallpaper, settings_.publicUrl));
    }
    return Response::json(200, array.dump()).withHeader("Cache-Control", "no-cache");
}

Response FeedService::upvote(const Request& request) {
    auto url = stringMember(request.body, "url");
    if (auto* error = std::get_if<Response>(&url))
        return *error;
    const auto& address = std::get<std::string>(url);
    const auto fileName = fileNameOf(address);
    std::optional<std::int64_t> votes;
    try {
        // Only names in the store's own form are voted on; any other name leaves votes empty and
        // ends in 404, as does an empty result from the store.
        if (ImageFiles::isStoredName(fileName))
            votes = store_.upvote(fileName, clientAddress(request, clients_.proxies));
    } catch (const std::exception& error) {
        std::cerr << "store vote: " << error.what() << std::endl;
        return Response::error(507, "Insufficient storage",
                               "The vote could not be recorded; try again later.");
    }
    if (!votes)
        return Response::error(404, "Not found", "No wallpaper of the feed has this address.");
    // A vote changes counts in the feed, so the cached bytes are invalidated.
    cache_.changed();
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
    // The token is taken only after the form is valid, so a malformed request does not spend the
    // client's allowance, which it shares with generation.
    if (const auto wait = clients_.rate.take(clientAddress(request, clients_.proxies)))
        return tooManyRequests(*wait, "This address has uploaded and generated a lot lately.");
    // publishUpload returns either the stored Wallpaper or a ready refusal response.
    auto published = publishUpload(store_, images_, part->body, nowMs());
    if (auto* refusal = std::get_if<Response>(&published))
        return std::move(*refusal);
    cache_.changed();
    return Response::json(200, wallpaperJson(std::get<Wallpaper>(published), settings_.publicUrl).dump());
}

void FeedService::addRoutes(Router& router) {
    // The feed is built once per change and then served from memory: cheap enough for the I/O thread,
    // and it must not wait behind uploads on the worker pool.
    router.add(
        "GET", "/api/images", [this](const Request& r) { return images(r); }, limits::kMaxJsonBodyBytes,
        Runs::inIoThread);
    router.add("GET", "/api/popular", [this](const Request& r) { return popular(r); });
    router.add("POST", "/api/upvote", [this](const Request& r) { return upvote(r); });
    // The upload route passes settings_.maxUploadBytes where the feed route passes the JSON body
    // limit; the other routes use the router's defaults.
    router.add(
        "POST", "/api/upload", [this](const Request& r) { return upload(r); }, settings_.maxUploadBytes);
}

} // namespace orvanel::server
