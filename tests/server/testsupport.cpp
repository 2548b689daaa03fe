/*
 * Supplies the fixtures the server tests share: a server binary started as a child process whose
 * port is scraped from its log, an in-process ServerApp on its own thread with a FakeRenderer that
 * tests can pause, a blocking HTTP client, a raw socket exchange, and encoders that build JPEGs
 * and PNGs with a chosen structure. FakeRenderer's render, hold, release and waitUntilCalled
 * coordinate through one mutex and two condition variables, so a test can freeze render calls and
 * count them. RunningServer owns its TempDir, renderer pointer, app and thread; its destructor
 * releases the renderer before stopping the app and joining the thread, so no render stays blocked
 * on the hold.
 */
#include "testsupport.h"

#include "randomid.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cstdio> // jpeglib.h needs FILE declared before it
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>
#include <signal.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <turbojpeg.h>
#include <unistd.h>
#include <zlib.h>

namespace orvanel::server::test {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

ServerProcess::ServerProcess(const std::vector<std::string>& flags, const std::filesystem::path& log) {
    // Port 0 lets the system choose a free port; the real one is read back from the log below.
    std::vector<std::string> words = {ORVANEL_SERVER_PATH, "--listen", "127.0.0.1:0"};
    words.insert(words.end(), flags.begin(), flags.end());
    // The char pointers point into words, so words must outlive execv; the list ends with the null
    // pointer execv requires.
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    // Emptied before the child starts, so a ready line of an earlier process in the same log is gone.
    std::ofstream(log, std::ios::trunc).close();
    // Both processes continue from here; only the child, which sees 0, takes the branch below.
    pid_ = fork();
    if (pid_ == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL); // a test that dies leaves no server behind
        // The log was truncated above and is opened for appending, so the child's stdout and
        // stderr both land in it.
        const int fd = ::open(log.c_str(), O_WRONLY | O_APPEND, 0644);
        dup2(fd, STDOUT_FILENO);
        dup2(fd, STDERR_FILENO);
        execv(ORVANEL_SERVER_PATH, argv.data());
        // Reached only when execv fails; _exit ends the child without running the atexit handlers
        // and stream flushes it copied from the test process.
        _exit(127);
    }
    // Start-up takes well under a second; the bound is for a loaded machine running sanitizers.
    const std::string ready = "listening on 127.0.0.1:";
    eventually([&] {
        const auto text = readFile(log);
        if (const auto at = text.find(ready);
            at != std::string::npos && text.find('\n', at) != std::string::npos)
            port_ = static_cast<unsigned short>(std::stoi(text.substr(at + ready.size())));
        return port_ != 0;
    });
    // The result of eventually is not used; port_ still 0 means the bound passed. The constructor
    // does not throw, so port() then returns 0 and the log goes into the failure message.
    if (port_ == 0)
        ADD_FAILURE() << "orvanel-server did not get ready:\n" << readFile(log);
}

