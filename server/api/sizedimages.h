// GET /images/<id>/<W>x<H>.jpg: any wallpaper at a requested pixel size. The renderer's own wallpapers
// are drawn afresh from their design at that size; other pictures are scaled to cover it and cropped
// about the centre. Each size is made once and kept in a bounded disk cache; answers never change.
#pragma once

#include "http/limits.h"
#include "http/router.h"
#include "jobs/renderer.h"
#include "store/imagefiles.h"
#include "store/sizedcache.h"
#include "store/store.h"

#include <optional>
#include <semaphore>
#include <string>
#include <string_view>

namespace orvanel::server {

struct SizedImageRequest {
    std::string id; // the stored file name without its extension
    int width = 0;
    int height = 0;
};

// None unless the path has the form /images/<32 hex digits>/<W>x<H>.jpg with plain decimal sizes.
std::optional<SizedImageRequest> parseSizedImagePath(std::string_view path);
// Whether the size lies within the sized-image bounds of limits.h.
bool isServableSize(int width, int height);

class SizedImages {
  public:
    SizedImages(Store& store, const ImageFiles& images, Renderer& renderer,
                std::filesystem::path cacheDirectory,
                std::uintmax_t cacheBytes = limits::kSizedImageCacheBytes);

    // Adds the route; call before the originals' route under /images/, which would take these paths.
    void addRoutes(Router& router);

  private:
    Response answer(const Request& request);
    std::optional<std::string> make(const Wallpaper& wallpaper, int width, int height);

    Store& store_;
    const ImageFiles& images_;
    Renderer& renderer_;
    SizedImageCache cache_;
    std::counting_semaphore<limits::kMaxConcurrentSizedImages> making_{limits::kMaxConcurrentSizedImages};
};

} // namespace orvanel::server
