#include "randomid.h"

#include <random>

namespace orvanel::server {

std::string randomHexId() {
    thread_local std::random_device device;
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string id;
    for (int word = 0; word < 4; ++word) {
        auto bits = device();
        for (int nibble = 0; nibble < 8; ++nibble, bits >>= 4)
            id += kDigits[bits & 15];
    }
    return id;
}

} // namespace orvanel::server
