/*
 * Measures an RGB picture for the render tests: luma spread and entropy, colorfulness, how hue and
 * chroma spread in Oklch, banding, a 64-bit difference hash, a style feature vector and the
 * largest connected region inside a luma band. Most measures start from a luma plane (0 to 255,
 * Rec. 709 weights on the stored 8-bit values) or from per-pixel Oklch through toOklch. The
 * functions keep no state and only read the image; styleFeatures builds on lumaStats, hueReport
 * and encodeJpeg.
 */
#include "imagemeasures.h"

#include "color.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace orvanel::render::test {

namespace {

// One double per pixel, row by row, in the same order as rgb, so the index y * width + x addresses
// both.
std::vector<double> lumaPlane(const Pixels& image) {
    std::vector<double> luma(std::size_t(image.width) * image.height);
    for (std::size_t i = 0; i < luma.size(); ++i)
        luma[i] = 0.2126 * image.rgb[i * 3] + 0.7152 * image.rgb[i * 3 + 1] + 0.0722 * image.rgb[i * 3 + 2];
    return luma;
}

Rgb pixel(const Pixels& image, std::size_t i) {
    return {image.rgb[i * 3] / 255.f, image.rgb[i * 3 + 1] / 255.f, image.rgb[i * 3 + 2] / 255.f};
}

// Distance on the hue circle in degrees: 350 and 10 give fmod 340, and min(340, 20) = 20.
double hueDistance(double a, double b) {
    const double d = std::fmod(std::abs(a - b), 360.0);
    return std::min(d, 360.0 - d);
}

} // namespace

// The deviation is the population deviation, taken from the sum and the sum of squares and floored
// at 0 against rounding. The entropy is in bits over a 256-bin histogram of rounded luma, so it is
// at most 8. An image that is half black and half white gives a deviation of 127.5 and an entropy
// of 1.
LumaStats lumaStats(const Pixels& image) {
    const std::vector<double> luma = lumaPlane(image);
    double sum = 0, squares = 0;
    std::array<double, 256> histogram{};
    for (double v : luma) {
        sum += v;
        squares += v * v;
        histogram[std::size_t(std::clamp(std::lround(v), 0L, 255L))] += 1;
    }
    const double n = double(luma.size()), mean = sum / n;
    double entropy = 0;
    for (double count : histogram)
        if (count > 0)
            entropy -= count / n * std::log2(count / n);
    return {std::sqrt(std::max(0.0, squares / n - mean * mean)), entropy};
}

// Uses the opponent channels r - g and (r + g) / 2 - b: their combined spread plus 0.3 of the
// length of their means. Any grey image gives 0; pure red has no spread and gives 0.3 * hypot(255,
// 127.5), about 85.5.
double colorfulness(const Pixels& image) {
    const std::size_t n = std::size_t(image.width) * image.height;
    double sumRg = 0, sumYb = 0, sqRg = 0, sqYb = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double r = image.rgb[i * 3], g = image.rgb[i * 3 + 1], b = image.rgb[i * 3 + 2];
        const double rg = r - g, yb = 0.5 * (r + g) - b;
        sumRg += rg, sumYb += yb, sqRg += rg * rg, sqYb += yb * yb;
    }
    const double meanRg = sumRg / double(n), meanYb = sumYb / double(n);
    const double sdRg = std::sqrt(std::max(0.0, sqRg / double(n) - meanRg * meanRg));
    const double sdYb = std::sqrt(std::max(0.0, sqYb / double(n) - meanYb * meanYb));
    return std::hypot(sdRg, sdYb) + 0.3 * std::hypot(meanRg, meanYb);
}

HueReport hueReport(const Pixels& image, float anchorHue) {
    const std::size_t n = std::size_t(image.width) * image.height;
    double weightNear = 0, weightAll = 0, chromatic = 0;
    std::array<double, 8> sectors{};
    std::vector<float> lightness(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Lch c = toOklch(pixel(image, i));
        lightness[i] = c.L;
        // Pixels with a chroma of at least 0.05 count as chromatic whatever their hue; pixels
        // under 0.04 are left out of the hue weights and the sectors.
        if (c.C >= 0.05f)
            chromatic += 1;
        if (c.C < 0.04f)
            continue;
        weightAll += c.C;
        // A pixel counts when its hue is within 30 degrees of the anchor on either side. It is
        // weighted by chroma, so strong colours count more.
        if (hueDistance(c.h, anchorHue) <= 30.0)
            weightNear += c.C;
        // Eight 45-degree sectors counted by pixels: a hue of 100 falls in sector 2, and the min
        // keeps a hue of 360 in sector 7.
        sectors[std::size_t(std::min(7, int(c.h / 45.f)))] += 1;
    }
    // At least 1, so an image without chroma gives all-zero sectors rather than a division by
    // zero.
    const double sectorTotal = std::max(1.0, [&] {
        double s = 0;
        for (double v : sectors)
            s += v;
        return s;
    }());
    for (double& v : sectors)
        v /= sectorTotal;
    // nth_element places the median lightness at n / 2 without a full sort.
    std::nth_element(lightness.begin(), lightness.begin() + std::ptrdiff_t(n / 2), lightness.end());
    return {weightAll > 0 ? weightNear / weightAll : 0.0, chromatic / double(n), sectors, lightness[n / 2]};
}

