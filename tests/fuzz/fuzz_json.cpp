// The JSON request bodies: the one string member that create-images and upvote read.
#include "api/jsonbody.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    for (const char* member : {"prompt", "url"}) {
        const auto value = orvanel::server::stringMember(body, member);
        if (const auto* error = std::get_if<orvanel::server::Response>(&value); error && error->status != 400)
            std::abort();
    }
    return 0;
}
