/*
 * Turns uploaded JPEG or PNG bytes into RGB pixels, resamples them to fill a target size, and
 * encodes JPEG. decodePicture picks the decoder from the leading bytes. A JPEG is already shrunk
 * by the decoder's DCT scaling, to the smallest size still at least the one asked for. coverScale
 * builds Lanczos tap tables for columns and rows with tapsFor. It filters across into an
 * intermediate buffer, then down into the result, and both passes read the same tables; encodeJpeg
 * writes the result back out.
 */
#include "api/coverscale.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <png.h>
#include <stdexcept>
#include <turbojpeg.h>

namespace orvanel::server {
namespace {

// Filter support in source pixels on each side of the centre before widening; lanczos returns 0 at
// and beyond it.
constexpr double kLanczosLobes = 3.0;

// Computes sinc(x)·sinc(x/3), written as 3·sin(πx)·sin(πx/3)/(πx)². Example: x = 0.5 gives
// 3·1·0.5/(π²/4) ≈ 0.608, while x = 1 and x = 2 give 0.
double lanczos(double x) {
    x = std::abs(x);
    // Near zero the formula is 0/0, so the limit 1 is returned instead.
    if (x < 1e-9)
        return 1.0;
    if (x >= kLanczosLobes)
        return 0.0;
    const double px = std::numbers::pi * x;
    return kLanczosLobes * std::sin(px) * std::sin(px / kLanczosLobes) / (px * px);
}

// The source pixels one output pixel draws from, and their weights (summing to 1).
struct Taps {
    // Index of the first source pixel: weights[k] applies to pixel first + k, and the pixels are
    // consecutive.
    int first = 0;
    std::vector<float> weights;
};

// For each of `count` output pixels, the taps over the source span [start, start + length) of a line
// `sourceSize` pixels long.
std::vector<Taps> tapsFor(int count, double start, double length, int sourceSize) {
    // Example: 250 outputs over a 1000-pixel span give step 4, widen 4 and reach 12, so output 0
    // centres at source 2.0 and takes pixels 0 to 14 after clamping at the left edge. Enlarging
    // 100 to 400 gives step 0.25, widen 1 and reach 3.
    const double step = length / count;       // source pixels per output pixel
    const double widen = std::max(1.0, step); // shrinking widens the filter over every pixel
    const double reach = kLanczosLobes * widen;
    std::vector<Taps> taps(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const double centre = start + (i + 0.5) * step;
        // Taps are clamped to the line, so edge pixels get fewer of them; dividing by total below
        // still makes their weights sum to 1.
        const int first = std::max(0, static_cast<int>(std::floor(centre - reach)));
        const int last = std::min(sourceSize - 1, static_cast<int>(std::ceil(centre + reach)));
        Taps& tap = taps[static_cast<std::size_t>(i)];
        tap.first = first;
        double total = 0;
        std::vector<double> raw;
        for (int j = first; j <= last; ++j) {
            // Pixel j's centre is j + 0.5, and the distance is divided by widen so that each lobe
            // stretches over widen source pixels.
            raw.push_back(lanczos((j + 0.5 - centre) / widen));
            total += raw.back();
        }
        for (const double w : raw)
            tap.weights.push_back(static_cast<float>(w / total));
    }
    return taps;
}

std::uint8_t toByte(float value) {
    // Rounds to nearest and clamps, because the negative lobes can push sums outside 0..255 near
    // sharp edges.
    return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

std::optional<RgbImage> decodeJpeg(std::string_view bytes, int atLeastWidth, int atLeastHeight) {
    // Once the handle exists it is destroyed on every path below, whether or not decoding
    // succeeds.
    tjhandle decoder = tjInitDecompress();
    if (!decoder)
        return std::nullopt;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    std::optional<RgbImage> image;
    if (tjDecompressHeader3(decoder, data, bytes.size(), &width, &height, &subsampling, &colorspace) == 0) {
        // The smallest DCT scale that still covers the size: shrinking starts in the decoder.
        tjscalingfactor chosen{1, 1};
        // Factors are tried smallest first, so the first that fits is the strongest reduction.
        // Example: a 4000×3000 JPEG needing 1000×1000 gives 500×375 at 1/8 and 1000×750 at 1/4,
        // then 2000×1500 at 1/2, so 1/2 is chosen; when none fits, full size is kept.
        for (const tjscalingfactor factor : {tjscalingfactor{1, 8}, {1, 4}, {1, 2}}) {
            if (TJSCALED(width, factor) >= atLeastWidth && TJSCALED(height, factor) >= atLeastHeight) {
                chosen = factor;
                break;
            }
        }
        RgbImage decoded{TJSCALED(width, chosen), TJSCALED(height, chosen), {}};
        decoded.rgb.resize(static_cast<std::size_t>(decoded.width) * decoded.height * 3);
        // Pitch 0 means rows packed at width × 3 bytes, matching RgbImage; on failure image stays
        // empty and none is returned.
        if (tjDecompress2(decoder, data, bytes.size(), decoded.rgb.data(), decoded.width, 0, decoded.height,
                          TJPF_RGB, TJFLAG_ACCURATEDCT) == 0)
            image = std::move(decoded);
    }
    tjDestroy(decoder);
    return image;
}

std::optional<RgbImage> decodePng(std::string_view bytes) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()))
        return std::nullopt;
    // Asking for RGB makes libpng composite any alpha over the background passed below, so the
    // buffer holds exactly width × height × 3 bytes.
    png.format = PNG_FORMAT_RGB;
    RgbImage image{static_cast<int>(png.width), static_cast<int>(png.height), {}};
    image.rgb.resize(PNG_IMAGE_SIZE(png));
    const png_color black{0, 0, 0};
    // Row stride 0 means packed rows; on failure the png_image is released before none is
    // returned.
    if (!png_image_finish_read(&png, &black, image.rgb.data(), 0, nullptr)) {
        png_image_free(&png);
        return std::nullopt;
    }
    return image;
}

} // namespace