// Returns the mean lightness, the 5th and 95th percentiles of lightness by index n / 20 (for 100
// pixels, values[5] and values[94]), the mean chroma, and the share of pixels with a chroma of at
// least 0.03 within 30 degrees of the anchor.
ColorCast colorCast(const Pixels& image, float anchorHue) {
    const std::size_t n = std::size_t(image.width) * image.height;
    double lightness = 0, chroma = 0, near = 0;
    std::vector<float> values(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Lch c = toOklch(pixel(image, i));
        values[i] = c.L;
        lightness += c.L;
        chroma += c.C;
        if (c.C >= 0.03f && hueDistance(c.h, anchorHue) <= 30.0)
            near += 1;
    }
    std::sort(values.begin(), values.end());
    return {lightness / double(n), values[n / 20], values[n - 1 - n / 20], chroma / double(n),
            near / double(n)};
}

// Slides a 9x9 window in steps of 3 and counts the windows that hold exactly two rounded luma
// levels 1 to 3 apart, the look of a banded gradient. A 30x30 image has 8 x 8 = 64 windows.
double bandingShare(const Pixels& image) {
    const std::vector<double> luma = lumaPlane(image);
    int windows = 0, banded = 0;
    for (int y = 0; y + 9 <= image.height; y += 3)
        for (int x = 0; x + 9 <= image.width; x += 3) {
            long lo = 255, hi = 0;
            bool onlyTwo = true;
            long first = -1, second = -1;
            for (int dy = 0; dy < 9 && onlyTwo; ++dy)
                for (int dx = 0; dx < 9; ++dx) {
                    const long v = std::lround(luma[std::size_t(y + dy) * image.width + x + dx]);
                    lo = std::min(lo, v), hi = std::max(hi, v);
                    // first and second record the two levels seen so far. A third level stops the
                    // window: the break leaves this row, and onlyTwo ends the row loop.
                    if (first < 0 || v == first)
                        first = v;
                    else if (second < 0 || v == second)
                        second = v;
                    else {
                        onlyTwo = false;
                        break;
                    }
                }
            ++windows;
            // A window with a single flat level leaves second below 0 and is not counted.
            if (onlyTwo && second >= 0 && hi - lo >= 1 && hi - lo <= 3)
                ++banded;
        }
    return windows ? double(banded) / windows : 0.0;
}

// Averages luma over a grid of blocks 9 wide and 8 high, then sets one bit per pair of
// neighbouring blocks in a row: 1 when a block is darker than the block to its right. The first
// row ends up in the top bits.
std::uint64_t differenceHash(const Pixels& image) {
    const std::vector<double> luma = lumaPlane(image);
    double thumb[8][9] = {};
    for (int ty = 0; ty < 8; ++ty)
        for (int tx = 0; tx < 9; ++tx) {
            // Each block is at least one pixel wide and high, so images narrower than 9 or lower
            // than 8 still give a hash. For a width of 18, column 2 covers x = 4 and 5.
            const int x0 = tx * image.width / 9, x1 = std::max(x0 + 1, (tx + 1) * image.width / 9);
            const int y0 = ty * image.height / 8, y1 = std::max(y0 + 1, (ty + 1) * image.height / 8);
            double sum = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                    sum += luma[std::size_t(y) * image.width + x];
            thumb[ty][tx] = sum / double((x1 - x0) * (y1 - y0));
        }
    std::uint64_t hash = 0;
    for (int ty = 0; ty < 8; ++ty)
        for (int tx = 0; tx < 8; ++tx)
            hash = (hash << 1) | (thumb[ty][tx] < thumb[ty][tx + 1] ? 1u : 0u);
    return hash;
}

