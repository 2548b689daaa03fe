// The renderer's entry points: validation, the style's painting, finishing to 8 bits, JPEG.
#include "renderer.h"

#include "jpeg.h"
#include "stylekit.h"
#include "wallpaper_choices.h"

#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <thread>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orvanel::render {

namespace {

void validate(const WallpaperParams& params) {
    if (params.style < 0 || params.style >= int(choices::kStyles.size()) || params.color < 0 ||
        params.color >= int(choices::kColors.size()) || params.element < 0 ||
        params.element >= int(choices::kElements.size()))
        throw std::invalid_argument("choice out of range");
    if (!drawableSize(params.width, params.height))
        throw std::invalid_argument("size out of range");
}

std::uint8_t toByte(float v) {
    v = v > 0.f ? v : 0.f;
    v = v < 255.f ? v : 255.f;
    return std::uint8_t(int(v + 0.5f));
}

// A triangular dither of about one 8-bit step from two 10-bit fields of a hash.
float triangular(std::uint32_t a, std::uint32_t b) {
    return float(int(a & 1023u) - int(b & 1023u)) * (1.f / 1024.f);
}

// What finishing needs per column: the vignette's share of the distance and the rainbow's hue turn.
struct Columns {
    std::vector<float> r2, cosine, sine;
};

Columns columnTerms(const Canvas& canvas, bool rainbow, float sweep) {
    const Vec2 centre = canvas.extent * 0.5f;
    Columns columns;
    for (int x = 0; x < canvas.width; ++x) {
        const float px = (float(x) + 0.5f) / canvas.unitPx, dx = px - centre.x;
        columns.r2.push_back(dx * dx / dot(centre, centre));
        if (rainbow) {
            const float angle = kTau * kRainbowTurnsAcross * sweep * px / canvas.extent.x;
            columns.cosine.push_back(std::cos(angle));
            columns.sine.push_back(std::sin(angle));
        }
    }
    return columns;
}

// One row's shade and each channel's grain and dither, in 8-bit steps. Plain loops over unaliased
// arrays, which the compiler turns into vector instructions.
struct RowTerms {
    explicit RowTerms(int width) : buffer(std::size_t(width) * 4) {}
    std::vector<float> buffer;
    float* shade() { return buffer.data(); }
    float* noise(int channel) { return buffer.data() + buffer.size() / 4 * std::size_t(channel + 1); }
};

// Compiled also for AVX2 (chosen at load time where the processor has it): eight lanes and a native 32-bit
// multiply for the hashes. The same operations in the same order, and no fused multiply-add, so the
// values are the same either way.
__attribute__((target_clones("avx2", "default"))) void
rowTerms(const float* __restrict columnR2, float rowR2, float vignette, float grainScale, float grainShift,
         std::uint32_t rowHash, int width, float* __restrict shade, float* __restrict red,
         float* __restrict green, float* __restrict blue) {
    for (int x = 0; x < width; ++x) {
        const float r2 = columnR2[x] + rowR2;
        shade[x] = (1.f - vignette * r2 * std::sqrt(r2)) * 255.f;
        // Two hashes give the grain and an independent triangular dither for each channel.
        const std::uint32_t h1 = hash32(std::uint32_t(x) * 0x9E3779B1U ^ rowHash), h2 = hash32(h1);
        const float grain = float(int(h1 & 255u)) * grainScale - grainShift;
        red[x] = grain + triangular(h1 >> 8, h1 >> 18);
        green[x] = grain + triangular(h2, h2 >> 10);
        blue[x] = grain + triangular(h2 >> 20, h1 >> 22);
    }
}

void writeRow(const float* __restrict in, const float* __restrict shade, const float* __restrict red,
              const float* __restrict green, const float* __restrict blue, int width,
              std::uint8_t* __restrict out) {
    int x = 0;
#if defined(__SSE2__)
    // Four pixels at a time: the planar shade and noise are interleaved to the pixels' r, g, b order,
    // then the same multiply, add, clamp, round and truncate as the loop below.
    const __m128 zero = _mm_setzero_ps(), top = _mm_set1_ps(255.f), half = _mm_set1_ps(0.5f);
    for (; x + 4 <= width; x += 4) {
        const __m128 s = _mm_loadu_ps(shade + x);
        const __m128 r = _mm_loadu_ps(red + x), g = _mm_loadu_ps(green + x), b = _mm_loadu_ps(blue + x);
        const __m128 rgLow = _mm_unpacklo_ps(r, g),
                     rgHigh = _mm_unpackhi_ps(r, g); // r0 g0 r1 g1, r2 g2 r3 g3
        const __m128 shades[3] = {_mm_shuffle_ps(s, s, _MM_SHUFFLE(1, 0, 0, 0)),
                                  _mm_shuffle_ps(s, s, _MM_SHUFFLE(2, 2, 1, 1)),
                                  _mm_shuffle_ps(s, s, _MM_SHUFFLE(3, 3, 3, 2))};
        const __m128 noise[3] = {
            _mm_shuffle_ps(rgLow, _mm_shuffle_ps(b, rgLow, _MM_SHUFFLE(2, 2, 0, 0)), _MM_SHUFFLE(2, 0, 1, 0)),
            _mm_shuffle_ps(_mm_shuffle_ps(rgLow, b, _MM_SHUFFLE(1, 1, 3, 3)), rgHigh,
                           _MM_SHUFFLE(1, 0, 2, 0)),
            _mm_shuffle_ps(_mm_shuffle_ps(b, rgHigh, _MM_SHUFFLE(2, 2, 2, 2)),
                           _mm_shuffle_ps(rgHigh, b, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(2, 0, 2, 0))};
        __m128i values[3];
        for (int k = 0; k < 3; ++k) {
            __m128 v = _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(in + x * 3 + k * 4), shades[k]), noise[k]);
            v = _mm_min_ps(_mm_max_ps(v, zero), top);
            values[k] = _mm_cvttps_epi32(_mm_add_ps(v, half));
        }
        const __m128i bytes =
            _mm_packus_epi16(_mm_packs_epi32(values[0], values[1]), _mm_packs_epi32(values[2], values[2]));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x * 3), bytes);
        const std::int32_t last = _mm_cvtsi128_si32(_mm_srli_si128(bytes, 8));
        std::memcpy(out + x * 3 + 8, &last, 4);
    }
