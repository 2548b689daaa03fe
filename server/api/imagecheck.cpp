#include "imagecheck.h"

#include "http/limits.h"

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <png.h>
#include <turbojpeg.h>
#include <vector>

namespace orvanel::server {
namespace {

std::string tooLarge(int width, int height) {
    return "The image is " + std::to_string(width) + " x " + std::to_string(height) +
           " pixels; the largest accepted is " + std::to_string(limits::kMaxImageDimension) +
           " on each side.";
}

ImageCheck checkJpeg(std::string_view bytes) {
    tjhandle decoder = tjInitDecompress();
    if (!decoder)
        return {{}, "The image decoder is unavailable."};
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto size = static_cast<unsigned long>(bytes.size());
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    ImageCheck result;
    if (tjDecompressHeader3(decoder, data, size, &width, &height, &subsampling, &colorspace) != 0) {
        result.problem = "The JPEG image could not be read.";
    } else if (width > limits::kMaxImageDimension || height > limits::kMaxImageDimension) {
        result.problem = tooLarge(width, height);
        result.tooLarge = true;
    } else {
        // Scaling by 1/8 still decodes every block (so truncation and corruption show) at 1/64 of the
        // memory.
        const int scaledWidth = (width + 7) / 8, scaledHeight = (height + 7) / 8;
        std::vector<unsigned char> pixels(static_cast<std::size_t>(scaledWidth) * scaledHeight);
        if (tjDecompress2(decoder, data, size, pixels.data(), scaledWidth, 0, scaledHeight, TJPF_GRAY,
                          TJFLAG_STOPONWARNING) != 0)
            result.problem = "The JPEG image is damaged or incomplete.";
        else
            result.extension = "jpg";
    }
    tjDestroy(decoder);
    return result;
}

struct PngSource {
    std::string_view bytes;
    std::size_t offset = 0;
};

void readPngBytes(png_structp png, png_bytep out, png_size_t length) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (source->bytes.size() - source->offset < length)
        png_error(png, "truncated");
    std::memcpy(out, source->bytes.data() + source->offset, length);
    source->offset += length;
}

void ignoreWarning(png_structp, png_const_charp) {}
// The default handler would print the message; the caller words the refusal itself.
[[noreturn]] void quietError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

std::uint32_t bigEndian32(std::string_view bytes, std::size_t offset) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[offset + i]);
    return value;
}

// libpng reports errors by longjmp back into this function, so nothing here is created or changed
// between setjmp and the end of decoding that must be released afterwards.
ImageCheck checkPng(std::string_view bytes) {
    constexpr std::string_view kDamaged = "The PNG image is damaged or incomplete.";
    // The header chunk comes first: signature, length, "IHDR", width, height.
    if (bytes.size() < 24 || bytes.substr(12, 4) != "IHDR")
        return {{}, std::string(kDamaged)};
    const auto width = bigEndian32(bytes, 16), height = bigEndian32(bytes, 20);
    if (width > limits::kMaxImageDimension || height > limits::kMaxImageDimension)
        return {{},
                tooLarge(static_cast<int>(std::min<std::uint32_t>(width, INT32_MAX)),
                         static_cast<int>(std::min<std::uint32_t>(height, INT32_MAX))),
                true};
    std::vector<png_byte> row(std::size_t{width} * 8 + 1); // widest row: 16-bit RGBA

    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, quietError, ignoreWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return {{}, "The image decoder is unavailable."};
    }
    PngSource source{bytes};
    volatile bool decoded = false;
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_set_read_fn(png, &source, readPngBytes);
        png_set_user_limits(png, limits::kMaxImageDimension, limits::kMaxImageDimension);
        // Text and profile chunks can be zlib bombs of their own.
        png_set_chunk_malloc_max(png, 8 * 1024 * 1024);
        png_set_chunk_cache_max(png, 128);
        png_read_info(png, info);
        const int passes = png_set_interlace_handling(png);
        png_read_update_info(png, info);
        if (png_get_rowbytes(png, info) > row.size())
            png_error(png, "row wider than its header says");
        for (int pass = 0; pass < passes; ++pass)
            for (png_uint_32 y = 0; y < height; ++y)
                png_read_row(png, row.data(), nullptr);
        png_read_end(png, nullptr);
        decoded = true;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    if (!decoded)
        return {{}, std::string(kDamaged)};
    return {"png", {}};
}

bool startsWith(std::string_view bytes, std::string_view magic) {
    return bytes.substr(0, magic.size()) == magic;
}

} // namespace

ImageCheck checkImage(std::string_view bytes) {
    if (bytes.empty())
        return {{}, "The image is empty."};
    if (startsWith(bytes, "\xFF\xD8\xFF"))
        return checkJpeg(bytes);
    if (startsWith(bytes, "\x89PNG\r\n\x1A\n"))
        return checkPng(bytes);
    return {{}, "The file is not a JPEG or PNG image."};
}

} // namespace orvanel::server
