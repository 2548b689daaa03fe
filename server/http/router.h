// Maps method and path to a handler. Paths match exactly, or by prefix for routes that end in '/'; a
// '*' in a pattern stands for one path segment. The first route added that matches wins.
#pragma once

#include "http/limits.h"
#include "http/message.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace orvanel::server {

using Handler = std::function<Response(const Request&)>;

struct Routed {
    Response response;
    std::string route; // the matched route's pattern, or "unmatched"; a bounded label for metrics
};

class Router {
  public:
    // bodyLimit: the largest request body this route reads.
    void add(std::string method, std::string pattern, Handler handler,
             std::size_t bodyLimit = limits::kMaxJsonBodyBytes);
    // 404 for an unknown path, 405 with Allow for a known path and another method.
    Routed dispatch(const Request& request) const;
    // The largest body limit of the routes the path matches, at least the JSON body limit.
    std::size_t bodyLimit(std::string_view path) const;

  private:
    struct Route {
        std::string method;
        std::string pattern;
        Handler handler;
        std::size_t bodyLimit;
        bool matches(std::string_view path) const;
    };
    std::vector<Route> routes_;
};

} // namespace orvanel::server
