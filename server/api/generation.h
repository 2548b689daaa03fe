// POST /api/create-images and GET /api/create-images-status.
#pragma once

#include "api/feed.h"
#include "http/router.h"
#include "jobs/queue.h"

#include <string>

namespace orvanel::server {

void addGenerationRoutes(Router& router, GenerationQueue& queue, const std::string& publicUrl,
                         ClientPolicy clients);

} // namespace orvanel::server
