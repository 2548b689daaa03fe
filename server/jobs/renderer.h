// What the generation queue and seeding draw with. Tests substitute a fast fake.
#pragma once

#include <cstdint>
#include <vector>

namespace orvanel::server {

class Renderer {
  public:
    virtual ~Renderer() = default;
    // JPEG bytes of the wallpaper; throws when it cannot be drawn.
    virtual std::vector<std::uint8_t> render(int style, int color, int element, std::uint64_t seed, int width,
                                             int height) = 0;
};

// The project's wallpaper renderer.
class WallpaperRenderer final : public Renderer {
  public:
    std::vector<std::uint8_t> render(int style, int color, int element, std::uint64_t seed, int width,
                                     int height) override;
};

inline constexpr int kWallpaperWidth = 1080;
inline constexpr int kWallpaperHeight = 1920;

} // namespace orvanel::server
