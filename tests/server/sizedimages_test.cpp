// Wallpapers at requested sizes: the address's form and bounds, the cover-and-crop scaling of uploads,
// the bounded disk cache, and the endpoint over real HTTP with a fake renderer.
#include "api/coverscale.h"
#include "api/sizedimages.h"
#include "store/sizedcache.h"
#include "testsupport.h"

#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <thread>

namespace orvanel::server {
namespace {

using nlohmann::json;
using test::RunningServer;
using test::TempDir;

// Thirty-two lowercase hex characters, the shape of a wallpaper id; no wallpaper in these tests
// has it, so later requests with it get 404.
const std::string kId = "0123456789abcdef0123456789abcdef";

// Only /images/<32 lowercase hex>/<W>x<H>.jpg is accepted, with plain decimal sizes: no leading
// zero, sign, capital X, other extension, extra path segment or upper-case id.
TEST(SizedImagePath, AcceptsOnlyTheOneFormWithPlainSizes) {
    struct Case {
        std::string path;
        bool accepted;
    };
    // Among the refused paths, "999999x1080" fails on its width being out of bounds; the ".." and
    // bare ".jpg" paths are not in the sized form at all.
    const Case cases[] = {
        {"/images/" + kId + "/1920x1080.jpg", true},
        {"/images/" + kId + "/16x16.jpg", true},
        {"/images/" + kId + "/01920x1080.jpg", false}, // one spelling per size, so one cache entry
        {"/images/" + kId + "/1920x1080.png", false},
        {"/images/" + kId + "/1920X1080.jpg", false},
        {"/images/" + kId + "/1920x.jpg", false},
        {"/images/" + kId + "/-1x1080.jpg", false},
        {"/images/" + kId + "/+1920x1080.jpg", false},
        {"/images/" + kId + "/999999x1080.jpg", false},
        {"/images/" + kId + "/a/1920x1080.jpg", false},
        {"/images/" + kId + ".jpg/1920x1080.jpg", false},
        {"/images/0123456789ABCDEF0123456789ABCDEF/1920x1080.jpg", false},
        {"/images/../1920x1080.jpg", false},
        {"/images/" + kId + ".jpg", false},
    };
    // Each case prints its path on failure so the broken one can be found.
    for (const Case& c : cases)
        EXPECT_EQ(parseSizedImagePath(c.path).has_value(), c.accepted) << c.path;
    const auto parsed = parseSizedImagePath("/images/" + kId + "/3440x1440.jpg");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->id, kId);
    EXPECT_EQ(parsed->width, 3440);
    EXPECT_EQ(parsed->height, 1440);
}

// The cases bound each side to 7680 × 4320 in either orientation, each side to at least 16, and
// the ratio: 5120x1440 (about 3.6:1) passes, while 64x257 (just over 4:1) and 6400x1440 fail.
// 15x60 is exactly 4:1 and fails on its 15-pixel side.
TEST(SizedImagePath, SizesAreBoundedEitherWayRound) {
    struct Case {
        int width, height;
        bool servable;
    };
    const Case cases[] = {
        {7680, 4320, true}, {4320, 7680, true},  {1080, 1920, true},  {5120, 1440, true},
        {16, 16, true},     {7681, 4320, false}, {7680, 4321, false}, {4321, 7680, false},
        {15, 60, false},    {6400, 1440, false}, // 4.4:1
        {64, 257, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isServableSize(c.width, c.height), c.servable) << c.width << "x" << c.height;
}

// Builds a packed RGB image in row-major order, three bytes per pixel, asking colourAt for each
// pixel.
RgbImage filled(int width, int height, auto colourAt) {
    // The byte count is computed in size_t so width × height × 3 is not multiplied in int.
    RgbImage image{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 3)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::array<std::uint8_t, 3> c = colourAt(x, y);
            // The pixel at (x, y) starts at byte (y × width + x) × 3; for example, (2, 1) in a
            // 300-wide image starts at byte 906.
            std::copy(c.begin(), c.end(), &image.rgb[(static_cast<std::size_t>(y) * width + x) * 3]);
        }
    return image;
}

// Reads the same layout back as ints, so the comparisons and failure messages show numbers rather
// than characters.
std::array<int, 3> pixel(const RgbImage& image, int x, int y) {
    const std::uint8_t* p = &image.rgb[(static_cast<std::size_t>(y) * image.width + x) * 3];
    return {p[0], p[1], p[2]};
}

TEST(CoverScale, CropsAboutTheCentreOfTheLongerSide) {
    // Three bands, red | green | blue: covering a square keeps the green middle only.
    const std::array<std::uint8_t, 3> bands[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    // Scaling 300x100 to cover 50x50 halves it to 150x50. A centred 50-wide crop then covers
    // source columns 100 to 199, the green band; the tall image is the same turned round.
    const RgbImage wide = filled(300, 100, [&](int x, int) { return bands[x / 100]; });
    const RgbImage tall = filled(100, 300, [&](int, int y) { return bands[y / 100]; });
    for (const RgbImage* source : {&wide, &tall}) {
        const RgbImage square = coverScale(*source, 50, 50);
        ASSERT_EQ(square.width, 50);
        ASSERT_EQ(square.height, 50);
        ASSERT_EQ(square.rgb.size(), 50u * 50 * 3);
        // Away from the crop's edges, where the filter may reach into the neighbouring bands.
        for (int y = 4; y < 46; ++y)
            for (int x = 4; x < 46; ++x) {
                const auto p = pixel(square, x, y);
                ASSERT_LE(p[0], 2) << x << "," << y;
                ASSERT_GE(p[1], 253) << x << "," << y;
                ASSERT_LE(p[2], 2) << x << "," << y;
            }
    }
}

// The sizes include non-integer factors such as 137x61 from 400x400, so the averaging is checked
// where source pixels do not divide evenly into output pixels.
TEST(CoverScale, ShrinkingAveragesEverySourcePixel) {
    // A one-pixel checkerboard: sampling without averaging would give black and white, or moire.
    const RgbImage board = filled(400, 400, [](int x, int y) {
        const std::uint8_t v = (x + y) % 2 ? 255 : 0;
        return std::array<std::uint8_t, 3>{v, v, v};
    });
    // Each pair of sizes includes its transpose, so both orientations of the crop are exercised.
    for (const auto& [w, h] : {std::pair{100, 100}, {137, 61}, {61, 137}, {199, 199}}) {
        const RgbImage small = coverScale(board, w, h);
        int lowest = 255, highest = 0;
        for (int y = 3; y < h - 3; ++y)
            for (int x = 3; x < w - 3; ++x) {
                lowest = std::min(lowest, pixel(small, x, y)[0]);
                highest = std::max(highest, pixel(small, x, y)[0]);
            }
        // A true average of alternating 0 and 255 is 127.5, so every inner pixel must fall between
        // 120 and 135.
        EXPECT_GE(lowest, 120) << w << "x" << h;
        EXPECT_LE(highest, 135) << w << "x" << h;
    }
}

// Each quadrant has one flat colour: red is 40 or 220 by column, blue is 10 or 200 by row, and
// green is always 90.
TEST(CoverScale, EnlargingKeepsFlatAreasFlatAndFillsTheSize) {
    const RgbImage quarters = filled(32, 32, [](int x, int y) {
        return std::array<std::uint8_t, 3>{static_cast<std::uint8_t>(x < 16 ? 40 : 220), 90,
                                           static_cast<std::uint8_t>(y < 16 ? 10 : 200)};
    });
    const RgbImage large = coverScale(quarters, 640, 360); // 16:9 from a square: rows 7..25 of 32 kept
    ASSERT_EQ(large.rgb.size(), 640u * 360 * 3);
    // The output corners lie deep inside the top-left and bottom-right quadrants, so they must
    // come out exactly equal to those flat colours.
    EXPECT_EQ(pixel(large, 0, 0), (std::array<int, 3>{40, 90, 10}));
    EXPECT_EQ(pixel(large, 639, 359), (std::array<int, 3>{220, 90, 200}));
}

// The decoder shrinks an 800x400 JPEG to the smallest scaled size that still meets both minimums,
// and never above full size.
TEST(DecodePicture, ShrinksLargeJpegsInTheDecoderOnlyAsFarAsTheSizeAllows) {
    const std::string jpeg = test::makeJpeg(800, 400);
    struct Case {
        int atLeastWidth, atLeastHeight, width, height;
    };
    // In order: 100x50 is met at one eighth. 101 wide misses one eighth (100), so one quarter
    // (200x100) is used. A height of 60 exceeds one eighth's 50, so quarter again. Both 800x400
    // and a larger 1600x900 request give full size.
    for (const Case& c : {Case{100, 50, 100, 50}, Case{101, 50, 200, 100}, Case{40, 60, 200, 100},
                          Case{800, 400, 800, 400}, Case{1600, 900, 800, 400}}) {
        const auto decoded = decodePicture(jpeg, c.atLeastWidth, c.atLeastHeight);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->width, c.width) << c.atLeastWidth << "x" << c.atLeastHeight;
        EXPECT_EQ(decoded->height, c.height) << c.atLeastWidth << "x" << c.atLeastHeight;
    }
    // PNGs decode too; here the last pixel has 77 in every channel.
    const auto png = decodePicture(test::makePng(30, 20, 77), 1, 1);
    ASSERT_TRUE(png);
    EXPECT_EQ(pixel(*png, 29, 19), (std::array<int, 3>{77, 77, 77}));
    // A GIF header and a JPEG cut to 200 bytes both decode to nothing.
    EXPECT_FALSE(decodePicture("GIF89a", 1, 1));
    EXPECT_FALSE(decodePicture(jpeg.substr(0, 200), 1, 1));
}

// Counts the directory's direct entries only, files and subdirectories alike.
std::uintmax_t filesIn(const std::filesystem::path& directory) {
    std::uintmax_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(directory))
        ++count;
    return count;
}

