#include "testsupport.h"

#include "randomid.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <turbojpeg.h>
#include <unistd.h>

namespace orvanel::server::test {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

ServerProcess::ServerProcess(const std::vector<std::string>& flags, const std::filesystem::path& log) {
    std::vector<std::string> words = {ORVANEL_SERVER_PATH, "--listen", "127.0.0.1:0"};
    words.insert(words.end(), flags.begin(), flags.end());
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    // Emptied before the child starts, so a ready line of an earlier process in the same log is gone.
    std::ofstream(log, std::ios::trunc).close();
    pid_ = fork();
    if (pid_ == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL); // a test that dies leaves no server behind
        const int fd = ::open(log.c_str(), O_WRONLY | O_APPEND, 0644);
        dup2(fd, STDOUT_FILENO);
        dup2(fd, STDERR_FILENO);
        execv(ORVANEL_SERVER_PATH, argv.data());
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
    if (port_ == 0)
        ADD_FAILURE() << "orvanel-server did not get ready:\n" << readFile(log);
}

ServerProcess::~ServerProcess() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

int ServerProcess::stopWith(int signal) {
    kill(pid_, signal);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TempDir::TempDir() : path_(std::filesystem::temp_directory_path() / ("orvanel-test-" + randomHexId())) {
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::vector<std::uint8_t> FakeRenderer::render(int, int, int, std::uint64_t seed, int width, int height) {
    {
        std::unique_lock lock(mutex_);
        sizes_.emplace_back(width, height);
        entered_.notify_all();
        released_.wait(lock, [this] { return !held_; });
        ++renders_;
    }
    if (failing_)
        throw std::runtime_error("fake renderer told to fail");
    // 8 x 8 gray pixels spelling out the seed's bytes.
    std::vector<std::uint8_t> pixels(64);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<std::uint8_t>(seed >> ((i % 8) * 8)) ^ static_cast<std::uint8_t>(i * 4);
    tjhandle encoder = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    tjCompress2(encoder, pixels.data(), 8, 0, 8, TJPF_GRAY, &jpeg, &size, TJSAMP_GRAY, 95, 0);
    std::vector<std::uint8_t> bytes(jpeg, jpeg + size);
    tjFree(jpeg);
    tjDestroy(encoder);
    return bytes;
}

void FakeRenderer::hold() {
    std::lock_guard lock(mutex_);
    held_ = true;
}

void FakeRenderer::release() {
    {
        std::lock_guard lock(mutex_);
        held_ = false;
    }
    released_.notify_all();
}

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
    if (tjCompress2(encoder, pixels.data(), width, 0, height, TJPF_RGB, &jpeg, &size, TJSAMP_420, 90, 0) != 0)
        throw std::runtime_error("test JPEG failed");
    std::string bytes(reinterpret_cast<char*>(jpeg), size);
    tjFree(jpeg);
    tjDestroy(encoder);
    return bytes;
}

std::string makePng(int width, int height, std::uint8_t shade) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 3, shade);
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
    std::string bytes(size, '\0');
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, nullptr))
        throw std::runtime_error("test PNG failed");
    bytes.resize(size);
    return bytes;
}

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
    parser.body_limit(256 * 1024 * 1024);
    http::read(stream, buffer, parser);
    HttpReply reply;
    reply.status = static_cast<int>(parser.get().result_int());
    for (const auto& field : parser.get()) {
        std::string name(field.name_string());
        for (auto& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        reply.headers[name] = std::string(field.value());
    }
    reply.body = parser.get().body();
    beast::error_code ec;
    stream.socket().shutdown(tcp::socket::shutdown_both, ec);
    return reply;
}

std::string rawExchange(unsigned short port, const std::string& bytes, std::chrono::milliseconds wait) {
    asio::io_context ioc;
    beast::tcp_stream stream(ioc);
    stream.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
    beast::error_code ec;
    asio::write(stream.socket(), asio::buffer(bytes), ec);
    std::string received;
    std::array<char, 4096> chunk{};
    stream.expires_after(wait);
    for (;;) {
        const auto n = stream.read_some(asio::buffer(chunk), ec);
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

RunningServer::RunningServer(Settings settings) {
    settings.listenHost = "127.0.0.1";
    settings.listenPort = 0;
    settings.dataDir = data_.path().string();
    settings.ioThreads = 2;
    auto renderer = std::make_unique<FakeRenderer>();
    renderer_ = renderer.get();
    app_ = std::make_unique<ServerApp>(settings, std::move(renderer));
    thread_ = std::thread([this] { app_->run(false); });
}

RunningServer::~RunningServer() {
    renderer_->release();
    app_->stop();
    thread_.join();
}

HttpReply RunningServer::upload(const std::string& image) const {
    const std::string boundary = "Boundary-" + randomHexId();
    return request(port(), "POST", "/api/upload", appUploadBody(boundary, image),
                   {{"Content-Type", "multipart/form-data; boundary=" + boundary}});
}

} // namespace orvanel::server::test
