// `orvanel-server render` and `orvanel-server contact-sheet`: look at the renderer's output from the
// command line.
#include "cli.h"

#include "optionreader.h"
#include "pngwrite.h"
#include "renderer.h"
#include "text.h"
#include "wallpaper_choices.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace orvanel::render {

namespace {

// Printed to stdout for help, and to stderr after a usage error.
constexpr const char* kRenderUsage = "usage: orvanel-server render --style STYLE --color COLOR --element "
                                     "ELEMENT [--seed N] [--size WxH] -o FILE\n";
constexpr const char* kSheetUsage = "usage: orvanel-server contact-sheet --color COLOR --element ELEMENT "
                                    "[--seed N] [--size WxH] [--cell WxH] "
                                    "-o FILE\n";

// Raised for anything typed wrong on the command line; runCommand prints it with the usage and
// exits with status 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// Not derived from std::exception, so only runCommand's own handler for it catches it, printing
// the usage and returning 0.
struct HelpWanted {};

// Every option takes one value; the last one given wins.
std::map<std::string, std::string> parseOptions(const std::vector<std::string>& arguments,
                                                std::initializer_list<std::string_view> allowed) {
    // These options name no environment variable, so only the command line is read.
    std::vector<options::Option> names;
    for (std::string_view name : allowed)
        names.push_back({std::string(name), {}});
    try {
        const auto reading = options::readOptions(arguments, names);
        if (reading.help)
            throw HelpWanted();
        std::map<std::string, std::string> values;
        // Entries come in command-line order, so an option given twice keeps its last value.
        for (const auto& [option, value, source] : reading.values)
            values[option->name] = value;
        return values;
    } catch (const options::OptionError& error) {
        // OptionError is turned into a UsageError so that the usage is printed along with it.
        throw UsageError(error.what());
    }
}

// The returned reference points into options, so it stays valid only while that map is alive.
const std::string& required(const std::map<std::string, std::string>& options, const std::string& name) {
    const auto it = options.find(name);
    if (it == options.end())
        throw UsageError("missing " + name);
    return it->second;
}

template <std::size_t N>
int choiceIndex(const std::array<std::string_view, N>& list, const std::string& name, const char* what) {
    // A negative index means the name is not in the list; the error then spells out every accepted
    // choice, separated by commas.
    const int index = choices::indexOf(list, name);
    if (index < 0) {
        std::string known;
        for (std::string_view item : list)
            known += (known.empty() ? "" : ", ") + std::string(item);
        throw UsageError("unknown " + std::string(what) + " '" + name + "' (one of: " + known + ")");
    }
    return index;
}

std::uint64_t parseSeed(const std::map<std::string, std::string>& options) {
    const auto it = options.find("--seed");
    // Without --seed the seed is 1.
    if (it == options.end())
        return 1;
    std::uint64_t seed = 0;
    const auto [end, ec] = std::from_chars(it->second.data(), it->second.data() + it->second.size(), seed);
    // from_chars must use up the whole text. "12abc" stops at 'a' and is refused, and so are a
    // leading '-' and a value beyond 64 bits, which both leave an error code.
    if (ec != std::errc() || end != it->second.data() + it->second.size())
        throw UsageError("--seed must be a whole number, not '" + it->second + "'");
    return seed;
}

std::optional<std::pair<int, int>> parseSize(const std::map<std::string, std::string>& options,
                                             const std::string& name) {
    const auto it = options.find(name);
    if (it == options.end())
        return std::nullopt;
    const std::string& text = it->second;
    const std::size_t x = text.find('x');
    int width = 0, height = 0;
    const char* begin = text.data();
    // Each side must parse up to the exact end of its part: "1080x1920" splits at the x into 1080
    // and 1920. An empty side passes this check but stays 0, because from_chars on an empty range
    // returns its start; the size check then rules on it.
    const bool ok = x != std::string::npos && std::from_chars(begin, begin + x, width).ptr == begin + x &&
                    std::from_chars(begin + x + 1, begin + text.size(), height).ptr == begin + text.size();
    if (!ok || !drawableSize(width, height))
        throw UsageError(name + " must be WIDTHxHEIGHT with each side 1 to " + std::to_string(kMaxDimension) +
                         " and at most " + std::to_string(kMaxPixels) + " pixels, not '" + text + "'");
    return std::pair{width, height};
}

bool endsWith(const std::string& text, std::string_view suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The match is case-sensitive, so a file named "out.PNG" is written as a JPEG.
bool wantsPng(const std::string& path) {
    return endsWith(path, ".png");
}

void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // flush fails after either a failed open or a failed write, because both leave the stream in a
    // failed state.
    if (!out.flush())
        throw std::runtime_error("cannot write " + path);
}

// Writes a PNG when the name ends in .png, a JPEG otherwise.
void writeImage(const std::string& path, const Pixels& pixels, bool fullChroma) {
    // fullChroma matters only for the JPEG branch.
    if (wantsPng(path))
        writePng(path, pixels.width, pixels.height, 3, pixels.rgb);
    else
        writeFile(path, encodeJpeg(pixels, kJpegQuality, fullChroma));
}

// Maps the outcome to an exit status: the body's own result, 0 for help, 2 for a usage error, and
// 1 for any other exception. UsageError must be caught before std::exception, which it derives
// from, or it would get status 1.
template <typename Body> int runCommand(const char* usage, Body body) {
    try {
        return body();
    } catch (const HelpWanted&) {
        std::fputs(usage, stdout);
        return 0;
    } catch (const UsageError& e) {
        std::fprintf(stderr, "orvanel-server: %s\n%s", e.what(), usage);
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orvanel-server: %s\n", e.what());
        return 1;
    }
}

// The image shrunk to width x height by averaging the source pixels under each target pixel.
Pixels shrink(const Pixels& image, int width, int height) {
    Pixels out{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 3)};
    for (int y = 0; y < height; ++y) {
        // Each target row averages source rows [y0, y1); the max keeps at least one row. For
        // example, shrinking 1920 rows to 192 gives source rows 10y up to 10y + 10.
        const int y0 = y * image.height / height, y1 = std::max(y0 + 1, (y + 1) * image.height / height);
        for (int x = 0; x < width; ++x) {
            const int x0 = x * image.width / width, x1 = std::max(x0 + 1, (x + 1) * image.width / width);
            unsigned sum[3] = {0, 0, 0};
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx)
                    for (int c = 0; c < 3; ++c)
                        sum[c] += image.rgb[(std::size_t(sy) * image.width + sx) * 3 + std::size_t(c)];
            // count is the area of the box, and adding count / 2 before the division rounds to the
            // nearest value.
            const unsigned count = unsigned((y1 - y0) * (x1 - x0));
            for (int c = 0; c < 3; ++c)
                out.rgb[(std::size_t(y) * width + x) * 3 + std::size_t(c)] =
                    std::uint8_t((sum[c] + count / 2) / count);
        }
    }
    return out;
}

