/*
 * Pulls one string member out of a JSON request body, and turns each way the body can fall short
 * into a 400 answer.
 */
#include "api/jsonbody.h"

#include <nlohmann/json.hpp>

namespace orvanel::server {

std::variant<std::string, Response> stringMember(const std::string& body, const std::string& member) {
    // With exceptions off, malformed input gives a discarded value instead of a throw, which the
    // next check turns into a 400.
    const auto json = nlohmann::json::parse(body, nullptr, false);
    if (json.is_discarded())
        return Response::error(400, "Bad request", "The body is not valid JSON.");
    if (!json.is_object())
        return Response::error(400, "Bad request", "The body must be a JSON object.");
    const auto found = json.find(member);
    if (found == json.end() || !found->is_string())
        return Response::error(400, "Bad request", "The member \"" + member + "\" must be a string.");
    return found->get<std::string>();
}

} // namespace orvanel::server
