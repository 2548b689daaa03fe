// The request head and the router: bytes from the wire through the HTTP parser (with the server's
// head and body limits), into a Request, and through the real routes of a server on an in-memory
// database (generation jobs are queued, never drawn).
#include "api/clientaddress.h"
#include "api/fairuse.h"
#include "api/feed.h"
#include "api/generation.h"
#include "api/hosting.h"
#include "clock.h"
#include "http/limits.h"
#include "store/sqlite/sqlitestore.h"
#include "text.h"

#include <boost/beast/http.hpp>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

using namespace orvanel::server;
namespace http = boost::beast::http;

// render aborts, so any input that gets a job drawn rather than only queued is reported as a
// crash.
class NoRenderer final : public Renderer {
  public:
    std::vector<std::uint8_t> render(int, int, int, std::uint64_t, int, int) override { std::abort(); }
};

// The server's route wiring on an in-memory SQLite store. The static below builds it once per
// process and every input shares it, so state left by one input carries over to the next.
struct Routes {
    std::filesystem::path directory = std::filesystem::temp_directory_path() / "orvanel-fuzz-request";
    SqliteStore store{":memory:"};
    ImageFiles images{directory};
    NoRenderer renderer;
    GenerationQueue queue{store, images, renderer, 1, 100, nowMs};
    Metrics metrics;
    TrustedProxies proxies{"127.0.0.1, 10.0.0.0/8, ::1"};
    ClientRateLimit rate{30, nowMs};
    FeedService feed{store, images, FeedSettings{"http://localhost"}, ClientPolicy{proxies, rate}};
    Router router;
    Routes() {
        feed.addRoutes(router);
        addGenerationRoutes(router, queue, "http://localhost", ClientPolicy{proxies, rate});
        addImageRoutes(router, images);
        addOperationsRoutes(router, store, metrics, queue);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Routes routes;
    http::request_parser<http::string_body> parser;
    parser.header_limit(limits::kMaxHeadBytes);
    parser.body_limit(limits::kMaxJsonBodyBytes);
    // Eager parsing reads the body in the same put as the head.
    parser.eager(true);
    boost::beast::error_code ec;
    // Parse errors are not checked: a complete head is enough to build a request, and the body is
    // used only when the whole message parsed.
    parser.put(boost::asio::buffer(data, size), ec);
    if (!parser.is_header_done())
        return 0;
    const auto& head = parser.get();
    Request request;
    request.method = std::string(head.method_string());
    request.target = std::string(head.target());
    // The path drops the query, and query keeps everything after the first '?'; query stays unset
    // when there is none.
    request.path = request.target.substr(0, request.target.find('?'));
    if (const auto question = request.target.find('?'); question != std::string::npos)
        request.query = request.target.substr(question + 1);
    // Header names are stored lower-cased.
    for (const auto& field : head)
        request.headers.emplace_back(lowerCase(std::string(field.name_string())), std::string(field.value()));
    request.peerAddress = "127.0.0.1";
    // Called for the path only to run it; its value is not used.
    routes.router.bodyLimit(request.path);
    if (parser.is_done())
        request.body = head.body();
    const auto routed = routes.router.dispatch(request);
    // Each dispatched request must get a status from 200 to 599.
    if (routed.response.status < 200 || routed.response.status > 599)
        std::abort();
    return 0;
}
