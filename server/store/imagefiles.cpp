/*
 * Keeps each image as a file named by 32 random lower-case hex digits and an extension, in one
 * folder. Writes go to a temporary file that is synced, renamed into place and followed by a sync
 * of the folder, so a returned name always has complete bytes behind it. With a shared store, save
 * also puts the bytes there under their SHA-256 hash, and read and open fill a local miss from it
 * and keep the copy. isStoredName guards every name a caller passes in, and removeOrphans deletes
 * temporaries and unreferenced images older than a cutoff.
 */
#include "imagefiles.h"

#include "randomid.h"
#include "text.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <openssl/evp.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace orvanel::server {
namespace {

// The message joins the action, the path and strerror(errno), so errno must still hold the failing
// call's error when this runs.
[[noreturn]] void fail(const std::string& what, const std::filesystem::path& path) {
    throw std::runtime_error(what + " " + path.string() + ": " + std::strerror(errno));
}

void writeAllAndSync(const std::filesystem::path& path, std::string_view bytes) {
    // O_EXCL makes the open fail when the name already exists, so a temporary file is never shared
    // with another writer or truncated.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        fail("create", path);
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        // A write interrupted by a signal before writing anything is simply tried again.
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0) {
            ::close(fd);
            fail("write", path);
        }
        // A short write leaves the rest for the next turn; for example, with 10000 bytes and 4096
        // written, 5904 remain.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    // The data must reach the disk before the rename, or a crash could leave the final name
    // pointing at an empty or partial file.
    if (::fsync(fd) != 0) {
        ::close(fd);
        fail("fsync", path);
    }
    ::close(fd);
}

// Syncing the folder makes the rename itself durable, not only the file's contents.
void syncDirectory(const std::filesystem::path& directory) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        fail("open", directory);
    const int rc = ::fsync(fd);
    ::close(fd);
    if (rc != 0)
        fail("fsync", directory);
}

// Writes the file under a temporary name unique to this call, so concurrent writers of one name do
// not collide ("<name>.<random>.part"), then renames it into place. The folder may have been deleted while
// the server runs (with shared images it is only a cache), so it is made again when missing.
void writeFile(const std::filesystem::path& directory, const std::string& fileName, std::string_view bytes) {
    std::filesystem::create_directories(directory);
    const auto temporary = directory / (fileName + "." + randomHexId() + ".part");
    try {
        writeAllAndSync(temporary, bytes);
        // On POSIX, rename replaces an existing file of that name in one step, so readers see
        // either the old file or the new one.
        std::filesystem::rename(temporary, directory / fileName);
    } catch (...) {
        std::error_code ignored; // the write's own error is the one to report
        std::filesystem::remove(temporary, ignored);
        throw;
    }
    syncDirectory(directory);
}

// "<stored name>.<random>.part", as writeFile names its temporary files (or "<stored name>.part").
bool isPartialName(std::string_view name) {
    // Example: "<32 hex>.jpg.<random>.part" loses ".part", and rfind finds the dot before the
    // random part, leaving "<32 hex>.jpg", which is a stored name. "<32 hex>.jpg.part" matches
    // through the first test.
    if (!name.ends_with(".part"))
        return false;
    name.remove_suffix(5);
    const auto dot = name.rfind('.');
    return ImageFiles::isStoredName(name) ||
           (dot != std::string_view::npos && ImageFiles::isStoredName(name.substr(0, dot)));
}

} // namespace

ImageFiles::ImageFiles(std::filesystem::path directory, SharedImages* shared)
    : directory_(std::move(directory)), shared_(shared) {
    std::filesystem::create_directories(directory_);
}

bool ImageFiles::isStoredName(std::string_view fileName) {
    // The first dot must be at index 32, the 32 characters before it must be 0-9 or a-f, and the
    // extension must be exactly jpg or png. This rejects "..", slashes, upper case and trailing
    // suffixes, so a caller's name cannot reach outside the folder.
    const auto dot = fileName.find('.');
    if (dot != 32)
        return false;
    for (char c : fileName.substr(0, dot))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    const auto extension = fileName.substr(dot + 1);
    return extension == "jpg" || extension == "png";
}

