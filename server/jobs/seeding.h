// Start-up content: an empty feed is filled with generated wallpapers of varied ages and vote counts.
#pragma once

#include "jobs/renderer.h"
#include "store/imagefiles.h"
#include "store/store.h"

#include <cstdint>

namespace orvanel::server {

// Draws `count` wallpapers on `threads` threads and publishes them, unless the feed already has
// wallpapers. Returns how many were added. The same count gives the same pictures on every machine.
int seedFeed(Store& store, ImageFiles& images, Renderer& renderer, int count, int threads,
             std::int64_t nowMs);

} // namespace orvanel::server
