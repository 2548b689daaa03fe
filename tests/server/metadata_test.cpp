// Private metadata leaves uploads by whole segments and chunks; the coded pixels stay as they were.
#include "api/imagecheck.h"
#include "api/jpegmarkers.h"
#include "api/metadata.h"
#include "testsupport.h"

#include <gtest/gtest.h>
#include <png.h>
#include <turbojpeg.h>

namespace orvanel::server {
namespace {

using namespace std::string_literals;

// Marker bytes of the segments the tests add: APP1 carries EXIF or XMP, APP2 an ICC profile, APP13
// an application block, and 0xFE a comment.
constexpr unsigned char kApp1 = 0xE1, kApp2 = 0xE2, kApp13 = 0xED, kComment = 0xFE;

// Decodes with TurboJPEG into packed RGB, three bytes per pixel. The header is read first so the
// buffer can be sized to width * height * 3, and pitch 0 lets the library use width * 3 as the row
// length. Comparing two such buffers shows whether two files decode to the same picture.
std::vector<unsigned char> jpegPixels(const std::string& jpeg) {
    tjhandle decoder = tjInitDecompress();
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    const auto* data = reinterpret_cast<const unsigned char*>(jpeg.data());
    tjDecompressHeader3(decoder, data, jpeg.size(), &width, &height, &subsampling, &colorspace);
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 3);
    EXPECT_EQ(tjDecompress2(decoder, data, jpeg.size(), pixels.data(), width, 0, height, TJPF_RGB, 0), 0);
    tjDestroy(decoder);
    return pixels;
}

// Uses libpng's simplified reader and forces RGBA output, so files with different colour types
// compare in one layout. PNG_IMAGE_SIZE sizes the buffer from the header's width, height and that
// format.
std::vector<unsigned char> pngPixels(const std::string& png) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    EXPECT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size()));
    image.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
    EXPECT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
    return pixels;
}

// Lists the marker byte of every segment splitJpeg finds, in order, so tests can count segments by
// kind.
std::vector<unsigned char> markersOf(const std::string& jpeg) {
    std::vector<unsigned char> markers;
    const auto pieces = splitJpeg(jpeg);
    for (const auto& piece : pieces.value())
        markers.push_back(piece.marker);
    return markers;
}

bool contains(const std::string& bytes, const std::string& part) {
    return bytes.find(part) != std::string::npos;
}

TEST(StripMetadata, JpegLosesExifXmpAndCommentsAndKeepsProfileOrientationAndPixels) {
    const auto plain = test::makeJpeg(48, 32);
    auto jpeg = test::withJpegSegment(plain, kComment, "secret comment");
    jpeg = test::withJpegSegment(jpeg, kApp13, "Photoshop 3.0\0 caption by Jane Doe"s);
    jpeg = test::withJpegSegment(jpeg, kApp2, std::string("ICC_PROFILE\0\x01\x01", 14) + "profile bytes");
    jpeg =
        test::withJpegSegment(jpeg, kApp1, "http://ns.adobe.com/xap/1.0/\0<x:creator>Jane Doe</x:creator>"s);
    // Orientation 6 goes in with private text beside it; only the orientation may survive.
    jpeg = test::withJpegSegment(jpeg, kApp1, test::exifPayload(6, "GPS 52.5200 N 13.4050 E Jane's phone"));
    // Bytes after the end of the image must be dropped too.
    jpeg += "trailing bytes after the end";
    // The doctored file must still pass upload validation, so stripping is tested on input that
    // would really reach it.
    ASSERT_TRUE(checkImage(jpeg).accepted());

    const auto stripped = withoutPrivateMetadata(jpeg);
    // Each word occurs only in a segment or trailer that must go.
    for (const char* gone : {"GPS", "Jane", "secret", "Photoshop", "trailing"})
        EXPECT_FALSE(contains(stripped, gone)) << gone;
    EXPECT_TRUE(contains(stripped, "profile bytes"));
    EXPECT_TRUE(contains(stripped, "JFIF"));
    // The orientation survives as an EXIF block of its own, and nothing else of the EXIF does.
    const auto markers = markersOf(stripped);
    // Exactly one APP1 is left: the rebuilt EXIF. The XMP APP1 and the original EXIF are both
    // gone.
    EXPECT_EQ(std::count(markers.begin(), markers.end(), kApp1), 1);
    EXPECT_EQ(std::count(markers.begin(), markers.end(), kComment), 0);
    const auto exif = stripped.find("Exif");
    ASSERT_NE(exif, std::string::npos);
    // Skips the 6-byte EXIF identifier, the 8-byte TIFF header, the 2-byte entry count and the
    // first entry's 8 bytes of tag, type and count, landing on its value.
    EXPECT_EQ(stripped.substr(exif + 6 + 18, 2), std::string("\x00\x06", 2)) << "big-endian orientation 6";

    EXPECT_TRUE(checkImage(stripped).accepted());
    // Same decoded pixels as the file that never had metadata.
    EXPECT_EQ(jpegPixels(stripped), jpegPixels(plain));
    // Everything from the first scan on is the encoder's, byte for byte.
    const auto scanAt = [](const std::string& bytes) { return bytes.find("\xFF\xDA"); };
    // Stripping rewrites only the segments before the first scan; the compressed image data is
    // copied untouched.
    EXPECT_EQ(stripped.substr(scanAt(stripped)), plain.substr(scanAt(plain)));
}

// Orientation 1 is upright, so the whole EXIF segment goes and the result equals the plain encoder
// output. A file with nothing to strip comes back byte for byte, and the progressive case shows
// the same holds for a progressive file.
TEST(StripMetadata, AnUprightJpegKeepsNoExifAndACleanOneIsUnchanged) {
    const auto plain = test::makeJpeg(16, 16);
    const auto upright = test::withJpegSegment(plain, kApp1, test::exifPayload(1, "GPS 1 2"));
    EXPECT_EQ(withoutPrivateMetadata(upright), plain);
    EXPECT_EQ(withoutPrivateMetadata(plain), plain);
    const auto progressive = test::makeProgressiveJpeg(40, 40);
    EXPECT_EQ(withoutPrivateMetadata(test::withJpegSegment(progressive, kComment, "hi")), progressive);
}

TEST(StripMetadata, PngLosesTextTimeAndExifChunksAndKeepsTheRest) {
    const auto plain = test::makePng(20, 10, 90);
    // gAMA is not private, and the snapshot taken after it is the exact expected output.
    auto png = test::withPngChunk(plain, "gAMA", std::string("\x00\x00\xB1\x8F", 4));
    const auto withGamma = png;
    png = test::withPngChunk(png, "tEXt", std::string("Author\0Jane Doe", 15));
    png = test::withPngChunk(png, "iTXt", std::string("Comment\0\0\0\0\0secret", 18));
    png = test::withPngChunk(png, "zTXt", std::string("Place\0\0x", 8));
    // substr(6) drops the JPEG-style EXIF identifier, which a PNG eXIf chunk does not carry.
    png = test::withPngChunk(png, "eXIf", test::exifPayload(3, "GPS 52.52 13.40").substr(6));
    png = test::withPngChunk(png, "tIME", std::string("\x07\xEA\x0C\x0D\x05\x15\x00", 7));
    png += "trailing";

    const auto stripped = withoutPrivateMetadata(png);
    // Byte equality proves the private chunks and the trailer vanish without trace and the kept
    // chunks stay in order.
    EXPECT_EQ(stripped, withGamma);
    EXPECT_EQ(pngPixels(stripped), pngPixels(plain));
    EXPECT_TRUE(checkImage(stripped).accepted());
}

} // namespace
} // namespace orvanel::server