TEST(SizedImageCacheTest, StaysWithinItsBoundDroppingTheLeastRecentlyServed) {
    TempDir dir;
    const auto folder = dir.path() / "sized";
    // The bound is 2500 bytes, so two 1000-byte entries fit and a third does not.
    SizedImageCache cache(folder, 2500);
    const std::string kilobyte(1000, 'x');
    cache.write("a.jpg", kilobyte);
    cache.write("b.jpg", kilobyte);
    ASSERT_TRUE(cache.read("a.jpg")); // now b is the least recently served
    cache.write("c.jpg", kilobyte);
    EXPECT_TRUE(cache.read("a.jpg"));
    // Writing c would have brought the total to 3000, over 2500, so b, the least recently served
    // entry, was dropped.
    EXPECT_FALSE(cache.read("b.jpg"));
    EXPECT_EQ(cache.read("c.jpg"), kilobyte);
    // The total is a and c: 1000 + 1000 = 2000.
    EXPECT_EQ(cache.bytes(), 2000u);
    cache.write("c.jpg", std::string(1200, 'y')); // replacing counts the difference only
    EXPECT_EQ(cache.bytes(), 2200u);

    // A half-written file from a crash is dropped, and a smaller bound is applied, at start.
    std::ofstream(folder / "d.jpg.0123.part") << "partial";
    // On reopening, the .part file is removed. The entries total 1000 + 1200 = 2200, which exceeds
    // 1500, so a is dropped and c is kept.
    SizedImageCache reopened(folder, 1500);
    EXPECT_EQ(reopened.bytes(), 1200u);
    EXPECT_EQ(filesIn(folder), 1u);
    EXPECT_EQ(reopened.read("c.jpg"), std::string(1200, 'y'));
}