ServerProcess::~ServerProcess() {
    // pid_ is -1 after stopWith or a failed fork, so the child is never killed or reaped twice.
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

// Returns a shell-style status: a normal exit gives its code, and death by a signal gives 128 plus
// the signal, e.g. SIGKILL (9) gives 137.
int ServerProcess::stopWith(int signal) {
    kill(pid_, signal);
    int status = 0;
    waitpid(pid_, &status, 0);
    // Marks the child as reaped so the destructor skips it.
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A missing file leaves the stream failed, the iterator range is then empty, and the result is an
// empty string.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The random suffix keeps tests that run at the same time from sharing a directory.
TempDir::TempDir() : path_(std::filesystem::temp_directory_path() / ("orvanel-test-" + randomHexId())) {
    std::filesystem::create_directories(path_);
}

// The error_code overload keeps a failed removal from throwing out of a destructor.
TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

// The size is recorded and waitUntilCalled woken before the hold, so a held call already shows in
// sizes(), while renders_ counts only calls that got past the hold. The width and height are
// recorded but the picture is always 8 x 8.
std::vector<std::uint8_t> FakeRenderer::render(int, int, int, std::uint64_t seed, int width, int height) {
    {
        std::unique_lock lock(mutex_);
        sizes_.emplace_back(width, height);
        entered_.notify_all();
        released_.wait(lock, [this] { return !held_; });
        ++renders_;
    }
    // failing_ is atomic and read outside the lock; a failing call is still counted in sizes_ and
    // renders_ before it throws.
    if (failing_)
        throw std::runtime_error("fake renderer told to fail");
    // 8 x 8 gray pixels spelling out the seed's bytes.
    std::vector<std::uint8_t> pixels(64);
    // Byte i takes seed byte i % 8, least significant first, XORed with 4 * i so repeated seed
    // bytes still vary; e.g. seed 0 gives pixel i the value 4 * i, from 0 to 252.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<std::uint8_t>(seed >> ((i % 8) * 8)) ^ static_cast<std::uint8_t>(i * 4);
    tjhandle encoder = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    // Pitch 0 means rows are packed at width times one byte; gray samples at quality 95.
    tjCompress2(encoder, pixels.data(), 8, 0, 8, TJPF_GRAY, &jpeg, &size, TJSAMP_GRAY, 95, 0);
    // Copied out so the turbojpeg buffer can go back through tjFree, the allocator that made it.
    std::vector<std::uint8_t> bytes(jpeg, jpeg + size);
    tjFree(jpeg);
    tjDestroy(encoder);
    return bytes;
}

// Only calls that reach the wait after this are stopped; a call already past it runs on.
void FakeRenderer::hold() {
    std::lock_guard lock(mutex_);
    held_ = true;
}

// Notified after the lock is dropped so woken calls can take the mutex at once; notify_all lets
// every blocked render proceed.
void FakeRenderer::release() {
    {
        std::lock_guard lock(mutex_);
        held_ = false;
    }
    released_.notify_all();
}

// Counts every entry into render, held or failing, because sizes_ grows before the hold; times 0
// returns at once.
void FakeRenderer::waitUntilCalled(std::size_t times) {
    std::unique_lock lock(mutex_);
    entered_.wait(lock, [&] { return sizes_.size() >= times; });
}

std::vector<std::pair<int, int>> FakeRenderer::sizes() const {
    std::lock_guard lock(mutex_);
    return sizes_;
}

int FakeRenderer::renders() const {
    std::lock_guard lock(mutex_);
    return renders_;
}

std::string makeJpeg(int width, int height, std::uint8_t shade) {
    // Noise, so that the file is about as large as a photo of that size.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 3);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<std::uint8_t>(shade ^ ((i * 2654435761u) >> 13));
    tjhandle encoder = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    // 4:2:0 subsampling at quality 90; a nonzero return becomes an exception rather than an empty
    // image.
    if (tjCompress2(encoder, pixels.data(), width, 0, height, TJPF_RGB, &jpeg, &size, TJSAMP_420, 90, 0) != 0)
        throw std::runtime_error("test JPEG failed");
    std::string bytes(reinterpret_cast<char*>(jpeg), size);
    tjFree(jpeg);
    tjDestroy(encoder);
    return bytes;
}

namespace {

// A JPEG of noise from libjpeg with the scans it is told; no scans given: libjpeg's progression.
std::string compressJpeg(int width, int height, int components, const std::vector<jpeg_scan_info>& scans) {
    jpeg_compress_struct encoder{};
    jpeg_error_mgr errors{};
    encoder.err = jpeg_std_error(&errors);
    jpeg_create_compress(&encoder);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates buffer and sets size as compression proceeds; the buffer is freed with
    // std::free below.
    jpeg_mem_dest(&encoder, &buffer, &size);
    encoder.image_width = static_cast<JDIMENSION>(width);
    encoder.image_height = static_cast<JDIMENSION>(height);
    encoder.input_components = components;
    encoder.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // jpeg_set_defaults must follow the colour space and component count it reads, and it resets
    // quality, sampling and scans, so those are set after it.
    jpeg_set_defaults(&encoder);
    jpeg_set_quality(&encoder, 90, TRUE);
    // Sampling factor 1 on every component gives 4:4:4, with no chroma subsampling.
    for (int c = 0; c < encoder.num_components; ++c)
        encoder.comp_info[c].h_samp_factor = encoder.comp_info[c].v_samp_factor = 1;
    if (scans.empty()) {
        jpeg_simple_progression(&encoder);
    } else {
        // scan_info points into the caller's vector, which lives through the whole call, past
        // jpeg_finish_compress.
        encoder.scan_info = scans.data();
        encoder.num_scans = static_cast<int>(scans.size());
    }
    jpeg_start_compress(&encoder, TRUE);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(width) * components);
    // One row per write; each byte mixes its position with the row number, so rows differ and the
    // data stays noise.
    while (encoder.next_scanline < encoder.image_height) {
        for (std::size_t i = 0; i < row.size(); ++i)
            row[i] = static_cast<JSAMPLE>(((i + encoder.next_scanline * 7919u) * 2654435761u) >> 24);
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&encoder, rows, 1);
    }
    jpeg_finish_compress(&encoder);
    jpeg_destroy_compress(&encoder);
    std::string bytes(reinterpret_cast<char*>(buffer), size);
    std::free(buffer);
    return bytes;
}

} // namespace

