// Wallpapers at requested sizes, kept on disk so that each size is drawn once. The files together stay
// within a byte bound: beyond it the least recently served go first. Safe to use from any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace orvanel::server {

class SizedImageCache {
  public:
    // Creates the directory, drops files a crash left half written and counts what is there.
    SizedImageCache(std::filesystem::path directory, std::uintmax_t maxBytes);

    // The bytes kept under key, which now counts as just served. Keys are plain file names the caller
    // builds (no '/').
    std::optional<std::string> read(const std::string& key);
    // Keeps the bytes under key (written whole, then renamed into place) and trims the cache to its
    // bound. Throws std::runtime_error on I/O errors.
    void write(const std::string& key, std::string_view bytes);
    std::uintmax_t bytes() const;

  private:
    void trimLocked();

    std::filesystem::path directory_;
    std::uintmax_t maxBytes_;
    mutable std::mutex mutex_;
    std::uintmax_t bytes_ = 0;
};

} // namespace orvanel::server
