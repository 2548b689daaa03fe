// The endpoints over real HTTP on a loopback port the system picks, with a fake renderer.
#include "store/sqlite/sqlitestore.h"
#include "testsupport.h"

#include <boost/asio.hpp>
#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <thread>
#include <zlib.h>

namespace orvanel::server {
namespace {

using nlohmann::json;
using test::RunningServer;

// Inflates a gzip body with a single inflate call. The buffer is sized in advance because Z_FINISH
// gives zlib no second chance to ask for more room. The result is then cut to the bytes actually
// written.
std::string gunzip(const std::string& data) {
    z_stream stream{};
    // Adding 16 to the 15-bit window makes zlib expect a gzip header and trailer rather than a
    // bare zlib stream.
    inflateInit2(&stream, 15 + 16);
    // Room is fixed at twenty times the input plus 1024 bytes. Feed JSON that expands further
    // stops short of Z_STREAM_END, which fails the check below.
    std::string out(data.size() * 20 + 1024, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int rc = inflate(&stream, Z_FINISH);
    inflateEnd(&stream);
    EXPECT_EQ(rc, Z_STREAM_END);
    // Shrinks the reserve to what was written. For example, a 300-byte body reserves 7024 bytes,
    // and if it inflates to 3000 bytes the string ends at 3000.
    out.resize(stream.total_out);
    return out;
}

// rfind with position 0 can only match at the start, so this is a starts-with test on the server's
// public base. If the base is missing, the failure is recorded, but substr still drops
// publicUrl.size() characters.
std::string path(const std::string& url, const std::string& publicUrl) {
    EXPECT_EQ(url.rfind(publicUrl, 0), 0u) << url;
    return url.substr(publicUrl.size());
}

// Polls every 5 ms for up to 2000 tries, about ten seconds of sleep plus request time. It returns
// the first answer with the wanted status. On timeout it returns the last answer, so the caller's
// later checks show what the job really reported.
json waitForStatus(const RunningServer& server, const std::string& jobId, const std::string& status) {
    json answer;
    for (int i = 0; i < 2000; ++i) {
        answer = json::parse(server.get("/api/create-images-status?jobId=" + jobId).body);
        if (answer["status"] == status)
            return answer;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ADD_FAILURE() << "job never reached " << status << ": " << answer.dump();
    return answer;
}

// Follows one job through its whole life. It is accepted as queued with an integer poll hint and
// polled until it succeeds. Its one hosted image is then fetched and revalidated.
TEST(HttpGeneration, AJobGoesFromQueuedToSucceededWithAHostedImage) {
    RunningServer server;
    const auto created = server.post("/api/create-images", R"({"prompt":"a Neon spiral in Blue"})");
    ASSERT_EQ(created.status, 202) << created.body;
    const auto queued = json::parse(created.body);
    EXPECT_EQ(queued["status"], "queued");
    EXPECT_TRUE(queued["pollAfterMs"].is_number_integer());
    const std::string jobId = queued["jobId"];

    const auto done = waitForStatus(server, jobId, "succeeded");
    EXPECT_EQ(done["jobId"], jobId);
    // A single attempt means the fake renderer's first render was kept.
    EXPECT_EQ(done["attempts"], 1);
    ASSERT_EQ(done["images"].size(), 1u);
    const std::string url = done["images"][0];

    // Status answers carry absolute URLs, and path() turns each one back into a target for the
    // test's own port.
    const auto image = server.get(path(url, server.publicUrl()));
    EXPECT_EQ(image.status, 200);
    EXPECT_EQ(image.header("content-type"), "image/jpeg");
    EXPECT_NE(image.header("cache-control").find("immutable"), std::string::npos);
    EXPECT_EQ(image.body.substr(0, 3), "\xFF\xD8\xFF");
    // Returning the etag from the first fetch must give 304 with an empty body.
    const auto again = server.get(path(url, server.publicUrl()), {{"If-None-Match", image.header("etag")}});
    EXPECT_EQ(again.status, 304);
    EXPECT_TRUE(again.body.empty());

    // Generated wallpapers are private until someone uploads them; then they keep their design name.
    EXPECT_EQ(server.get("/api/images").body, "[]");
    // Uploading the generated bytes again must resolve to the same wallpaper and URL. It also
    // keeps the name given at generation rather than a generic upload name.
    const auto shared = json::parse(server.upload(image.body).body);
    EXPECT_EQ(shared["url"], url);
    EXPECT_EQ(shared["name"], "Neon Blue Spirals");
}

// One worker and a one-slot queue: the held renderer keeps the first job processing, the second
// waits in the slot, and a third finds the queue full.
TEST(HttpGeneration, AQueuedJobReportsItsPlaceAndAFullQueueAsksToRetry) {
    Settings settings;
    settings.workers = 1;
    settings.queueCapacity = 1;
    RunningServer server(settings);
    // The first job must reach processing before the second is posted. Otherwise it could still
    // occupy the only queue slot, and the second post would be refused.
    server.renderer().hold();
    const std::string first =
        json::parse(server.post("/api/create-images", R"({"prompt":"one"})").body)["jobId"];
    waitForStatus(server, first, "processing");
    const auto second = server.post("/api/create-images", R"({"prompt":"two"})");
    ASSERT_EQ(second.status, 202);

    const auto status = json::parse(
        server.get("/api/create-images-status?jobId=" + json::parse(second.body)["jobId"].get<std::string>())
            .body);
    EXPECT_EQ(status["status"], "queued");
    // The only waiting job is at position 1, and the job being processed is not counted. A queued
    // job reports an empty images array, not a missing field.
    EXPECT_EQ(status["queuePosition"], 1);
    EXPECT_GT(status["retryAfterMs"], 0);
    EXPECT_EQ(status["images"], json::array());

    // The second job holds the single slot, so this post gets 503 with a Retry-After header and a
    // JSON error string.
    const auto full = server.post("/api/create-images", R"({"prompt":"three"})");
    EXPECT_EQ(full.status, 503);
    EXPECT_FALSE(full.header("retry-after").empty());
    EXPECT_TRUE(json::parse(full.body)["error"].is_string());
    // Lets the held render finish before the server goes out of scope.
    server.renderer().release();
}

TEST(HttpFeed, UploadsEnterTheFeedOnceNewestFirstAndServedGzippedOnRequest) {
    RunningServer server;
    const auto empty = server.get("/api/images");
    EXPECT_EQ(empty.status, 200);
    EXPECT_EQ(empty.body, "[]");
    // The feed answers with no-store, unlike images, which are served with an immutable cache
    // policy.
    EXPECT_EQ(empty.header("cache-control"), "no-store");

    const auto jpeg = test::makeJpeg(400, 400, 10);
    // Shows that multipart uploads are measured against the upload limit, not the JSON one.
    ASSERT_GT(jpeg.size(), 64u * 1024); // beyond the JSON body limit
    const auto first = server.upload(jpeg);
    ASSERT_EQ(first.status, 200) << first.body;
    const auto record = json::parse(first.body);
    EXPECT_EQ(record["votes"], 0);
    EXPECT_TRUE(record["createdAt"].is_number_integer());
    EXPECT_EQ(record["url"].get<std::string>().rfind(server.publicUrl() + "/images/", 0), 0u);
    const auto png = server.upload(test::makePng(90, 160, 200));
    ASSERT_EQ(png.status, 200) << png.body;
    EXPECT_EQ(json::parse(server.upload(jpeg).body)["url"], record["url"]); // same bytes, same wallpaper

    // Newest first: the PNG uploaded second leads. The repeated JPEG upload neither added a row
    // nor moved its wallpaper to the top.
    const auto feed = json::parse(server.get("/api/images").body);
    ASSERT_EQ(feed.size(), 2u);
    EXPECT_EQ(feed[0]["url"], json::parse(png.body)["url"]);
    EXPECT_EQ(feed[1]["url"], record["url"]);
    // The served content type follows the stored format.
    EXPECT_EQ(server.get(path(feed[0]["url"], server.publicUrl())).header("content-type"), "image/png");

    // gzip offered among other codings is chosen. Once inflated, the body parses to exactly the
    // plain feed.
    const auto zipped = server.get("/api/images", {{"Accept-Encoding", "gzip, deflate"}});
    EXPECT_EQ(zipped.header("content-encoding"), "gzip");
    EXPECT_EQ(json::parse(gunzip(zipped.body)), feed);
}

TEST(HttpFeed, OneVotePerClientAddressAndVotesShowInFeedAndPopular) {
    RunningServer server;
    const std::string a = json::parse(server.upload(test::makeJpeg(32, 32, 1)).body)["url"];
    const std::string b = json::parse(server.upload(test::makeJpeg(32, 32, 2)).body)["url"];

    // The loopback client's first vote brings the count to 1, and the answer echoes the URL with
    // the new count.
    const auto vote = server.post("/api/upvote", json{{"url", a}}.dump());
    ASSERT_EQ(vote.status, 200) << vote.body;
    EXPECT_EQ(json::parse(vote.body), (json{{"url", a}, {"votes", 1}}));
    // A repeat, also one claiming to be forwarded for someone else, counts nothing.
    const auto repeat = server.post("/api/upvote", json{{"url", a}}.dump(),
                                    {{"Content-Type", "application/json"}, {"X-Forwarded-For", "10.9.9.9"}});
    // With no trusted proxy configured, X-Forwarded-For is ignored. The voter is still the
    // loopback address that already voted, so the count stays at 1.
    EXPECT_EQ(repeat.status, 200);
    EXPECT_EQ(json::parse(repeat.body)["votes"], 1);
    // The app may send an address with a cache-busting query.
    EXPECT_EQ(server.post("/api/upvote", json{{"url", b + "?_ts=123"}}.dump()).status, 200);

    // feed[1] is a, because b was uploaded later and leads the newest-first feed.
    const auto feed = json::parse(server.get("/api/images").body);
    EXPECT_EQ(feed[1]["url"], a);
    EXPECT_EQ(feed[1]["votes"], 1);
    // Each wallpaper now has one vote, b's counted despite the query suffix. The tie is broken by
    // newest first, so b leads page 1. Page 2 lies past the end and returns an empty array rather
    // than an error.
    const auto page = json::parse(server.get("/api/popular?page=1").body);
    ASSERT_EQ(page.size(), 2u);
    EXPECT_EQ(page[0]["url"], b); // equal votes: newest first
    EXPECT_EQ(page[1]["url"], a);
    EXPECT_EQ(server.get("/api/popular?page=2").body, "[]");
}

// Five uploads with a page size of 2 span three pages (2 + 2 + 1). Collecting all three and
// finding five distinct URLs shows no item is repeated or skipped across page boundaries.
TEST(HttpFeed, PopularPagesAreStableAndSized) {
    Settings settings;
    settings.popularPageSize = 2;
    RunningServer server(settings);
    for (int i = 0; i < 5; ++i)
        server.upload(test::makeJpeg(16, 16, static_cast<std::uint8_t>(i * 40)));
    std::vector<std::string> seen;
    for (int page = 1; page <= 3; ++page)
        for (const auto& item : json::parse(server.get("/api/popular?page=" + std::to_string(page)).body))
            seen.push_back(item["url"]);
    ASSERT_EQ(seen.size(), 5u);
    // After sorting, unique returns end only if no two neighbours are equal, that is, only if no
    // URL appeared on two pages.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());
}

// Trusting the loopback address makes X-Forwarded-For name the voter. The first and third posts
// name the same client, so only one counts. The second list's nearest entry is the last one, a new
// client, so its forged first entry is ignored and the total is two.
TEST(HttpFeed, ATrustedProxyNamesTheVoter) {
    Settings settings;
    settings.trustedProxy = "127.0.0.1";
    RunningServer server(settings);
    const std::string url = json::parse(server.upload(test::makeJpeg(16, 16)).body)["url"];
    for (const char* client : {"203.0.113.1", "spoofed, 203.0.113.2", "203.0.113.1"})
        server.post("/api/upvote", json{{"url", url}}.dump(),
                    {{"Content-Type", "application/json"}, {"X-Forwarded-For", client}});
    EXPECT_EQ(json::parse(server.get("/api/images").body)[0]["votes"], 2);
}

// Requests are counted per route and status, and paths that match no route share the "unmatched"
// label. The duration bucket line is checked without a value because /healthz and the other
// requests also land in it. No job was posted, so the queue and render figures are 0.
TEST(HttpOperations, HealthAndMetrics) {
    RunningServer server;
    EXPECT_EQ(server.get("/healthz").status, 200);
    server.get("/api/images");
    server.get("/nope");
    const auto metrics = server.get("/metrics");
    EXPECT_EQ(metrics.status, 200);
    for (const char* line : {"orvanel_http_requests_total{route=\"/api/images\",status=\"200\"} 1",
                             "orvanel_http_requests_total{route=\"unmatched\",status=\"404\"} 1",
                             "orvanel_http_request_duration_seconds_bucket{le=\"+Inf\"}",
                             "orvanel_generation_queue_length 0", "orvanel_render_seconds_count 0"})
        EXPECT_NE(metrics.body.find(line), std::string::npos) << line;
}

// One table row: a label for failure output, the raw request pieces sent as written, and the
// status the server must answer.
struct BadRequest {
    const char* what;
    std::string method;
    std::string target;
    std::string body;
    std::map<std::string, std::string> headers;
    int status;
};

// The upload limit is lowered to 64 KiB, so a 65 KiB part is enough to trigger 413.
TEST(HttpBadInput, IsAnsweredWithTheFittingStatus) {
    Settings settings;
    settings.maxUploadBytes = 64 * 1024;
    RunningServer server(settings);
    const std::map<std::string, std::string> jsonType = {{"Content-Type", "application/json"}};
    const auto multipart = [](const std::string& boundary) {
        return std::map<std::string, std::string>{
            {"Content-Type", "multipart/form-data; boundary=" + boundary}};
    };
    const auto jpeg = test::makeJpeg(64, 64);
    // SQL text must be handled as plain data. It is accepted as a prompt with 202 and, as an
    // upvote URL, matches nothing and gets 404. The final feed request shows the store still
    // answers.
    const std::string sql = "'; DROP TABLE wallpapers; --";
    // The rows pin boundaries. A 4000-character prompt passes and 4001 fails. The page must be a
    // whole number from 1, yet a page too large for an integer still gets 200. A part under the
    // wrong field name is 400. Every dot-dot path, encoded or not, and every image name with an
    // added suffix gets 404.
    const std::vector<BadRequest> cases = {
        {"malformed JSON", "POST", "/api/create-images", "{\"prompt\":", jsonType, 400},
        {"JSON array", "POST", "/api/create-images", "[\"prompt\"]", jsonType, 400},
        {"prompt missing", "POST", "/api/create-images", "{}", jsonType, 400},
        {"prompt a number", "POST", "/api/create-images", R"({"prompt":42})", jsonType, 400},
        {"prompt null", "POST", "/api/create-images", R"({"prompt":null})", jsonType, 400},
        {"prompt empty", "POST", "/api/create-images", R"({"prompt":""})", jsonType, 400},
        {"prompt too long", "POST", "/api/create-images", json{{"prompt", std::string(4001, 'x')}}.dump(),
         jsonType, 400},
        {"prompt of 4000 characters", "POST", "/api/create-images",
         json{{"prompt", std::string(4000, 'x')}}.dump(), jsonType, 202},
        {"SQL in a prompt", "POST", "/api/create-images", json{{"prompt", sql}}.dump(), jsonType, 202},
        {"JSON body too large", "POST", "/api/create-images", std::string(70 * 1024, ' '), jsonType, 413},
        {"status without jobId", "GET", "/api/create-images-status", "", {}, 400},
        {"status of unknown job", "GET", "/api/create-images-status?jobId=nope", "", {}, 404},
        {"upvote malformed", "POST", "/api/upvote", "url=x", jsonType, 400},
        {"upvote url a number", "POST", "/api/upvote", R"({"url":1})", jsonType, 400},
        {"upvote unknown", "POST", "/api/upvote",
         R"({"url":"http://x/images/0123456789abcdef0123456789abcdef.jpg"})", jsonType, 404},
        {"upvote SQL", "POST", "/api/upvote", json{{"url", sql}}.dump(), jsonType, 404},
        {"popular without page", "GET", "/api/popular", "", {}, 400},
        {"popular page 0", "GET", "/api/popular?page=0", "", {}, 400},
        {"popular page -1", "GET", "/api/popular?page=-1", "", {}, 400},
        {"popular page text", "GET", "/api/popular?page=two", "", {}, 400},
        {"popular page 1.5", "GET", "/api/popular?page=1.5", "", {}, 400},
        {"popular page huge", "GET", "/api/popular?page=99999999999999999999999", "", {}, 200},
        {"upload not multipart", "POST", "/api/upload", jpeg, {{"Content-Type", "image/jpeg"}}, 415},
        {"upload zero bytes", "POST", "/api/upload", test::appUploadBody("b", ""), multipart("b"), 415},
        {"upload text", "POST", "/api/upload", test::appUploadBody("b", "hello"), multipart("b"), 415},
        {"upload truncated", "POST", "/api/upload", test::appUploadBody("b", jpeg).substr(0, 500),
         multipart("b"), 400},
        {"upload without image part", "POST", "/api/upload",
         "--b\r\nContent-Disposition: form-data; name=\"file\"\r\n\r\n" + jpeg + "\r\n--b--\r\n",
         multipart("b"), 400},
        {"upload too large", "POST", "/api/upload", test::appUploadBody("b", std::string(65 * 1024, 'x')),
         multipart("b"), 413},
        {"upload too many pixels", "POST", "/api/upload", test::appUploadBody("b", test::makePng(9000, 1)),
         multipart("b"), 413},
        {"wrong method on feed", "POST", "/api/images", "{}", jsonType, 405},
        {"wrong method on upload", "GET", "/api/upload", "", {}, 405},
        {"unknown path", "GET", "/api/unknown", "", {}, 404},
        {"root", "GET", "/", "", {}, 404},
        {"parent directory", "GET", "/images/../orvanel.db", "", {}, 404},
        {"encoded parent directory", "GET", "/images/%2e%2e%2forvanel.db", "", {}, 404},
        {"encoded slash", "GET", "/images/..%2F..%2Fetc%2Fpasswd", "", {}, 404},
        {"unknown image", "GET", "/images/0123456789abcdef0123456789abcdef.jpg", "", {}, 404},
        {"image name with suffix", "GET", "/images/0123456789abcdef0123456789abcdef.jpg.part", "", {}, 404},
    };
    // test::request sends each case straight to the port, so bodies and headers arrive exactly as
    // listed, including missing content types.
    for (const auto& c : cases) {
        const auto reply = test::request(server.port(), c.method, c.target, c.body, c.headers);
        EXPECT_EQ(reply.status, c.status) << c.what << ": " << reply.body;
        // Error answers carry a JSON body with a message string. The status endpoint is the
        // exception, because its errors are plain text, as checked below.
        if (reply.status >= 400 && c.target.rfind("/api/create-images-status", 0) != 0) {
            EXPECT_TRUE(json::parse(reply.body)["message"].is_string()) << c.what;
        }
    }
    // DELETE is not among the table's rows. Its 405 must name POST as the only allowed method in
    // the Allow header.
    const auto wrongMethod = test::request(server.port(), "DELETE", "/api/upvote");
    EXPECT_EQ(wrongMethod.header("allow"), "POST");
    EXPECT_EQ(
        test::request(server.port(), "GET", "/api/create-images-status?jobId=nope").header("content-type"),
        "text/plain; charset=utf-8");
    EXPECT_EQ(server.get("/api/images").status, 200); // nothing above broke the store
}

// A 20 KiB header line must draw 431, and a request line that is not HTTP must draw 400. Both are
// checked as the first bytes of the raw reply.
TEST(HttpBadInput, OversizedHeadsAndGarbageAreRefusedOnTheWire) {
    RunningServer server;
    const auto bigHead = test::rawExchange(server.port(), "GET /api/images HTTP/1.1\r\nHost: x\r\nX-Big: " +
                                                              std::string(20 * 1024, 'a') + "\r\n\r\n");
    EXPECT_EQ(bigHead.rfind("HTTP/1.1 431", 0), 0u) << bigHead.substr(0, 40);
    const auto garbage = test::rawExchange(server.port(), "HELLO THERE\r\n\r\n");
    EXPECT_EQ(garbage.rfind("HTTP/1.1 400", 0), 0u) << garbage.substr(0, 40);
    // Keep-alive: two requests on one connection get two answers.
    const auto twice =
        test::rawExchange(server.port(), "GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n"
                                         "GET /healthz HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    // Each /healthz answer contains one JSON object, so two opening braces mean both pipelined
    // requests were answered. The second request asks for the connection to close after it.
    EXPECT_EQ(std::count(twice.begin(), twice.end(), '{'), 2) << twice;
}

// Sends a GET, reads the first bytes of the answer, then resets the connection (linger 0), so the
// server is left writing the rest into a closed socket.
void getAndVanish(unsigned short port, const std::string& target) {
    boost::asio::io_context ioc;
    boost::asio::ip::tcp::socket socket(ioc);
    socket.connect({boost::asio::ip::make_address("127.0.0.1"), port});
    // With zero linger, close() sends a reset instead of an orderly shutdown.
    socket.set_option(boost::asio::socket_base::linger(true, 0));
    boost::asio::write(socket, boost::asio::buffer("GET " + target + " HTTP/1.1\r\nHost: x\r\n\r\n"));
    std::array<char, 512> first{};
    boost::system::error_code ec;
    // At least one chunk is read so the server has begun sending before the reset. Any read error
    // is kept in ec and ignored.
    socket.read_some(boost::asio::buffer(first), ec);
    socket.close();
}

TEST(HttpBadInput, ClientsThatVanishMidAnswerLeaveTheServerServing) {
    RunningServer server;
    // An answer far larger than the socket buffers, so the server is still sending when the client goes.
    const std::string large = test::makeJpeg(1600, 1600);
    ASSERT_GT(large.size(), 1'000'000u);
    const std::string url = json::parse(server.upload(large).body)["url"];
    const std::string image = path(url, server.publicUrl());
    // Thirty early resets on a file answer and thirty on a JSON answer must leave health, the full
    // image bytes and the single feed entry intact.
    for (int i = 0; i < 30; ++i) {
        getAndVanish(server.port(), image);
        getAndVanish(server.port(), "/api/images");
    }
    EXPECT_EQ(server.get("/healthz").status, 200);
    EXPECT_EQ(server.get(image).body, large);
    EXPECT_EQ(json::parse(server.get("/api/images").body).size(), 1u);
}

// Each bomb must be refused before anything is saved. Both the feed and the images directory stay
// empty afterwards.
TEST(HttpUpload, BombsAreRefusedWithAJsonErrorAndNothingIsStored) {
    RunningServer server;
    std::string png8k = test::makePng(1, 1);
    png8k.replace(16, 8, std::string("\x00\x00\x20\x00\x00\x00\x20\x00", 8)); // claims 8192 x 8192
    const struct {
        const char* what;
        std::string image;
        int status;
    } cases[] = {
        {"PNG claiming 67 megapixels", png8k, 413},
        {"progressive JPEG of 568 scans", test::makeManyScanJpeg(64, 64, 3, 2), 422},
    };
    // Too many claimed pixels is 413 and too many scans is 422. Both answers carry a JSON message.
    for (const auto& c : cases) {
        const auto reply = server.upload(c.image);
        EXPECT_EQ(reply.status, c.status) << c.what << ": " << reply.body;
        EXPECT_TRUE(json::parse(reply.body)["message"].is_string()) << c.what;
    }
    EXPECT_EQ(server.get("/api/images").body, "[]");
    EXPECT_TRUE(std::filesystem::is_empty(server.dataDir() / "images"));
}

// One copy carries an added EXIF segment with a location and another a text segment. The served
// file equals the plain JPEG, and both copies map to one URL and one feed entry, so the segments
// are dropped before matching.
TEST(HttpUpload, PrivateMetadataIsNeitherServedNorKeepsDuplicatesApart) {
    RunningServer server;
    const auto jpeg = test::makeJpeg(64, 48, 7);
    const auto fromPhone = test::withJpegSegment(jpeg, 0xE1, test::exifPayload(1, "GPS 52.5200 N 13.4050 E"));
    const auto edited = test::withJpegSegment(jpeg, 0xFE, "edited by Jane Doe");
    const std::string url = json::parse(server.upload(fromPhone).body)["url"];
    const auto served = server.get(path(url, server.publicUrl())).body;
    EXPECT_EQ(served, jpeg);
    EXPECT_EQ(json::parse(server.upload(edited).body)["url"], url) << "the same picture once stripped";
    EXPECT_EQ(json::parse(server.get("/api/images").body).size(), 1u);
}

TEST(HttpFeed, TheFeedHasAnEntityTagAndAnUnchangedFeedAnswers304) {
    RunningServer server;
    server.upload(test::makeJpeg(16, 16, 1));
    const auto plain = server.get("/api/images");
    const auto zipped = server.get("/api/images", {{"Accept-Encoding", "gzip"}});
    const auto tag = plain.header("etag"), zippedTag = zipped.header("etag");
    ASSERT_FALSE(tag.empty());
    // The plain and gzip bodies differ, so their tags must differ. A tag from one representation
    // must not match the other, as the check below shows.
    EXPECT_NE(tag, zippedTag) << "two representations, two tags";
    EXPECT_EQ(zipped.header("content-encoding"), "gzip");

    const auto same = server.get("/api/images", {{"If-None-Match", tag}});
    EXPECT_EQ(same.status, 304);
    EXPECT_TRUE(same.body.empty());
    EXPECT_EQ(same.header("etag"), tag);
    const auto sameZipped =
        server.get("/api/images", {{"Accept-Encoding", "gzip"}, {"If-None-Match", "\"old\", " + zippedTag}});
    EXPECT_EQ(sameZipped.status, 304);
    EXPECT_EQ(server.get("/api/images", {{"If-None-Match", zippedTag}}).status, 200)
        << "other representation";

    // Refusing gzip by its q-value gets the plain feed.
    const auto refused = server.get("/api/images", {{"Accept-Encoding", "gzip;q=0, deflate"}});
    // q=0 marks gzip as unacceptable even though it is listed, and deflate is not used. The body
    // comes back uncompressed with no content-encoding.
    EXPECT_EQ(refused.header("content-encoding"), "");
    EXPECT_EQ(refused.body, plain.body);

    // A new upload changes the feed. The old tag no longer matches, so the full two-item feed
    // returns under a new tag.
    server.upload(test::makeJpeg(16, 16, 2));
    const auto changed = server.get("/api/images", {{"If-None-Match", tag}});
    EXPECT_EQ(changed.status, 200);
    EXPECT_NE(changed.header("etag"), tag);
    EXPECT_EQ(json::parse(changed.body).size(), 2u);
}

TEST(HttpImages, ServedWithValidatorsAndAnsweredConditionally) {
    RunningServer server;
    const auto png = test::makePng(40, 30, 5);
    const auto image = path(json::parse(server.upload(png).body)["url"], server.publicUrl());
    const auto full = server.get(image);
    EXPECT_EQ(full.body, png);
    EXPECT_EQ(full.header("content-length"), std::to_string(png.size()));
    // Last-Modified is sent as an HTTP date ending in GMT.
    EXPECT_TRUE(full.header("last-modified").ends_with(" GMT")) << full.header("last-modified");
    const auto etag = full.header("etag");
    // Three If-None-Match forms must each give 304 with no body: the tag anywhere in a list, the
    // weak W/ form of the tag, and the wildcard.
    for (const std::string& list : {"\"a\", " + etag, "W/" + etag, std::string("*")}) {
        const auto again = server.get(image, {{"If-None-Match", list}});
        EXPECT_EQ(again.status, 304) << list;
        EXPECT_TRUE(again.body.empty()) << list;
    }
    // A list in which no tag matches gets the full 200.
    EXPECT_EQ(server.get(image, {{"If-None-Match", "\"a\", \"b\""}}).status, 200);
    // HEAD is sent raw so the exact bytes are visible. The head must state the full Content-Length
    // yet end at the blank line, with no body after it.
    const auto head = test::rawExchange(
        server.port(), "HEAD " + image + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_NE(head.find("Content-Length: " + std::to_string(png.size()) + "\r\n"), std::string::npos) << head;
    EXPECT_TRUE(head.ends_with("\r\n\r\n")) << "no body after the head: " << head;
}

// The trusted proxy lets X-Forwarded-For name each client. Each client may have 2 jobs in flight
// and 4 requests a minute, and the held renderer keeps the first jobs from finishing.
TEST(HttpFairUse, ABusyClientGets429AndOthersAreStillServed) {
    Settings settings;
    settings.workers = 1;
    settings.maxJobsPerClient = 2;
    settings.clientRatePerMinute = 4;
    settings.trustedProxy = "127.0.0.1";
    RunningServer server(settings);
    server.renderer().hold();
    const auto as = [](const std::string& client) {
        return std::map<std::string, std::string>{{"Content-Type", "application/json"},
                                                  {"X-Forwarded-For", client}};
    };
    const std::string prompt = R"({"prompt":"a Neon spiral"})";
    EXPECT_EQ(server.post("/api/create-images", prompt, as("203.0.113.1")).status, 202);
    EXPECT_EQ(server.post("/api/create-images", prompt, as("203.0.113.1")).status, 202);
    // The third job exceeds the two in flight, so it gets 429 with Retry-After and a JSON message.
    // A different client is still accepted.
    const auto busy = server.post("/api/create-images", prompt, as("203.0.113.1"));
    EXPECT_EQ(busy.status, 429) << busy.body;
    EXPECT_FALSE(busy.header("retry-after").empty());
    EXPECT_TRUE(json::parse(busy.body)["message"].is_string());
    EXPECT_EQ(server.post("/api/create-images", prompt, as("203.0.113.2")).status, 202) << "another client";

    // The rate: the busy client's two refusals and two jobs used its four tokens; uploads share them.
    EXPECT_EQ(server.post("/api/create-images", prompt, as("203.0.113.1")).status, 429);
    const auto boundary = std::string("b");
    auto headers = as("203.0.113.1");
    headers["Content-Type"] = "multipart/form-data; boundary=b";
    // Same client, but a multipart upload instead of a job. With no tokens left it is refused with
    // 429 even though it starts no job.
    const auto upload = test::request(server.port(), "POST", "/api/upload",
                                      test::appUploadBody(boundary, test::makeJpeg(8, 8)), headers);
    EXPECT_EQ(upload.status, 429) << upload.body;
    // At 4 per minute a token returns every 15 seconds, so the wait must fall between 1 and 15
    // seconds.
    const auto wait = std::stoi(upload.header("retry-after"));
    EXPECT_GE(wait, 1);
    EXPECT_LE(wait, 15);
    server.renderer().release();
}

// The trusted list holds one address and one range. Reading from the nearest hop, the inner proxy
// falls in the trusted range. The voter is therefore the address before it on the second line, the
// same for all three posts, which leaves one vote.
TEST(HttpFeed, TheVoterIsTheNearestUntrustedAddressAcrossForwardedLines) {
    Settings settings;
    settings.trustedProxy = "127.0.0.1, 10.0.0.0/8";
    RunningServer server(settings);
    const std::string url = json::parse(server.upload(test::makeJpeg(16, 16)).body)["url"];
    // One real client behind an inner proxy, who forges a different first line every time.
    for (const char* forged : {"198.51.100.1", "198.51.100.2", "198.51.100.3"}) {
        // Built raw so the two X-Forwarded-For lines reach the server separately, which a header
        // map cannot express. Content-Length is counted from the same JSON that follows.
        const auto raw = "POST /api/upvote HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                         "X-Forwarded-For: " +
                         std::string(forged) +
                         "\r\nX-Forwarded-For: 203.0.113.9, 10.1.2.3\r\nConnection: close\r\n"
                         "Content-Length: " +
                         std::to_string(json{{"url", url}}.dump().size()) + "\r\n\r\n" +
                         json{{"url", url}}.dump();
        EXPECT_EQ(test::rawExchange(server.port(), raw).rfind("HTTP/1.1 200", 0), 0u) << forged;
    }
    EXPECT_EQ(json::parse(server.get("/api/images").body)[0]["votes"], 1);
}

// The setup callback prepares the data directory before the server starts. It stores one
// referenced image and creates three names the store does not know: a finished-looking orphan and
// two partial saves.
TEST(HttpStart, LeftoversOfFailedSavesAreSweptAndReferencedImagesKept) {
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(2);
    const auto jpeg = test::makeJpeg(16, 16, 3);
    std::string kept;
    const std::string orphan = std::string(32, 'a') + ".jpg", partial = std::string(32, 'b') + ".jpg.part",
                      randomPartial = std::string(32, 'c') + ".png." + std::string(32, 'd') + ".part";
    RunningServer server({}, [&](const std::filesystem::path& data) {
        SqliteStore store(data / "orvanel.db");
        ImageFiles images(data / "images");
        kept = images.save(jpeg, "jpg");
        store.addWallpaper(NewWallpaper{kept, contentHash(jpeg), "Upload", 1000, std::nullopt, true, 0});
        // Append mode creates the empty files without truncating the saved image. All four are
        // back-dated two hours, so age cannot be the reason any of them survives.
        for (const auto& name : {kept, orphan, partial, randomPartial}) {
            std::ofstream(data / "images" / name, std::ios::app).flush();
            std::filesystem::last_write_time(data / "images" / name, old);
        }
    });
    EXPECT_EQ(server.get("/healthz").status, 200); // served once the start-up sweep is done
    EXPECT_TRUE(std::filesystem::exists(server.dataDir() / "images" / kept));
    EXPECT_FALSE(std::filesystem::exists(server.dataDir() / "images" / orphan));
    EXPECT_FALSE(std::filesystem::exists(server.dataDir() / "images" / partial));
    EXPECT_FALSE(std::filesystem::exists(server.dataDir() / "images" / randomPartial));
    // The kept image is still served byte for byte, since appending nothing left it unchanged.
    EXPECT_EQ(server.get("/images/" + kept).body, jpeg);
}

} // namespace
} // namespace orvanel::server
