// The renderer's contract: inputs it refuses, sizes it accepts, byte-identical output for any thread
// count, JPEG chroma by style, and the operator commands.
#include "canvas.h"
#include "cli.h"
#include "framememory.h"
#include "noise.h"
#include "pngwrite.h"
#include "renderer.h"
#include "wallpaper_choices.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <turbojpeg.h>

namespace orvanel::render::test {
namespace {

constexpr int kStyles = int(choices::kStyles.size());

// Looks a style up by its display name in choices::kStyles, so tests can name styles rather than
// hard-code their indices.
int styleIndex(std::string_view name) {
    return choices::indexOf(choices::kStyles, name);
}

// Fields run style, color, element, seed, width, height. kStyles is the first index past the last
// style. The last case keeps each side at kMaxDimension, which alone is accepted, so it must be
// refused for its total pixel count.
TEST(Renderer, RefusesChoicesAndSizesOutOfRange) {
    const WallpaperParams valid{0, 0, 0, 1, 16, 16};
    const struct {
        const char* what;
        WallpaperParams params;
    } cases[] = {
        {"style -1", {-1, 0, 0, 1, 16, 16}},
        {"style 30", {kStyles, 0, 0, 1, 16, 16}},
        {"color 16", {0, 16, 0, 1, 16, 16}},
        {"element 41", {0, 0, 41, 1, 16, 16}},
        {"element -1", {0, 0, -1, 1, 16, 16}},
        {"width 0", {0, 0, 0, 1, 0, 16}},
        {"height -5", {0, 0, 0, 1, 16, -5}},
        {"width 7681", {0, 0, 0, 1, kMaxDimension + 1, 16}},
        {"7680 x 7680, more pixels than 8K", {0, 0, 0, 1, kMaxDimension, kMaxDimension}},
    };
    // The valid baseline must render, so each throwing case below fails only because of the one
    // field it changes.
    EXPECT_NO_THROW(render(valid));
    for (const auto& c : cases)
        EXPECT_THROW(render(c.params), std::invalid_argument) << c.what;
}

TEST(Renderer, DrawsEveryStyleAtOddSizesAndAspects) {
    // The sizes cover a single pixel, two extreme aspects (7 x 300 and 300 x 7) and an odd size of
    // 97 x 61.
    for (const auto& [width, height] : {std::pair{1, 1}, {7, 300}, {300, 7}, {97, 61}})
        for (int style = 0; style < kStyles; ++style) {
            // Color 15 is the last of the 16 colors, since color 16 is refused above.
            const Pixels image = render({style, 15, style, 3, width, height});
            ASSERT_EQ(image.width, width);
            ASSERT_EQ(image.height, height);
            // Output is packed RGB, 3 bytes per pixel with no row padding. For example, 97 x 61
            // gives 17,751 bytes.
            ASSERT_EQ(image.rgb.size(), std::size_t(width) * height * 3);
        }
}

TEST(Renderer, SameInputsGiveTheSameBytesOnAnyThreadCount) {
    // A small frame, and a wide strip whose diagonal is that of a desktop screen: above the phone's
    // density several styles take other paths (shapes and fields precomputed on grids), and those must
    // be as deterministic, yet the strip costs little more than the small frame.
    for (const auto& [width, height] : {std::pair{72, 128}, {2800, 120}})
        for (int style = 0; style < kStyles; ++style) {
            // The modulo keeps color within 0..15 and element within 0..40, the ranges the refusal
            // test allows, while varying both with the style.
            const WallpaperParams params{style, (style * 7) % 16, (style * 11) % 41, 424242, width, height};
            // The single-threaded render is the reference. Two, three and five threads must each
            // reproduce it byte for byte.
            const Pixels one = render(params, 1);
            for (int threads : {2, 3, 5})
                ASSERT_EQ(render(params, threads).rgb, one.rgb)
                    << choices::kStyles[std::size_t(style)] << " " << width << "x" << height << " on "
                    << threads << " threads";
            // A render with the default thread count, run a second time, must also match, which
            // catches state left behind by the earlier renders.
            ASSERT_EQ(render(params).rgb, one.rgb) << choices::kStyles[std::size_t(style)] << " twice";
        }
}

TEST(Renderer, EveryChoiceChangesThePicture) {
    // Fluid with color 9, element 25 and seed 5 is the base. Each change below alters exactly one
    // field.
    const WallpaperParams base{styleIndex("Fluid"), 9, 25, 5, 48, 80};
    const Pixels reference = render(base);
    WallpaperParams other = base;
    // The unary + turns each captureless lambda into a plain function pointer, so the braced list
    // has a single element type.
    for (auto change :
         {+[](WallpaperParams& s) { s.style = 8; }, +[](WallpaperParams& s) { s.color = 2; },
          +[](WallpaperParams& s) { s.element = 11; }, +[](WallpaperParams& s) { s.seed = 6; }}) {
        // Resetting to base each pass keeps the earlier changes from piling up.
        other = base;
        change(other);
        EXPECT_NE(render(other).rgb, reference.rgb);
    }
}

// Reads only the JPEG header through TurboJPEG and writes the size through the pointers. It
// returns the TJSAMP_* subsampling, or -1 when the header cannot be parsed. The handle is
// destroyed on both paths.
int jpegSubsampling(const std::vector<std::uint8_t>& jpeg, int* width, int* height) {
    tjhandle handle = tjInitDecompress();
    int subsampling = -1, colorspace = -1;
    const int rc =
        tjDecompressHeader3(handle, jpeg.data(), jpeg.size(), width, height, &subsampling, &colorspace);
    tjDestroy(handle);
    return rc == 0 ? subsampling : -1;
}

// Styles with thin colored edges must keep full 4:4:4 chroma, and the others take 4:2:0. The
// encoded size must also equal the requested 64 x 112.
TEST(Renderer, KeepsFullChromaOnlyForStylesWithThinColoredEdges) {
    for (const auto& [style, expected] : {std::pair{"Pinstripe", TJSAMP_444},
                                          {"Neon", TJSAMP_444},
                                          {"Pixelated", TJSAMP_444},
                                          {"Fluid", TJSAMP_420},
                                          {"Bokeh", TJSAMP_420},
                                          {"Marble", TJSAMP_420}}) {
        int width = 0, height = 0;
        const auto jpeg = renderJpeg({styleIndex(style), 9, 0, 1, 64, 112});
        EXPECT_EQ(jpegSubsampling(jpeg, &width, &height), expected) << style;
        EXPECT_EQ(width, 64);
        EXPECT_EQ(height, 112);
    }
}

TEST(Renderer, RenderJpegEncodesExactlyTheRenderedPixels) {
    // renderJpeg encodes rows while others are still being finished; the file must not show it.
    for (const auto& [width, height] : {std::pair{1, 1}, {33, 17}, {97, 61}, {200, 355}})
        for (int style = 0; style < kStyles; ++style) {
            const WallpaperParams params{style, (style * 5) % 16, (style * 3) % 41, 77, width, height};
            // The reference encodes a finished render() with the same quality and chroma choice as
            // renderJpeg, so any row encoded too early would change the bytes.
            ASSERT_EQ(renderJpeg(params), encodeJpeg(render(params), kJpegQuality, wantsFullChroma(style)))
                << choices::kStyles[std::size_t(style)] << " at " << width << "x" << height;
        }
}

TEST(Renderer, EncoderFailureThrowsInsteadOfEndingTheProcess) {
    // An empty image must raise runtime_error. A width of 70000 is past the 65535 limit that
    // JPEG's 16-bit dimension fields allow.
    EXPECT_THROW(encodeJpeg(Pixels{0, 0, {}}, kJpegQuality, false), std::runtime_error);
    EXPECT_THROW(encodeJpeg(Pixels{70000, 1, std::vector<std::uint8_t>(70000 * 3)}, kJpegQuality, true),
                 std::runtime_error)
        << "wider than a JPEG can be";
}

// The inner scope destroys the first canvas, so its block can be handed back before the second
// canvas is built.
TEST(FrameMemory, ACanvasOnAReusedBlockStartsBlack) {
    // Large enough to be kept for reuse; rows of an odd width start off the 16-byte grid.
    const int width = 999, height = 701;
    {
        Canvas used(width, height, 2);
        used.fill([](Vec2) { return Rgb{1.f, 0.5f, 0.25f}; });
    }
    const Canvas fresh(width, height, 2);
    // zeroed() false proves the block was reused. The per-pixel check then shows that the canvas
    // clears reused memory itself.
    ASSERT_FALSE(fresh.pixels.zeroed()) << "the block of the canvas before is reused";
    for (std::size_t i = 0; i < fresh.pixels.size(); ++i)
        ASSERT_TRUE(fresh.pixels[i].r == 0.f && fresh.pixels[i].g == 0.f && fresh.pixels[i].b == 0.f)
            << "pixel " << i;
}

TEST(FrameMemory, KeepsNoMoreThanItsBoundAndGivesEachBlockOnce) {
    // At 12 bytes per pixel, one 4K frame is 3840 x 2160 x 12 = 99,532,800 bytes.
    const std::size_t frame = std::size_t(3840) * 2160 * 12;
    std::vector<FrameBlock> held;
    // All four blocks are held at once, so each must have its own address.
    for (int i = 0; i < 4; ++i)
        held.push_back(takeFrameBlock(frame));
    for (std::size_t a = 0; a < held.size(); ++a)
        for (std::size_t b = a + 1; b < held.size(); ++b)
            ASSERT_NE(held[a].data, held[b].data);
    for (const FrameBlock& block : held)
        keepFrameBlock(block);
    // Only as many 4K frames as the bound holds come back as kept blocks; the rest are fresh.
    std::size_t reused = 0;
    held.clear();
    // Blocks that come back with zeroed false were reused. Their byte total must be above zero and
    // no more than kKeptFrameBytes.
    for (int i = 0; i < 4; ++i) {
        held.push_back(takeFrameBlock(frame));
        reused += held.back().zeroed ? 0 : held.back().bytes;
    }
    EXPECT_GT(reused, 0u);
    EXPECT_LE(reused, kKeptFrameBytes);
    for (const FrameBlock& block : held)
        keepFrameBlock(block);
    // A single block one byte over the bound is handed back but must not be kept, so taking the
    // same size again yields a fresh zeroed block.
    const FrameBlock huge = takeFrameBlock(kKeptFrameBytes + 1);
    keepFrameBlock(huge);
    const FrameBlock again = takeFrameBlock(kKeptFrameBytes + 1);
    EXPECT_TRUE(again.zeroed) << "a block over the bound is not kept";
    keepFrameBlock(again);
}

// fbm as one octave after another: what the vector lanes of fbm must reproduce bit for bit.
float fbmOctaveByOctave(Vec2 p, int octaves, std::uint32_t seed) {
    // Amplitudes start at 0.5 and halve each octave, and norm sums them so the result is a
    // weighted mean. For example, two octaves give norm 0.75.
    float sum = 0, amplitude = 0.5f, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        // Each octave shifts the seed by 101 times its index, so the octaves draw different noise.
        sum += amplitude * valueNoise(p, seed + std::uint32_t(i) * 101u);
        norm += amplitude;
        amplitude *= 0.5f;
        // The matrix [1.6 -1.2; 1.2 1.6] rotates and scales by 2, since sqrt(1.6² + 1.2²) = 2.
        // Each octave therefore has twice the frequency of the one before, offset so the octaves
        // do not line up at the origin.
        p = Vec2{1.6f * p.x - 1.2f * p.y, 1.2f * p.x + 1.6f * p.y} + Vec2{17.3f, 9.1f};
    }
    return sum / norm;
}

TEST(Noise, FbmGivesExactlyTheSumOfItsOctaves) {
    // The fixed Rng seed makes the 1,800 sample points the same on every run.
    Rng rng(99);
    for (int octaves = 1; octaves <= 9; ++octaves)
        for (int i = 0; i < 200; ++i) {
            const Vec2 p{rng.range(-300.f, 300.f), rng.range(-300.f, 300.f)};
            const std::uint32_t seed = std::uint32_t(rng.next());
            // ASSERT_EQ on floats demands exact equality, so any reordering of the arithmetic in
            // fbm fails here.
            ASSERT_EQ(fbm(p, octaves, seed), fbmOctaveByOctave(p, octaves, seed))
                << octaves << " octaves at " << p.x << ", " << p.y;
        }
}

// Each process gets its own temporary directory, named by its pid, so parallel runs do not share
// files. TearDown removes it with everything written inside.
class RenderCommands : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("orvanel-render-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::vector<std::uint8_t> read(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        // Reads the whole file as bytes. A file that cannot be opened reads as an empty vector.
        return {std::istreambuf_iterator<char>(in), {}};
    }

