#include "framememory.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <new>
#include <sys/mman.h>

namespace orvanel::render {

namespace {

// Smaller blocks come from malloc, which keeps and reuses them itself.
constexpr std::size_t kMappedFrom = std::size_t(4) << 20;
// Mapped blocks are whole mebibytes, so frames of nearly the same size share blocks.
constexpr std::size_t kGranule = std::size_t(1) << 20;

struct Kept {
    std::mutex mutex;
    std::deque<FrameBlock> blocks; // most recently released first
    std::size_t bytes = 0;
};

Kept& kept() {
    static Kept instance;
    return instance;
}

// A kept block of exactly this size, if there is one.
bool takeKept(std::size_t bytes, FrameBlock& block) {
    Kept& k = kept();
    const std::lock_guard lock(k.mutex);
    const auto match =
        std::find_if(k.blocks.begin(), k.blocks.end(), [&](const FrameBlock& b) { return b.bytes == bytes; });
    if (match == k.blocks.end())
        return false;
    block = *match;
    block.zeroed = false;
    k.bytes -= block.bytes;
    k.blocks.erase(match);
    return true;
}

} // namespace

FrameBlock takeFrameBlock(std::size_t bytes) {
    if (bytes < kMappedFrom) {
        void* data = std::calloc(std::max<std::size_t>(bytes, 1), 1);
        if (!data)
            throw std::bad_alloc();
        return {data, bytes, true};
    }
    const std::size_t size = (bytes + kGranule - 1) / kGranule * kGranule;
    FrameBlock block;
    if (takeKept(size, block))
        return block;
    void* data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (data == MAP_FAILED)
        throw std::bad_alloc();
    return {data, size, true};
}

void keepFrameBlock(FrameBlock block) {
    if (block.bytes < kMappedFrom) {
        std::free(block.data);
        return;
    }
    if (block.bytes > kKeptFrameBytes) {
        munmap(block.data, block.bytes);
        return;
    }
    std::deque<FrameBlock> released; // unmapped outside the lock
    {
        Kept& k = kept();
        const std::lock_guard lock(k.mutex);
        k.blocks.push_front(block);
        k.bytes += block.bytes;
        while (k.bytes > kKeptFrameBytes) {
            released.push_back(k.blocks.back());
            k.bytes -= k.blocks.back().bytes;
            k.blocks.pop_back();
        }
    }
    for (const FrameBlock& gone : released)
        munmap(gone.data, gone.bytes);
}

} // namespace orvanel::render