// E.g. components 1 and refinements 2 give 1 + 63 * 3 = 190 scans.
std::string makeManyScanJpeg(int width, int height, int components, int refinements) {
    std::vector<jpeg_scan_info> scans;
    // The fields are component count, component indices, Ss, Se, Ah and Al; indices past the count
    // are not read.
    scans.push_back({components, {0, 1, 2, 3}, 0, 0, 0, 0}); // every DC coefficient at once
    for (int c = 0; c < components; ++c)
        for (int k = 1; k < 64; ++k) {
            // Spectral range k..k with Ah 0 and Al refinements sends coefficient k without its low
            // refinements bits.
            scans.push_back({1, {c}, k, k, 0, refinements});
            // Each refinement scan moves from Ah = bit to Al = bit - 1, adding one bit, until Al
            // reaches 0.
            for (int bit = refinements; bit > 0; --bit)
                scans.push_back({1, {c}, k, k, bit, bit - 1});
        }
    return compressJpeg(width, height, components, scans);
}

std::string makeProgressiveJpeg(int width, int height) {
    // An empty scan list makes compressJpeg use jpeg_simple_progression.
    return compressJpeg(width, height, 3, {});
}

std::string withJpegSegment(const std::string& jpeg, unsigned char marker, const std::string& payload) {
    // The length counts its own two bytes but not the marker, so a 14-byte payload gives 16,
    // written big-endian; the payload must be at most 65533 bytes to fit 16 bits.
    const std::size_t length = payload.size() + 2;
    std::string segment{'\xFF', static_cast<char>(marker), static_cast<char>(length >> 8),
                        static_cast<char>(length & 0xFF)};
    // Offset 2 is just after the two-byte SOI marker.
    return jpeg.substr(0, 2) + segment + payload + jpeg.substr(2);
}

std::string exifPayload(int orientation, const std::string& trailer) {
    std::string tiff("II\x2A\x00\x08\x00\x00\x00"       // little-endian, first directory at 8
                     "\x01\x00"                         // one entry
                     "\x12\x01\x03\x00\x01\x00\x00\x00" // Orientation, SHORT, count 1
                     "\x00\x00\x00\x00"                 // value
                     "\x00\x00\x00\x00",                // no next directory
                     26);
    // Index 18 is the entry's first value byte (8 bytes of header, 2 of count, 8 of tag, type and
    // count); little-endian puts a SHORT's low byte there, so orientations up to 255 fit.
    tiff[18] = static_cast<char>(orientation);
    // The explicit length keeps the two NUL bytes, at which a plain literal would end.
    return std::string("Exif\0\0", 6) + tiff + trailer;
}

std::string withPngChunk(const std::string& png, const std::string& type, const std::string& data) {
    const auto bigEndian = [](std::uint32_t value) {
        return std::string{static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                           static_cast<char>(value >> 8), static_cast<char>(value)};
    };
    const std::string typed = type + data;
    // The CRC covers type and data but not the length, as PNG requires.
    const auto crc = crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()));
    // Backs up 4 bytes from the first "IDAT" to that chunk's length field, so the new chunk goes
    // before the whole IDAT chunk.
    const auto at = png.find("IDAT") - 4;
    return png.substr(0, at) + bigEndian(static_cast<std::uint32_t>(data.size())) + typed +
           bigEndian(static_cast<std::uint32_t>(crc)) + png.substr(at);
}

