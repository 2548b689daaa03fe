// The API document (served at /api/openapi.json) against the server: every route is documented, every
// documented operation is a route, and real answers match the documented statuses, content types and
// schemas. The schemas are checked with the subset of JSON Schema the document uses.
#include "testsupport.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <thread>

namespace orvanel::server {
namespace {

using nlohmann::json;
using test::RunningServer;

// Follows "#/a/b" references within the document.
const json& resolved(const json& document, const json& node) {
    // A node that is not an object, or has no "$ref", is returned unchanged. A reference may point
    // at another reference, and the recursion follows such chains until it reaches a node without
    // "$ref".
    if (!node.is_object() || !node.contains("$ref"))
        return node;
    // Only references inside the document are handled. Dropping the leading '#' turns
    // "#/components/schemas/Item" into the JSON pointer "/components/schemas/Item". document.at
    // throws when the pointer names nothing.
    const std::string ref = node["$ref"];
    return resolved(document, document.at(json::json_pointer(ref.substr(1))));
}

// Maps a JSON Schema type name onto a nlohmann test. "number" also accepts integers, while
// "integer" refuses a value parsed as floating point, such as 1.0. A type name not listed here,
// "null" among them, matches no value.
bool hasType(const json& value, const std::string& type) {
    if (type == "object")
        return value.is_object();
    if (type == "array")
        return value.is_array();
    if (type == "string")
        return value.is_string();
    if (type == "integer")
        return value.is_number_integer();
    if (type == "number")
        return value.is_number();
    if (type == "boolean")
        return value.is_boolean();
    return false;
}

// What in value breaks schema (type, required, properties, additionalProperties: false, items, enum,
// minimum), one line per fault; empty when it conforms.
void collectFaults(const json& document, const json& schemaNode, const json& value, const std::string& at,
                   std::vector<std::string>& faults) {
    // Resolving first lets a property schema or an "items" schema be given as a reference and
    // still be checked against its target.
    const json& schema = resolved(document, schemaNode);
    // A wrong type ends the check of this node, so {"id":"1"} under an integer schema gives the
    // single fault "$[0].id: expected integer" rather than further faults that only follow from
    // it.
    if (schema.contains("type") && !hasType(value, schema["type"])) {
        faults.push_back(at + ": expected " + schema["type"].get<std::string>() + ", got " + value.dump());
        return;
    }
    // Enum members are compared by JSON equality, so the string "1" does not match the number 1.
    if (schema.contains("enum") &&
        std::find(schema["enum"].begin(), schema["enum"].end(), value) == schema["enum"].end())
        faults.push_back(at + ": " + value.dump() + " is not one of " + schema["enum"].dump());
    // The minimum is inclusive and applies to numbers only: 1 passes a minimum of 1, 0 fails, and
    // a string is not checked here.
    if (schema.contains("minimum") && value.is_number() &&
        value.get<double>() < schema["minimum"].get<double>())
        faults.push_back(at + ": " + value.dump() + " is below " + schema["minimum"].dump());
    // Object checks run whether or not the schema names a type, so a schema with only "properties"
    // still checks members.
    if (value.is_object()) {
        // Every missing required member gives its own fault, not only the first.
        for (const auto& name : schema.value("required", json::array()))
            if (!value.contains(name.get<std::string>()))
                faults.push_back(at + ": missing \"" + name.get<std::string>() + "\"");
        // A member with no property schema is accepted unless "additionalProperties" is exactly
        // false. A schema object there compares unequal to false, so it lets any member through
        // without checking it.
        const json properties = schema.value("properties", json::object());
        for (const auto& [name, member] : value.items()) {
            if (properties.contains(name))
                collectFaults(document, properties[name], member, at + "." + name, faults);
            else if (schema.value("additionalProperties", true) == false)
                faults.push_back(at + ": undocumented member \"" + name + "\"");
        }
    }
    // Each element is checked against the one "items" schema, with its index in the location, as
    // in "$[2].id".
    if (value.is_array() && schema.contains("items"))
        for (std::size_t i = 0; i < value.size(); ++i)
            collectFaults(document, schema["items"], value[i], at + "[" + std::to_string(i) + "]", faults);
}

// The faults are joined one per line under the root location "$". Callers treat an empty string as
// conformance, and the checker test matches the start of the first line.
std::string faultsOf(const json& document, const json& schema, const json& value) {
    std::vector<std::string> faults;
    collectFaults(document, schema, value, "$", faults);
    std::ostringstream out;
    for (const auto& fault : faults)
        out << fault << "\n";
    return out.str();
}

// Whether a concrete path matches a document path, where "{name}" stands for one or more characters
// within a segment, up to the literal that follows it ("/images/{id}/{width}x{height}.jpg").
bool matchesTemplate(std::string_view path, std::string_view pattern) {
    // Walks pattern and path together, consuming a literal character from both or a placeholder
    // from the pattern against a run of the path. Example: "/images/{id}/{width}x{height}.jpg"
    // with "/images/ab/640x480.jpg" gives id "ab", width "640" (stopping at 'x'), height "480"
    // (stopping at '.'), and then ".jpg" matches literally.
    while (!pattern.empty()) {
        if (pattern.front() == '{') {
            pattern.remove_prefix(pattern.find('}') + 1);
            // The character after the placeholder bounds it. At the pattern's end, the placeholder
            // runs to the next '/' or to the end of the path.
            const char until = pattern.empty() ? '/' : pattern.front();
            std::size_t length = 0;
            // The run stops at the first `until` or '/', so a placeholder never spans segments.
            // Against "/images/{name}", "/images/a/b" leaves "/b" unmatched and fails.
            while (length < path.size() && path[length] != until && path[length] != '/')
                ++length;
            // An empty run fails, which is why "/images/" and "640x.jpg" do not match.
            if (length == 0)
                return false;
            path.remove_prefix(length);
            continue;
        }
        if (path.empty() || path.front() != pattern.front())
            return false;
        path.remove_prefix(1);
        pattern.remove_prefix(1);
    }
    // Leftover path characters mean no match, as "/api/images" against "/api/image" shows.
    return path.empty();
}

// Splits at every '/' and keeps empty segments: "/a/b" gives "", "a", "b"; "/a/" gives "", "a",
// ""; "" gives one empty segment. The `<=` bound is what takes the segment after the last slash.
std::vector<std::string_view> segmentsOf(std::string_view path) {
    std::vector<std::string_view> segments;
    for (std::size_t at = 0; at <= path.size();) {
        // find gives npos when no slash is left, and the min caps it at the size so the final
        // substr takes the rest.
        const auto slash = std::min(path.find('/', at), path.size());
        segments.push_back(path.substr(at, slash - at));
        at = slash + 1;
    }
    return segments;
}

// Whether the router's pattern serves a document path: segment by segment, where the router's "*"
// stands for any one segment, and a pattern ending in '/' takes any further segments.
bool routeServes(std::string_view pattern, std::string_view documentPath) {
    // A trailing '/' marks a prefix route. It is removed before splitting, so "/images/" yields
    // the segments "" and "images".
    const bool prefix = pattern.ends_with('/');
    auto wanted = segmentsOf(prefix ? pattern.substr(0, pattern.size() - 1) : pattern);
    const auto given = segmentsOf(documentPath);
    // A prefix route needs at least one segment beyond its own, so "/images/" serves
    // "/images/{name}" but not "/images". A plain route needs exactly as many segments.
    if (prefix ? given.size() <= wanted.size() : given.size() != wanted.size())
        return false;
    for (std::size_t i = 0; i < wanted.size(); ++i)
        if (wanted[i] != "*" && wanted[i] != given[i])
            return false;
    return true;
}

// The document paths a router pattern serves.
std::vector<std::string> documentPathsOf(const json& document, const std::string& pattern) {
    // A prefix route can serve several document paths. An empty result means the route is
    // undocumented.
    std::vector<std::string> paths;
    for (const auto& [path, item] : document["paths"].items())
        if (routeServes(pattern, path))
            paths.push_back(path);
    return paths;
}

// Going through unsigned char keeps std::tolower defined for bytes above 127. Lower case is needed
// because document operations are keyed "get" and "post", while routes and calls here say "GET".
std::string lowerCase(std::string text) {
    for (auto& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

class ApiDocument : public ::testing::Test {
  protected:
    // Each test fetches the served document afresh. The ASSERTs stop the test before any check can
    // run against a missing or malformed document.
    void SetUp() override {
        const auto served = server_.get("/api/openapi.json");
        ASSERT_EQ(served.status, 200);
        ASSERT_EQ(served.header("content-type"), "application/json");
        // With exceptions off, bad JSON parses to a discarded value, which the is_object assert
        // rejects.
        document_ = json::parse(served.body, nullptr, false);
        ASSERT_TRUE(document_.is_object()) << "the served document is not JSON";
        // A missing "openapi" member yields "", whose two-character prefix is "" and fails the
        // assert rather than throwing.
        ASSERT_EQ(document_.value("openapi", "").substr(0, 2), "3.");
    }

    // Checks the reply against the operation the method and path name in the document and records
    // that operation as exercised.
    void expectDocumented(const std::string& method, const std::string& target,
                          const test::HttpReply& reply) {
        // Document paths carry no query, so the query string is cut off before matching.
        const std::string path = target.substr(0, target.find('?'));
        SCOPED_TRACE(method + " " + target + " -> " + std::to_string(reply.status));
        std::string documentPath;
        // If several document paths match, the last in the object's key order is used.
        for (const auto& [candidate, item] : document_["paths"].items())
            if (matchesTemplate(path, candidate))
                documentPath = candidate;
        ASSERT_FALSE(documentPath.empty()) << "no document path matches";
        // The null default stands for an undocumented method, which the next assert reports.
        const json& operation = document_["paths"][documentPath].value(lowerCase(method), json());
        ASSERT_TRUE(operation.is_object()) << "the method is not documented";
        // The operation is recorded before its statuses are checked, so a wrongly answered
        // operation still counts as exercised in the final coverage loop.
        exercised_.insert(lowerCase(method) + " " + documentPath);

        const auto responses = operation["responses"];
        const auto status = std::to_string(reply.status);
        // Statuses are looked up by their exact code as a string, such as "200". Ranges like "2XX"
        // and a "default" response are not consulted.
        ASSERT_TRUE(responses.contains(status)) << "undocumented status; body: " << reply.body;
        const json& response = resolved(document_, responses[status]);
        // A response documented without content requires an empty body, as a 304 answer has.
        if (!response.contains("content")) {
            EXPECT_TRUE(reply.body.empty()) << "a body where none is documented";
            return;
        }
        // Parameters such as "; charset=utf-8" are cut off before the media type is looked up.
        const std::string contentType =
            reply.header("content-type").substr(0, reply.header("content-type").find(';'));
        ASSERT_TRUE(response["content"].contains(contentType)) << "undocumented content type " << contentType;
        // Only JSON bodies are checked against a schema; other bodies, such as images, are checked
        // only for a documented content type.
        if (contentType != "application/json")
            return;
        const auto body = json::parse(reply.body, nullptr, false);
        ASSERT_FALSE(body.is_discarded()) << "not JSON: " << reply.body;
        EXPECT_EQ(faultsOf(document_, response["content"][contentType]["schema"], body), "") << reply.body;
    }

    // Routing requests through get and post checks every reply against the document and records
    // its operation.
    test::HttpReply get(const std::string& target, const std::map<std::string, std::string>& headers = {}) {
        auto reply = server_.get(target, headers);
        expectDocumented("GET", target, reply);
        return reply;
    }
    // Headers passed by the caller replace the JSON content type default entirely rather than
    // adding to it.
    test::HttpReply post(const std::string& target, const std::string& body,
                         const std::map<std::string, std::string>& headers = {
                             {"Content-Type", "application/json"}}) {
        auto reply = server_.post(target, body, headers);
        expectDocumented("POST", target, reply);
        return reply;
    }

    // One worker and a queue of one let the generation test fill everything with two jobs and see
    // the third refused.
    static Settings smallQueue() {
        Settings settings;
        settings.workers = 1;
        settings.queueCapacity = 1;
        return settings;
    }

    // Declared first, so the server exists before SetUp fetches the document from it.
    RunningServer server_{smallQueue()};
    json document_;
    std::set<std::string> exercised_;
};

// Checks coverage in both directions: from each router entry to the document, then from each
// documented operation back to the routes.
TEST_F(ApiDocument, EveryRouteIsDocumentedAndEveryDocumentedOperationIsARoute) {
    std::set<std::string> routed;
    for (const auto& route : server_.app().router().routes()) {
        const auto paths = documentPathsOf(document_, route.pattern);
        EXPECT_FALSE(paths.empty()) << route.method << " " << route.pattern << " is not in the document";
        for (const auto& path : paths) {
            EXPECT_TRUE(document_["paths"][path].contains(lowerCase(route.method)))
                << route.method << " " << path << " is not in the document";
            // Stored as "get /path", the same form as the document's keys, for the reverse check
            // below.
            routed.insert(lowerCase(route.method) + " " + path);
        }
    }
    // Only keys that name HTTP methods are operations. Other keys of a path item, such as
    // "parameters", are skipped.
    const std::set<std::string> methods = {"get", "put", "post", "delete", "patch", "head", "options"};
    for (const auto& [path, item] : document_["paths"].items()) {
        for (const auto& [method, operation] : item.items()) {
            if (methods.count(method)) {
                EXPECT_TRUE(routed.count(method + " " + path)) << method << " " << path << " is no route";
            }
        }
    }
}

TEST_F(ApiDocument, RealAnswersMatchTheDocumentedStatusesAndSchemas) {
    // The community side, on an uploaded wallpaper.
    const auto image = test::makeJpeg(64, 64);
    const auto uploaded = server_.upload(image);
    // server_.upload bypasses the fixture's post, so its reply is checked here explicitly.
    expectDocumented("POST", "/api/upload", uploaded);
    ASSERT_EQ(uploaded.status, 200);
    const std::string url = json::parse(uploaded.body)["url"];
    // The returned URL is absolute under publicUrl(). Removing that prefix leaves the path to
    // request from this server.
    const std::string imagePath = url.substr(server_.publicUrl().size());

    // A body that is not multipart is refused with 415.
    EXPECT_EQ(post("/api/upload", "not a form", {{"Content-Type", "text/plain"}}).status, 415);
    // Well-formed multipart whose only part is a plain field named "x", with no file, is refused
    // with 400.
    EXPECT_EQ(post("/api/upload", "--b\r\nContent-Disposition: form-data; name=\"x\"\r\n\r\n1\r\n--b--\r\n",
                   {{"Content-Type", "multipart/form-data; boundary=b"}})
                  .status,
              400);
    // One pixel wider than the limit gives 413.
    const auto tooWide = server_.upload(test::makeJpeg(limits::kMaxImageDimension + 1, 8));
    expectDocumented("POST", "/api/upload", tooWide);
    EXPECT_EQ(tooWide.status, 413);
    const auto feed = get("/api/images");
    EXPECT_EQ(feed.status, 200);
    // Sending the feed's etag back gives 304, which the no-content branch requires to have an
    // empty body.
    EXPECT_EQ(get("/api/images", {{"If-None-Match", feed.header("etag")}}).status, 304);
    EXPECT_EQ(get("/api/popular?page=1").status, 200);
    // Pages are numbered from 1, so page 0 is refused.
    EXPECT_EQ(get("/api/popular?page=0").status, 400);
    EXPECT_EQ(post("/api/upvote", json{{"url", url}}.dump()).status, 200);
    // A URL that names no stored image gives 404.
    EXPECT_EQ(post("/api/upvote", R"({"url":"http://elsewhere/images/none.jpg"})").status, 404);
    // Valid JSON that is not an object gives 400.
    EXPECT_EQ(post("/api/upvote", "[1]").status, 400);
    // One byte over the JSON body limit gives 413, even though the body is only spaces.
    EXPECT_EQ(post("/api/upvote", std::string(limits::kMaxJsonBodyBytes + 1, ' ')).status, 413);

    const auto hosted = get(imagePath);
    EXPECT_EQ(hosted.status, 200);
    EXPECT_EQ(get(imagePath, {{"If-None-Match", hosted.header("etag")}}).status, 304);
    EXPECT_EQ(get("/images/none.jpg").status, 404);
    // Builds a sized variant from the image path, "/images/<id>.jpg" becoming
    // "/images/<id>/64x48.jpg".
    const std::string sizedPath = imagePath.substr(0, imagePath.rfind('.')) + "/64x48.jpg";
    const auto sized = get(sizedPath);
    EXPECT_EQ(sized.status, 200);
    EXPECT_EQ(get(sizedPath, {{"If-None-Match", sized.header("etag")}}).status, 304);
    EXPECT_EQ(get(imagePath.substr(0, imagePath.rfind('.')) + "/9000x48.jpg").status, 400);
    // A well-formed id that is not stored gives 404, as distinct from the 400 for an unacceptable
    // size above.
    EXPECT_EQ(get("/images/0123456789abcdef0123456789abcdef/64x48.jpg").status, 404);

    // Generation: a job that runs, one that waits behind it, a full queue, then a finished job.
    server_.renderer().hold();
    // Held by the renderer, this job stays in the one worker's hands until release.
    const auto first = post("/api/create-images", R"({"prompt":"a Neon spiral in Blue"})");
    ASSERT_EQ(first.status, 202);
    const std::string firstId = json::parse(first.body)["jobId"];
    std::string status;
    // Polls up to 2000 times at 5 ms, about ten seconds, until the worker has taken the job and
    // the queue is free again.
    for (int i = 0; i < 2000 && status != "processing"; ++i) {
        status = json::parse(get("/api/create-images-status?jobId=" + firstId).body)["status"];
        if (status != "processing")
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(status, "processing");
    // This job fills the queue of one behind the job being processed.
    const auto second = post("/api/create-images", R"({"prompt":"two"})");
    ASSERT_EQ(second.status, 202);
    get("/api/create-images-status?jobId=" + json::parse(second.body)["jobId"].get<std::string>());
    // With the worker busy and the queue full, a third job is refused with 503.
    EXPECT_EQ(post("/api/create-images", R"({"prompt":"three"})").status, 503);
    EXPECT_EQ(post("/api/create-images", R"({"prompt":""})").status, 400);
    // Releasing the renderer lets the first job, then the queued one, finish.
    server_.renderer().release();
    for (int i = 0; i < 2000 && status != "succeeded"; ++i) {
        status = json::parse(get("/api/create-images-status?jobId=" + firstId).body)["status"];
        if (status != "succeeded")
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(status, "succeeded");
    // An unknown job id gives 404; a missing jobId parameter gives 400.
    EXPECT_EQ(get("/api/create-images-status?jobId=none").status, 404);
    EXPECT_EQ(get("/api/create-images-status").status, 400);

    // These operations are documented too, so each must be met here for the coverage loop below to
    // pass.
    EXPECT_EQ(get("/healthz").status, 200);
    EXPECT_EQ(get("/metrics").status, 200);
    EXPECT_EQ(get("/api/openapi.json").status, 200);

    // Every documented operation met a real answer above.
    for (const auto& [path, item] : document_["paths"].items())
        for (const auto& [method, operation] : item.items())
            EXPECT_TRUE(exercised_.count(method + " " + path))
                << method << " " << path << " was not exercised";
}

// The checker itself: a wrong answer must show up as a fault, and paths match as the router's do.
TEST(ApiDocumentChecker, FindsEachKindOfMismatchAndMatchesPathsAsTheRouter) {
    // One referenced schema combines $ref, required, additionalProperties false, minimum and enum,
    // so each kind of fault can be produced from it.
    const json document = json::parse(R"({"components":{"schemas":{"Item":{
        "type":"object","required":["id"],"additionalProperties":false,
        "properties":{"id":{"type":"integer","minimum":1},"kind":{"type":"string","enum":["a","b"]}}}}}})");
    // An array at the top makes fault locations read as "$[0]" and "$[0].id".
    const json schema = {{"type", "array"}, {"items", {{"$ref", "#/components/schemas/Item"}}}};
    const struct {
        const char* value;
        const char* fault; // empty: conforms
    } cases[] = {
        {R"([{"id":1,"kind":"a"},{"id":2}])", ""},
        {R"({"id":1})", "$: expected array"},
        {R"([{"kind":"a"}])", "$[0]: missing \"id\""},
        {R"([{"id":"1"}])", "$[0].id: expected integer"},
        {R"([{"id":0}])", "$[0].id: 0 is below 1"},
        {R"([{"id":1,"kind":"c"}])", "$[0].kind: \"c\" is not one of"},
        {R"([{"id":1,"extra":true}])", "$[0]: undocumented member \"extra\""},
    };
    // rfind(fault, 0) == 0 is a starts-with test, so each expected fault is written only up to its
    // stable start.
    for (const auto& c : cases) {
        const auto faults = faultsOf(document, schema, json::parse(c.value));
        if (std::string(c.fault).empty())
            EXPECT_EQ(faults, "") << c.value;
        else
            EXPECT_EQ(faults.rfind(c.fault, 0), 0u) << c.value << " gave: " << faults;
    }
    const struct {
        const char* path;
        const char* documentPath;
        bool matches;
    } paths[] = {
        {"/images/a.jpg", "/images/{name}", true},
        {"/images/", "/images/{name}", false},
        {"/images/a/b", "/images/{name}", false},
        {"/api/images", "/api/image", false},
        {"/images/ab/640x480.jpg", "/images/{id}/{width}x{height}.jpg", true},
        {"/images/ab/640x.jpg", "/images/{id}/{width}x{height}.jpg", false},
        {"/images/ab/640x480.png", "/images/{id}/{width}x{height}.jpg", false},
    };
    // The matching cases cover placeholders, an empty placeholder, a placeholder that would cross
    // a segment, leftover path, and a wrong literal suffix.
    for (const auto& c : paths)
        EXPECT_EQ(matchesTemplate(c.path, c.documentPath), c.matches) << c.path << " " << c.documentPath;
    const struct {
        const char* pattern;
        const char* documentPath;
        bool serves;
    } routes[] = {
        {"/healthz", "/healthz", true},
        {"/healthz", "/healthz/{x}", false},
        {"/images/", "/images/{name}", true},
        {"/images/", "/images", false},
        {"/images/*/", "/images/{id}/{size}.jpg", true},
        {"/images/*/", "/images/{name}", false},
        {"/api/*", "/api/images", true},
        {"/api/*", "/health/images", false},
    };
    // The cases cover exact routes, prefix routes needing an extra segment, and "*" standing for
    // one segment.
    for (const auto& c : routes)
        EXPECT_EQ(routeServes(c.pattern, c.documentPath), c.serves) << c.pattern << " " << c.documentPath;
}

} // namespace
} // namespace orvanel::server