// The format is chosen only by the signature bytes, and anything else gives none; PNGs are always
// decoded at full size.
std::optional<RgbImage> decodePicture(std::string_view bytes, int atLeastWidth, int atLeastHeight) {
    if (bytes.starts_with("\xFF\xD8"))
        return decodeJpeg(bytes, atLeastWidth, atLeastHeight);
    if (bytes.starts_with("\x89PNG"))
        return decodePng(bytes);
    return std::nullopt;
}

// The scale is the larger ratio, so the scaled picture covers both sides and the excess is cropped
// equally. Example: 1920×1080 to 1000×1000 gives scale ≈ 0.926, so a 1080-pixel span starting at x
// = 420 is used across and the full height down.
RgbImage coverScale(const RgbImage& source, int width, int height) {
    const double scale =
        std::max(static_cast<double>(width) / source.width, static_cast<double>(height) / source.height);
    const double spanX = width / scale, spanY = height / scale;
    const std::vector<Taps> columns = tapsFor(width, (source.width - spanX) / 2, spanX, source.width);
    const std::vector<Taps> rows = tapsFor(height, (source.height - spanY) / 2, spanY, source.height);

    // Across first, only for the source rows some output row reads.
    const int firstRow = rows.front().first;
    // Tap starts never decrease from one output row to the next, so the front tap and the end of
    // the back tap bound every source row the vertical pass reads.
    const int lastRow = rows.back().first + static_cast<int>(rows.back().weights.size()) - 1;
    const auto rowBytes = static_cast<std::size_t>(width) * 3;
    // Holds the horizontally filtered rows, each width pixels wide, indexed from firstRow.
    std::vector<std::uint8_t> across(rowBytes * static_cast<std::size_t>(lastRow - firstRow + 1));
    for (int y = firstRow; y <= lastRow; ++y) {
        const std::uint8_t* in = &source.rgb[static_cast<std::size_t>(y) * source.width * 3];
        std::uint8_t* out = &across[static_cast<std::size_t>(y - firstRow) * rowBytes];
        for (int x = 0; x < width; ++x) {
            const Taps& tap = columns[static_cast<std::size_t>(x)];
            float r = 0, g = 0, b = 0;
            const std::uint8_t* pixel = in + static_cast<std::size_t>(tap.first) * 3;
            for (const float w : tap.weights) {
                r += w * pixel[0];
                g += w * pixel[1];
                b += w * pixel[2];
                pixel += 3;
            }
            out[x * 3] = toByte(r);
            out[x * 3 + 1] = toByte(g);
            out[x * 3 + 2] = toByte(b);
        }
    }

    RgbImage result{width, height, std::vector<std::uint8_t>(rowBytes * static_cast<std::size_t>(height))};
    // Vertical sums stay in float until each output row is finished, so each pass rounds only
    // once.
    std::vector<float> sum(rowBytes);
    for (int y = 0; y < height; ++y) {
        const Taps& tap = rows[static_cast<std::size_t>(y)];
        std::fill(sum.begin(), sum.end(), 0.0f);
        for (std::size_t k = 0; k < tap.weights.size(); ++k) {
            const std::uint8_t* in = &across[(static_cast<std::size_t>(tap.first - firstRow) + k) * rowBytes];
            const float w = tap.weights[k];
            for (std::size_t i = 0; i < rowBytes; ++i)
                sum[i] += w * in[i];
        }
        std::uint8_t* out = &result.rgb[static_cast<std::size_t>(y) * rowBytes];
        for (std::size_t i = 0; i < rowBytes; ++i)
            out[i] = toByte(sum[i]);
    }
    return result;
}

// The buffer turbojpeg allocates is copied into a string and freed with tjFree on both paths; the
// exception is thrown only after the handle is destroyed.
std::string encodeJpeg(const RgbImage& image, int quality) {
    tjhandle encoder = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    // Encodes with 4:2:0 chroma subsampling at the given quality; a missing encoder counts as rc
    // −1.
    const int rc = encoder ? tjCompress2(encoder, image.rgb.data(), image.width, 0, image.height, TJPF_RGB,
                                         &jpeg, &size, TJSAMP_420, quality, TJFLAG_ACCURATEDCT)
                           : -1;
    std::string bytes = rc == 0 ? std::string(reinterpret_cast<const char*>(jpeg), size) : std::string();
    tjFree(jpeg);
    if (encoder)
        tjDestroy(encoder);
    if (rc != 0)
        throw std::runtime_error("JPEG encoding failed");
    return bytes;
}

} // namespace orvanel::server
