// Uploaded pictures lose the metadata that can say who took them, where and with what (EXIF with
// its GPS position, XMP, comments, PNG text chunks) before they are hashed and stored. Only whole
// segments and chunks are dropped: the coded pixels stay byte for byte as sent.
//
// Kept: what changes how the picture looks - the JFIF header, the ICC colour profile, Adobe's colour
// transform flag, every PNG chunk but text, time and EXIF - and the EXIF orientation, which is
// written back as an EXIF block holding that one tag, so viewers still turn the picture upright.
#pragma once

#include <string>
#include <string_view>

namespace orvanel::server {

// The JPEG or PNG (already checked by checkImage) without its private metadata; anything after
// the image's end marker is dropped as well.
std::string withoutPrivateMetadata(std::string_view image);

} // namespace orvanel::server
