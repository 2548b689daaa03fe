/*
 * Saves a packed 8-bit RGB or RGBA buffer as a non-interlaced PNG through libpng. It checks the
 * buffer's size before the file is opened, and it turns libpng errors into std::runtime_error.
 */
#include "pngwrite.h"

#include <cstdio>
#include <memory>
#include <png.h>
#include <stdexcept>

namespace orvanel::render {

void writePng(const std::string& path, int width, int height, int channels,
              const std::vector<std::uint8_t>& data) {
    // For example, a 2x2 RGBA image needs exactly 16 bytes; any other size, or a channel count
    // other than 3 or 4, throws before a file is created.
    if ((channels != 3 && channels != 4) || data.size() != std::size_t(width) * height * channels)
        throw std::runtime_error("png: pixel data does not match its size");
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file)
        throw std::runtime_error("png: cannot open " + path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        throw std::runtime_error("png: out of memory");
    }
    // libpng jumps back here on an error; the structs are freed, and the file closes as the
    // exception unwinds.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("png: cannot write " + path);
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8,
                 channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Rows are packed with no padding, so row y starts at y * width * channels.
    for (int y = 0; y < height; ++y)
        png_write_row(png, data.data() + std::size_t(y) * width * channels);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
}

} // namespace orvanel::render
