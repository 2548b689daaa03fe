#include "api/apidocument.h"

#include <memory>

namespace orvanel::server {

void addApiDocumentRoute(Router& router) {
    static const auto document = std::make_shared<const std::string>(kApiDocument);
    router.add("GET", "/api/openapi.json", [](const Request&) {
        Response response = Response::json(200, {});
        response.body = document;
        return response.withHeader("Cache-Control", "no-cache");
    });
}

} // namespace orvanel::server