// Returns 35 values in a fixed order: the 19 listed below, 10 pattern shares, two values for the
// histogram's shape and four coarse orientation shares.
std::vector<double> styleFeatures(const Pixels& image) {
    const std::vector<double> luma = lumaPlane(image);
    const int w = image.width, h = image.height;
    auto at = [&](int x, int y) { return luma[std::size_t(y) * w + x]; };
    const LumaStats stats = lumaStats(image);
    // Scales the symmetry and row/column measures by contrast; the +1 keeps a flat image from
    // dividing by zero.
    const double scale = stats.deviation + 1;
    // Gradient energy at 1, 2, 4 and 8 pixels; orientation of the fine gradients; flat and edge shares.
    std::array<double, 4> energy{}, orientation{};
    double flat = 0, edges = 0, mirror = 0, flip = 0, count = 0;
    // The loop stops 8 pixels short of the right and bottom edges, so the widest step, 8, stays
    // inside the image.
    for (int y = 0; y + 8 < h; ++y)
        for (int x = 0; x + 8 < w; ++x) {
            for (int s = 0; s < 4; ++s) {
                const int d = 1 << s;
                energy[std::size_t(s)] +=
                    std::abs(at(x + d, y) - at(x, y)) + std::abs(at(x, y + d) - at(x, y));
            }
            const double dx = at(x + 1, y) - at(x, y), dy = at(x, y + 1) - at(x, y);
            const double magnitude = std::abs(dx) + std::abs(dy);
            // atan2 plus pi lies in 0..2 pi, and the modulo 4 folds opposite directions into one
            // bin. A step to the right (angle pi, bin 4 % 4 = 0) and a step to the left (angle 2
            // pi, bin 8 % 4 = 0) land together.
            const double angle = std::atan2(dy, dx) + M_PI;
            orientation[std::size_t(int(angle / (M_PI / 4)) % 4)] += magnitude;
            // Flat means a summed step of at most 2 luma levels; an edge means a step of more than
            // 24.
            flat += magnitude <= 2 ? 1 : 0;
            edges += magnitude > 24 ? 1 : 0;
            // Compares each pixel with its left-right and top-bottom mirror images.
            mirror += std::abs(at(x, y) - at(w - 1 - x, y));
            flip += std::abs(at(x, y) - at(x, h - 1 - y));
            count += 1;
        }
    const double totalEnergy = energy[0] + energy[1] + energy[2] + energy[3] + 1;
    const double totalOrientation = orientation[0] + orientation[1] + orientation[2] + orientation[3] + 1;
    // How much of the variance lies in whole rows or whole columns (stripes, horizons, streaks).
    std::vector<double> rows(std::size_t(h), 0), columns(std::size_t(w), 0);
    double mean = 0;
    // Computes row means, column means and the overall mean; the variances below measure how far
    // whole rows or columns sit from that overall mean.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            rows[std::size_t(y)] += at(x, y) / w;
            columns[std::size_t(x)] += at(x, y) / h;
            mean += at(x, y) / (double(w) * h);
        }
    auto variance = [&](const std::vector<double>& v) {
        double sum = 0;
        for (double e : v)
            sum += (e - mean) * (e - mean);
        return sum / double(v.size());
    };
    // Chroma: how saturated the image is and how much that varies.
    double chroma = 0, chromaSquares = 0;
    const std::size_t n = std::size_t(w) * h;
    for (std::size_t i = 0; i < n; ++i) {
        const double c = toOklch(pixel(image, i)).C;
        chroma += c, chromaSquares += c * c;
    }
    chroma /= double(n);
    // The anchor is 0 because only the sector shares are used. 1 - dominant is low when one
    // 45-degree sector holds most of the chromatic pixels.
    const HueReport hue = hueReport(image, 0);
    const double dominant = *std::max_element(hue.sectors.begin(), hue.sectors.end());
    // Compressed bytes per pixel, taken as a log, measure how much detail the image has.
    const std::vector<std::uint8_t> jpeg = encodeJpeg(image, 88, false);
    // Local binary patterns (each pixel's eight neighbours brighter than it by more than a step or not),
    // grouped by how many neighbours are brighter and whether they form one arc: a texture signature.
    std::array<double, 10> patterns{};
    double patternCount = 0;
    for (int y = 1; y + 1 < h; ++y)
        for (int x = 1; x + 1 < w; ++x) {
            static constexpr int kRing[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0},
                                                {1, 1},   {0, 1},  {-1, 1}, {-1, 0}};
            int bits = 0, brighter = 0, changes = 0;
            for (int k = 0; k < 8; ++k)
                if (at(x + kRing[k][0], y + kRing[k][1]) > at(x, y) + 2)
                    bits |= 1 << k, ++brighter;
            // changes counts the flips between brighter and not brighter around the ring. With at
            // most 2 flips the brighter neighbours form one arc (or none, or all), and the bin is
            // their count, 0 to 8; otherwise it is bin 9. Bits 0b00000111 go to bin 3; 0b00000101
            // has four flips and goes to bin 9.
            for (int k = 0; k < 8; ++k)
                changes += ((bits >> k) & 1) != ((bits >> ((k + 1) % 8)) & 1);
            patterns[std::size_t(changes <= 2 ? brighter : 9)] += 1;
            patternCount += 1;
        }
    std::vector<double> features = {
        1.0 - dominant,
        std::sqrt(edges / count),
        std::sqrt(flat / count),
        std::log(double(jpeg.size()) / double(w * h)),
        energy[0] / totalEnergy,
        energy[1] / totalEnergy,
        energy[2] / totalEnergy,
        energy[3] / totalEnergy,
        orientation[0] / totalOrientation,
        orientation[1] / totalOrientation,
        orientation[2] / totalOrientation,
        orientation[3] / totalOrientation,
        mirror / count / scale,
        flip / count / scale,
        variance(rows) / (scale * scale),
        variance(columns) / (scale * scale),
        stats.deviation / 64.0,
        stats.entropy / 8.0,
        std::sqrt(std::max(0.0, chromaSquares / double(n) - chroma * chroma)) / (chroma + 0.01),
    };
    for (double p : patterns)
        features.push_back(std::sqrt(p / std::max(1.0, patternCount)));
    // The shape of the luma histogram: its spread and where the middle sits within it.
    std::vector<double> sorted = luma;
    std::sort(sorted.begin(), sorted.end());
    // Percentiles come by index into the sorted plane; the +1 below keeps a flat image finite.
    const double p10 = sorted[sorted.size() / 10], p50 = sorted[sorted.size() / 2],
                 p90 = sorted[sorted.size() * 9 / 10];
    features.push_back((p90 - p10) / 255.0);
    features.push_back((p50 - p10) / (p90 - p10 + 1.0));
    // Orientation of the coarse gradients (4 pixels apart): the direction of the composition's masses.
    std::array<double, 4> coarse{};
    // Samples every second pixel in both directions and bins steps 4 pixels long the same way as
    // the fine orientations.
    for (int y = 0; y + 4 < h; y += 2)
        for (int x = 0; x + 4 < w; x += 2) {
            const double dx = at(x + 4, y) - at(x, y), dy = at(x, y + 4) - at(x, y);
            coarse[std::size_t(int((std::atan2(dy, dx) + M_PI) / (M_PI / 4)) % 4)] +=
                std::abs(dx) + std::abs(dy);
        }
    const double coarseTotal = coarse[0] + coarse[1] + coarse[2] + coarse[3] + 1;
    for (double c : coarse)
        features.push_back(c / coarseTotal);
    return features;
}