    std::filesystem::path dir;
};

TEST_F(RenderCommands, RenderWritesTheRequestedWallpaper) {
    const auto out = dir / "one.jpg";
    ASSERT_EQ(runRenderCommand({"--style", "Bokeh", "--color", "Teal", "--element", "Hearts", "--seed", "12",
                                "--size", "90x160", "-o", out.string()}),
              0);
    int width = 0, height = 0;
    const auto bytes = read(out);
    EXPECT_EQ(jpegSubsampling(bytes, &width, &height), TJSAMP_420);
    EXPECT_EQ(width, 90);
    EXPECT_EQ(height, 160);
    // Teal and Hearts must map to color 7 and element 25, so the command's file must match
    // renderJpeg for those indices.
    EXPECT_EQ(bytes, renderJpeg({styleIndex("Bokeh"), 7, 25, 12, 90, 160}))
        << "the command renders the same wallpaper";
}

TEST_F(RenderCommands, RenderWritesPngWhenAsked) {
    const auto out = dir / "one.png";
    ASSERT_EQ(runRenderCommand({"--style", "Neon", "--color", "Pink", "--element", "Stars", "--size", "30x40",
                                "-o", out.string()}),
              0);
    const auto bytes = read(out);
    // 33 bytes is the 8-byte PNG signature plus the 25-byte IHDR chunk. Bytes 1 to 3 of the
    // signature spell PNG.
    ASSERT_GT(bytes.size(), 33u);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 1, bytes.begin() + 4),
              (std::vector<std::uint8_t>{'P', 'N', 'G'}));
}