// The cell a render of width x height is shown in when no cell size is asked for: its longer side 320.
std::pair<int, int> cellFor(int width, int height) {
    const int longer = std::max(width, height);
    // For example, 1080x1920 has a longer side of 1920, giving 1080 * 320 / 1920 = 180 by 320. The
    // max(1, ...) keeps a very thin side from dropping to 0.
    return {std::max(1, width * 320 / longer), std::max(1, height * 320 / longer)};
}

// Lays the renders out in a grid, each with its label on a dark strip below it.
Pixels contactSheet(const std::vector<Pixels>& cells, const std::vector<std::string_view>& labels,
                    int columns) {
    // All cells are assumed to share the first cell's size, and cells must hold at least one
    // image.
    const int cellWidth = cells.front().width, cellHeight = cells.front().height;
    // The label strip and the gap grow with the cell width, with floors of 16 and 2 pixels: a
    // 180-wide cell gets a 25-pixel strip and a 4-pixel gap.
    const int labelHeight = std::max(16, cellWidth / 7), gap = std::max(2, cellWidth / 40);
    // This is a ceiling division, so 13 cells in 6 columns need 3 rows.
    const int rows = (int(cells.size()) + columns - 1) / columns;
    Pixels sheet{columns * (cellWidth + gap) + gap, rows * (cellHeight + labelHeight + gap) + gap, {}};
    // Every channel starts at 18, the dark background behind the cells and the labels.
    sheet.rgb.assign(std::size_t(sheet.width) * sheet.height * 3, 18);
    // Labels are drawn into a coverage mask the size of the sheet, and the mask is blended into
    // the pixels in one pass after the loop.
    Mask text(sheet.width, sheet.height);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const int left = gap + int(i % std::size_t(columns)) * (cellWidth + gap);
        const int top = gap + int(i / std::size_t(columns)) * (cellHeight + labelHeight + gap);
        for (int y = 0; y < cellHeight; ++y)
            std::copy_n(&cells[i].rgb[std::size_t(y) * cellWidth * 3], std::size_t(cellWidth) * 3,
                        &sheet.rgb[(std::size_t(top + y) * sheet.width + left) * 3]);
        // The cap height is half the strip; a 25-pixel strip gives 12. The text is centred across
        // by its measured width, and its y is (25 + 12) / 2 = 18 pixels below the cell.
        const int capHeight = labelHeight * 5 / 10;
        const int width = textWidth(labels[i], capHeight);
        drawText(text, labels[i], left + (cellWidth - width) / 2,
                 top + cellHeight + (labelHeight + capHeight) / 2, capHeight);
    }
    // The mask and the sheet share one pixel index, since both are sheet.width by sheet.height.
    for (std::size_t i = 0; i < text.alpha.size(); ++i)
        for (int c = 0; c < 3; ++c) {
            std::uint8_t& v = sheet.rgb[i * 3 + std::size_t(c)];
            // Each channel moves toward 235 by the mask's coverage. Alpha 255 gives 235, alpha 0
            // leaves the pixel as it is, and alpha 128 over the background of 18 gives 126 after
            // truncation.
            v = std::uint8_t(float(v) + (235.f - float(v)) * float(text.alpha[i]) / 255.f);
        }
    return sheet;
}

} // namespace

