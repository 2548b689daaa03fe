// A JPEG file cut into its marker segments and entropy-coded data, without decoding anything: the
// scan count is known before a decoder spends time on the scans, and metadata segments can be
// dropped without touching the coded pixels.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace orvanel::server {

struct JpegPiece {
    // The marker code (0xD8 for SOI, 0xE1 for APP1, 0xDA for SOS ...); 0 for entropy-coded data.
    unsigned char marker = 0;
    std::string_view bytes; // the whole piece: marker, length and payload, or the coded data
    // The payload after the marker and its length field (empty for data and standalone markers).
    std::string_view payload() const;
};

inline constexpr unsigned char kJpegStartOfScan = 0xDA;

// The pieces from SOI to EOI in file order (bytes after EOI are left out), or none when the bytes
// are not a complete JPEG marker structure.
std::optional<std::vector<JpegPiece>> splitJpeg(std::string_view bytes);

} // namespace orvanel::server
