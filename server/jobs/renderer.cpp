/*
 * Passes the wallpaper parameters unchanged to the render library's JPEG entry point, which does
 * all the drawing and encoding.
 */
#include "jobs/renderer.h"

#include "render/renderer.h"

namespace orvanel::server {

std::vector<std::uint8_t> WallpaperRenderer::render(int style, int color, int element, std::uint64_t seed,
                                                    int width, int height) {
    return orvanel::render::renderJpeg({style, color, element, seed, width, height});
}

} // namespace orvanel::server
