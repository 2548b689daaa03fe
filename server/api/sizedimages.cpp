/*
 * Answers GET /images/<id>/<W>x<H>.jpg with a stored wallpaper at that size. answer parses the
 * path and checks the size against the limits. It then answers 304 to a matching If-None-Match,
 * serves a copy already in the disk cache, or looks the wallpaper up in the store. Otherwise make
 * produces the size, and the result is written to the cache. Making is gated by the making_
 * semaphore, and every answer that carries the picture is marked immutable for a year.
 */
#include "api/sizedimages.h"

#include "api/coverscale.h"

#include <algorithm>
#include <charconv>
#include <iostream>

namespace orvanel::server {
namespace {

constexpr std::string_view kImagesPrefix = "/images/";
// As the renderer's own wallpapers.
constexpr int kJpegQuality = 88;

// Takes 1 to 5 ASCII digits with no leading zero. "0", "01" and "+5" are refused, so each size has
// one spelling and cache keys and ETags stay unique; five digits always fit in an int.
std::optional<int> plainNumber(std::string_view digits) {
    if (digits.empty() || digits.size() > 5 || digits.front() == '0' ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

std::string sizeText(int width, int height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

// 31536000 seconds is 365 days; the ETag lets a client that revalidates get a 304 instead of the
// bytes.
Response immutable(Response response, const std::string& etag) {
    return response.withHeader("ETag", etag)
        .withHeader("Cache-Control", "public, max-age=31536000, immutable");
}

Response jpeg(std::string bytes, const std::string& etag) {
    Response response;
    response.contentType = "image/jpeg";
    response.body = std::make_shared<const std::string>(std::move(bytes));
    return immutable(std::move(response), etag);
}

} // namespace

std::optional<SizedImageRequest> parseSizedImagePath(std::string_view path) {
    if (!path.starts_with(kImagesPrefix))
        return std::nullopt;
    path.remove_prefix(kImagesPrefix.size());
    const auto slash = path.find('/');
    // The path must be <id>/<size>.jpg, and the id is everything before the first slash.
    if (slash == std::string_view::npos || !path.ends_with(".jpg"))
        return std::nullopt;
    const std::string id(path.substr(0, slash));
    // The id is checked as a stored JPEG name, although the wallpaper may later be found under
    // .png.
    if (!ImageFiles::isStoredName(id + ".jpg"))
        return std::nullopt;
    // The size sits between the slash and the four-character ".jpg": "abc/1920x1080.jpg" gives
    // "1920x1080". Any further slash ends up inside a number and is refused there.
    const std::string_view size = path.substr(slash + 1, path.size() - slash - 1 - 4);
    // Only the first x splits, so "10x20x30" leaves "20x30" as the height, which plainNumber
    // refuses.
    const auto x = size.find('x');
    if (x == std::string_view::npos)
        return std::nullopt;
    const auto width = plainNumber(size.substr(0, x));
    const auto height = plainNumber(size.substr(x + 1));
    if (!width || !height)
        return std::nullopt;
    return SizedImageRequest{id, *width, *height};
}

bool isServableSize(int width, int height) {
    // Testing the long and short sides makes orientation irrelevant: 1080x1920 passes exactly when
    // 1920x1080 does. The aspect test stays in integers, as longSide <= shortSide * aspect.
    const int longSide = std::max(width, height), shortSide = std::min(width, height);
    return shortSide >= limits::kMinSizedImageSide && longSide <= limits::kMaxSizedImageLongSide &&
           shortSide <= limits::kMaxSizedImageShortSide &&
           longSide <= shortSide * limits::kMaxSizedImageAspect;
}

SizedImages::SizedImages(Store& store, const ImageFiles& images, Renderer& renderer,
                         std::filesystem::path cacheDirectory, std::uintmax_t cacheBytes)
    : store_(store), images_(images), renderer_(renderer), cache_(std::move(cacheDirectory), cacheBytes) {}

void SizedImages::addRoutes(Router& router) {
    // Whatever this pattern lets through is checked again by parseSizedImagePath, which answers
    // 404 for anything it cannot read.
    router.add("GET", std::string(kImagesPrefix) + "*/", [this](const Request& r) { return answer(r); });
}

Response SizedImages::answer(const Request& request) {
    const std::optional<SizedImageRequest> asked = parseSizedImagePath(request.path);
    if (!asked)
        return Response::error(404, "Not found", "No such image.");
    if (!isServableSize(asked->width, asked->height))
        return Response::error(400, "Bad size",
                               "Sizes run from " + std::to_string(limits::kMinSizedImageSide) + " to " +
                                   sizeText(limits::kMaxSizedImageLongSide, limits::kMaxSizedImageShortSide) +
                                   " either way round, at most " +
                                   std::to_string(limits::kMaxSizedImageAspect) + ":1.");
    // For id "abc" at 1920x1080 the key is "abc-1920x1080.jpg"; it names the cache file and,
    // quoted, serves as the ETag.
    const std::string key = asked->id + "-" + sizeText(asked->width, asked->height) + ".jpg";
    // One wallpaper at one size never changes, so this names the bytes as well as the file does.
    const std::string etag = "\"" + key + "\"";
    // An exact string compare: a list of tags or a weak W/ tag does not match, and the full
    // picture is sent.
    if (request.header("if-none-match") == etag) {
        Response response;
        response.status = 304;
        return immutable(std::move(response), etag);
    }
    // The cache is read before the store is asked at all.
    if (std::optional<std::string> kept = cache_.read(key))
        return jpeg(std::move(*kept), etag);

    // A wallpaper may be stored under either extension, and .jpg is tried first.
    std::optional<Wallpaper> wallpaper = store_.wallpaper(asked->id + ".jpg");
    if (!wallpaper)
        wallpaper = store_.wallpaper(asked->id + ".png");
    if (!wallpaper)
        return Response::error(404, "Not found", "No such image.");
    // try_acquire never waits: when no slot is free, the client gets a 503 and is told to retry
    // after one second instead of queuing.
    if (!making_.try_acquire())
        return Response::error(503, "Busy", "Other sizes are being made; try again shortly.")
            .withHeader("Retry-After", "1");
    std::optional<std::string> made;
    // The slot is released on both the normal and the throwing path, and any exception still
    // propagates.
    try {
        made = make(*wallpaper, asked->width, asked->height);
    } catch (...) {
        making_.release();
        throw;
    }
    making_.release();
    if (!made)
        return Response::error(500, "Unreadable", "The stored picture could not be read.");
    try {
        cache_.write(key, *made);
    } catch (const std::exception& error) { // a full disk still gets its answer, made again next time
        std::cerr << "sized image cache: " << error.what() << std::endl;
    }
    return jpeg(std::move(*made), etag);
}

std::optional<std::string> SizedImages::make(const Wallpaper& wallpaper, int width, int height) {
    // A wallpaper with a design is drawn again by the renderer at exactly the size asked, and its
    // bytes are passed on unchanged.
    if (const std::optional<Design> design = wallpaper.design) {
        const std::vector<std::uint8_t> drawn =
            renderer_.render(design->style, design->color, design->element, design->seed, width, height);
        return std::string(drawn.begin(), drawn.end());
    }
    // Otherwise the stored upload is read, decoded with the target size, passed through coverScale
    // to width by height and encoded as JPEG. A missing file or a failed decode gives nullopt,
    // which answer turns into a 500.
    const std::optional<std::string> original = images_.read(wallpaper.fileName);
    const std::optional<RgbImage> picture = original ? decodePicture(*original, width, height) : std::nullopt;
    if (!picture)
        return std::nullopt;
    return encodeJpeg(coverScale(*picture, width, height), kJpegQuality);
}

} // namespace orvanel::server
