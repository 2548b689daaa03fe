// Accept-Encoding with q-values and If-None-Match lists.
#include "api/conditional.h"

#include <gtest/gtest.h>

namespace orvanel::server {
namespace {

// Builds a request with one header field per line, all under the same name, so a case can test a
// list split across several fields as well as a list inside one field.
Request with(const std::string& name, std::vector<std::string> lines) {
    Request request;
    for (auto& line : lines)
        request.headers.emplace_back(name, std::move(line));
    return request;
}

TEST(Conditional, GzipIsChosenByItsQValue) {
    // Each case gives the header lines and whether gzip should be chosen: a q of zero refuses gzip
    // even when it is named or matched by "*", names match without regard to case, "x-gzip" counts
    // as gzip, and a malformed q or a longer token does not.
    const struct {
        std::vector<std::string> lines;
        bool gzip;
    } cases[] = {
        {{}, false},
        {{"gzip"}, true},
        {{"gzip, deflate, br"}, true},
        {{"GZIP;Q=0.5"}, true},
        {{"gzip;q=0"}, false},
        {{"gzip; q=0.000"}, false},
        {{"deflate, gzip;q=0"}, false},
        {{"br", "gzip;q=0.1"}, true},
        {{"*"}, true},
        {{"*;q=0"}, false},
        {{"*, gzip;q=0"}, false},
        {{"gzip;q=0, *"}, false},
        {{"identity"}, false},
        {{"x-gzip"}, true},
        {{"gzip;q=abc"}, false},
        {{"gzipper"}, false},
    };
    for (const auto& c : cases) {
        std::string text;
        // Brackets each field so a failure shows where the fields split; for example {"br",
        // "gzip;q=0.1"} prints "[br][gzip;q=0.1]".
        for (const auto& line : c.lines)
            text += "[" + line + "]";
        EXPECT_EQ(acceptsGzip(with("accept-encoding", c.lines)), c.gzip) << text;
    }
}

// The stored tag matches in strong or weak form ("W/" prefix), anywhere in a list or across
// several fields, and "*" matches any tag; an unquoted or longer tag does not.
TEST(Conditional, IfNoneMatchIsAListComparedWeakly) {
    const std::string tag = "\"abc\"";
    const struct {
        std::vector<std::string> lines;
        bool hit;
    } cases[] = {
        {{}, false},
        {{"\"abc\""}, true},
        {{"W/\"abc\""}, true},
        {{"\"x\", \"abc\""}, true},
        {{"\"x\"", "\"y\",\"abc\""}, true},
        {{"*"}, true},
        {{"\"abcd\""}, false},
        {{"\"x\", \"y\""}, false},
        {{"abc"}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(noneMatchHits(with("if-none-match", c.lines), tag), c.hit)
            << (c.lines.empty() ? "" : c.lines[0]);
}

TEST(Conditional, HttpDatesAreInGmt) {
    // The time point is a count of seconds since the Unix epoch, and the expected text is in
    // fixed-width form with the zone always written as GMT.
    EXPECT_EQ(httpDate(std::chrono::system_clock::time_point(std::chrono::seconds(784111777))),
              "Sun, 06 Nov 1994 08:49:37 GMT");
}

} // namespace
} // namespace orvanel::server
