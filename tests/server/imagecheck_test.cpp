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
