// Taking in an uploaded picture: checked (bounded decode), stripped of private metadata, stored
// under a new name and published, or the answer that says why not. A picture already stored (the
// same bytes once stripped) is the wallpaper it was.
#pragma once

#include "http/message.h"
#include "store/imagefiles.h"
#include "store/store.h"

#include <cstdint>
#include <string_view>
#include <variant>

namespace orvanel::server {

// The published wallpaper, or the refusal: 415 not a picture, 413 too many pixels, 422 too costly
// to decode, 507 when it cannot be stored (nothing is left behind then).
std::variant<Wallpaper, Response> publishUpload(Store& store, ImageFiles& images, std::string_view image,
                                                std::int64_t nowMs);

} // namespace orvanel::server