std::string ImageFiles::save(std::string_view bytes, const std::string& extension) {
    const std::string fileName = randomHexId() + "." + extension;
    // The shared copy is keyed by content hash, not by file name, and it is stored before the
    // local file is written.
    if (shared_)
        shared_->put(contentHash(bytes), bytes);
    writeFile(directory_, fileName, bytes);
    return fileName;
}

void ImageFiles::remove(const std::string& fileName) {
    std::error_code error;
    // remove returns false without an error when the file is already gone; only a real error is
    // logged.
    if (isStoredName(fileName) && !std::filesystem::remove(directory_ / fileName, error) && error)
        std::cerr << "remove image " << fileName << ": " << error.message() << std::endl;
}

std::optional<ImageFiles::Opened> ImageFiles::open(const std::string& fileName) const {
    if (!isStoredName(fileName))
        return std::nullopt;
    int fd = ::open((directory_ / fileName).c_str(), O_RDONLY | O_CLOEXEC);
    // A miss in this node's cache: read() fetches the shared bytes and keeps them here.
    if (fd < 0 && shared_ && read(fileName))
        fd = ::open((directory_ / fileName).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        ::close(fd);
        return std::nullopt;
    }
    // The nanosecond modification time from fstat becomes a system_clock time point.
    const auto modified =
        std::chrono::system_clock::time_point(std::chrono::seconds(status.st_mtim.tv_sec) +
                                              std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                                  std::chrono::nanoseconds(status.st_mtim.tv_nsec)));
    // The descriptor is handed to BodyFile::adopt together with the size from fstat, and it is not
    // closed here.
    return Opened{BodyFile::adopt(fd, static_cast<std::size_t>(status.st_size)), modified};
}

int ImageFiles::removeOrphans(const std::set<std::string>& referenced,
                              std::chrono::system_clock::time_point writtenBefore) {
    int removed = 0;
    std::error_code error;
    // When the folder cannot be opened, error is set, the loop runs zero times, and the failure is
    // logged below.
    for (const auto& entry : std::filesystem::directory_iterator(directory_, error)) {
        const auto name = entry.path().filename().string();
        const bool partial = isPartialName(name);
        // Temporaries are always candidates. Other names are candidates only if they are stored
        // names that are absent from `referenced`.
        if (!partial && (!isStoredName(name) || referenced.contains(name)))
            continue;
        std::error_code fileError;
        const auto written = std::chrono::file_clock::to_sys(entry.last_write_time(fileError));
        // A file whose time cannot be read is kept, and so is one written at or after the cutoff.
        if (fileError || written >= writtenBefore)
            continue;
        if (std::filesystem::remove(entry.path(), fileError))
            ++removed;
    }
    if (error)
        std::cerr << "sweep images in " << directory_ << ": " << error.message() << std::endl;
    return removed;
}

std::optional<std::string> ImageFiles::read(const std::string& fileName) const {
    if (!isStoredName(fileName))
        return std::nullopt;
    // A local hit returns the file's bytes whole.
    std::ifstream file(directory_ / fileName, std::ios::binary);
    if (file)
        return std::string(std::istreambuf_iterator<char>(file), {});
    if (!shared_)
        return std::nullopt;
    // The shared lookup is by file name, so it only finds bytes whose wallpaper row names this
    // file.
    auto bytes = shared_->get(fileName);
    if (bytes) {
        try {
            writeFile(directory_, fileName, *bytes);
        } catch (const std::exception&) {
            // A cache that cannot be filled (a full disk) only costs the next request another fetch.
        }
    }
    // The fetched bytes are returned even when keeping a local copy failed.
    return bytes;
}

// EVP_Digest with SHA-256 fills 32 bytes, and toHex turns them into 64 characters.
std::string contentHash(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("sha256 failed");
    return toHex(digest, length);
}

} // namespace orvanel::server