#endif
    for (; x < width; ++x) {
        out[x * 3] = toByte(in[x * 3] * shade[x] + red[x]);
        out[x * 3 + 1] = toByte(in[x * 3 + 1] * shade[x] + green[x]);
        out[x * 3 + 2] = toByte(in[x * 3 + 2] * shade[x] + blue[x]);
    }
}

// A Rainbow row's hue turn: each pixel's chroma turned by its column's angle plus the row's in the YIQ
// plane. Dark and mid tones turned to yellow read as olive and brown, so their hue is then pushed out of
// that band, towards red on one side and green on the other (a smooth, monotonic warp of the wheel, so no
// hue edges), the more the darker they are; light yellows keep theirs. Branch-free, so it compiles to
// vector instructions (AVX2 where the processor has it, chosen at load time).
__attribute__((target_clones("avx2", "default"))) void
turnRainbowRow(const Rgb* __restrict in, const float* __restrict columnCos, const float* __restrict columnSin,
               float rowCos, float rowSin, int width, Rgb* __restrict out) {
    // The band's middle: between orange and yellow-green in the I-Q plane.
    constexpr float midCos = 0.6428f, midSin = -0.7660f; // -50 degrees
    for (int x = 0; x < width; ++x) {
        const float cs0 = columnCos[x] * rowCos - columnSin[x] * rowSin;
        const float sn0 = columnSin[x] * rowCos + columnCos[x] * rowSin;
        const Yiq c = toYiq(in[x]);
        const float y = c.y, i = c.i * cs0 - c.q * sn0, q = c.i * sn0 + c.q * cs0;
        // Mid and dark tones; near-black ones read as black whatever their hue and are left alone.
        const float dark =
            std::clamp((0.82f - y) * (1.f / 0.32f), 0.f, 1.f) * std::clamp((y - 0.06f) * 5.f, 0.f, 1.f);
        const float chroma = std::max(std::sqrt(i * i + q * q), 1e-4f);
        const float along = (i * midCos + q * midSin) / chroma, across = (q * midCos - i * midSin) / chroma;
        // sin of the hue's offset from the band's middle, weighted to act within about 90 degrees of it.
        const float reach = std::max(along, 0.f);
        const float turn = 0.35f * dark * across * reach; // 0.175 sin 2d: a gentle, monotonic warp
        // |turn| <= 0.35: a few terms of the series are exact to about 1e-7.
        const float t2 = turn * turn;
        const float cs = 1.f - t2 * (0.5f - t2 * (1.f / 24.f - t2 * (1.f / 720.f)));
        const float sn = turn * (1.f - t2 * (1.f / 6.f - t2 * (1.f / 120.f)));
        // What stays near the band's middle is lifted towards a golden yellow instead of olive; scaled
        // rather than added to, so the lifted color keeps its hue and gains chroma with its light.
        const float middle = reach * reach * reach * reach;
        const float lift =
            1.f + 0.4f * dark * middle * (1.f - y) / std::max(y, 0.06f) * std::min(1.f, chroma * 8.f);
        out[x] = fromYiq({y * lift, (i * cs - q * sn) * lift, (i * sn + q * cs) * lift});
    }
}

// Vignette, film grain and a triangular dither of one 8-bit step, so smooth ramps do not band. Rainbow
// wallpapers also sweep their hues across the frame, so every area, flat grounds too, runs through
// the spectrum. The hue turn adds a row's angle to a column's, so both are worked out once.
class Finisher {
  public:
    Finisher(const Canvas& canvas, const StyleTraits& traits, bool rainbow, std::uint32_t seed)
        : canvas_(canvas), traits_(traits), rainbow_(rainbow), seed_(seed),
          columns_(columnTerms(canvas, rainbow, traits.rainbowSweep)) {}

