// A first renderer: a vertical gradient in the chosen color with the element drawn as a soft disc.
#include "renderer.h"

#include "wallpaper_choices.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <turbojpeg.h>

namespace orvanel::render {

namespace {

struct Rgb {
    float r, g, b;
};

constexpr Rgb kBaseColors[] = {
    {0.95f, 0.95f, 0.97f}, {0.08f, 0.08f, 0.10f}, {0.85f, 0.15f, 0.15f}, {0.95f, 0.55f, 0.10f},
    {0.95f, 0.85f, 0.15f}, {0.20f, 0.70f, 0.25f}, {0.55f, 0.92f, 0.75f}, {0.10f, 0.50f, 0.50f},
    {0.30f, 0.85f, 0.95f}, {0.15f, 0.35f, 0.90f}, {0.30f, 0.20f, 0.60f}, {0.60f, 0.25f, 0.70f},
    {0.98f, 0.55f, 0.75f}, {0.55f, 0.55f, 0.57f}, {0.50f, 0.32f, 0.18f}, {0.80f, 0.50f, 0.80f},
};

std::uint64_t splitMix(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

float unit(std::uint64_t& state) { return static_cast<float>(splitMix(state) >> 40) / float(1 << 24); }

std::uint8_t toByte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }

} // namespace

Pixels render(const WallpaperSpec& spec) {
    if (spec.style < 0 || spec.style >= int(choices::kStyles.size()) || spec.color < 0 ||
        spec.color >= int(choices::kColors.size()) || spec.element < 0 ||
        spec.element >= int(choices::kElements.size()))
        throw std::invalid_argument("choice out of range");
    if (spec.width < 1 || spec.height < 1 || spec.width > kMaxDimension || spec.height > kMaxDimension)
        throw std::invalid_argument("size out of range");
    std::uint64_t state = spec.seed ^ (std::uint64_t(spec.style) << 32) ^ (std::uint64_t(spec.element) << 16);
    const Rgb base = kBaseColors[spec.color];
    const float cx = 0.25f + 0.5f * unit(state), cy = 0.35f + 0.45f * unit(state);
    const float radius = 0.15f + 0.2f * unit(state);
    Pixels out{spec.width, spec.height, std::vector<std::uint8_t>(std::size_t(spec.width) * spec.height * 3)};
    const float aspect = float(spec.width) / float(spec.height);
    for (int y = 0; y < spec.height; ++y) {
        const float v = float(y) / float(spec.height);
        for (int x = 0; x < spec.width; ++x) {
            const float u = float(x) / float(spec.width);
            const float shade = 0.55f + 0.45f * (1.f - v);
            const float dx = (u - cx) * aspect, dy = v - cy;
            const float d = std::sqrt(dx * dx + dy * dy);
            const float disc = std::clamp((radius - d) * 40.f, 0.f, 1.f);
            std::uint8_t* p = &out.rgb[(std::size_t(y) * spec.width + x) * 3];
            p[0] = toByte(base.r * shade + disc * (1.f - base.r) * 0.6f);
            p[1] = toByte(base.g * shade + disc * (1.f - base.g) * 0.6f);
            p[2] = toByte(base.b * shade + disc * (1.f - base.b) * 0.6f);
        }
    }
    return out;
}

std::vector<std::uint8_t> encodeJpeg(const Pixels& pixels, int quality, bool fullChroma) {
    tjhandle handle = tjInitCompress();
    if (!handle)
        throw std::runtime_error("jpeg encoder unavailable");
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const int rc = tjCompress2(handle, pixels.rgb.data(), pixels.width, 0, pixels.height, TJPF_RGB, &buffer,
                               &size, fullChroma ? TJSAMP_444 : TJSAMP_420, quality, TJFLAG_ACCURATEDCT);
    std::vector<std::uint8_t> bytes;
    if (rc == 0)
        bytes.assign(buffer, buffer + size);
    tjFree(buffer);
    tjDestroy(handle);
    if (rc != 0)
        throw std::runtime_error("jpeg encoding failed");
    return bytes;
}

std::vector<std::uint8_t> renderJpeg(const WallpaperSpec& spec) { return encodeJpeg(render(spec), 88, false); }

} // namespace orvanel::render
