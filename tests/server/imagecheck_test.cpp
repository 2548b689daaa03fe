// Upload validation: real JPEG and PNG pass; anything else, damaged or oversized pictures do not.
#include "api/imagecheck.h"
#include "testsupport.h"

#include <gtest/gtest.h>

namespace orvanel::server {
namespace {

TEST(CheckImage, AcceptsWholeJpegAndPngWhateverTheirSize) {
    EXPECT_EQ(checkImage(test::makeJpeg(1080, 1920)).extension, "jpg");
    EXPECT_EQ(checkImage(test::makePng(33, 17)).extension, "png");
    EXPECT_EQ(checkImage(test::makePng(8192, 1)).extension, "png");
}

TEST(CheckImage, RefusesWhatIsNotAWholeImage) {
    const auto jpeg = test::makeJpeg(64, 64);
    const auto png = test::makePng(64, 64);
    std::string corruptPng = png;
    corruptPng[png.size() / 2] ^= 0x5A; // breaks the IDAT checksum
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"text", "hello, this is not an image"},
        {"gif", "GIF89a\x01\x00\x01\x00"},
        {"jpeg magic only", "\xFF\xD8\xFF"},
        {"truncated jpeg", jpeg.substr(0, jpeg.size() / 2)},
        {"png signature only", png.substr(0, 8)},
        {"truncated png", png.substr(0, png.size() - 20)},
        {"corrupt png", corruptPng},
    };
    for (const auto& c : cases) {
        const auto check = checkImage(c.bytes);
        EXPECT_FALSE(check.accepted()) << c.what;
        EXPECT_FALSE(check.problem.empty()) << c.what;
        EXPECT_FALSE(check.tooLarge) << c.what;
    }
}

TEST(CheckImage, RefusesPicturesWiderOrTallerThanTheLimit) {
    for (const auto& bytes : {test::makePng(8193, 1), test::makePng(1, 8193), test::makeJpeg(8200, 8)}) {
        const auto check = checkImage(bytes);
        EXPECT_FALSE(check.accepted());
        EXPECT_TRUE(check.tooLarge);
    }
}

TEST(CheckImage, RefusesAPngWhoseHeaderClaimsAHugeImage) {
    // A decompression bomb announces its size in the header; it is refused before any pixel is read.
    std::string png = test::makePng(1, 1);
    png[16] = 0x7F; // width 0x7F000001
    EXPECT_TRUE(checkImage(png).tooLarge);
}

} // namespace
} // namespace orvanel::server

namespace orvanel::server {
namespace {

// The JPEG with the frame header's height and width replaced: a small file claiming a huge picture.
std::string withClaimedSize(std::string jpeg, int width, int height) {
    const auto frame = jpeg.find("\xFF\xC0");
    jpeg[frame + 5] = static_cast<char>(height >> 8);
    jpeg[frame + 6] = static_cast<char>(height & 0xFF);
    jpeg[frame + 7] = static_cast<char>(width >> 8);
    jpeg[frame + 8] = static_cast<char>(width & 0xFF);
    return jpeg;
}

TEST(CheckImage, BombsAreRefusedBeforeTheirPixelsAreDecoded) {
    std::string png8k = test::makePng(1, 1);
    png8k.replace(16, 8, std::string("\x00\x00\x20\x00\x00\x00\x20\x00", 8)); // 8192 x 8192
    const struct {
        const char* what;
        std::string bytes;
        bool tooLarge;
        bool tooComplex;
    } cases[] = {
        {"PNG claiming 8192 x 8192 (67 MP)", png8k, true, false},
        {"PNG of 8192 x 5000 pixels (41 MP)",
         test::makePng(1, 1).replace(16, 8, std::string("\0\0\x20\0\0\0\x13\x88", 8)), true, false},
        {"JPEG claiming 8000 x 8000", withClaimedSize(test::makeJpeg(16, 16), 8000, 8000), true, false},
        {"JPEG claiming 7000 x 6000 (42 MP)", withClaimedSize(test::makeJpeg(16, 16), 7000, 6000), true,
         false},
        {"progressive JPEG of 190 scans", test::makeManyScanJpeg(64, 64, 1, 2), false, true},
        {"progressive JPEG of 568 scans", test::makeManyScanJpeg(32, 32, 3, 2), false, true},
    };
    for (const auto& c : cases) {
        const auto check = checkImage(c.bytes);
        EXPECT_FALSE(check.accepted()) << c.what;
        EXPECT_EQ(check.tooLarge, c.tooLarge) << c.what << ": " << check.problem;
        EXPECT_EQ(check.tooComplex, c.tooComplex) << c.what << ": " << check.problem;
    }
}

TEST(CheckImage, ProgressiveJpegsWithinTheBoundsAreAccepted) {
    EXPECT_EQ(checkImage(test::makeProgressiveJpeg(300, 200)).extension, "jpg");
    EXPECT_EQ(checkImage(test::makeManyScanJpeg(40, 24, 1, 0)).extension, "jpg"); // 64 scans
    // Just under the pixel cap on one side of the limit, just over on the other.
    const auto claims = [](long long pixels) {
        ImageBounds bounds;
        bounds.maxPixels = pixels;
        return checkImage(test::makeJpeg(100, 50), bounds);
    };
    EXPECT_TRUE(claims(5000).accepted());
    EXPECT_TRUE(claims(4999).tooLarge);
}

TEST(CheckImage, AJpegWhoseDecodeNeedsMoreMemoryThanAllowedIsRefused) {
    // A progressive 256 x 256 4:4:4 JPEG keeps 256 * 256 * 3 coefficients of two bytes: 384 KiB.
    const auto jpeg = test::makeProgressiveJpeg(256, 256);
    ImageBounds tight;
    tight.maxDecodeBytes = 256 * 1024;
    const auto refused = checkImage(jpeg, tight);
    EXPECT_FALSE(refused.accepted());
    EXPECT_TRUE(refused.tooComplex) << refused.problem;
    ImageBounds enough;
    enough.maxDecodeBytes = 1024 * 1024;
    EXPECT_TRUE(checkImage(jpeg, enough).accepted());
}

} // namespace
} // namespace orvanel::server
