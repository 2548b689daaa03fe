// Requests and answers as handlers see them, free of the HTTP library's types.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvanel::server {

struct Request {
    std::string method;
    std::string target; // as sent: path and query
    std::string path;   // target up to '?', not decoded
    std::string query;  // after '?', not decoded
    std::vector<std::pair<std::string, std::string>> headers; // names in lower case
    std::string body;
    std::string peerAddress;

    // The first header with this lower-case name.
    std::optional<std::string_view> header(std::string_view name) const;
    // The first query value with this name, percent-decoded ('+' is a space).
    std::optional<std::string> queryValue(std::string_view name) const;
};

struct Response {
    int status = 200;
    std::string contentType;
    std::shared_ptr<const std::string> body = std::make_shared<const std::string>();
    std::vector<std::pair<std::string, std::string>> headers;

    static Response json(int status, std::string body);
    static Response text(int status, std::string body);
    // The error body that clients read: {"error": error, "message": message}.
    static Response error(int status, std::string error, std::string message);
    Response& withHeader(std::string name, std::string value);
};

// Percent-decoding; none when an escape is malformed.
std::optional<std::string> percentDecode(std::string_view text, bool plusIsSpace);

} // namespace orvanel::server
