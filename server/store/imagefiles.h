// The image store: one file per wallpaper under a generated name, written whole before it is
// acknowledged. With shared images (several nodes on one database) the folder is only this node's
// cache: saving puts the bytes in the shared store as well, and a name missing here is fetched from
// there and kept.
#pragma once

#include "store/store.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orvanel::server {

class ImageFiles {
  public:
    // Creates the directory. `shared`, when given, must outlive this object.
    explicit ImageFiles(std::filesystem::path directory, SharedImages* shared = nullptr);

    // Writes the bytes under a new name "<32 hex digits>.<extension>" (temporary file, fsync, rename,
    // fsync of the directory) and returns the name. Throws std::runtime_error on I/O errors.
    std::string save(std::string_view bytes, const std::string& extension);
    // Removes this node's copy of a file whose bytes turned out to be stored under another name.
    void remove(const std::string& fileName);
    // The file's bytes, or none when the name is not one this store makes or no such image exists.
    std::optional<std::string> read(const std::string& fileName) const;

    static bool isStoredName(std::string_view fileName);
    const std::filesystem::path& directory() const { return directory_; }

  private:
    std::filesystem::path directory_;
    SharedImages* shared_;
};

// SHA-256 of the bytes as 64 lower-case hex digits.
std::string contentHash(std::string_view bytes);

} // namespace orvanel::server
