/*
 * Publishes an upload in a fixed order: check the image, strip private metadata, save the file,
 * then add the store row. Each failure becomes the refusal Response instead of a wallpaper. When
 * adding the row throws, or the store already holds the picture, the file just saved is removed,
 * so no unreferenced copy stays behind.
 */
#include "api/uploads.h"

#include "api/imagecheck.h"
#include "api/metadata.h"

#include <iostream>

namespace orvanel::server {
namespace {

// The cause goes only to stderr; the client gets a fixed 507 message that does not reveal it.
Response cannotStore(const std::exception& error) {
    std::cerr << "store upload: " << error.what() << std::endl;
    return Response::error(507, "Insufficient storage", "The picture could not be stored; try again later.");
}

} // namespace

std::variant<Wallpaper, Response> publishUpload(Store& store, ImageFiles& images, std::string_view image,
                                                std::int64_t nowMs) {
    const auto check = checkImage(image);
    // tooLarge takes precedence over tooComplex, and neither flag gives 415. For example, a check
    // with both flags set answers 413.
    if (!check.accepted())
        return Response::error(check.tooLarge     ? 413
                               : check.tooComplex ? 422
                                                  : 415,
                               "Not accepted", check.problem);
    const auto stripped = withoutPrivateMetadata(image);
    std::string fileName;
    try {
        fileName = images.save(stripped, check.extension);
    } catch (const std::exception& error) {
        return cannotStore(error);
    }
    try {
        // The hash is taken from the stripped bytes, the same bytes that were saved.
        const auto [wallpaper, created] = store.addWallpaper(
            NewWallpaper{fileName, contentHash(stripped), "Upload", nowMs, std::nullopt, true, 0});
        // When no row was created, the store returned the existing wallpaper, so the file just
        // saved is a duplicate.
        if (!created)
            images.remove(fileName); // the same picture is stored already
        return wallpaper;
    } catch (const std::exception& error) {
        images.remove(fileName);
        return cannotStore(error);
    }
}

} // namespace orvanel::server