TEST_F(RenderCommands, RejectBadArgumentsWithUsageStatus) {
    const std::string out = (dir / "bad.jpg").string();
    // Each case has one fault: a misspelled style, a lowercase color, a singular element, no -o, a
    // negative seed, a seed with trailing text, an oversized width or area, a zero width, a size
    // without x, an unknown option, or -o with no value.
    const std::vector<std::vector<std::string>> cases = {
        {"--style", "Bokehh", "--color", "Teal", "--element", "Hearts", "-o", out},
        {"--style", "Bokeh", "--color", "teal", "--element", "Hearts", "-o", out},
        {"--style", "Bokeh", "--color", "Teal", "--element", "Heart", "-o", out},
        {"--style", "Bokeh", "--color", "Teal", "--element", "Hearts"},
        {"--style", "Bokeh", "--color", "Teal", "--element", "Hearts", "--seed", "-1", "-o", out},
        {"--style", "Bokeh", "--color", "Teal", "--element", "Hearts", "--seed", "12x", "-o", out},
        {"--style", "Bokeh", "--color", "Teal", "--element", "Hearts", "--size", "7681x10", "-o", out},
        {"--style", "Bokeh", "--color", "Teal", "--element", "Hearts", "--size", "7680x7680", "-o", out},
        {"--style", "Bokeh", "--color", "Teal", "--element", "Hearts", "--size", "0x10", "-o", out},
        {"--style", "Bokeh", "--color", "Teal", "--element", "Hearts", "--size", "10", "-o", out},
        {"--style", "Bokeh", "--color", "Teal", "--element", "Hearts", "--frobnicate", "1", "-o", out},
        {"--style", "Bokeh", "--color", "Teal", "--element", "Hearts", "-o"},
    };
    for (const auto& arguments : cases) {
        EXPECT_EQ(runRenderCommand(arguments), 2) << ::testing::PrintToString(arguments);
        // A refused command must not create the output file.
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

// A missing parent directory is a write failure, status 1, distinct from the usage status 2.
TEST_F(RenderCommands, RenderReportsAnUnwritableFile) {
    EXPECT_EQ(runRenderCommand({"--style", "Fluid", "--color", "Blue", "--element", "Waves", "--size", "8x8",
                                "-o", (dir / "missing" / "x.jpg").string()}),
              1);
}

TEST_F(RenderCommands, ContactSheetLaysOutEveryStyle) {
    const auto out = dir / "sheet.jpg";
    ASSERT_EQ(runContactSheetCommand(
                  {"--color", "Gray", "--element", "Gears", "--cell", "20x36", "-o", out.string()}),
              0);
    int width = 0, height = 0;
    EXPECT_EQ(jpegSubsampling(read(out), &width, &height), TJSAMP_444);
    // Six columns and five rows of cells, each with its label strip and the gaps between them.
    const int gap = 2, label = 16;
    // With 20 x 36 cells the sheet is 6 x 22 + 2 = 134 wide and 5 x 54 + 2 = 272 high, which
    // covers the 30 styles.
    EXPECT_EQ(width, 6 * (20 + gap) + gap);
    EXPECT_EQ(height, 5 * (36 + label + gap) + gap);
    // Without -o, or with Grey, which is not a listed color, the command must return the usage
    // status.
    EXPECT_EQ(runContactSheetCommand({"--color", "Gray", "--element", "Gears"}), 2);
    EXPECT_EQ(runContactSheetCommand({"--color", "Grey", "--element", "Gears", "-o", out.string()}), 2);
}

TEST(PngWriter, WritesRgbaWithItsAlphaChannel) {
    const auto path =
        std::filesystem::temp_directory_path() / ("orvanel-alpha-" + std::to_string(::getpid()) + ".png");
    // Writes a 2 x 1 image with 4 channels, so 8 bytes: opaque red, then a transparent black pixel
    // with alpha 0, then an alpha of 128 that is the blue pixel's.
    writePng(path.string(), 2, 1, 4, {255, 0, 0, 0, 0, 0, 255, 128});
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    std::filesystem::remove(path);
    ASSERT_GT(bytes.size(), 26u);
    // Offset 25 is 8 signature bytes, 4 length bytes, 4 type bytes, 4 width bytes, 4 height bytes
    // and 1 bit-depth byte, which lands on the colour type.
    EXPECT_EQ(bytes[25], 6) << "IHDR colour type 6 is RGBA";
    // A 2 x 2 RGBA image needs 16 bytes, so 3 must be refused with runtime_error.
    EXPECT_THROW(writePng(path.string(), 2, 2, 4, {1, 2, 3}), std::runtime_error);
}

} // namespace
} // namespace orvanel::render::test