int runRenderCommand(const std::vector<std::string>& arguments) {
    return runCommand(kRenderUsage, [&] {
        // A missing --style, --color, --element or -o is reported by the required calls below.
        const auto options =
            parseOptions(arguments, {"--style", "--color", "--element", "--seed", "--size", "-o"});
        WallpaperParams params;
        params.style = choiceIndex(choices::kStyles, required(options, "--style"), "style");
        params.color = choiceIndex(choices::kColors, required(options, "--color"), "color");
        params.element = choiceIndex(choices::kElements, required(options, "--element"), "element");
        params.seed = parseSeed(options);
        // Without --size, width and height keep the defaults of WallpaperParams.
        if (const auto size = parseSize(options, "--size"))
            std::tie(params.width, params.height) = *size;
        const std::string& path = required(options, "-o");
        // A JPEG is encoded while its rows are finished.
        if (wantsPng(path))
            writeImage(path, render(params), wantsFullChroma(params.style));
        else
            writeFile(path, renderJpeg(params));
        // The seed is cast so that it matches %llu whatever type std::uint64_t is built on.
        std::printf("wrote %s (%s, %s, %s, seed %llu, %dx%d)\n", path.c_str(),
                    choices::kStyles[std::size_t(params.style)].data(),
                    choices::kColors[std::size_t(params.color)].data(),
                    choices::kElements[std::size_t(params.element)].data(),
                    static_cast<unsigned long long>(params.seed), params.width, params.height);
        return 0;
    });
}

int runContactSheetCommand(const std::vector<std::string>& arguments) {
    return runCommand(kSheetUsage, [&] {
        const auto options =
            parseOptions(arguments, {"--color", "--element", "--seed", "--size", "--cell", "-o"});
        WallpaperParams params;
        params.color = choiceIndex(choices::kColors, required(options, "--color"), "color");
        params.element = choiceIndex(choices::kElements, required(options, "--element"), "element");
        params.seed = parseSeed(options);
        // Each style is drawn at --size (by default the cell's own size) and shrunk into its cell.
        const auto size = parseSize(options, "--size");
        // The cell size is --cell when given. Otherwise it comes from --size with a longer side of
        // 320, or else is 108x192, a tenth of the reference phone frame.
        const auto cell = parseSize(options, "--cell")
                              .value_or(size ? cellFor(size->first, size->second) : std::pair{108, 192});
        // Without --size each style is rendered at the cell size itself and needs no shrinking;
        // with --size each render is shrunk into its cell by averaging.
        std::tie(params.width, params.height) = size.value_or(cell);
        const std::string& path = required(options, "-o");
        std::vector<Pixels> cells;
        std::vector<std::string_view> labels;
        // One cell per style, in kStyles order, all with the same color, element and seed, so only
        // the style differs between cells.
        for (int style = 0; style < int(choices::kStyles.size()); ++style) {
            params.style = style;
            const Pixels image = render(params);
            cells.push_back(size ? shrink(image, cell.first, cell.second) : image);
            labels.push_back(choices::kStyles[std::size_t(style)]);
        }
        // The sheet has six columns, and the number of rows follows from the number of styles.
        const Pixels sheet = contactSheet(cells, labels, 6);
        // The sheet is always encoded with fullChroma set, whereas a single render asks
        // wantsFullChroma for its style.
        writeImage(path, sheet, true);
        std::printf("wrote %s (%zu styles, %s, %s, seed %llu, %dx%d)\n", path.c_str(), cells.size(),
                    choices::kColors[std::size_t(params.color)].data(),
                    choices::kElements[std::size_t(params.element)].data(),
                    static_cast<unsigned long long>(params.seed), params.width, params.height);
        return 0;
    });
}

} // namespace orvanel::render
