// The image store: one file per wallpaper under a generated name, written whole before it is
// acknowledged.
#pragma once

#include "http/message.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace orvanel::server {

class ImageFiles {
  public:
    explicit ImageFiles(std::filesystem::path directory); // creates the directory

    // Writes the bytes under a new name "<32 hex digits>.<extension>" (temporary file, fsync, rename,
    // fsync of the directory) and returns the name. Throws std::runtime_error on I/O errors.
    std::string save(std::string_view bytes, const std::string& extension);
    // Removes the file if it is there; failures are logged, not thrown.
    void remove(const std::string& fileName);
    // The file's bytes, or none when the name is not one this store makes or no such file exists.
    std::optional<std::string> read(const std::string& fileName) const;

    struct Opened {
        std::shared_ptr<const BodyFile> file;
        std::chrono::system_clock::time_point modified;
    };
    // The file opened for sending, or none as read() would answer.
    std::optional<Opened> open(const std::string& fileName) const;

    // Deletes what a failed or interrupted save left: ".part" files, and stored images that no row
    // names, last written before `writtenBefore` (younger ones may be a save whose row is on its
    // way). Returns how many files went.
    int removeOrphans(const std::set<std::string>& referenced,
                      std::chrono::system_clock::time_point writtenBefore);

    static bool isStoredName(std::string_view fileName);
    const std::filesystem::path& directory() const { return directory_; }

  private:
    std::filesystem::path directory_;
};

// SHA-256 of the bytes as 64 lower-case hex digits.
std::string contentHash(std::string_view bytes);

} // namespace orvanel::server
