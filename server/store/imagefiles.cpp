#include "imagefiles.h"

#include "randomid.h"
#include "text.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <openssl/evp.h>
#include <stdexcept>
#include <unistd.h>

namespace orvanel::server {
namespace {

[[noreturn]] void fail(const std::string& what, const std::filesystem::path& path) {
    throw std::runtime_error(what + " " + path.string() + ": " + std::strerror(errno));
}

void writeAllAndSync(const std::filesystem::path& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        fail("create", path);
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0) {
            ::close(fd);
            fail("write", path);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    if (::fsync(fd) != 0) {
        ::close(fd);
        fail("fsync", path);
    }
    ::close(fd);
}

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
// not collide, then renames it into place. The folder may have been deleted while the server runs
// (with shared images it is only a cache), so it is made again when missing.
void writeFile(const std::filesystem::path& directory, const std::string& fileName, std::string_view bytes) {
    std::filesystem::create_directories(directory);
    const auto temporary = directory / (fileName + "." + randomHexId() + ".part");
    writeAllAndSync(temporary, bytes);
    std::filesystem::rename(temporary, directory / fileName);
    syncDirectory(directory);
}

} // namespace

ImageFiles::ImageFiles(std::filesystem::path directory, SharedImages* shared)
    : directory_(std::move(directory)), shared_(shared) {
    std::filesystem::create_directories(directory_);
}

bool ImageFiles::isStoredName(std::string_view fileName) {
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
    if (shared_)
        shared_->put(contentHash(bytes), bytes);
    writeFile(directory_, fileName, bytes);
    return fileName;
}

void ImageFiles::remove(const std::string& fileName) {
    if (isStoredName(fileName))
        std::filesystem::remove(directory_ / fileName);
}

std::optional<std::string> ImageFiles::read(const std::string& fileName) const {
    if (!isStoredName(fileName))
        return std::nullopt;
    std::ifstream file(directory_ / fileName, std::ios::binary);
    if (file)
        return std::string(std::istreambuf_iterator<char>(file), {});
    if (!shared_)
        return std::nullopt;
    auto bytes = shared_->get(fileName);
    if (bytes) {
        try {
            writeFile(directory_, fileName, *bytes);
        } catch (const std::exception&) {
            // A cache that cannot be filled (a full disk) only costs the next request another fetch.
        }
    }
    return bytes;
}

std::string contentHash(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("sha256 failed");
    return toHex(digest, length);
}

} // namespace orvanel::server