std::string makePng(int width, int height, std::uint8_t shade) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 3, shade);
    png_alloc_size_t size = 0;
    // A call with a null buffer only reports the size needed; the second call writes into a buffer
    // of that size, and resize trims to what was written.
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
    std::string bytes(size, '\0');
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, nullptr))
        throw std::runtime_error("test PNG failed");
    bytes.resize(size);
    return bytes;
}

// A new io_context and connection per call, HTTP/1.1 with Host set; prepare_payload sets
// Content-Length from the body, and errors in connect, write or read throw.
HttpReply request(unsigned short port, const std::string& method, const std::string& target,
                  const std::string& body, const std::map<std::string, std::string>& headers) {
    asio::io_context ioc;
    beast::tcp_stream stream(ioc);
    stream.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
    http::request<http::string_body> message(http::string_to_verb(method), target, 11);
    message.set(http::field::host, "127.0.0.1");
    for (const auto& [name, value] : headers)
        message.set(name, value);
    message.body() = body;
    message.prepare_payload();
    http::write(stream, message);
    beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    // Raised to 256 MiB so large image replies are read whole.
    parser.body_limit(256 * 1024 * 1024);
    http::read(stream, buffer, parser);
    HttpReply reply;
    reply.status = static_cast<int>(parser.get().result_int());
    // Names are lower-cased so HttpReply::header needs no case folding; a repeated header keeps
    // its last value.
    for (const auto& field : parser.get()) {
        std::string name(field.name_string());
        for (auto& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        reply.headers[name] = std::string(field.value());
    }
    reply.body = parser.get().body();
    beast::error_code ec;
    // Shutdown errors are ignored, as the reply is already complete.
    stream.socket().shutdown(tcp::socket::shutdown_both, ec);
    return reply;
}

std::string rawExchange(unsigned short port, const std::string& bytes, std::chrono::milliseconds wait) {
    asio::io_context ioc;
    beast::tcp_stream stream(ioc);
    stream.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
    beast::error_code ec;
    // Nothing is parsed and a write error is ignored, so a test can send malformed or partial
    // requests.
    asio::write(stream.socket(), asio::buffer(bytes), ec);
    std::string received;
    std::array<char, 4096> chunk{};
    stream.expires_after(wait);
    for (;;) {
        const auto n = stream.read_some(asio::buffer(chunk), ec);
        // Appended before ec is checked, since a read can return bytes together with an error such
        // as end of file.
        received.append(chunk.data(), n);
        if (ec)
            break;
    }
    return received;
}

std::string appUploadBody(const std::string& boundary, const std::string& image) {
    return "\r\n--" + boundary + "\r\n" +
           "Content-Disposition: form-data; name=\"image\"; filename=\"upload.png\"\r\n" +
           "Content-Type: image/png\r\n\r\n" + image + "\r\n--" + boundary + "--\r\n";
}

RunningServer::RunningServer(Settings settings,
                             const std::function<void(const std::filesystem::path&)>& prepare) {
    // Host, port and data directory are forced whatever the caller passed; prepare runs once the
    // directory exists but before ServerApp is made, so files it writes are there when the app
    // opens the directory.
    settings.listenHost = "127.0.0.1";
    settings.listenPort = 0;
    settings.dataDir = data_.path().string();
    if (prepare)
        prepare(data_.path());
    settings.ioThreads = 2;
    auto renderer = std::make_unique<FakeRenderer>();
    // Taken before the move, after which renderer is empty.
    renderer_ = renderer.get();
    app_ = std::make_unique<ServerApp>(settings, std::move(renderer));
    // The app runs on thread_ until stop() in the destructor.
    thread_ = std::thread([this] { app_->run(false); });
}

RunningServer::~RunningServer() {
    renderer_->release();
    app_->stop();
    thread_.join();
}

HttpReply RunningServer::upload(const std::string& image) const {
    // A fresh boundary per upload; the Content-Type names the same boundary the body uses.
    const std::string boundary = "Boundary-" + randomHexId();
    return request(port(), "POST", "/api/upload", appUploadBody(boundary, image),
                   {{"Content-Type", "multipart/form-data; boundary=" + boundary}});
}

} // namespace orvanel::server::test
