#include "api/jpegmarkers.h"

namespace orvanel::server {
namespace {

constexpr unsigned char kStartOfImage = 0xD8;
constexpr unsigned char kEndOfImage = 0xD9;

unsigned char byteAt(std::string_view bytes, std::size_t at) {
    return static_cast<unsigned char>(bytes[at]);
}

// Markers without a length field: RST0-7 and TEM (SOI and EOI are handled apart).
bool isStandalone(unsigned char marker) {
    return (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01;
}

// Where the entropy-coded data that starts at `at` ends: at the next marker that is neither a stuffed
// zero, a restart marker (part of the data) nor fill bytes.
std::size_t endOfCodedData(std::string_view bytes, std::size_t at) {
    for (;;) {
        at = bytes.find('\xFF', at);
        if (at == std::string_view::npos || at + 1 >= bytes.size())
            return bytes.size();
        const unsigned char next = byteAt(bytes, at + 1);
        if (next == 0x00 || (next >= 0xD0 && next <= 0xD7) || next == 0xFF)
            at += next == 0xFF ? 1 : 2;
        else
            return at;
    }
}

} // namespace

std::string_view JpegPiece::payload() const {
    return marker == 0 || isStandalone(marker) || bytes.size() < 4 ? std::string_view() : bytes.substr(4);
}

std::optional<std::vector<JpegPiece>> splitJpeg(std::string_view bytes) {
    if (bytes.size() < 4 || byteAt(bytes, 0) != 0xFF || byteAt(bytes, 1) != kStartOfImage)
        return std::nullopt;
    std::vector<JpegPiece> pieces{{kStartOfImage, bytes.substr(0, 2)}};
    std::size_t at = 2;
    while (at < bytes.size()) {
        if (byteAt(bytes, at) != 0xFF)
            return std::nullopt;
        // A marker may be preceded by any number of fill bytes.
        std::size_t start = at;
        while (at + 1 < bytes.size() && byteAt(bytes, at + 1) == 0xFF)
            start = ++at;
        if (at + 1 >= bytes.size())
            return std::nullopt;
        const unsigned char marker = byteAt(bytes, at + 1);
        if (marker == kEndOfImage) {
            pieces.push_back({marker, bytes.substr(start, 2)});
            return pieces;
        }
        if (isStandalone(marker)) {
            pieces.push_back({marker, bytes.substr(start, 2)});
            at += 2;
            continue;
        }
        if (marker == 0x00 || marker == kStartOfImage || at + 4 > bytes.size())
            return std::nullopt;
        const std::size_t length = std::size_t{byteAt(bytes, at + 2)} << 8 | byteAt(bytes, at + 3);
        if (length < 2 || at + 2 + length > bytes.size())
            return std::nullopt;
        pieces.push_back({marker, bytes.substr(start, 2 + length)});
        at += 2 + length;
        if (marker == kJpegStartOfScan) {
            const auto end = endOfCodedData(bytes, at);
            pieces.push_back({0, bytes.substr(at, end - at)});
            at = end;
        }
    }
    return std::nullopt; // no EOI
}

} // namespace orvanel::server
