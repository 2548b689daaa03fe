// Who the client is behind trusted proxies, and how often one client may start work.
#include "api/clientaddress.h"
#include "api/fairuse.h"

#include <gtest/gtest.h>

namespace orvanel::server {
namespace {

// Each string becomes its own X-Forwarded-For line, in order, as successive proxies append them.
// Header names are stored in lower case.
Request from(std::string peer, std::vector<std::string> forwardedLines) {
    Request request;
    request.peerAddress = std::move(peer);
    request.headers.emplace_back("host", "example.org");
    for (auto& line : forwardedLines)
        request.headers.emplace_back("x-forwarded-for", std::move(line));
    return request;
}

TEST(ClientAddress, WalksForwardedForFromTheRightSkippingTrustedProxies) {
    // The list is comma-separated and mixes single addresses with IPv4 and IPv6 ranges.
    const TrustedProxies proxies("127.0.0.1, 10.0.0.0/8, 2001:db8:1::/48");
    const struct {
        const char* what;
        Request request;
        std::string client;
    } cases[] = {
        {"untrusted peer: its header is ignored", from("198.51.100.7", {"203.0.113.1"}), "198.51.100.7"},
        {"trusted peer, no header", from("127.0.0.1", {}), "127.0.0.1"},
        {"one hop", from("127.0.0.1", {"203.0.113.1"}), "203.0.113.1"},
        {"forged value left of the real one", from("127.0.0.1", {"1.2.3.4, 203.0.113.2"}), "203.0.113.2"},
        {"forged first line, proxy appended a line", from("127.0.0.1", {"1.2.3.4", "203.0.113.3"}),
         "203.0.113.3"},
        {"inner proxies skipped across lines",
         from("10.1.1.1", {"9.9.9.9, 203.0.113.4", "10.2.2.2, 10.3.3.3"}), "203.0.113.4"},
        {"IPv6 client behind an IPv6 proxy range",
         from("2001:db8:1::5", {"2001:DB8:FFFF::1, 2001:db8:1:0::9"}), "2001:db8:ffff::1"},
        {"IPv4-mapped peer address of a trusted proxy", from("::ffff:127.0.0.1", {"203.0.113.5"}),
         "203.0.113.5"},
        {"client written with a port", from("127.0.0.1", {"203.0.113.6:5123"}), "203.0.113.6"},
        {"bracketed IPv6 with a port", from("127.0.0.1", {"[2001:db8:2::7]:443"}), "2001:db8:2::7"},
        {"garbage nearest the proxy is the client's own word, counted as one client",
         from("127.0.0.1", {"203.0.113.1, not-an-address"}), "not-an-address"},
        {"every hop trusted: the farthest", from("127.0.0.1", {"10.0.0.1, 10.0.0.2"}), "10.0.0.1"},
        {"empty elements ignored", from("127.0.0.1", {" , 203.0.113.8 ,, "}), "203.0.113.8"},
    };
    // Each case's description is printed when its address differs.
    for (const auto& c : cases)
        EXPECT_EQ(clientAddress(c.request, proxies), c.client) << c.what;

    // A default-constructed TrustedProxies trusts no peer, so the header is ignored and the peer's
    // own address is returned.
    EXPECT_EQ(clientAddress(from("127.0.0.1", {"203.0.113.1"}), TrustedProxies()), "127.0.0.1")
        << "no trusted proxy: the peer";
}

TEST(ClientAddress, RangesMatchByTheirPrefixAndBadEntriesAreRefused) {
    const TrustedProxies proxies("192.168.4.0/22, ::1, fd00::/8");
    for (const char* inside : {"192.168.4.0", "192.168.7.255", "::1", "fd12:3456::1", "::ffff:192.168.5.5"})
        EXPECT_TRUE(proxies.contains(inside)) << inside;
    for (const char* outside : {"192.168.8.0", "192.168.3.255", "::2", "fe00::1", "", "x"})
        EXPECT_FALSE(proxies.contains(outside)) << outside;
    // A prefix longer than the address, a host name, and a non-numeric or empty prefix length all
    // throw invalid_argument at construction.
    for (const char* bad : {"10.0.0.0/33", "::/129", "example.org", "10.0.0.1/x", "10.0.0.0/"})
        EXPECT_THROW(TrustedProxies{bad}, std::invalid_argument) << bad;
}

TEST(ClientRateLimit, ABucketPerClientRefillsWithTime) {
    std::int64_t now = 0;
    // The clock is in milliseconds, so 20000 below is 20 s.
    ClientRateLimit limit(3, [&] { return now; }); // 3 a minute: a token every 20 s, burst 3
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(limit.take("a"), std::nullopt) << i;
    // take gives nullopt when a token is granted, and otherwise the milliseconds until the next
    // token.
    EXPECT_EQ(limit.take("a"), 20000); // empty: the next token in 20 s
    EXPECT_EQ(limit.take("b"), std::nullopt) << "another client has its own bucket";
    now = 15000;
    // 15 s after the bucket emptied, 20000 − 15000 = 5000 ms remain.
    EXPECT_EQ(limit.take("a"), 5000);
    now = 20000;
    // At 20 s one token has arrived; taking it empties the bucket again, with the next token 20 s
    // away.
    EXPECT_EQ(limit.take("a"), std::nullopt);
    EXPECT_EQ(limit.take("a"), 20000);
    now = 10 * 60000; // a long pause fills the bucket, and no more than full
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(limit.take("a"), std::nullopt) << i;
    // A fourth take has a value, meaning a wait, so the long pause refilled no more than 3.
    EXPECT_TRUE(limit.take("a"));

    // A rate of 0 means no limit.
    ClientRateLimit unlimited(0, [&] { return now; });
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(unlimited.take("a"), std::nullopt);
}

} // namespace
} // namespace orvanel::server
