#include "http/router.h"

#include <algorithm>
#include <optional>

namespace orvanel::server {

namespace {

// Matches the pattern's text against the start of path, a '*' standing for one non-empty segment.
// Returns how much of path the pattern covered, or none.
std::optional<std::size_t> matchedLength(std::string_view pattern, std::string_view path) {
    std::size_t at = 0;
    for (const char c : pattern) {
        if (c == '*') {
            const std::size_t end = std::min(path.find('/', at), path.size());
            if (end == at)
                return std::nullopt;
            at = end;
        } else if (at < path.size() && path[at] == c) {
            ++at;
        } else {
            return std::nullopt;
        }
    }
    return at;
}

} // namespace

bool Router::Route::matches(std::string_view path) const {
    const std::optional<std::size_t> length = matchedLength(pattern, path);
    if (!pattern.empty() && pattern.back() == '/')
        return length && path.size() > *length;
    return length == path.size();
}

void Router::add(std::string method, std::string pattern, Handler handler, std::size_t bodyLimit) {
    routes_.push_back({std::move(method), std::move(pattern), std::move(handler), bodyLimit});
}

Routed Router::dispatch(const Request& request) const {
    std::string allowed;
    std::string pattern;
    for (const auto& route : routes_) {
        if (!route.matches(request.path))
            continue;
        if (route.method == request.method)
            return {route.handler(request), route.pattern};
        allowed += (allowed.empty() ? "" : ", ") + route.method;
        pattern = route.pattern;
    }
    if (allowed.empty())
        return {Response::error(404, "Not found", "No such endpoint: " + request.path), "unmatched"};
    return {Response::error(405, "Method not allowed",
                            request.method + " is not allowed here; use " + allowed + ".")
                .withHeader("Allow", allowed),
            pattern};
}

std::size_t Router::bodyLimit(std::string_view path) const {
    std::size_t limit = limits::kMaxJsonBodyBytes;
    for (const auto& route : routes_)
        if (route.matches(path))
            limit = std::max(limit, route.bodyLimit);
    return limit;
}

} // namespace orvanel::server
