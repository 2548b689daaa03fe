// orvanel-artwork OUTDIR: makes the app's artwork at build time with the wallpaper renderer: the rings
// artwork, the app icon on a transparent ground (and icon-N.png in every size of the desktop's icon
// theme) and the
// onboarding's sample wallpapers example1.jpg to example21.jpg.
#include "color.h"
#include "geometry.h"
#include "pngwrite.h"
#include "renderer.h"
#include "wallpaper_choices.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace orvanel::render;

// The app's two colors, orvanelBlue and orvanelPink.
const Rgb kBlue{0x34 / 255.f, 0x78 / 255.f, 0xF6 / 255.f};
const Rgb kPink{0xFF / 255.f, 0x4F / 255.f, 0x9A / 255.f};

Rgb mixOklab(Rgb a, Rgb b, float t) {
    const Lab x = toOklab(a), y = toOklab(b);
    return fromOklab({mixf(x.L, y.L, t), mixf(x.a, y.a, t), mixf(x.b, y.b, t)});
}

struct Rgba {
    int size;
    std::vector<std::uint8_t> data;

    explicit Rgba(int s) : size(s), data(std::size_t(s) * s * 4, 0) {}
    void set(int x, int y, Rgb c, float alpha) {
        std::uint8_t* p = &data[(std::size_t(y) * size + x) * 4];
        const float channels[] = {c.r, c.g, c.b, alpha};
        for (int i = 0; i < 4; ++i)
            p[i] = std::uint8_t(std::lround(clamp01(channels[i]) * 255.f));
    }
};

// Soft concentric rings whose color turns from blue to pink around the circle, on a transparent ground.
Rgba rings(int size) {
    Rgba image(size);
    constexpr int kRings = 7;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const Vec2 p{(float(x) + 0.5f) / float(size) * 2.f - 1.f,
                         (float(y) + 0.5f) / float(size) * 2.f - 1.f};
            const float r = length(p), a = std::atan2(p.y, p.x);
            float intensity = 0;
            for (int i = 0; i < kRings; ++i) {
                const float radius = 0.22f + 0.11f * float(i);
                const float width = 0.018f + 0.006f * float(i);
                const float d = (r - radius) / width;
                intensity += std::exp(-d * d) * (1.f - 0.08f * float(i));
            }
            const float turn = 0.5f + 0.5f * std::sin(a + 0.6f + r * 2.f);
            image.set(x, y, mixOklab(kBlue, kPink, turn), clamp01(intensity) * smoothstep(1.f, 0.9f, r));
        }
    return image;
}

// The app icon: a thick ring swept from blue to pink around a four-pointed spark, edges anti-aliased.
Rgba icon(int size) {
    Rgba image(size);
    const float pixel = 2.f / float(size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const Vec2 p{(float(x) + 0.5f) * pixel - 1.f, (float(y) + 0.5f) * pixel - 1.f};
            const float r = length(p), a = std::atan2(p.y, p.x);
            const float ring = std::abs(r - 0.68f) - 0.2f;
            const Vec2 q{std::abs(p.x), std::abs(p.y)};
            const float spark = std::pow(q.x, 0.5f) + std::pow(q.y, 0.5f) - std::pow(0.36f, 0.5f);
            const float ringCover = clamp01(0.5f - ring / pixel),
                        sparkCover = clamp01(0.5f - spark / (pixel * 4.f));
            const float sweep = 0.5f + 0.5f * std::sin(a - 0.8f);
            Rgb c = mixOklab(kBlue, kPink, sweep);
            const float shine = std::exp(-std::pow((r - 0.78f) / 0.05f, 2.f)) * clamp01(-p.y - p.x * 0.3f);
            c = mix(c, Rgb{1, 1, 1}, shine * 0.5f);
            const float alpha = std::max(ringCover, sparkCover);
            image.set(x, y, sparkCover > ringCover ? Rgb{1, 1, 1} : c, alpha);
        }
    return image;
}

struct Sample {
    std::string_view style, color, element;
};

// Chosen to show the range of styles and colors in the onboarding's scrolling column.
constexpr Sample kSamples[] = {
    {"Fluid", "Blue", "Waves"},           {"Bokeh", "Pink", "Hearts"},
    {"Neon", "Purple", "Stars"},          {"Marble", "White", "Leaves"},
    {"Cosmic", "Indigo", "Spirals"},      {"Watercolor", "Teal", "Blobs"},
    {"Geometric", "Orange", "Triangles"}, {"Liquid", "Cyan", "Bubbles"},
    {"Floral", "Red", "Teardrops"},       {"Retro", "Rainbow", "Circles"},
    {"Layered", "Green", "Cloud Forms"},  {"Metallic", "Gray", "Gears"},
    {"Mosaic", "Yellow", "Diamonds"},     {"Vortex", "Mint", "Swirls"},
    {"Pinstripe", "Black", "Bolts"},      {"Gradient", "Purple", "Rings"},
    {"Fractal", "Brown", "Flakes"},       {"Hologram", "Pink", "Crystals"},
    {"Woven", "Blue", "Hearts"},          {"Trippy", "Rainbow", "Mandalas"},
    {"Minimalist", "Orange", "Arches"},
};
static_assert(std::size(kSamples) == 21);

// The sizes of the hicolor icon theme; client/assets/CMakeLists.txt installs the same list.
constexpr int kHicolorSizes[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};

void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out.flush())
        throw std::runtime_error("cannot write " + path.string());
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: orvanel-artwork OUTDIR\n", stderr);
        return 2;
    }
    try {
        const std::filesystem::path dir = argv[1];
        std::filesystem::create_directories(dir);
        const Rgba ringArt = rings(1024);
        writePng((dir / "wwdc24rings.png").string(), ringArt.size, ringArt.size, 4, ringArt.data);
        const Rgba clearIcon = icon(512);
        writePng((dir / "icon-clear.png").string(), 512, 512, 4, clearIcon.data);
        // The desktop's icon theme: drawn at each size rather than scaled, so small ones stay crisp.
        for (int size : kHicolorSizes) {
            const Rgba iconArt = icon(size);
            writePng((dir / ("icon-" + std::to_string(size) + ".png")).string(), size, size, 4, iconArt.data);
        }
        for (std::size_t i = 0; i < std::size(kSamples); ++i) {
            WallpaperParams params;
            params.style = orvanel::choices::indexOf(orvanel::choices::kStyles, kSamples[i].style);
            params.color = orvanel::choices::indexOf(orvanel::choices::kColors, kSamples[i].color);
            params.element = orvanel::choices::indexOf(orvanel::choices::kElements, kSamples[i].element);
            params.seed = 1000 + i;
            params.width = 360;
            params.height = 640;
            writeFile(dir / ("example" + std::to_string(i + 1) + ".jpg"), renderJpeg(params));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orvanel-artwork: %s\n", e.what());
        return 1;
    }
    return 0;
}
