// GET /api/openapi.json: the API document (docs/api/openapi.json), compiled in at build time.
#pragma once

#include "http/router.h"

#include <string_view>

namespace orvanel::server {

extern const std::string_view kApiDocument;

void addApiDocumentRoute(Router& router);

} // namespace orvanel::server
