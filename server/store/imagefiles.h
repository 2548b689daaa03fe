// The image store: one file per wallpaper under a generated name, written whole before it is
// acknowledged. With shared images (several nodes on one database) the folder is only this node's
// cache: saving puts the bytes in the shared store as well, and a name missing here is fetched from
// there and kept.
#pragma once

#include "http/message.h"
#include "store/store.h"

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
    // Creates the directory. `shared`, when given, must outlive this object.
    explicit ImageFiles(std::filesystem::path directory, SharedImages* shared = nullptr);

    // Writes the bytes under a new name "<32 hex digits>.<extension>" (temporary file, fsync, rename,
    // fsync of the directory) and returns the name. Throws std::runtime_error on I/O errors.
    std::string save(std::string_view bytes, const std::string& extension);
    // Removes this node's copy of a file (its bytes turned out to be stored under another name, or
    // its wallpaper was deleted); failures are logged, not thrown.
    void remove(const std::string& fileName);
    // The file's bytes, or none when the name is not one this store makes or no such image exists.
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
    SharedImages* shared_;
};

// SHA-256 of the bytes as 64 lower-case hex digits.
std::string contentHash(std::string_view bytes);

} // namespace orvanel::server
