#include "imagecheck.h"

#include "api/jpegmarkers.h"
#include "http/limits.h"

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio> // jpeglib.h needs FILE declared before it
#include <cstring>
#include <jerror.h>
#include <jpeglib.h>
#include <png.h>
#include <vector>

namespace orvanel::server {
namespace {

std::string tooLarge(long long width, long long height, const ImageBounds& bounds) {
    return "The image is " + std::to_string(width) + " x " + std::to_string(height) +
           " pixels; the largest accepted is " + std::to_string(limits::kMaxImageDimension) +
           " on each side and " + std::to_string(bounds.maxPixels / 1'000'000) + " megapixels in all.";
}

bool exceedsSize(long long width, long long height, const ImageBounds& bounds) {
    return width > limits::kMaxImageDimension || height > limits::kMaxImageDimension ||
           width * height > bounds.maxPixels;
}

// libjpeg reports errors (and, as the check wants, warnings such as a truncated file) by a call that
// must not return: it jumps back into checkJpeg.
struct JpegErrors {
    jpeg_error_mgr manager; // first, so that the library's pointer to it is a pointer to this
    std::jmp_buf jump;
};
[[noreturn]] void jumpOnError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}
void jumpOnWarning(j_common_ptr info, int level) {
    if (level < 0)
        jumpOnError(info);
}

int scanCount(std::string_view bytes) {
    const auto pieces = splitJpeg(bytes);
    if (!pieces)
        return -1;
    return static_cast<int>(std::count_if(pieces->begin(), pieces->end(), [](const JpegPiece& piece) {
        return piece.marker == kJpegStartOfScan;
    }));
}

// Everything between setjmp and the end of decoding is plain C state, so a jump out leaves nothing
// to release but the decompressor itself.
ImageCheck checkJpeg(std::string_view bytes, const ImageBounds& bounds) {
    ImageCheck result;
    const int scans = scanCount(bytes);
    if (scans < 1) {
        result.problem = "The JPEG image is damaged or incomplete.";
        return result;
    }
    if (scans > bounds.maxJpegScans) {
        result.problem = "The JPEG image has " + std::to_string(scans) + " scans; at most " +
                         std::to_string(bounds.maxJpegScans) + " are accepted.";
        result.tooComplex = true;
        return result;
    }
    jpeg_decompress_struct decoder{};
    JpegErrors errors{};
    decoder.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jumpOnError;
    errors.manager.emit_message = jumpOnWarning;
    // Set before the jump target, read after a jump.
    volatile int stage = 0; // 1: header read, 2: size accepted, 3: decoded
    std::vector<JSAMPLE> row(std::size_t{limits::kMaxImageDimension} / 8 * 4 + 64);
    volatile long long width = 0, height = 0;
    if (setjmp(errors.jump) == 0) {
        jpeg_create_decompress(&decoder);
        decoder.mem->max_memory_to_use = bounds.maxDecodeBytes;
        jpeg_mem_src(&decoder, reinterpret_cast<const unsigned char*>(bytes.data()),
                     static_cast<unsigned long>(bytes.size()));
        jpeg_read_header(&decoder, TRUE);
        stage = 1;
        width = decoder.image_width;
        height = decoder.image_height;
        if (!exceedsSize(width, height, bounds)) {
            stage = 2;
            // Scaling by 1/8 still decodes every block (so truncation and corruption show) at 1/64
            // of the output memory.
            decoder.scale_num = 1;
            decoder.scale_denom = 8;
            jpeg_start_decompress(&decoder);
            if (std::size_t{decoder.output_width} * decoder.output_components > row.size())
                jumpOnError(reinterpret_cast<j_common_ptr>(&decoder));
            JSAMPROW rows[] = {row.data()};
            while (decoder.output_scanline < decoder.output_height)
                jpeg_read_scanlines(&decoder, rows, 1);
            jpeg_finish_decompress(&decoder);
            stage = 3;
        }
    }
    const bool outOfMemory =
        errors.manager.msg_code == JERR_NO_BACKING_STORE || errors.manager.msg_code == JERR_OUT_OF_MEMORY;
    jpeg_destroy_decompress(&decoder);
    if (stage == 3) {
        result.extension = "jpg";
    } else if (stage == 1) {
        result.problem = tooLarge(width, height, bounds);
        result.tooLarge = true;
    } else if (stage == 2 && outOfMemory) {
        result.problem = "Decoding the JPEG image would take more than " +
                         std::to_string(bounds.maxDecodeBytes / (1024 * 1024)) + " MiB.";
        result.tooComplex = true;
    } else {
        result.problem =
            stage == 0 ? "The JPEG image could not be read." : "The JPEG image is damaged or incomplete.";
    }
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
ImageCheck checkPng(std::string_view bytes, const ImageBounds& bounds) {
    constexpr std::string_view kDamaged = "The PNG image is damaged or incomplete.";
    // The header chunk comes first: signature, length, "IHDR", width, height.
    if (bytes.size() < 24 || bytes.substr(12, 4) != "IHDR")
        return {{}, std::string(kDamaged)};
    const auto width = bigEndian32(bytes, 16), height = bigEndian32(bytes, 20);
    if (exceedsSize(width, height, bounds))
        return {{}, tooLarge(width, height, bounds), true};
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

ImageCheck checkImage(std::string_view bytes, const ImageBounds& bounds) {
    if (bytes.empty())
        return {{}, "The image is empty."};
    if (startsWith(bytes, "\xFF\xD8\xFF"))
        return checkJpeg(bytes, bounds);
    if (startsWith(bytes, "\x89PNG\r\n\x1A\n"))
        return checkPng(bytes, bounds);
    return {{}, "The file is not a JPEG or PNG image."};
}

} // namespace orvanel::server
