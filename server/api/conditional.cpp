/*
 * Answers content negotiation and conditional-request checks from request headers. Both header
 * checks first flatten every line of a header into one trimmed comma list, so values split over
 * repeated lines count the same as one line. Dates are produced in the fixed GMT form that HTTP
 * uses.
 */
#include "api/conditional.h"

#include "text.h"

#include <charconv>
#include <ctime>
#include <optional>
#include <vector>

namespace orvanel::server {
namespace {

// The comma-separated elements of every line of the header, trimmed, empty ones left out.
std::vector<std::string_view> listElements(const Request& request, std::string_view name) {
    std::vector<std::string_view> elements;
    for (const auto& [key, value] : request.headers) {
        if (key != name)
            continue;
        std::string_view rest = value;
        while (!rest.empty()) {
            const auto comma = rest.find(',');
            if (const auto element = trimmed(rest.substr(0, comma)); !element.empty())
                elements.push_back(element);
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        }
    }
    return elements;
}

// The q-value of a coding element such as "gzip;q=0.5" (1 when absent; 0 when malformed, as a
// client that cannot write one should not get a coding it may not read).
double qValue(std::string_view parameters) {
    while (!parameters.empty()) {
        const auto semicolon = parameters.find(';');
        const auto parameter = trimmed(parameters.substr(0, semicolon));
        parameters =
            semicolon == std::string_view::npos ? std::string_view() : parameters.substr(semicolon + 1);
        // Other parameters are skipped. The first q= decides, and later parameters are not read.
        if (parameter.size() < 2 || lowerCase(parameter.substr(0, 2)) != "q=")
            continue;
        const auto number = trimmed(parameter.substr(2));
        double q = 0;
        const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), q);
        // A q-value outside 0 to 1, or with trailing text such as "0.5x", counts as 0 and so
        // refuses the coding.
        return ec == std::errc() && end == number.data() + number.size() && q >= 0 && q <= 1 ? q : 0;
    }
    return 1;
}

std::string_view withoutWeakPrefix(std::string_view tag) {
    return tag.starts_with("W/") ? tag.substr(2) : tag;
}

} // namespace

bool acceptsGzip(const Request& request) {
    std::optional<double> gzip, any;
    for (const auto element : listElements(request, "accept-encoding")) {
        const auto semicolon = element.find(';');
        // Coding names compare case-insensitively, and x-gzip counts as gzip.
        const auto coding = lowerCase(trimmed(element.substr(0, semicolon)));
        const double q = semicolon == std::string_view::npos ? 1 : qValue(element.substr(semicolon + 1));
        // A later element for the same coding overwrites an earlier one, so "gzip;q=0, gzip"
        // accepts.
        if (coding == "gzip" || coding == "x-gzip")
            gzip = q;
        else if (coding == "*")
            any = q;
    }
    // With neither gzip nor "*" present the result is 0, a refusal. "*;q=1, gzip;q=0" also
    // refuses, because the named coding decides first.
    return gzip.value_or(any.value_or(0)) > 0;
}

bool noneMatchHits(const Request& request, std::string_view etag) {
    // W/ is stripped from both sides, so weakness on either side is ignored, and "*" matches any
    // tag.
    for (const auto element : listElements(request, "if-none-match"))
        if (element == "*" || withoutWeakPrefix(element) == withoutWeakPrefix(etag))
            return true;
    return false;
}

std::string httpDate(std::chrono::system_clock::time_point time) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm utc{};
    // The time is converted to UTC so the fixed GMT suffix is correct. The 40-byte buffer holds
    // the 29-character result.
    gmtime_r(&seconds, &utc);
    char text[40];
    const auto length = std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &utc);
    return std::string(text, length);
}

} // namespace orvanel::server
