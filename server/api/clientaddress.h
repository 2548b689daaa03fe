// Who a request comes from: the peer, or, behind trusted proxies, the nearest address in
// X-Forwarded-For that no trusted proxy owns. Votes and fair-use limits are counted per client.
#pragma once

#include "http/message.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvanel::server {

class TrustedProxies {
  public:
    TrustedProxies() = default;
    // A comma-separated list of addresses and CIDR ranges, IPv4 or IPv6 ("10.0.0.0/8, ::1").
    // Throws std::invalid_argument naming an entry that is neither.
    explicit TrustedProxies(std::string_view list);

    bool empty() const { return ranges_.empty(); }
    bool contains(std::string_view address) const;

  private:
    struct Range {
        std::array<unsigned char, 16> bytes{}; // IPv4 as IPv4-mapped IPv6
        int prefixBits = 128;
    };
    static std::optional<Range> parse(std::string_view entry);
    std::vector<Range> ranges_;
};

// The client's address: the peer unless it is a trusted proxy; then the X-Forwarded-For values of
// every header line, read from the right (each proxy appends the address it saw), skipping trusted
// proxies; the first other value is the client. Values to its left are the client's own word.
std::string clientAddress(const Request& request, const TrustedProxies& proxies);

} // namespace orvanel::server
