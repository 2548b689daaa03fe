// The image store: one file per wallpaper under a generated name, written whole before it is
// acknowledged.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orvanel::server {

class ImageFiles {
  public:
    explicit ImageFiles(std::filesystem::path directory); // creates the directory

    // Writes the bytes under a new name "<32 hex digits>.<extension>" (temporary file, fsync, rename,
    // fsync of the directory) and returns the name. Throws std::runtime_error on I/O errors.
    std::string save(std::string_view bytes, const std::string& extension);
    void remove(const std::string& fileName);
    // The file's bytes, or none when the name is not one this store makes or no such file exists.
    std::optional<std::string> read(const std::string& fileName) const;

    static bool isStoredName(std::string_view fileName);
    const std::filesystem::path& directory() const { return directory_; }

  private:
    std::filesystem::path directory_;
};

// SHA-256 of the bytes as 64 lower-case hex digits.
std::string contentHash(std::string_view bytes);

} // namespace orvanel::server
