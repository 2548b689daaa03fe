/*
 * Draws text into an 8-bit coverage Mask. It uses a FreeType face loaded once from a fixed font
 * file, or built-in 5×7 block letters when that file is missing or fails to open. drawText and
 * textWidth both reach the shared Font through font(), and each branches on whether a face exists.
 * On the FreeType path the Font mutex is held for the whole string, because setting the pixel size
 * and loading each glyph both change the shared face. Every pixel goes through plot, which clips
 * to the mask and keeps the larger of the old and new coverage.
 */
#include "text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <ft2build.h>
#include <mutex>
#include FT_FREETYPE_H

namespace orvanel::render {

namespace {

constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
// DejaVu Sans Bold's capitals are 0.73 em tall.
constexpr float kCapToEm = 1.f / 0.73f;

// One face shared by all renders; FreeType faces are not thread-safe, so use is serialised.
struct Font {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::mutex mutex;

    // Leaves face null when the file is absent or FreeType or the face fails to open. Callers read
    // a null face as the signal to fall back to block letters.
    Font() {
        if (!std::filesystem::exists(kFontPath) || FT_Init_FreeType(&library) != 0)
            return;
        if (FT_New_Face(library, kFontPath, 0, &face) != 0)
            face = nullptr;
    }
    ~Font() {
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }
};

// A function-local static, so the font is opened on the first call only, and C++ makes that first
// construction thread-safe.
Font& font() {
    static Font instance;
    return instance;
}

// Block letters five cells wide and seven tall, for machines without the font.
const std::array<const char*, 7>* blockGlyph(char c) {
    // Indexed A–Z at 0–25, digits at 26–35 and the hyphen at 36. Each row string reads left to
    // right, and a '1' marks a filled cell.
    static const std::array<std::array<const char*, 7>, 37> kGlyphs = {{
        {"01110", "10001", "10001", "11111", "10001", "10001", "10001"}, // A
        {"11110", "10001", "10001", "11110", "10001", "10001", "11110"}, // B
        {"01111", "10000", "10000", "10000", "10000", "10000", "01111"}, // C
        {"11110", "10001", "10001", "10001", "10001", "10001", "11110"}, // D
        {"11111", "10000", "10000", "11110", "10000", "10000", "11111"}, // E
        {"11111", "10000", "10000", "11110", "10000", "10000", "10000"}, // F
        {"01111", "10000", "10000", "10011", "10001", "10001", "01111"}, // G
        {"10001", "10001", "10001", "11111", "10001", "10001", "10001"}, // H
        {"11111", "00100", "00100", "00100", "00100", "00100", "11111"}, // I
        {"00111", "00001", "00001", "00001", "00001", "10001", "01110"}, // J
        {"10001", "10010", "10100", "11000", "10100", "10010", "10001"}, // K
        {"10000", "10000", "10000", "10000", "10000", "10000", "11111"}, // L
        {"10001", "11011", "10101", "10101", "10001", "10001", "10001"}, // M
        {"10001", "11001", "10101", "10011", "10001", "10001", "10001"}, // N
        {"01110", "10001", "10001", "10001", "10001", "10001", "01110"}, // O
        {"11110", "10001", "10001", "11110", "10000", "10000", "10000"}, // P
        {"01110", "10001", "10001", "10001", "10101", "10010", "01101"}, // Q
        {"11110", "10001", "10001", "11110", "10100", "10010", "10001"}, // R
        {"01111", "10000", "10000", "01110", "00001", "00001", "11110"}, // S
        {"11111", "00100", "00100", "00100", "00100", "00100", "00100"}, // T
        {"10001", "10001", "10001", "10001", "10001", "10001", "01110"}, // U
        {"10001", "10001", "10001", "10001", "10001", "01010", "00100"}, // V
        {"10001", "10001", "10001", "10101", "10101", "10101", "01010"}, // W
        {"10001", "10001", "01010", "00100", "01010", "10001", "10001"}, // X
        {"10001", "10001", "01010", "00100", "00100", "00100", "00100"}, // Y
        {"11111", "00001", "00010", "00100", "01000", "10000", "11111"}, // Z
        {"01110", "10001", "10011", "10101", "11001", "10001", "01110"}, // 0
        {"00100", "01100", "00100", "00100", "00100", "00100", "01110"}, // 1
        {"01110", "10001", "00001", "00010", "00100", "01000", "11111"}, // 2
        {"11110", "00001", "00001", "01110", "00001", "00001", "11110"}, // 3
        {"00010", "00110", "01010", "10010", "11111", "00010", "00010"}, // 4
        {"11111", "10000", "11110", "00001", "00001", "10001", "01110"}, // 5
        {"00110", "01000", "10000", "11110", "10001", "10001", "01110"}, // 6
        {"11111", "00001", "00010", "00100", "01000", "01000", "01000"}, // 7
        {"01110", "10001", "10001", "01110", "10001", "10001", "01110"}, // 8
        {"01110", "10001", "10001", "01111", "00001", "00010", "01100"}, // 9
        {"00000", "00000", "00000", "11111", "00000", "00000", "00000"}, // -
    }};
    // Lower-case letters map onto the capitals. The unsigned char cast keeps toupper defined for
    // bytes above 127. Any other character, space included, gets null and is skipped while still
    // taking an advance.
    const char u = char(std::toupper(static_cast<unsigned char>(c)));
    if (u >= 'A' && u <= 'Z')
        return &kGlyphs[std::size_t(u - 'A')];
    if (u >= '0' && u <= '9')
        return &kGlyphs[std::size_t(26 + u - '0')];
    if (u == '-')
        return &kGlyphs[36];
    return nullptr;
}

void plot(Mask& mask, int x, int y, float value) {
    if (x < 0 || y < 0 || x >= mask.width || y >= mask.height)
        return;
    std::uint8_t& a = mask.alpha[std::size_t(y) * mask.width + x];
    // Rounds coverage to the nearest 8-bit step, so 0.5 becomes 128. Taking the maximum means
    // overlapping glyph edges never add up and a fainter pixel never lightens a darker one already
    // there.
    a = std::max(a, std::uint8_t(std::clamp(value, 0.f, 1.f) * 255.f + 0.5f));
}

int blockAdvance(int capHeight) {
    // Six sevenths of the cap height: five cells of glyph and one of gap. capHeight 14 gives 12,
    // and capHeight 1 or less still gives 1.
    return std::max(1, capHeight * 6 / 7);
}

void drawBlocks(Mask& mask, std::string_view text, int x, int baseline, int capHeight) {
    // Cells are whole pixels, so the drawn height rounds down to a multiple of seven. capHeight 20
    // gives 2-pixel cells and letters 14 tall. Below 7, cells stay 1 pixel.
    const int cellSize = std::max(1, capHeight / 7);
    for (char c : text) {
        // Row 0 starts 7 cells above the baseline and row 6 ends just above it, so letters stand
        // on the baseline as a font's capitals do.
        if (const auto* glyph = blockGlyph(c))
            for (int row = 0; row < 7; ++row)
                for (int column = 0; column < 5; ++column)
                    if ((*glyph)[std::size_t(row)][column] == '1')
                        for (int dy = 0; dy < cellSize; ++dy)
                            for (int dx = 0; dx < cellSize; ++dx)
                                plot(mask, x + column * cellSize + dx, baseline - (7 - row) * cellSize + dy,
                                     1.f);
        // Applied to every character, drawable or not, so spaces and unknown characters leave a
        // gap of one advance.
        x += blockAdvance(capHeight);
    }
}

} // namespace

void drawText(Mask& mask, std::string_view text, int x, int baseline, int capHeight) {
    Font& f = font();
    if (!f.face) {
        drawBlocks(mask, text, x, baseline, capHeight);
        return;
    }
    // Held across the size change and every glyph load, since both write the face's size and its
    // single glyph slot.
    std::lock_guard lock(f.mutex);
    // capHeight 20 gives 20 / 0.73 ≈ 27.4, truncated to 27 pixels per em, and never below 1.
    FT_Set_Pixel_Sizes(f.face, 0, FT_UInt(std::max(1.f, float(capHeight) * kCapToEm)));
    for (char c : text) {
        // Each byte is looked up as its own character code, so a multi-byte character is not one
        // glyph. A byte that fails to load is skipped without any advance.
        if (FT_Load_Char(f.face, FT_ULong(static_cast<unsigned char>(c)), FT_LOAD_RENDER) != 0)
            continue;
        const FT_GlyphSlot g = f.face->glyph;
        // bitmap_top is the height of the bitmap's top row above the baseline, and pitch is the
        // byte stride between rows. Grey values 0–255 become coverage 0–1.
        for (unsigned row = 0; row < g->bitmap.rows; ++row)
            for (unsigned column = 0; column < g->bitmap.width; ++column)
                plot(mask, x + g->bitmap_left + int(column), baseline - g->bitmap_top + int(row),
                     float(g->bitmap.buffer[row * unsigned(g->bitmap.pitch) + column]) / 255.f);
        // Advances are in 26.6 fixed point, so the shift drops the fraction: 1088 becomes 17
        // pixels. The dropped fraction is lost for each glyph.
        x += int(g->advance.x >> 6);
    }
}

// Sums the same advances drawText uses, so a measured string matches what gets drawn. In block
// mode that is the character count times blockAdvance. On the font path it is the truncated
// advances of the glyphs that load, without rendering them. Empty text gives 0.
int textWidth(std::string_view text, int capHeight) {
    Font& f = font();
    if (!f.face)
        return int(text.size()) * blockAdvance(capHeight);
    std::lock_guard lock(f.mutex);
    FT_Set_Pixel_Sizes(f.face, 0, FT_UInt(std::max(1.f, float(capHeight) * kCapToEm)));
    int width = 0;
    for (char c : text)
        if (FT_Load_Char(f.face, FT_ULong(static_cast<unsigned char>(c)), FT_LOAD_DEFAULT) == 0)
            width += int(f.face->glyph->advance.x >> 6);
    return width;
}

} // namespace orvanel::render
