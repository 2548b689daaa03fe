/*
 * Reads sixteen bytes from a per-thread random_device, keeping the low byte of each draw, and
 * hex-encodes them.
 */
#include "randomid.h"

#include "text.h"

#include <random>

namespace orvanel::server {

std::string randomHexId() {
    thread_local std::random_device device;
    unsigned char bytes[16];
    for (auto& byte : bytes)
        byte = static_cast<unsigned char>(device());
    return toHex(bytes, sizeof bytes);
}

} // namespace orvanel::server
