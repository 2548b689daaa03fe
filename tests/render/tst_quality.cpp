// The wallpapers' measured quality: every style in every color, on small renders so the suite stays
// quick. Thresholds start from the published measures; where one is relaxed the reason is beside it.
#include "imagemeasures.h"
#include "renderer.h"
#include "wallpaper_choices.h"

#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <numeric>
#include <sstream>

namespace orvanel::render::test {
namespace {

constexpr int kWidth = 90, kHeight = 160;
constexpr int kStyles = int(choices::kStyles.size());
constexpr int kColors = int(choices::kColors.size());
constexpr int kElements = int(choices::kElements.size());

WallpaperParams specFor(int style, int color, std::uint64_t seed) {
    // Elements rotate with the seed so the samples cover all of them.
    return {style, color,  int((std::uint64_t(style) * 7 + std::uint64_t(color) * 3 + seed) % kElements),
            seed,  kWidth, kHeight};
}

// One render per (style, color, seed), shared by the tests below.
const Pixels& sample(int style, int color, std::uint64_t seed) {
    static std::map<std::tuple<int, int, std::uint64_t>, Pixels> cache;
    auto [it, added] = cache.try_emplace({style, color, seed});
    if (added)
        it->second = render(specFor(style, color, seed));
    return it->second;
}

std::string name(int style, int color) {
    return std::string(choices::kStyles[std::size_t(style)]) + "/" +
           std::string(choices::kColors[std::size_t(color)]);
}

// Published hue anchors (OKLCH degrees) of the chromatic colors.
float anchorHue(std::string_view color) {
    static const std::map<std::string_view, float> kAnchors = {
        {"Red", 29},   {"Orange", 65}, {"Yellow", 100}, {"Green", 142},  {"Mint", 165}, {"Teal", 195},
        {"Cyan", 200}, {"Blue", 260},  {"Indigo", 287}, {"Purple", 325}, {"Pink", 355}, {"Brown", 38},
    };
    return kAnchors.at(color);
}

enum class Kind { neutral, chromatic, rainbow };
Kind kindOf(std::string_view color) {
    if (color == "White" || color == "Black" || color == "Gray")
        return Kind::neutral;
    return color == "Rainbow" ? Kind::rainbow : Kind::chromatic;
}

// Runs check over every style and color for the given seeds and fails with the list of offenders.
template <typename Check> void expectForAll(std::initializer_list<std::uint64_t> seeds, Check check) {
    std::ostringstream failures;
    int count = 0;
    for (int style = 0; style < kStyles; ++style)
        for (int color = 0; color < kColors; ++color)
            for (std::uint64_t seed : seeds) {
                const std::string problem =
                    check(sample(style, color, seed), choices::kColors[std::size_t(color)],
                          choices::kStyles[std::size_t(style)]);
                if (!problem.empty()) {
                    failures << "  " << name(style, color) << " seed " << seed << ": " << problem << "\n";
                    ++count;
                }
            }
    EXPECT_EQ(count, 0) << failures.str();
}

TEST(WallpaperQuality, NoRenderIsBlank) {
    expectForAll({1, 2}, [](const Pixels& image, std::string_view, std::string_view) -> std::string {
        const LumaStats stats = lumaStats(image);
        if (stats.deviation >= 4 && stats.entropy >= 2.5)
            return {};
        return "luma deviation " + std::to_string(stats.deviation) + ", entropy " +
               std::to_string(stats.entropy);
    });
}

// Styles whose definition keeps most of the frame dark or greyed, which colorfulness (a whole-frame
// measure of saturation) reads as muted even when every lit pixel is in the color.
bool isDarkOrMutedStyle(std::string_view style) {
    return style == "Bokeh" || style == "Cosmic" || style == "Neon" || style == "Vintage" ||
           style == "Grunge";
}

TEST(WallpaperQuality, ColorfulnessFitsTheColor) {
    expectForAll(
        {1, 2}, [](const Pixels& image, std::string_view color, std::string_view style) -> std::string {
            const double c = colorfulness(image);
            const bool muted = isDarkOrMutedStyle(style);
            auto atLeast = [&](double floor) {
                return c >= floor ? std::string()
                                  : "colorfulness " + std::to_string(c) + " < " + std::to_string(floor);
            };
            switch (kindOf(color)) {
            case Kind::neutral:
                return c <= 20 ? std::string() : "colorfulness " + std::to_string(c) + " > 20";
            case Kind::rainbow:
                return atLeast(muted ? 25 : 59);
            case Kind::chromatic:
                // Teal and Brown are muted by definition (low-chroma anchors), as are the dark and greyed
                // styles: they get a floor of 18 instead of 33.
                return atLeast((muted || color == "Teal" || color == "Brown") ? 18 : 33);
            }
            return {};
        });
}

TEST(WallpaperQuality, HuesAgreeWithTheColor) {
    expectForAll({1, 2}, [](const Pixels& image, std::string_view color, std::string_view) -> std::string {
        switch (kindOf(color)) {
        case Kind::neutral: {
            const HueReport report = hueReport(image, 0);
            return report.chromaticArea <= 0.15 ? std::string()
                                                : "chromatic area " + std::to_string(report.chromaticArea);
        }
        case Kind::rainbow: {
            const HueReport report = hueReport(image, 0);
            const auto filled = std::count_if(report.sectors.begin(), report.sectors.end(),
                                              [](double s) { return s >= 0.05; });
            return filled >= 5 ? std::string() : std::to_string(filled) + " of 8 hue sectors hold 5 %";
        }
        case Kind::chromatic: {
            const HueReport report = hueReport(image, anchorHue(color));
            return report.shareNearAnchor >= 0.6
                       ? std::string()
                       : "share near anchor " + std::to_string(report.shareNearAnchor);
        }
        }
        return {};
    });
}

TEST(WallpaperQuality, ColorsHold) {
    // Black reads black and White white, each with figures that still show (the spread is between the
    // 5th and 95th percentile of lightness); Gray stays neutral; a hue covers most of the frame.
    expectForAll({1, 2, 3}, [](const Pixels& image, std::string_view color, std::string_view) -> std::string {
        const Kind kind = kindOf(color);
        const ColorCast cast = colorCast(image, kind == Kind::chromatic ? anchorHue(color) : 0.f);
        std::ostringstream problem;
        const double spread = cast.lightLightness - cast.darkLightness;
        if (color == "Black" && (cast.meanLightness >= 0.3 || spread < 0.15))
            problem << "mean lightness " << cast.meanLightness << ", spread " << spread;
        if (color == "White" && (cast.meanLightness <= 0.8 || spread < 0.08))
            problem << "mean lightness " << cast.meanLightness << ", spread " << spread;
        if (color == "Gray" && cast.meanChroma > 0.02)
            problem << "mean chroma " << cast.meanChroma;
        if (kind == Kind::chromatic && cast.areaNearAnchor < 0.5)
            problem << "area near the hue " << cast.areaNearAnchor;
        return problem.str();
    });
}

TEST(WallpaperQuality, SmoothAreasDoNotBand) {
    expectForAll({1}, [](const Pixels& image, std::string_view, std::string_view) -> std::string {
        const double share = bandingShare(image);
        return share <= 0.005 ? std::string() : "banded share " + std::to_string(share);
    });
}

// The frame below the clock: the top fifth is kept calm on purpose, so it looks alike for every seed.
Pixels belowTheClock(const Pixels& image) {
    const int top = image.height / 5;
    Pixels out{image.width, image.height - top, {}};
    out.rgb.assign(image.rgb.begin() + std::ptrdiff_t(std::size_t(top) * image.width * 3), image.rgb.end());
    return out;
}

// Mean absolute luma step between neighbouring pixels over rows [top, bottom).
double busyness(const Pixels& image, int top, int bottom) {
    auto luma = [&](int x, int y) {
        const std::uint8_t* p = &image.rgb[(std::size_t(y) * image.width + x) * 3];
        return 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2];
    };
    double sum = 0;
    int count = 0;
    for (int y = top; y + 1 < bottom; ++y)
        for (int x = 0; x + 1 < image.width; ++x, ++count)
            sum += std::abs(luma(x + 1, y) - luma(x, y)) + std::abs(luma(x, y + 1) - luma(x, y));
    return count ? sum / count : 0.0;
}

TEST(WallpaperQuality, TheClockAreaStaysCalm) {
    // The top fifth, where the clock sits, must be no busier than the rest of the frame. Grain and
    // dither alone make about two steps everywhere, so a frame calm throughout gets half a step of slack.
    expectForAll({1, 2}, [](const Pixels& image, std::string_view, std::string_view) -> std::string {
        const int fifth = image.height / 5;
        const double top = busyness(image, 0, fifth), rest = busyness(image, fifth, image.height);
        return top <= rest + 0.5
                   ? std::string()
                   : "top " + std::to_string(top) + " busier than the rest " + std::to_string(rest);
    });
}

TEST(WallpaperQuality, SeedsGiveDistinctCompositions) {
    // Each pair of seeds of one style, color and element must differ in more than 10 of the 64 hash bits
    // of the composition below the clock, in a hue, in Gray and on the Black and White grounds.
    std::ostringstream failures;
    int count = 0;
    for (int style = 0; style < kStyles; ++style)
        for (int color : {0, 1, 2, 9, 13}) {
            std::vector<std::uint64_t> hashes;
            for (std::uint64_t seed = 1; seed <= 6; ++seed) {
                WallpaperParams params = specFor(style, color, 1);
                params.seed = seed * 7919;
                hashes.push_back(differenceHash(belowTheClock(render(params))));
            }
            for (std::size_t a = 0; a < hashes.size(); ++a)
                for (std::size_t b = a + 1; b < hashes.size(); ++b)
                    if (std::popcount(hashes[a] ^ hashes[b]) <= 10) {
                        failures << "  " << name(style, color) << " seeds " << a << "," << b << ": "
                                 << std::popcount(hashes[a] ^ hashes[b]) << " bits\n";
                        ++count;
                    }
        }
    EXPECT_EQ(count, 0) << failures.str();
}

// The lower triangular L with L L^T = matrix (symmetric, positive definite; a tiny floor on the diagonal
// keeps a feature that never varies from dividing by zero).
std::vector<std::vector<double>> cholesky(const std::vector<std::vector<double>>& matrix) {
    const std::size_t n = matrix.size();
    std::vector<std::vector<double>> lower(n, std::vector<double>(n, 0));
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j <= i; ++j) {
            double sum = matrix[i][j];
            for (std::size_t k = 0; k < j; ++k)
                sum -= lower[i][k] * lower[j][k];
            lower[i][j] = i == j ? std::sqrt(std::max(sum, 1e-12)) : sum / lower[j][j];
        }
    return lower;
}

