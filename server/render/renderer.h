// The wallpaper renderer: (style, color, element, seed, size) -> pixels -> JPEG.
// The same inputs give byte-identical output on any machine and for any number of threads.
#pragma once

#include <cstdint>
#include <vector>

namespace orvanel::render {

struct WallpaperParams {
    int style = 0;   // index into choices::kStyles
    int color = 0;   // index into choices::kColors
    int element = 0; // index into choices::kElements
    std::uint64_t seed = 0;
    int width = 1080;
    int height = 1920;
};

// 8-bit RGB, rows top to bottom, no padding.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
};

// Up to an 8K desktop on either side, and no more pixels than 7680 x 4320 in all.
inline constexpr int kMaxDimension = 7680;
inline constexpr long kMaxPixels = 7680L * 4320L;

// Whether the renderer draws at this size.
inline bool drawableSize(int width, int height) {
    return width >= 1 && height >= 1 && width <= kMaxDimension && height <= kMaxDimension &&
           long(width) * long(height) <= kMaxPixels;
}

// Renders the wallpaper. Throws std::invalid_argument for indices out of range or a size that is not
// drawableSize.
Pixels render(const WallpaperParams& params);
// The same on the given number of threads (the bytes do not depend on it).
Pixels render(const WallpaperParams& params, int threads);

// Encodes pixels as a baseline JPEG. Throws std::runtime_error when the encoder fails.
std::vector<std::uint8_t> encodeJpeg(const Pixels& pixels, int quality, bool fullChroma);

// Whether the style's JPEG keeps full chroma (4:4:4) for its thin coloured edges.
bool wantsFullChroma(int style);

inline constexpr int kJpegQuality = 88;

// render + encodeJpeg with the quality and chroma the style wants.
std::vector<std::uint8_t> renderJpeg(const WallpaperParams& params);

} // namespace orvanel::render
