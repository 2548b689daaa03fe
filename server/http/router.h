// Maps method and path to a handler. Paths match exactly, or by prefix for routes that end in '/'; a
// '*' in a pattern stands for one path segment, and the first route added that matches wins.
// Each route says where its handler runs: on the connection's I/O thread (only for answers that take
// microseconds, such as a body built once and cached) or on the worker pool (everything that may
// touch the disk, the database or decode an image).
#pragma once

#include "http/limits.h"
#include "http/message.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace orvanel::server {

using Handler = std::function<Response(const Request&)>;

// A route as registered: its method and its pattern (a prefix when it ends in '/').
struct RouteName {
    std::string method;
    std::string pattern;
};

struct Routed {
    Response response;
    std::string route; // the matched route's pattern, or "unmatched"; a bounded label for metrics
};

enum class Runs { onWorkerPool, inIoThread };

class Router {
  public:
    struct Route {
        std::string method;
        std::string pattern;
        Handler handler;
        std::size_t bodyLimit;
        Runs runs;
        bool matches(std::string_view path) const;
    };
    // The route for a request, or the refusal: 404 for an unknown path, 405 with Allow for a known
    // path and another method.
    struct Found {
        const Route* route = nullptr;
        Routed refusal;
    };

    // bodyLimit: the largest request body this route reads.
    void add(std::string method, std::string pattern, Handler handler,
             std::size_t bodyLimit = limits::kMaxJsonBodyBytes, Runs runs = Runs::onWorkerPool);
    Found find(const std::string& method, const std::string& path) const;
    // find() and the handler, on the calling thread.
    Routed dispatch(const Request& request) const;
    // The largest body limit of the routes the path matches, at least the JSON body limit.
    std::size_t bodyLimit(std::string_view path) const;
    // Every route in the order added.
    std::vector<RouteName> routes() const;

  private:
    std::vector<Route> routes_;
};

} // namespace orvanel::server
