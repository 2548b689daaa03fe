#include "http/router.h"

#include <algorithm>

namespace orvanel::server {

bool Router::Route::matches(std::string_view path) const {
    if (!pattern.empty() && pattern.back() == '/')
        return path.size() > pattern.size() && path.substr(0, pattern.size()) == pattern;
    return path == pattern;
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

std::vector<RouteName> Router::routes() const {
    std::vector<RouteName> names;
    for (const auto& route : routes_)
        names.push_back({route.method, route.pattern});
    return names;
}

} // namespace orvanel::server
