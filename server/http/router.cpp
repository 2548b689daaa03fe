/*
 * Keeps routes in a vector in the order added. matchedLength walks a pattern one character at a
 * time, and Route::matches chooses between an exact and a prefix match. find turns a failed lookup
 * into a 404 or 405 answer. dispatch and bodyLimit use the same matching.
 */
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
            // An empty segment fails the '*': on "/images//", the '/' sits right at position 8.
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
    // A trailing '/' makes a prefix that needs at least one byte after it: "/static/" matches
    // "/static/x" but not "/static/" itself.
    if (!pattern.empty() && pattern.back() == '/')
        return length && path.size() > *length;
    // When the pattern does not match, the optional is empty and never equals a size.
    return length == path.size();
}

void Router::add(std::string method, std::string pattern, Handler handler, std::size_t bodyLimit, Runs runs) {
    routes_.push_back({std::move(method), std::move(pattern), std::move(handler), bodyLimit, runs});
}

Router::Found Router::find(const std::string& method, const std::string& path) const {
    std::string allowed;
    std::string pattern;
    for (const auto& route : routes_) {
        if (!route.matches(path))
            continue;
        // The first route, in the order added, that matches both path and method wins.
        if (route.method == method)
            return {&route, {}};
        // Collects the method of every matching route for the Allow header. The last matching
        // route's pattern becomes the 405's metrics label.
        allowed += (allowed.empty() ? "" : ", ") + route.method;
        pattern = route.pattern;
    }
    if (allowed.empty())
        return {nullptr, {Response::error(404, "Not found", "No such endpoint: " + path), "unmatched"}};
    return {nullptr,
            {Response::error(405, "Method not allowed", method + " is not allowed here; use " + allowed + ".")
                 .withHeader("Allow", allowed),
             pattern}};
}

Routed Router::dispatch(const Request& request) const {
    auto found = find(request.method, request.path);
    if (!found.route)
        return std::move(found.refusal);
    return {found.route->handler(request), found.route->pattern};
}

std::size_t Router::bodyLimit(std::string_view path) const {
    std::size_t limit = limits::kMaxJsonBodyBytes;
    // Every route matching the path counts, whatever its method, because the caller knows only the
    // path at this point.
    for (const auto& route : routes_)
        if (route.matches(path))
            limit = std::max(limit, route.bodyLimit);
    return limit;
}

std::vector<RouteName> Router::routes() const {
    std::vector<RouteName> names;
    for (const auto& route : routes_)
        names.push_back({route.method, route.pattern});
    return names;
}

} // namespace orvanel::server
