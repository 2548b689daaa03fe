#include "jpeg.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

namespace orvanel::render {

// libjpeg reports errors through a callback that must not return: it jumps back to the call that
// failed, which then throws. Between the setjmp and the libjpeg call no object with a destructor lives.
struct RowEncoder::State {
    jpeg_compress_struct compress{};
    jpeg_error_mgr errors{};
    std::jmp_buf failed{};
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    int width = 0;
    bool started = false; // whether there is a compressor to destroy when the constructor fails

    static void onError(j_common_ptr common) {
        std::longjmp(static_cast<State*>(common->client_data)->failed, 1);
    }
};

namespace {

[[noreturn]] void fail() {
    throw std::runtime_error("jpeg encoding failed");
}

} // namespace

RowEncoder::RowEncoder(int width, int height, int quality, bool fullChroma)
    : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.width = width;
    s.compress.err = jpeg_std_error(&s.errors);
    s.errors.error_exit = &State::onError;
    s.compress.client_data = &s;
    if (setjmp(s.failed)) {
        if (s.started)
            jpeg_destroy_compress(&s.compress);
        std::free(s.buffer);
        fail();
    }
    jpeg_create_compress(&s.compress);
    s.started = true;
    jpeg_mem_dest(&s.compress, &s.buffer, &s.size);
    s.compress.image_width = JDIMENSION(width);
    s.compress.image_height = JDIMENSION(height);
    s.compress.input_components = 3;
    s.compress.in_color_space = JCS_EXT_RGB;
    jpeg_set_defaults(&s.compress);
    jpeg_set_quality(&s.compress, quality, TRUE);
    s.compress.dct_method = JDCT_ISLOW; // the accurate transform: no banding in smooth ramps
    jpeg_set_colorspace(&s.compress, JCS_YCbCr);
    // Luma at full resolution; chroma at full or half resolution both ways.
    const int luma = fullChroma ? 1 : 2;
    s.compress.comp_info[0].h_samp_factor = s.compress.comp_info[0].v_samp_factor = luma;
    for (int c = 1; c < 3; ++c)
        s.compress.comp_info[c].h_samp_factor = s.compress.comp_info[c].v_samp_factor = 1;
    jpeg_start_compress(&s.compress, TRUE);
}

RowEncoder::~RowEncoder() {
    jpeg_destroy_compress(&state_->compress);
    std::free(state_->buffer);
}

void RowEncoder::write(const std::uint8_t* rows, int count) {
    State& s = *state_;
    if (setjmp(s.failed))
        fail();
    const std::size_t stride = std::size_t(s.width) * 3;
    for (int i = 0; i < count;) {
        // libjpeg takes rows through pointers; a handful at a time keeps the array on the stack.
        JSAMPROW pointers[16];
        const int batch = std::min(count - i, 16);
        for (int k = 0; k < batch; ++k)
            pointers[k] = const_cast<JSAMPROW>(rows + std::size_t(i + k) * stride);
        i += int(jpeg_write_scanlines(&s.compress, pointers, JDIMENSION(batch)));
    }
}

std::vector<std::uint8_t> RowEncoder::finish() {
    State& s = *state_;
    if (setjmp(s.failed))
        fail();
    jpeg_finish_compress(&s.compress);
    return {s.buffer, s.buffer + s.size};
}

} // namespace orvanel::render
