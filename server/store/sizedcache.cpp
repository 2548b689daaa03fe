/*
 * Keeps resized images as files in one directory and holds their total size within a byte bound by
 * deleting the least recently served. The bound is kept from three places: the constructor counts
 * what it finds and trims, write adds the new file's size and trims, and read only refreshes a
 * file's time. A file's modification time serves as its last-served stamp, and trimming deletes in
 * the order of those stamps. Files ending in the partial suffix are writes still in progress.
 * Trimming skips them, and the constructor deletes them.
 */
#include "store/sizedcache.h"

#include "randomid.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace orvanel::server {
namespace {

constexpr std::string_view kPartialSuffix = ".part";

bool isPartial(const std::filesystem::path& path) {
    return path.filename().string().ends_with(kPartialSuffix);
}

// The modification time is when a file was last served, from the fine clock rather than the kernel's
// coarse file-time tick, so that files served one after the other keep their order.
void markServed(const std::filesystem::path& path) {
    // A failure here only leaves the file's old time, which makes it an earlier candidate for
    // trimming.
    std::error_code ignored; // trimmed meanwhile: the bytes in hand are still right
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now(), ignored);
}

} // namespace

SizedImageCache::SizedImageCache(std::filesystem::path directory, std::uintmax_t maxBytes)
    : directory_(std::move(directory)), maxBytes_(maxBytes) {
    // Nothing else holds the object yet, so the scan runs without the lock. The lock is taken only
    // because trimLocked expects it.
    std::filesystem::create_directories(directory_);
    for (const auto& entry : std::filesystem::directory_iterator(directory_)) {
        if (!entry.is_regular_file())
            continue;
        if (isPartial(entry.path()))
            std::filesystem::remove(entry.path());
        else
            bytes_ += entry.file_size();
    }
    std::lock_guard lock(mutex_);
    trimLocked();
}

std::optional<std::string> SizedImageCache::read(const std::string& key) {
    const auto path = directory_ / key;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    // Reads to end of file, so the whole stored image comes back as one string.
    std::string bytes(std::istreambuf_iterator<char>(file), {});
    markServed(path);
    return bytes;
}

void SizedImageCache::write(const std::string& key, std::string_view bytes) {
    // A name of its own per writer: two requests for the same new size may both draw it.
    const auto partial = directory_ / (key + "." + randomHexId() + std::string(kPartialSuffix));
    {
        // close sets failbit if flushing fails, so the check after it catches failures from both
        // the write and the close.
        std::ofstream file(partial, std::ios::binary | std::ios::trunc);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        file.close();
        if (!file) {
            std::error_code ignored;
            std::filesystem::remove(partial, ignored);
            throw std::runtime_error("cannot write " + partial.string());
        }
    }
    // The slow write to the partial file happens outside the lock. Only the rename and the size
    // accounting are serialized.
    std::lock_guard lock(mutex_);
    std::error_code missing;
    // The size of any file already stored under key is taken before the rename overwrites it, so
    // that its bytes can be subtracted.
    const std::uintmax_t replaced = std::filesystem::file_size(directory_ / key, missing);
    std::filesystem::rename(partial, directory_ / key);
    markServed(directory_ / key);
    // The counter is unsigned, so the arithmetic wraps but still comes out right. Replacing a
    // 300-byte file with 200 bytes adds 200 - 300, which wraps, and the sum ends 100 lower.
    bytes_ += bytes.size() - (missing ? 0 : replaced);
    trimLocked();
}

std::uintmax_t SizedImageCache::bytes() const {
    std::lock_guard lock(mutex_);
    return bytes_;
}

// The caller must hold mutex_. The total is counted again from the directory, not taken from
// bytes_, so bytes_ matches the disk again afterwards.
void SizedImageCache::trimLocked() {
    if (bytes_ <= maxBytes_)
        return;
    struct Kept {
        std::filesystem::path path;
        std::filesystem::file_time_type servedAt;
        std::uintmax_t size;
    };
    std::vector<Kept> kept;
    std::uintmax_t total = 0;
    for (const auto& entry : std::filesystem::directory_iterator(directory_)) {
        std::error_code gone;
        // Partial files belong to writers still in progress. They are neither counted nor deleted.
        if (!entry.is_regular_file(gone) || isPartial(entry.path()))
            continue;
        const auto size = entry.file_size(gone);
        const auto servedAt = entry.last_write_time(gone);
        if (gone)
            continue;
        kept.push_back({entry.path(), servedAt, size});
        total += size;
    }
    // Sorted with the oldest served time first. With a bound of 1000 and files of 600, 500 and 400
    // bytes in that age order, only the 600-byte file goes, and 900 remains.
    std::sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) { return a.servedAt < b.servedAt; });
    for (const Kept& oldest : kept) {
        if (total <= maxBytes_)
            break;
        std::error_code ignored;
        // A file that cannot be removed stays in the total, and the loop moves on to the next
        // oldest.
        if (std::filesystem::remove(oldest.path, ignored))
            total -= oldest.size;
    }
    bytes_ = total;
}

} // namespace orvanel::server
