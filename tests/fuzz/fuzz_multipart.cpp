// multipart/form-data: the first line is the Content-Type value, the rest the body.
#include "api/multipart.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto newline = input.find('\n');
    const auto contentType = input.substr(0, newline);
    const auto body = newline == std::string_view::npos ? std::string_view() : input.substr(newline + 1);
    const auto boundary = orvanel::server::formBoundary(contentType);
    if (!boundary)
        return 0;
    const auto form = orvanel::server::parseFormData(body, *boundary);
    for (const auto& part : form.parts) {
        // Every part body lies inside the request body.
        if (part.body.data() < body.data() || part.body.data() + part.body.size() > body.data() + body.size())
            std::abort();
    }
    form.find("image");
    return 0;
}
