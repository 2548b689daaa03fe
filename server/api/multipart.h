// multipart/form-data bodies (RFC 7578 on RFC 2046): the boundary from the Content-Type, then the
// parts with their names. Part bodies are views into the request body.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvanel::server {

struct FormPart {
    std::string name;
    std::optional<std::string> fileName;
    std::string contentType; // as declared; "text/plain" when absent
    std::string_view body;
};

struct FormData {
    std::vector<FormPart> parts;
    std::string problem; // set when the body or the content type is malformed
    const FormPart* find(std::string_view name) const;
};

// The boundary parameter of a multipart/form-data Content-Type, or none.
std::optional<std::string> formBoundary(std::string_view contentType);

FormData parseFormData(std::string_view body, std::string_view boundary);

} // namespace orvanel::server
