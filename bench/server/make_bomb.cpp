// Writes a decompression bomb to stdout: a flat grey 4:4:4 progressive JPEG of the given size with a
// scan for every AC coefficient of every component, first without its low nine bits and then
// refined a bit a scan: 1 + 3 * 63 * 10 = 1,891 scans. Built and run by bench/server/bomb.sh.
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <vector>

int main(int argc, char** argv) {
    const int width = argc > 1 ? std::atoi(argv[1]) : 8192, height = argc > 2 ? std::atoi(argv[2]) : 8192;
    std::vector<jpeg_scan_info> scans{{3, {0, 1, 2}, 0, 0, 0, 0}};
    for (int c = 0; c < 3; ++c)
        for (int k = 1; k < 64; ++k) {
            scans.push_back({1, {c}, k, k, 0, 9});
            for (int bit = 9; bit > 0; --bit)
                scans.push_back({1, {c}, k, k, bit, bit - 1});
        }
    jpeg_compress_struct encoder{};
    jpeg_error_mgr errors{};
    encoder.err = jpeg_std_error(&errors);
    jpeg_create_compress(&encoder);
    jpeg_stdio_dest(&encoder, stdout);
    encoder.image_width = width;
    encoder.image_height = height;
    encoder.input_components = 3;
    encoder.in_color_space = JCS_RGB;
    jpeg_set_defaults(&encoder);
    for (int c = 0; c < 3; ++c)
        encoder.comp_info[c].h_samp_factor = encoder.comp_info[c].v_samp_factor = 1;
    encoder.scan_info = scans.data();
    encoder.num_scans = static_cast<int>(scans.size());
    jpeg_start_compress(&encoder, TRUE);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(width) * 3, 128);
    JSAMPROW rows[] = {row.data()};
    while (encoder.next_scanline < encoder.image_height)
        jpeg_write_scanlines(&encoder, rows, 1);
    jpeg_finish_compress(&encoder);
    jpeg_destroy_compress(&encoder);
    std::fprintf(stderr, "%zu scans\n", scans.size());
    return 0;
}
