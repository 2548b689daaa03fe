#include "api/metadata.h"

#include "api/jpegmarkers.h"

#include <cstdint>
#include <optional>

namespace orvanel::server {
namespace {

constexpr unsigned char kApp0 = 0xE0, kApp1 = 0xE1, kApp2 = 0xE2, kApp14 = 0xEE, kComment = 0xFE;
constexpr std::uint16_t kOrientationTag = 0x0112;

unsigned char byteAt(std::string_view bytes, std::size_t at) {
    return static_cast<unsigned char>(bytes[at]);
}

std::uint32_t readNumber(std::string_view bytes, std::size_t at, std::size_t width, bool bigEndian) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < width; ++i)
        value |= std::uint32_t{byteAt(bytes, at + i)} << (8 * (bigEndian ? width - 1 - i : i));
    return value;
}

// The Orientation tag (1 to 8) of the first image directory of an EXIF payload, if it has one.
std::optional<int> exifOrientation(std::string_view payload) {
    constexpr std::string_view kExifHeader("Exif\0\0", 6);
    if (!payload.starts_with(kExifHeader))
        return std::nullopt;
    const auto tiff = payload.substr(kExifHeader.size());
    if (tiff.size() < 8 || (tiff.substr(0, 2) != "MM" && tiff.substr(0, 2) != "II"))
        return std::nullopt;
    const bool bigEndian = tiff[0] == 'M';
    const std::uint32_t directory = readNumber(tiff, 4, 4, bigEndian);
    if (directory > tiff.size() - 2)
        return std::nullopt;
    const std::uint32_t entries = readNumber(tiff, directory, 2, bigEndian);
    for (std::uint32_t i = 0; i < entries; ++i) {
        const std::size_t entry = directory + 2 + std::size_t{i} * 12;
        if (entry + 12 > tiff.size())
            return std::nullopt;
        // An unsigned short, count 1, stored in the entry's value field.
        if (readNumber(tiff, entry, 2, bigEndian) == kOrientationTag &&
            readNumber(tiff, entry + 2, 2, bigEndian) == 3) {
            const auto value = static_cast<int>(readNumber(tiff, entry + 8, 2, bigEndian));
            return value >= 1 && value <= 8 ? std::optional<int>(value) : std::nullopt;
        }
    }
    return std::nullopt;
}

// An APP1 segment whose EXIF holds the orientation and nothing else.
std::string orientationOnlyExif(int orientation) {
    std::string segment("\xFF\xE1\x00\x22"
                        "Exif\0\0"
                        "MM\x00\x2A\x00\x00\x00\x08"       // big-endian TIFF, first directory at 8
                        "\x00\x01"                         // one entry
                        "\x01\x12\x00\x03\x00\x00\x00\x01" // Orientation, SHORT, count 1
                        "\x00\x00\x00\x00"                 // its value, set below
                        "\x00\x00\x00\x00",                // no next directory
                        36);
    segment[29] = static_cast<char>(orientation); // the low byte of the big-endian SHORT
    return segment;
}

bool keepsJpegSegment(const JpegPiece& piece) {
    const auto payload = piece.payload();
    switch (piece.marker) {
    case kApp0:
        return payload.starts_with(std::string_view("JFIF\0", 5)); // not JFXX thumbnails
    case kApp2:
        return payload.starts_with(std::string_view("ICC_PROFILE\0", 12));
    case kApp14:
        return payload.starts_with("Adobe");
    case kComment:
        return false;
    default:
        return piece.marker < kApp0 || piece.marker > 0xEF; // the other APPn carry no pixels
    }
}

std::string strippedJpeg(std::string_view image) {
    const auto pieces = splitJpeg(image);
    if (!pieces)
        return std::string(image);
    std::string out;
    out.reserve(image.size());
    bool orientationKept = false;
    for (const auto& piece : *pieces) {
        if (piece.marker == kApp1 && !orientationKept) {
            if (const auto orientation = exifOrientation(piece.payload()); orientation && *orientation != 1) {
                out += orientationOnlyExif(*orientation);
                orientationKept = true;
            }
        } else if (keepsJpegSegment(piece)) {
            out += piece.bytes;
        }
    }
    return out;
}

// PNG chunks that hold words, dates or EXIF rather than pixels or colour.
bool isPrivatePngChunk(std::string_view type) {
    return type == "tEXt" || type == "zTXt" || type == "iTXt" || type == "eXIf" || type == "tIME";
}

std::string strippedPng(std::string_view image) {
    constexpr std::size_t kSignature = 8;
    std::string out(image.substr(0, kSignature));
    std::size_t at = kSignature;
    // length, type, data, CRC
    while (at + 12 <= image.size()) {
        const std::size_t length = readNumber(image, at, 4, true);
        if (length > image.size() - at - 12)
            return std::string(image);
        const auto type = image.substr(at + 4, 4);
        if (!isPrivatePngChunk(type))
            out += image.substr(at, 12 + length);
        at += 12 + length;
        if (type == "IEND")
            return out;
    }
    return std::string(image); // not a whole PNG; checkImage refuses those
}

} // namespace

std::string withoutPrivateMetadata(std::string_view image) {
    if (image.starts_with("\xFF\xD8"))
        return strippedJpeg(image);
    if (image.starts_with("\x89PNG\r\n\x1A\n"))
        return strippedPng(image);
    return std::string(image);
}

} // namespace orvanel::server
