/*
 * Registers the image route and the operational routes. Images are served as files from
 * ImageFiles, with a tag built from the name and year-long immutable caching. /healthz probes the
 * store with a count query, and /metrics gathers queue, render and database pool figures into
 * gauges for metrics.exposition.
 */
#include "api/hosting.h"

#include "api/conditional.h"

namespace orvanel::server {
namespace {

constexpr std::string_view kImagesPrefix = "/images/";

Response image(const Request& request, const ImageFiles& images) {
    // Only names this store generates are looked up, so no request reaches another file.
    const std::string fileName = request.path.substr(kImagesPrefix.size());
    const auto opened = images.open(fileName);
    if (!opened)
        return Response::error(404, "Not found", "No such image.");
    // Stored images never change under their name, so the name is a strong validator.
    const std::string etag = "\"" + fileName + "\"";
    Response response;
    // A matching If-None-Match gives a 304 with no body, still with the validator and caching
    // headers.
    if (noneMatchHits(request, etag)) {
        response.status = 304;
    } else {
        // The content type comes from the extension: .png, otherwise JPEG.
        response.contentType = fileName.ends_with(".png") ? "image/png" : "image/jpeg";
        response.bodyFile = opened->file;
    }
    return response.withHeader("ETag", etag)
        .withHeader("Last-Modified", httpDate(opened->modified))
        .withHeader("Cache-Control", "public, max-age=31536000, immutable");
}

} // namespace

void addImageRoutes(Router& router, const ImageFiles& images) {
    router.add("GET", std::string(kImagesPrefix), [&images](const Request& r) { return image(r, images); });
}

void addOperationsRoutes(Router& router, Store& store, const Metrics& metrics, const GenerationQueue& queue) {
    router.add("GET", "/healthz", [&store](const Request&) {
        try {
            // The count is discarded; the call only checks that the store answers.
            store.queuedCount();
            return Response::json(200, R"({"status":"ok"})");
        } catch (const std::exception& error) {
            return Response::error(503, "Unavailable",
                                   std::string("The store does not answer: ") + error.what());
        }
    });
    router.add("GET", "/metrics", [&store, &metrics, &queue](const Request&) {
        const auto renders = queue.renderStats();
        // Queue length is read from the store, while the render figures come from this server's
        // queue.
        std::vector<Metrics::Gauge> gauges = {
            {"orvanel_generation_queue_length", "Generation jobs waiting.", "gauge",
             static_cast<double>(store.queuedCount())},
            {"orvanel_render_seconds_sum", "Time spent drawing wallpapers.", "counter", renders.totalSeconds},
            {"orvanel_render_seconds_count", "Wallpapers drawn.", "counter",
             static_cast<double>(renders.count)},
            {"orvanel_jobs_completed_total", "Generation jobs this server took to success.", "counter",
             static_cast<double>(renders.jobsCompleted)},
            {"orvanel_generation_jobs_in_hand", "Generation jobs this server is drawing now.", "gauge",
             static_cast<double>(renders.jobsInHand)},
        };
        // Pool gauges are added only when the store reports pool stats.
        if (const auto pool = store.poolStats()) {
            gauges.push_back({"orvanel_database_connections", "Database connections open.", "gauge",
                              static_cast<double>(pool->size)});
            gauges.push_back({"orvanel_database_connections_in_use", "Database connections lent out.",
                              "gauge", static_cast<double>(pool->inUse)});
            gauges.push_back({"orvanel_database_pool_waits_total",
                              "Times a request waited for a free database connection.", "counter",
                              static_cast<double>(pool->waits)});
        }
        auto response = Response::text(200, metrics.exposition(gauges));
        // The content type of the text exposition format, version 0.0.4, which Prometheus scrapers
        // expect.
        response.contentType = "text/plain; version=0.0.4; charset=utf-8";
        return response;
    });
}

} // namespace orvanel::server
