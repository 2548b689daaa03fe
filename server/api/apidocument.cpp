#include "api/apidocument.h"

#include <memory>

namespace orvanel::server {

void addApiDocumentRoute(Router& router) {
    static const auto document = std::make_shared<const std::string>(kApiDocument);
    // Built once, so it is answered on the I/O thread.
    router.add(
        "GET", "/api/openapi.json",
        [](const Request&) {
            Response response = Response::json(200, {});
            response.body = document;
            return response.withHeader("Cache-Control", "no-cache");
        },
        limits::kMaxJsonBodyBytes, Runs::inIoThread);
}

} // namespace orvanel::server