// x with L x = v, by forward substitution.
std::vector<double> solveLower(const std::vector<std::vector<double>>& lower, const std::vector<double>& v) {
    std::vector<double> x(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
        double sum = v[i];
        for (std::size_t k = 0; k < i; ++k)
            sum -= lower[i][k] * x[k];
        x[i] = sum / lower[i][i];
    }
    return x;
}

TEST(WallpaperQuality, StylesAreTellableApart) {
    // Nearest neighbour over simple features, measured against how they vary and vary together within a
    // style (a Mahalanobis distance with the pooled within-style covariance): 48 seeds per style to learn
    // from, then eight held-out seeds, each seed in its own color and element. A neighbour rather than a
    // centroid, as several styles come in a few distinct compositions.
    constexpr int kTrain = 48, kTest = 8;
    // Larger than the other samples: halftones, weaves, pinstripes and small figures only show at a few
    // pixels a cell.
    constexpr int kClassifierWidth = 270, kClassifierHeight = 480;
    std::vector<std::vector<std::vector<double>>> features(kStyles);
    for (int style = 0; style < kStyles; ++style)
        for (int i = 0; i < kTrain + kTest; ++i) {
            const int color = (style * 5 + i * 3) % kColors;
            WallpaperParams params = specFor(style, color, std::uint64_t(100 + i));
            params.width = kClassifierWidth, params.height = kClassifierHeight;
            features[std::size_t(style)].push_back(styleFeatures(render(params)));
        }
    const std::size_t dims = features[0][0].size();
    std::vector<std::vector<double>> covariance(dims, std::vector<double>(dims, 0));
    for (const auto& samples : features) {
        std::vector<double> mean(dims, 0);
        for (int i = 0; i < kTrain; ++i)
            for (std::size_t d = 0; d < dims; ++d)
                mean[d] += samples[std::size_t(i)][d] / kTrain;
        for (int i = 0; i < kTrain; ++i)
            for (std::size_t a = 0; a < dims; ++a)
                for (std::size_t b = 0; b < dims; ++b)
                    covariance[a][b] += (samples[std::size_t(i)][a] - mean[a]) *
                                        (samples[std::size_t(i)][b] - mean[b]) / (kStyles * (kTrain - 1));
    }
    // Every sample whitened once (covariance = L L^T, sample -> L^-1 sample): then the distance is Euclidean.
    const std::vector<std::vector<double>> lower = cholesky(covariance);
    for (auto& samples : features)
        for (auto& sample : samples)
            sample = solveLower(lower, sample);
    auto distance = [&](const std::vector<double>& a, const std::vector<double>& b) {
        double sum = 0;
        for (std::size_t d = 0; d < dims; ++d)
            sum += (a[d] - b[d]) * (a[d] - b[d]);
        return sum;
    };
    int correct = 0;
    std::ostringstream confusions;
    for (int style = 0; style < kStyles; ++style)
        for (int i = kTrain; i < kTrain + kTest; ++i) {
            int best = 0;
            double bestDistance = 1e300;
            for (int c = 0; c < kStyles; ++c)
                for (int j = 0; j < kTrain; ++j) {
                    const double d = distance(features[std::size_t(style)][std::size_t(i)],
                                              features[std::size_t(c)][std::size_t(j)]);
                    if (d < bestDistance)
                        bestDistance = d, best = c;
                }
            if (best == style)
                ++correct;
            else
                confusions << "  " << choices::kStyles[std::size_t(style)] << " taken for "
                           << choices::kStyles[std::size_t(best)] << "\n";
        }
    const double accuracy = double(correct) / (kStyles * kTest);
    RecordProperty("accuracy", std::to_string(accuracy));
    EXPECT_GT(accuracy, 0.95) << confusions.str();
}

} // namespace
} // namespace orvanel::render::test
