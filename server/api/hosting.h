// GET /images/<name>, /healthz and /metrics.
#pragma once

#include "http/metrics.h"
#include "http/router.h"
#include "jobs/queue.h"
#include "store/imagefiles.h"
#include "store/store.h"

namespace orvanel::server {

// The image route reads its files through images.
void addImageRoutes(Router& router, const ImageFiles& images);
// The health and metrics routes read from store, metrics and queue.
void addOperationsRoutes(Router& router, Store& store, const Metrics& metrics, const GenerationQueue& queue);

} // namespace orvanel::server
