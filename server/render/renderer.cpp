// The renderer's entry points: validation, the style's painting, finishing to 8 bits, JPEG.
#include "renderer.h"

#include "stylekit.h"
#include "wallpaper_choices.h"

#include <stdexcept>
#include <thread>
#include <turbojpeg.h>

namespace orvanel::render {

namespace {

void validate(const WallpaperSpec& spec) {
    if (spec.style < 0 || spec.style >= int(choices::kStyles.size()) || spec.color < 0 ||
        spec.color >= int(choices::kColors.size()) || spec.element < 0 ||
        spec.element >= int(choices::kElements.size()))
        throw std::invalid_argument("choice out of range");
    if (spec.width < 1 || spec.height < 1 || spec.width > kMaxDimension || spec.height > kMaxDimension)
        throw std::invalid_argument("size out of range");
}

// Vignette, film grain and a triangular dither of one 8-bit step, so smooth ramps do not band.
Pixels finish(const Canvas& canvas, const StyleTraits& traits, std::uint32_t seed) {
    Pixels out{canvas.width, canvas.height, std::vector<std::uint8_t>(std::size_t(canvas.width) * canvas.height * 3)};
    const Vec2 centre = canvas.extent * 0.5f;
    const float reach = dot(centre, centre);
    parallelRows(canvas.threads, canvas.height, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < canvas.width; ++x) {
                const Vec2 p = canvas.point(x, y);
                const Vec2 d = p - centre;
                const float shade = 1.f - traits.vignette * std::pow(dot(d, d) / reach, 1.5f);
                const float grain = (hashUnit(x, y, seed) - 0.5f) * traits.grain;
                const float dither = hashUnit(x, y, seed + 1) - hashUnit(x, y, seed + 2);
                const Rgb c = canvas.at(x, y) * shade;
                std::uint8_t* px = &out.rgb[(std::size_t(y) * canvas.width + x) * 3];
                const float channels[] = {c.r, c.g, c.b};
                for (int i = 0; i < 3; ++i)
                    px[i] = std::uint8_t(std::clamp(std::floor(channels[i] * 255.f + grain + dither + 0.5f), 0.f, 255.f));
            }
    });
    return out;
}

int defaultThreads() { return int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u)); }

} // namespace

Pixels render(const WallpaperSpec& spec) { return render(spec, defaultThreads()); }

Pixels render(const WallpaperSpec& spec, int threads) {
    validate(spec);
    Canvas canvas(spec.width, spec.height, std::max(1, threads));
    Scene scene(spec, canvas);
    paintStyle(scene);
    return finish(canvas, styleTraits(spec.style), scene.noiseSeed ^ 0xF1A15u);
}

bool wantsFullChroma(int style) { return styleTraits(style).fullChroma; }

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

std::vector<std::uint8_t> renderJpeg(const WallpaperSpec& spec) {
    return encodeJpeg(render(spec), kJpegQuality, wantsFullChroma(spec.style));
}

} // namespace orvanel::render
