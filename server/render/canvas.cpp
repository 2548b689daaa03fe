#include "canvas.h"

#include <atomic>
#include <cstdint>
#include <thread>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orvanel::render {

namespace {

constexpr int kBandsPerThread = 16;

// Sets [begin, end) to zero. The stores go straight to memory rather than through the cache: a frame is
// far larger than the cache, and this way its old contents are not read in only to be overwritten.
void clear(float* begin, float* end) {
#if defined(__SSE2__)
    while (begin < end && reinterpret_cast<std::uintptr_t>(begin) % 16 != 0)
        *begin++ = 0.f;
    for (; end - begin >= 4; begin += 4)
        _mm_stream_ps(begin, _mm_setzero_ps());
    _mm_sfence(); // before the thread reports its band done
#endif
    std::fill(begin, end, 0.f);
}

} // namespace

void parallelRows(int threads, int rows, const std::function<void(int, int)>& body) {
    threads = std::clamp(threads, 1, std::max(1, rows));
    if (threads == 1) {
        body(0, rows);
        return;
    }
    // Many more bands than threads, each taken by whichever thread is free: the rows of a frame cost
    // unevenly (the element sits low on a phone, the top is calm), so equal shares would leave a core idle.
    const int band = std::max(1, (rows + threads * kBandsPerThread - 1) / (threads * kBandsPerThread));
    std::atomic<int> next{0};
    auto work = [&] {
        for (int y0; (y0 = next.fetch_add(band, std::memory_order_relaxed)) < rows;)
            body(y0, std::min(rows, y0 + band));
    };
    std::vector<std::thread> workers;
    for (int i = 1; i < threads; ++i)
        workers.emplace_back(work);
    work();
    for (auto& worker : workers)
        worker.join();
}

Canvas::Canvas(int w, int h, int threadCount)
    : width(w), height(h), threads(threadCount),
      unitPx(std::hypot(float(w), float(h)) / kReferenceDiagonal), extent{float(w) / unitPx,
                                                                          float(h) / unitPx},
      pixels(std::size_t(w) * h), columnX(std::size_t(w)) {
    for (int x = 0; x < w; ++x)
        columnX[std::size_t(x)] = (float(x) + 0.5f) / unitPx;
    if (!pixels.zeroed()) {
        auto* frame = &pixels.data()->r; // three floats a pixel
        parallelRows(threads, height, [&](int y0, int y1) {
            clear(frame + std::size_t(y0) * width * 3, frame + std::size_t(y1) * width * 3);
        });
    }
}

Rgb Canvas::sample(Vec2 p) const {
    const float fx = std::clamp(p.x * unitPx - 0.5f, 0.f, float(width - 1));
    const float fy = std::clamp(p.y * unitPx - 0.5f, 0.f, float(height - 1));
    const int x0 = std::min(int(fx), width - 2 < 0 ? 0 : width - 2),
              y0 = std::min(int(fy), height - 2 < 0 ? 0 : height - 2);
    const int x1 = std::min(x0 + 1, width - 1), y1 = std::min(y0 + 1, height - 1);
    const float tx = fx - float(x0), ty = fy - float(y0);
    return mix(mix(at(x0, y0), at(x1, y0), tx), mix(at(x0, y1), at(x1, y1), tx), ty);
}

namespace {

float less(float a, float b) {
    return a - b;
}
Rgb less(Rgb a, Rgb b) {
    return {a.r - b.r, a.g - b.g, a.b - b.b};
}

// One box pass along rows (stride 1) or columns (stride width) with a running sum.
template <typename T>
void boxPass(const std::vector<T>& in, std::vector<T>& out, int lines, int length, std::size_t lineStride,
             std::size_t step, int radius, int threads) {
    const float scale = 1.f / float(2 * radius + 1);
    parallelRows(threads, lines, [&](int l0, int l1) {
        for (int line = l0; line < l1; ++line) {
            const T* src = &in[std::size_t(line) * lineStride];
            T* dst = &out[std::size_t(line) * lineStride];
            auto px = [&](int i) { return src[std::size_t(std::clamp(i, 0, length - 1)) * step]; };
            T sum{};
            for (int i = -radius; i <= radius; ++i)
                sum = sum + px(i);
            for (int i = 0; i < length; ++i) {
                dst[std::size_t(i) * step] = sum * scale;
                sum = less(sum + px(i + radius + 1), px(i - radius));
            }
        }
    });
}

template <typename T> void threeBoxes(std::vector<T>& values, int width, int height, int box, int threads) {
    std::vector<T> scratch(values.size());
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(values, scratch, height, width, std::size_t(width), 1, box, threads);
        boxPass(scratch, values, width, height, 1, std::size_t(width), box, threads);
    }
}

} // namespace

void blur(std::vector<Rgb>& pixels, int width, int height, float radius, int threads) {
    // Three boxes of this width have the variance of a Gaussian of the given radius (sigma).
    const int box = std::max(1, int(std::lround(std::sqrt(4.f * radius * radius + 1.f) - 1.f) / 2));
    threeBoxes(pixels, width, height, box, threads);
}

void boxBlur(std::vector<float>& values, int width, int height, int box, int threads) {
    threeBoxes(values, width, height, box, threads);
}

void blurReduced(Canvas& canvas, int referenceFactor, float radius) {
    const int factor = fieldFactor(canvas, referenceFactor);
    const int w = (canvas.width + factor - 1) / factor, h = (canvas.height + factor - 1) / factor;
    std::vector<Rgb> small(std::size_t(w) * h);
    parallelRows(canvas.threads, h, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < w; ++x) {
                Rgb sum{};
                int count = 0;
                for (int dy = 0; dy < factor && y * factor + dy < canvas.height; ++dy)
                    for (int dx = 0; dx < factor && x * factor + dx < canvas.width; ++dx, ++count)
                        sum = sum + canvas.at(x * factor + dx, y * factor + dy);
                small[std::size_t(y) * w + x] = sum * (1.f / float(count));
            }
    });
    blur(small, w, h, radius / float(factor), canvas.threads);
    Field<Rgb> field{w, h, canvas.unitPx / float(factor), std::move(small)};
    fillFrom(canvas, field);
}

} // namespace orvanel::render