// Flood-fills 4-connected pixels whose luma lies in [low, high], using an explicit stack. Returns
// the region with the most pixels, the first one found on a tie, or best's default value when no
// pixel is in the band.
Region largestRegion(const Pixels& image, double low, double high) {
    const std::vector<double> luma = lumaPlane(image);
    std::vector<char> seen(luma.size(), 0);
    Region best;
    std::vector<std::size_t> stack;
    for (std::size_t start = 0; start < luma.size(); ++start) {
        if (seen[start] || luma[start] < low || luma[start] > high)
            continue;
        Region region{image.width, image.height, -1, -1, 0};
        // Pixels are marked when pushed, not when popped, so each one enters the stack at most
        // once.
        seen[start] = 1;
        stack.push_back(start);
        while (!stack.empty()) {
            const std::size_t i = stack.back();
            stack.pop_back();
            const int x = int(i % std::size_t(image.width)), y = int(i / std::size_t(image.width));
            region.left = std::min(region.left, x), region.right = std::max(region.right, x);
            region.top = std::min(region.top, y), region.bottom = std::max(region.bottom, y);
            ++region.pixels;
            const std::pair<int, int> steps[] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
            for (const auto& [nx, ny] : steps) {
                if (nx < 0 || ny < 0 || nx >= image.width || ny >= image.height)
                    continue;
                const std::size_t j = std::size_t(ny) * std::size_t(image.width) + std::size_t(nx);
                if (!seen[j] && luma[j] >= low && luma[j] <= high) {
                    seen[j] = 1;
                    stack.push_back(j);
                }
            }
        }
        if (region.pixels > best.pixels)
            best = region;
    }
    return best;
}

} // namespace orvanel::render::test
