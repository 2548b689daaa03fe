/*
 * Turns a trusted-proxy list into bit-prefix ranges and resolves a request's client address
 * against them. Every address form, bracketed, with a port, IPv4 or IPv6, is reduced to 16 bytes
 * by addressBytes, so ranges, membership tests and canonical keys compare the same form.
 * X-Forwarded-For is consulted only when the peer itself lies inside a trusted range.
 */
#include "api/clientaddress.h"

#include "text.h"

#include <boost/asio/ip/address.hpp>
#include <charconv>
#include <stdexcept>

namespace orvanel::server {
namespace {

// An address as 16 bytes (IPv4 mapped into IPv6), or none. Accepts the forms proxies write:
// "192.0.2.1", "192.0.2.1:4711", "2001:db8::1", "[2001:db8::1]:4711".
std::optional<std::array<unsigned char, 16>> addressBytes(std::string_view text) {
    text = trimmed(text);
    if (text.starts_with('[')) {
        const auto close = text.find(']');
        if (close == std::string_view::npos)
            return std::nullopt;
        // For "[2001:db8::1]:4711" the bracket closes at 12, leaving the eleven characters
        // "2001:db8::1". Whatever follows the bracket is ignored.
        text = text.substr(1, close - 1);
    } else if (const auto colon = text.find(':');
               colon != std::string_view::npos && text.find(':', colon + 1) == std::string_view::npos) {
        // Only a single colon is read as IPv4 with a port; two or more colons mean bare IPv6,
        // which is left whole.
        text = text.substr(0, colon); // IPv4 with a port
    }
    boost::system::error_code ec;
    const auto address = boost::asio::ip::make_address(std::string(text), ec);
    if (ec)
        return std::nullopt;
    if (address.is_v4())
        return boost::asio::ip::make_address_v6(boost::asio::ip::v4_mapped, address.to_v4()).to_bytes();
    return address.to_v6().to_bytes();
}

// The canonical text of an address, so that one client is one key however it is written.
std::string canonical(std::string_view text) {
    const auto bytes = addressBytes(text);
    // Text that does not parse is still returned, trimmed, as its own key instead of being
    // rejected.
    if (!bytes)
        return std::string(trimmed(text));
    // Mapped addresses are written back as dotted IPv4, so both spellings of one client give one
    // key.
    const boost::asio::ip::address_v6 address(*bytes);
    return address.is_v4_mapped()
               ? boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, address).to_string()
               : address.to_string();
}

} // namespace

TrustedProxies::TrustedProxies(std::string_view list) {
    while (!list.empty()) {
        const auto comma = list.find(',');
        const auto entry = trimmed(list.substr(0, comma));
        // Empty entries, such as from a trailing or doubled comma, are skipped instead of
        // rejected.
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
        if (entry.empty())
            continue;
        const auto range = parse(entry);
        if (!range)
            throw std::invalid_argument("expects addresses or CIDR ranges, not '" + std::string(entry) + "'");
        ranges_.push_back(*range);
    }
}

std::optional<TrustedProxies::Range> TrustedProxies::parse(std::string_view entry) {
    const auto slash = entry.find('/');
    const auto bytes = addressBytes(entry.substr(0, slash));
    if (!bytes)
        return std::nullopt;
    const bool v4 = boost::asio::ip::address_v6(*bytes).is_v4_mapped();
    // Without a slash the entry is one address, matched on all 128 bits.
    Range range{*bytes, 128};
    if (slash != std::string_view::npos) {
        const auto digits = entry.substr(slash + 1);
        int bits = -1;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), bits);
        // The whole suffix must be an integer, 0 to 32 for IPv4 or 0 to 128 for IPv6. "/33" on
        // IPv4, "/8x" and "/-1" all fail.
        if (ec != std::errc() || end != digits.data() + digits.size() || bits < 0 || bits > (v4 ? 32 : 128))
            return std::nullopt;
        range.prefixBits = v4 ? 96 + bits : bits;
    }
    return range;
}

bool TrustedProxies::contains(std::string_view address) const {
    const auto bytes = addressBytes(address);
    if (!bytes)
        return false;
    for (const auto& range : ranges_) {
        bool inside = true;
        // Bits are compared from the most significant down. An IPv6 /0 matches any parseable
        // address, and an IPv4 /0 any IPv4 address.
        for (int bit = 0; bit < range.prefixBits && inside; ++bit) {
            const unsigned char mask = static_cast<unsigned char>(0x80 >> (bit % 8));
            inside = ((*bytes)[bit / 8] & mask) == (range.bytes[bit / 8] & mask);
        }
        if (inside)
            return true;
    }
    return false;
}

std::string clientAddress(const Request& request, const TrustedProxies& proxies) {
    // An untrusted peer's X-Forwarded-For is ignored entirely.
    if (!proxies.contains(request.peerAddress))
        return canonical(request.peerAddress);
    std::vector<std::string_view> hops;
    // Values from every matching header line are joined in order into one hop list.
    for (const auto& [name, value] : request.headers) {
        if (name != "x-forwarded-for")
            continue;
        std::string_view rest = value;
        while (!rest.empty()) {
            const auto comma = rest.find(',');
            if (const auto hop = trimmed(rest.substr(0, comma)); !hop.empty())
                hops.push_back(hop);
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        }
    }
    for (auto hop = hops.rbegin(); hop != hops.rend(); ++hop)
        if (!proxies.contains(*hop))
            return canonical(*hop);
    // Every hop is a proxy of ours: the farthest one is as near to the client as we know.
    return canonical(hops.empty() ? std::string_view(request.peerAddress) : hops.front());
}

} // namespace orvanel::server