// The wallpaper's id (stored file name without extension) and its address path.
std::pair<std::string, std::string> uploaded(const RunningServer& server, const std::string& image) {
    // The upload reply's url is the public base URL followed by the path.
    const auto record = json::parse(server.upload(image).body);
    const std::string url = record["url"];
    const std::string path = url.substr(server.publicUrl().size());
    // Taking 32 characters from offset 8 skips "/images/" (8 characters) and gives the id.
    return {path.substr(8, 32), path};
}

// Returns the id of the first image of a prompt's generation, or an empty string after a recorded
// failure.
std::string generated(const RunningServer& server) {
    const auto created =
        json::parse(server.post("/api/create-images", R"({"prompt":"a Neon spiral in Blue"})").body);
    // Polls at most 4000 times, 5 ms apart, so about 20 seconds before giving up.
    for (int poll = 0; poll < 4000; ++poll) {
        const auto status = json::parse(
            server.get("/api/create-images-status?jobId=" + created["jobId"].get<std::string>()).body);
        if (status["status"] == "succeeded") {
            const std::string url = status["images"][0];
            // The image URL is cut the same way as in uploaded: the base URL plus "/images/" is
            // skipped and 32 characters are taken.
            return url.substr(server.publicUrl().size() + 8, 32);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ADD_FAILURE() << "the job never succeeded";
    return {};
}

RgbImage decoded(const std::string& jpeg) {
    // Both minimums are 1 << 20 = 1,048,576, larger than any test image, so the decoder never
    // shrinks.
    auto image = decodePicture(jpeg, 1 << 20, 1 << 20); // at its full size
    EXPECT_TRUE(image);
    return image.value_or(RgbImage{});
}

// The upload is a 300x100 grey PNG of value 90, so a covered 64x48 crop is grey throughout.
TEST(HttpSizedImages, AnUploadIsScaledToCoverCroppedAndServedImmutably) {
    RunningServer server;
    const auto [id, originalPath] = uploaded(server, test::makePng(300, 100, 90));
    const std::string target = "/images/" + id + "/64x48.jpg";
    const auto first = server.get(target);
    ASSERT_EQ(first.status, 200) << first.body;
    EXPECT_EQ(first.header("content-type"), "image/jpeg");
    // 31,536,000 seconds is 365 days; a sized address never changes its content.
    EXPECT_EQ(first.header("cache-control"), "public, max-age=31536000, immutable");
    EXPECT_FALSE(first.header("etag").empty());
    const RgbImage image = decoded(first.body);
    EXPECT_EQ(image.width, 64);
    EXPECT_EQ(image.height, 48);
    // The tolerance of 3 allows for JPEG re-encoding.
    EXPECT_NEAR(pixel(image, 32, 24)[1], 90, 3);

    const auto second = server.get(target);
    EXPECT_EQ(second.body, first.body);
    EXPECT_EQ(second.header("etag"), first.header("etag"));
    // A request that sends back the ETag gets 304 with no body.
    EXPECT_EQ(server.get(target, {{"If-None-Match", first.header("etag")}}).status, 304);
    // The cached copy is named <id>-<W>x<H>.jpg under the data directory's sized folder.
    EXPECT_TRUE(std::filesystem::exists(server.dataDir() / "sized" / (id + "-64x48.jpg")));
    // Another size is another answer; the original keeps its own address.
    EXPECT_NE(server.get("/images/" + id + "/48x64.jpg").header("etag"), first.header("etag"));
    const auto original = server.get(originalPath);
    EXPECT_EQ(original.status, 200);
    EXPECT_EQ(original.header("content-type"), "image/png");
}

// A generated wallpaper is rendered again at each requested size rather than scaled from its
// stored picture; each size is drawn once and then served from the cache.
TEST(HttpSizedImages, ARenderedWallpaperIsDrawnAfreshAtTheSizeOnce) {
    RunningServer server;
    const std::string id = generated(server);
    const int rendersBefore = server.renderer().renders();
    // The sizes are the largest landscape size, its portrait twin and an ultrawide 3440x1440.
    for (const auto& [w, h] : {std::pair{7680, 4320}, {4320, 7680}, {3440, 1440}}) {
        const std::string target =
            "/images/" + id + "/" + std::to_string(w) + "x" + std::to_string(h) + ".jpg";
        const auto first = server.get(target);
        ASSERT_EQ(first.status, 200) << first.body;
        // The renderer records the size of each draw, so the newest entry must be the one just
        // asked for.
        EXPECT_EQ(server.renderer().sizes().back(), std::pair(w, h));
        EXPECT_EQ(server.get(target).body, first.body); // from the cache
    }
    // Three new renders for three sizes; the repeated requests added none.
    EXPECT_EQ(server.renderer().renders(), rendersBefore + 3);
}

// A well-formed address with out-of-bounds sizes gets 400. An unknown id or any other path shape
// gets 404, since that path is not a sized address at all.
TEST(HttpSizedImages, BadSizesAndUnknownWallpapersAreRefused) {
    RunningServer server;
    const std::string id = generated(server);
    struct Case {
        std::string target;
        int status;
    };
    // 5000x1000 is 5:1, past the ratio bound, and 15x15 is under 16 on both sides.
    const Case cases[] = {
        {"/images/" + id + "/7681x4320.jpg", 400},  {"/images/" + id + "/4321x7680.jpg", 400},
        {"/images/" + id + "/15x15.jpg", 400},      {"/images/" + id + "/5000x1000.jpg", 400},
        {"/images/" + kId + "/1920x1080.jpg", 404}, {"/images/" + id + "/1920x1080.png", 404},
        {"/images/" + id + "/01920x1080.jpg", 404}, {"/images/" + id + "/1920x1080.jpg/x", 404},
    };
    for (const Case& c : cases) {
        const auto reply = server.get(c.target);
        EXPECT_EQ(reply.status, c.status) << c.target << ": " << reply.body;
        // Every refusal still carries a JSON body with a message.
        EXPECT_TRUE(json::parse(reply.body).contains("message")) << c.target;
    }
    // The renderer saw only one size, so no refused request reached it.
    EXPECT_EQ(server.renderer().sizes().size(), 1u); // only the generation itself drew
}

// Two sizes are held inside the renderer, and a third size request must be turned away with 503 at
// once instead of waiting for a slot.
TEST(HttpSizedImages, SizesInTheMakingAreBoundedAndTheRestAskedToComeBack) {
    Settings settings;
    settings.handlerThreads = 3; // two held in the making, one to answer
    RunningServer server(settings);
    const std::string id = generated(server);
    // From here on, renders block until release, keeping the next two requests in the making.
    server.renderer().hold();
    std::thread a([&] { EXPECT_EQ(server.get("/images/" + id + "/100x100.jpg").status, 200); });
    std::thread b([&] { EXPECT_EQ(server.get("/images/" + id + "/200x100.jpg").status, 200); });
    server.renderer().waitUntilCalled(3); // the generation and the two sizes
    // Both in-making slots are taken, so this request is refused and told to retry after one
    // second.
    const auto busy = server.get("/images/" + id + "/300x100.jpg");
    EXPECT_EQ(busy.status, 503);
    EXPECT_EQ(busy.header("retry-after"), "1");
    server.renderer().release();
    a.join();
    b.join();
    // After release, the same size is accepted once the earlier renders have finished.
    EXPECT_EQ(server.get("/images/" + id + "/300x100.jpg").status, 200);
}

} // namespace
} // namespace orvanel::server
