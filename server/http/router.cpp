#include "http/router.h"

#include <algorithm>

namespace orvanel::server {

bool Router::Route::matches(std::string_view path) const {
    if (!pattern.empty() && pattern.back() == '/')
        return path.size() > pattern.size() && path.substr(0, pattern.size()) == pattern;
    return path == pattern;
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
        if (route.method == method)
            return {&route, {}};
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
    for (const auto& route : routes_)
        if (route.matches(path))
            limit = std::max(limit, route.bodyLimit);
    return limit;
}

} // namespace orvanel::server
