// Requests and answers as handlers see them, free of the HTTP library's types.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvanel::server {

struct Request {
    std::string method;
    std::string target;                                       // as sent: path and query
    std::string path;                                         // target up to '?', not decoded
    std::string query;                                        // after '?', not decoded
    std::vector<std::pair<std::string, std::string>> headers; // names in lower case
    std::string body;
    std::string peerAddress;

    // The first header with this lower-case name.
    std::optional<std::string_view> header(std::string_view name) const;
    // The first query value with this name, percent-decoded ('+' is a space).
    std::optional<std::string> queryValue(std::string_view name) const;
};

// A body's bytes in an unnamed file as well, which the front end hands to the socket with sendfile(2)
// instead of copying them through this process: for bodies built once and served many times (the
// feed), as a static file server serves files.
class BodyFile {
  public:
    // The file is made in directory (O_TMPFILE: never linked, gone when closed), so the bytes sit in
    // that file system's page cache, which disk file systems keep in large folios that sendfile(2)
    // moves cheaply; where that is not supported, in memory (memfd). Throws std::system_error when
    // neither can be made.
    BodyFile(std::string_view bytes, const std::filesystem::path& directory);
    // An open file of this size (a stored image), which the body file closes when it goes.
    static std::shared_ptr<const BodyFile> adopt(int fd, std::size_t size);
    ~BodyFile();
    BodyFile(const BodyFile&) = delete;
    BodyFile& operator=(const BodyFile&) = delete;

    int fd() const { return fd_; }
    std::size_t size() const { return size_; }

  private:
    BodyFile(int fd, std::size_t size) : fd_(fd), size_(size) {}
    int fd_;
    std::size_t size_;
};

struct Response {
    int status = 200;
    std::string contentType;
    std::shared_ptr<const std::string> body = std::make_shared<const std::string>();
    // When set, holds the same bytes as body and is what gets sent.
    std::shared_ptr<const BodyFile> bodyFile;
    std::vector<std::pair<std::string, std::string>> headers;

    // The length of what gets sent.
    std::size_t bodySize() const { return bodyFile ? bodyFile->size() : body->size(); }

    static Response json(int status, std::string body);
    static Response text(int status, std::string body);
    // The error body that clients read: {"error": error, "message": message}.
    static Response error(int status, std::string error, std::string message);
    Response& withHeader(std::string name, std::string value);
};

// Percent-decoding; none when an escape is malformed.
std::optional<std::string> percentDecode(std::string_view text, bool plusIsSpace);

} // namespace orvanel::server
