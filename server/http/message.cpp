/*
 * Holds the handler-facing message types. BodyFile keeps a body's bytes in an unnamed file
 * descriptor that it owns and closes. Request looks up headers and percent-decoded query values by
 * a linear scan. Response builds JSON, text and error answers around a shared immutable string
 * body. Query keys and values both go through percentDecode.
 */
#include "http/message.h"

#include <cerrno>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <sys/mman.h>
#include <system_error>
#include <unistd.h>

namespace orvanel::server {

BodyFile::BodyFile(std::string_view bytes, const std::filesystem::path& directory)
    : fd_(::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600)), size_(bytes.size()) {
    // If O_TMPFILE cannot be used in directory, for whatever reason, the bytes go to an anonymous
    // memory file instead.
    if (fd_ < 0)
        fd_ = memfd_create("body", MFD_CLOEXEC);
    if (fd_ < 0)
        throw std::system_error(errno, std::generic_category(), "make a body file");
    // write(2) may take fewer bytes than asked, so the loop resumes from written until every byte
    // is in.
    for (std::size_t written = 0; written < bytes.size();) {
        const ssize_t n = ::write(fd_, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        // A return of 0 sets no errno, so it is reported as EIO. The descriptor is closed here
        // because a constructor that throws never runs the destructor.
        if (n <= 0) {
            const int error = n < 0 ? errno : EIO;
            ::close(fd_);
            throw std::system_error(error, std::generic_category(), "write a body file");
        }
        written += std::size_t(n);
    }
}

std::shared_ptr<const BodyFile> BodyFile::adopt(int fd, std::size_t size) {
    // Uses new because the adopting constructor is private, and std::make_shared could not call
    // it. The result owns fd from here on.
    return std::shared_ptr<const BodyFile>(new BodyFile(fd, size));
}

BodyFile::~BodyFile() {
    ::close(fd_);
}

std::optional<std::string_view> Request::header(std::string_view name) const {
    // Scans in arrival order, so the first of repeated headers wins. Names compare byte for byte,
    // so a caller must pass a lower-case name.
    for (const auto& [key, value] : headers)
        if (key == name)
            return std::string_view(value);
    return std::nullopt;
}

std::optional<std::string> Request::queryValue(std::string_view name) const {
    // Splits the raw query on '&' and each item on its first '='. For query "a=1&b=x%20y" and name
    // "b", key "a" fails, then "b" matches and "x y" is returned.
    std::string_view rest = query;
    while (!rest.empty()) {
        const auto amp = rest.find('&');
        const auto item = rest.substr(0, amp);
        rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
        const auto equals = item.find('=');
        // Keys are decoded before comparing, so "%62" matches "b". An item whose key is malformed
        // is skipped rather than failing the lookup.
        const auto key = percentDecode(item.substr(0, equals), true);
        // An item with no '=' yields an empty value. A match whose value is malformed returns none
        // at once, even if a later item has the same name.
        if (key && *key == name)
            return equals == std::string_view::npos ? std::optional<std::string>("")
                                                    : percentDecode(item.substr(equals + 1), true);
    }
    return std::nullopt;
}

std::optional<std::string> percentDecode(std::string_view text, bool plusIsSpace) {
    auto hexValue = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%') {
            // An escape needs two characters after '%'. For "%4", i = 0 and i + 2 >= 2, so the
            // text is rejected.
            if (i + 2 >= text.size())
                return std::nullopt;
            const int high = hexValue(text[i + 1]), low = hexValue(text[i + 2]);
            if (high < 0 || low < 0)
                return std::nullopt;
            // The high digit comes first and either case is accepted: "%2F" gives 2 * 16 + 15 =
            // 47, a '/'.
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            // Only a literal '+' becomes a space; a '+' that comes from "%2B" stays a plus,
            // because escapes take the other branch.
            out += plusIsSpace && text[i] == '+' ? ' ' : text[i];
        }
    }
    return out;
}

Response Response::json(int status, std::string body) {
    Response response;
    response.status = status;
    response.contentType = "application/json";
    response.body = std::make_shared<const std::string>(std::move(body));
    return response;
}

Response Response::text(int status, std::string body) {
    // Goes through json() and then replaces only the content type.
    Response response = json(status, std::move(body));
    response.contentType = "text/plain; charset=utf-8";
    return response;
}

Response Response::error(int status, std::string error, std::string message) {
    // Messages may quote the request (a path), which need not be UTF-8: such bytes become U+FFFD
    // rather than an exception that turns a 404 into a 500.
    return json(status, nlohmann::json{{"error", std::move(error)}, {"message", std::move(message)}}.dump(
                            -1, ' ', false, nlohmann::json::error_handler_t::replace));
}

// Appends and never replaces. It returns *this so calls can chain on a temporary, as the 405 and
// 503 answers do.
Response& Response::withHeader(std::string name, std::string value) {
    headers.emplace_back(std::move(name), std::move(value));
    return *this;
}

} // namespace orvanel::server
