/*
 * Parses multipart/form-data. parseFormData walks the body from delimiter to delimiter and cuts
 * each part into a header block and a body view. readPartHeaders reads each header block, using
 * parameter (built on headerParameters) to pull name and filename out of Content-Disposition.
 * formBoundary uses the same parameter parsing on the request's Content-Type. Part bodies point
 * into the body that was passed in, so that body must outlive the FormData.
 */
#include "multipart.h"

#include "text.h"

namespace orvanel::server {
namespace {

// Parameters of a header value such as `form-data; name="image"; filename="a.png"`, keyed in lower
// case. Quoted values may escape characters with a backslash.
std::vector<std::pair<std::string, std::string>> headerParameters(std::string_view value) {
    std::vector<std::pair<std::string, std::string>> parameters;
    // Parameters begin after the first semicolon, so the disposition or media type itself is
    // skipped; a value without a semicolon has no parameters.
    std::size_t at = value.find(';');
    while (at != std::string_view::npos && at < value.size()) {
        ++at;
        const auto equals = value.find('=', at);
        // A trailing piece without '=' ends parsing, and the parameters read so far are kept.
        if (equals == std::string_view::npos)
            break;
        // Keys are lowercased, so a lookup for "name" or "boundary" matches any case the sender
        // used.
        const std::string key = lowerCase(trimmed(value.substr(at, equals - at)));
        std::size_t cursor = equals + 1;
        while (cursor < value.size() && value[cursor] == ' ')
            ++cursor;
        std::string parameter;
        if (cursor < value.size() && value[cursor] == '"') {
            // Copies up to the closing quote; a backslash is dropped and the character after it is
            // kept, so "a\"b" gives a"b. An unclosed quote runs to the end of the value.
            for (++cursor; cursor < value.size() && value[cursor] != '"'; ++cursor) {
                if (value[cursor] == '\\' && cursor + 1 < value.size())
                    ++cursor;
                parameter += value[cursor];
            }
            // Anything between the closing quote and the next semicolon is ignored.
            at = value.find(';', cursor);
        } else {
            at = value.find(';', cursor);
            // When no semicolon follows, at is npos: substr takes the rest of the value, and the
            // loop ends.
            parameter =
                std::string(trimmed(value.substr(cursor, at == std::string_view::npos ? at : at - cursor)));
        }
        parameters.emplace_back(key, parameter);
    }
    return parameters;
}

std::optional<std::string> parameter(std::string_view headerValue, std::string_view key) {
    // When a key repeats, its first occurrence wins.
    for (auto& [name, value] : headerParameters(headerValue))
        if (name == key)
            return value;
    return std::nullopt;
}

// Reads one part's header block; false when it is malformed.
bool readPartHeaders(std::string_view block, FormPart& part) {
    bool hasDisposition = false;
    // Set before the loop, so a part without a Content-Type line keeps text/plain.
    part.contentType = "text/plain";
    while (!block.empty()) {
        const auto end = block.find("\r\n");
        const auto line = block.substr(0, end);
        // The last line has no CRLF of its own; it is taken whole, and the loop then ends.
        block = end == std::string_view::npos ? std::string_view() : block.substr(end + 2);
        const auto colon = line.find(':');
        if (colon == std::string_view::npos)
            return false;
        const auto name = lowerCase(trimmed(line.substr(0, colon)));
        const auto value = trimmed(line.substr(colon + 1));
        if (name == "content-disposition") {
            // The disposition type must be form-data in any case, and a name parameter is
            // required; if Content-Disposition repeats, the last one sets the fields.
            if (lowerCase(trimmed(value.substr(0, value.find(';')))) != "form-data")
                return false;
            const auto fieldName = parameter(value, "name");
            if (!fieldName)
                return false;
            hasDisposition = true;
            part.name = *fieldName;
            // Stays empty when there is no filename parameter, which separates file parts from
            // plain fields.
            part.fileName = parameter(value, "filename");
        } else if (name == "content-type") {
            part.contentType = std::string(value);
        }
    }
    // A part with no header lines, or with no Content-Disposition, is refused.
    return hasDisposition;
}

} // namespace

const FormPart* FormData::find(std::string_view name) const {
    // Returns the first part with that name; later parts with the same name cannot be reached
    // through this.
    for (const auto& part : parts)
        if (part.name == name)
            return &part;
    return nullptr;
}

std::optional<std::string> formBoundary(std::string_view contentType) {
    // For example, "Multipart/Form-Data; boundary=abc" gives "abc".
    if (lowerCase(trimmed(contentType.substr(0, contentType.find(';')))) != "multipart/form-data")
        return std::nullopt;
    auto boundary = parameter(contentType, "boundary");
    // RFC 2046: 1 to 70 characters.
    if (!boundary || boundary->empty() || boundary->size() > 70)
        return std::nullopt;
    return boundary;
}

FormData parseFormData(std::string_view body, std::string_view boundary) {
    FormData form;
    const std::string delimiter = "--" + std::string(boundary);
    // The first delimiter starts the body or follows a preamble ending in CRLF.
    std::size_t at = 0;
    if (body.substr(0, delimiter.size()) != delimiter) {
        // After a preamble the delimiter must follow a CRLF; adding 2 moves at onto the delimiter,
        // as in the case with no preamble.
        at = body.find("\r\n" + delimiter);
        if (at == std::string_view::npos) {
            form.problem = "The form has no part.";
            return form;
        }
        at += 2;
    }
    const std::string nextDelimiter = "\r\n" + delimiter;
    for (;;) {
        // at is on a delimiter here; skipping it reaches either "--" (the close) or padding and a
        // CRLF.
        at += delimiter.size();
        if (body.substr(at, 2) == "--")
            return form; // the closing delimiter; an epilogue after it is ignored
        // Transport padding (spaces) may follow a delimiter before its CRLF.
        while (at < body.size() && (body[at] == ' ' || body[at] == '\t'))
            ++at;
        // Anything else after a delimiter, such as a longer boundary sharing this prefix, stops
        // the loop and reports a missing closing boundary.
        if (body.substr(at, 2) != "\r\n")
            break;
        at += 2;
        const auto headersEnd = body.find("\r\n\r\n", at);
        const auto partEnd = body.find(nextDelimiter, at);
        if (partEnd == std::string_view::npos)
            break;
        FormPart part;
        // The blank line must end by the next delimiter; headersEnd + 4 == partEnd is allowed and
        // gives an empty body.
        if (headersEnd == std::string_view::npos || headersEnd + 4 > partEnd ||
            !readPartHeaders(body.substr(at, headersEnd - at), part)) {
            form.problem = "A form part has malformed headers.";
            return form;
        }
        const auto contentStart = headersEnd + 4;
        // The CRLF before the next delimiter belongs to that delimiter, so it is left out of the
        // body.
        part.body = body.substr(contentStart, partEnd - contentStart);
        form.parts.push_back(std::move(part));
        // Skips that CRLF so that at is on the delimiter again for the next round.
        at = partEnd + 2;
    }
    // Reached when a part has no following delimiter, or when a delimiter is followed by neither
    // "--" nor CRLF; the parts read before stay in form.parts.
    form.problem = "The form is incomplete: its closing boundary is missing.";
    return form;
}

} // namespace orvanel::server
