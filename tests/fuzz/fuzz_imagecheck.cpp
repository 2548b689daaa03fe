// The upload check (JPEG and PNG) and the metadata stripping after it: whatever the check accepts
// must still be accepted once stripped, as the same kind of picture.
#include "api/imagecheck.h"
#include "api/jpegmarkers.h"
#include "api/metadata.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvanel::server;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    splitJpeg(bytes);
    const auto check = checkImage(bytes);
    if (!check.accepted())
        return 0;
    const auto stripped = withoutPrivateMetadata(bytes);
    if (stripped.size() > bytes.size() + 64 || checkImage(stripped).extension != check.extension)
        std::abort();
    return 0;
}