    // Rows [y0, y1) into out, 3 bytes a pixel, rows packed.
    void rows(int y0, int y1, std::uint8_t* out) const {
        const int width = canvas_.width;
        const Vec2 centre = canvas_.extent * 0.5f;
        RowTerms terms(width);
        std::vector<Rgb> turned(rainbow_ ? std::size_t(width) : 0);
        for (int y = y0; y < y1; ++y) {
            const std::uint32_t rowHash = hash32(std::uint32_t(y) + seed_ * 0x85EBCA77U);
            const float dy = (float(y) + 0.5f) / canvas_.unitPx - centre.y;
            rowTerms(columns_.r2.data(), dy * dy / dot(centre, centre), traits_.vignette,
                     traits_.grain / 255.f, 0.5f * traits_.grain, rowHash, width, terms.shade(),
                     terms.noise(0), terms.noise(1), terms.noise(2));
            const Rgb* in = &canvas_.pixels[std::size_t(y) * width];
            if (rainbow_) {
                const float rowAngle =
                    kTau * kRainbowTurnsDown * traits_.rainbowSweep * (dy + centre.y) / canvas_.extent.y;
                turnRainbowRow(in, columns_.cosine.data(), columns_.sine.data(), std::cos(rowAngle),
                               std::sin(rowAngle), width, turned.data());
                in = turned.data();
            }
            writeRow(&in->r, terms.shade(), terms.noise(0), terms.noise(1), terms.noise(2), width,
                     out + std::size_t(y - y0) * width * 3);
        }
    }

  private:
    const Canvas& canvas_;
    StyleTraits traits_;
    bool rainbow_;
    std::uint32_t seed_;
    Columns columns_;
};

// Finishes the canvas on its threads while one more thread encodes: the encoder takes rows as soon as
// every row above them is finished, so the encode, which runs on one thread, overlaps the finishing.
std::vector<std::uint8_t> finishAndEncode(const Canvas& canvas, const Finisher& finisher, int quality,
                                          bool fullChroma) {
    const int width = canvas.width, height = canvas.height;
    const std::size_t stride = std::size_t(width) * 3;
    FrameArray<std::uint8_t> rgb(stride * height);
    RowEncoder encoder(width, height, quality, fullChroma);
    std::mutex mutex;
    std::condition_variable finished;
    std::vector<bool> ready(std::size_t(height), false);
    std::exception_ptr failure;
    std::thread encoding([&] {
        try {
            for (int y = 0; y < height;) {
                int end = y;
                {
                    std::unique_lock lock(mutex);
                    finished.wait(lock, [&] { return ready[std::size_t(y)]; });
                    while (end < height && ready[std::size_t(end)])
                        ++end;
                }
                encoder.write(&rgb[std::size_t(y) * stride], end - y);
                y = end;
            }
        } catch (...) {
            failure = std::current_exception();
        }
    });
    parallelRows(canvas.threads, height, [&](int y0, int y1) {
        finisher.rows(y0, y1, &rgb[std::size_t(y0) * stride]);
        {
            const std::lock_guard lock(mutex);
            std::fill(ready.begin() + y0, ready.begin() + y1, true);
        }
        finished.notify_one();
    });
    encoding.join();
    if (failure)
        std::rethrow_exception(failure);
    return encoder.finish();
}

int defaultThreads() {
    return int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
}

// The painted canvas of a wallpaper, and how it is finished.
struct Painted {
    explicit Painted(const WallpaperParams& params, int threads)
        : canvas(params.width, params.height, std::max(1, threads)), scene(params, canvas) {
        paintStyle(scene);
    }
    Finisher finisher() const {
        return {canvas, styleTraits(scene.params.style), scene.palette.isRainbow(),
                scene.noiseSeed ^ 0xF1A15u};
    }
    Canvas canvas;
    Scene scene;
};

} // namespace

Pixels render(const WallpaperParams& params) {
    return render(params, defaultThreads());
}

Pixels render(const WallpaperParams& params, int threads) {
    validate(params);
    const Painted painted(params, threads);
    const Finisher finisher = painted.finisher();
    const int width = params.width;
    Pixels out{width, params.height, std::vector<std::uint8_t>(std::size_t(width) * params.height * 3)};
    parallelRows(painted.canvas.threads, params.height,
                 [&](int y0, int y1) { finisher.rows(y0, y1, &out.rgb[std::size_t(y0) * width * 3]); });
    return out;
}

bool wantsFullChroma(int style) {
    return styleTraits(style).fullChroma;
}

std::vector<std::uint8_t> encodeJpeg(const Pixels& pixels, int quality, bool fullChroma) {
    RowEncoder encoder(pixels.width, pixels.height, quality, fullChroma);
    encoder.write(pixels.rgb.data(), pixels.height);
    return encoder.finish();
}

std::vector<std::uint8_t> renderJpeg(const WallpaperParams& params) {
    validate(params);
    const Painted painted(params, defaultThreads());
    return finishAndEncode(painted.canvas, painted.finisher(), kJpegQuality, wantsFullChroma(params.style));
}

} // namespace orvanel::render
