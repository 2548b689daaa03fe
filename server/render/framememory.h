// Memory for frame-sized buffers: the float frame a style paints into and the 8-bit image. Fresh pages
// from the system cost a page fault and a cleared page every 4 KiB, which at 4K is more CPU than the
// finishing pass, so a released block is kept for the next render of that size instead (up to
// kKeptFrameBytes in all; blocks that do not fit, an 8K frame, go back to the system).
#pragma once

#include <cstddef>

namespace orvanel::render {

inline constexpr std::size_t kKeptFrameBytes = std::size_t(256) << 20;

struct FrameBlock {
    void* data = nullptr;
    std::size_t bytes = 0;
    bool zeroed = false; // fresh from the system; a kept block holds what the last render left
};

// A block of at least `bytes`. Throws std::bad_alloc.
FrameBlock takeFrameBlock(std::size_t bytes);
// Gives a block back for the next render, or to the system.
void keepFrameBlock(FrameBlock block);

// An array of count T in a frame block; T must be trivially copyable (its bytes are left as they are).
template <typename T> class FrameArray {
  public:
    explicit FrameArray(std::size_t count) : block_(takeFrameBlock(count * sizeof(T))), count_(count) {}
    ~FrameArray() { keepFrameBlock(block_); }
    FrameArray(const FrameArray&) = delete;
    FrameArray& operator=(const FrameArray&) = delete;

    T* data() { return static_cast<T*>(block_.data); }
    const T* data() const { return static_cast<const T*>(block_.data); }
    std::size_t size() const { return count_; }
    T& operator[](std::size_t i) { return data()[i]; }
    const T& operator[](std::size_t i) const { return data()[i]; }
    // Whether every element is still zero bytes.
    bool zeroed() const { return block_.zeroed; }

  private:
    FrameBlock block_;
    std::size_t count_;
};

} // namespace orvanel::render
