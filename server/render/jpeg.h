// A baseline JPEG encoder that takes rows in order as they become ready, so encoding can start before
// the last row is drawn.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace orvanel::render {

class RowEncoder {
  public:
    // 8-bit RGB rows of the given width; 4:4:4 chroma when fullChroma, 4:2:0 otherwise. Throws
    // std::runtime_error when the encoder fails.
    RowEncoder(int width, int height, int quality, bool fullChroma);
    ~RowEncoder();
    RowEncoder(const RowEncoder&) = delete;
    RowEncoder& operator=(const RowEncoder&) = delete;

    // The next `count` rows, packed. Throws std::runtime_error when the encoder fails.
    void write(const std::uint8_t* rows, int count);
    // The whole file, once every row has been written. Throws std::runtime_error when the encoder fails.
    std::vector<std::uint8_t> finish();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace orvanel::render
