/*
 * Fills an empty feed with generated wallpapers at start-up. seedFeed returns 0 at once when count
 * is not positive or something is already published. Otherwise each worker thread claims indices
 * from a shared atomic counter and calls seededWallpaper. That function draws the design, the age
 * and the vote count from a generator seeded by the index alone, so an index gives the same
 * wallpaper whichever thread draws it. A wallpaper the store declines has its saved file removed,
 * and a failure is logged and its index skipped.
 */
#include "jobs/seeding.h"

#include "jobs/prompt.h"

#include <algorithm>
#include <atomic>
#include <iostream>
#include <random>
#include <thread>
#include <vector>

namespace orvanel::server {
namespace {

constexpr std::int64_t kHourMs = 3600 * 1000;
// Seeded wallpapers are spread over this many hours before start-up.
constexpr std::int64_t kSeedSpanHours = 30 * 24;
constexpr std::int64_t kMaxSeedVotes = 250;

NewWallpaper seededWallpaper(Renderer& renderer, ImageFiles& images, int index, std::int64_t nowMs) {
    std::mt19937_64 random(0x5eedf00dULL + static_cast<std::uint64_t>(index));
    const Design design = designFromPrompt("", random());
    const auto jpeg = renderer.render(design.style, design.color, design.element, design.seed,
                                      kWallpaperWidth, kWallpaperHeight);
    const std::string_view bytes(reinterpret_cast<const char*>(jpeg.data()), jpeg.size());
    // The age runs from 0 up to kSeedSpanHours hours (30 days), so each seeded wallpaper is dated
    // somewhere within the 30 days before nowMs.
    const auto ageMs =
        static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(kSeedSpanHours * kHourMs));
    // The + 1 makes kMaxSeedVotes itself reachable, so votes fall in 0 to 250 inclusive.
    const auto votes = static_cast<std::int64_t>(random() % (kMaxSeedVotes + 1));
    return NewWallpaper{images.save(bytes, "jpg"),
                        contentHash(bytes),
                        designName(design),
                        nowMs - ageMs,
                        design,
                        true,
                        votes};
}

} // namespace

int seedFeed(Store& store, ImageFiles& images, Renderer& renderer, int count, int threads,
             std::int64_t nowMs) {
    if (count <= 0 || store.publishedCount() > 0)
        return 0;
    std::atomic<int> next{0};
    std::atomic<int> added{0};
    auto drawSome = [&] {
        // next++ hands each index to exactly one thread; a thread stops as soon as the index it
        // claims reaches count.
        for (int index = next++; index < count; index = next++) {
            try {
                const auto wallpaper = seededWallpaper(renderer, images, index, nowMs);
                // When the pair's second member is false the store added no row, so the file just
                // saved is removed rather than left unnamed.
                if (store.addWallpaper(wallpaper).second)
                    ++added;
                else
                    images.remove(wallpaper.fileName);
            } catch (const std::exception& error) {
                std::cerr << "seed wallpaper " << index << ": " << error.what() << std::endl;
            }
        }
    };
    std::vector<std::jthread> pool;
    for (int i = 0; i < std::max(1, threads); ++i)
        pool.emplace_back(drawSome);
    pool.clear(); // joins
    return added;
}

} // namespace orvanel::server
