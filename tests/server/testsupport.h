// Helpers for the server tests: temporary data directories, a fast fake renderer, small real images,
// an HTTP client, and a server running in this process on a port the system picks.
#pragma once

#include "app.h"
#include "jobs/renderer.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orvanel::server::test {

// Polls the condition until it holds (true) or the bound passes (false). The bound is for a machine
// busy with other work; a condition that holds returns at once.
template <class Condition>
bool eventually(Condition condition, std::chrono::milliseconds bound = std::chrono::seconds(30)) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class TempDir {
  public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// A tiny JPEG whose bytes depend on the seed (so different jobs give different pictures). While
// held, render() blocks until released, so tests can look at a busy queue.
class FakeRenderer final : public Renderer {
  public:
    std::vector<std::uint8_t> render(int style, int color, int element, std::uint64_t seed, int width,
                                     int height) override;
    void hold();
    void release();
    int renders() const;
    // Blocks until render() has been called this often in all, held or not.
    void waitUntilCalled(std::size_t times);
    // The width and height of every render() so far.
    std::vector<std::pair<int, int>> sizes() const;
    // Every render() from now on throws.
    void failAll() { failing_ = true; }

  private:
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool held_ = false;
    int renders_ = 0;
    std::vector<std::pair<int, int>> sizes_;
    std::condition_variable entered_;
    std::atomic<bool> failing_{false};
};

// A noisy JPEG (about photo-sized for its pixels) and a flat PNG.
std::string makeJpeg(int width, int height, std::uint8_t shade = 128);
std::string makePng(int width, int height, std::uint8_t shade = 128);
// A progressive JPEG of noise with a scan of its own for every AC coefficient of every component,
// first without its low `refinements` bits and then refined one bit a scan: 1 + components * 63 *
// (1 + refinements) scans. With components 3 it is 4:4:4.
std::string makeManyScanJpeg(int width, int height, int components, int refinements);
// The JPEG with a marker segment (marker and payload; the length is added) right after its SOI.
std::string withJpegSegment(const std::string& jpeg, unsigned char marker, const std::string& payload);
// An EXIF payload ("Exif\0\0" + little-endian TIFF) whose first directory holds the orientation,
// followed by `trailer` (standing in for the GPS and camera tags).
std::string exifPayload(int orientation, const std::string& trailer);
// The PNG with a chunk (type and data; length and CRC are added) before its first IDAT.
std::string withPngChunk(const std::string& png, const std::string& type, const std::string& data);
// libjpeg's standard progressive JPEG (10 scans) of noise, 4:4:4.
std::string makeProgressiveJpeg(int width, int height);

struct HttpReply {
    int status = 0;
    std::map<std::string, std::string> headers; // lower-case names
    std::string body;
    // The header's value, or empty when absent.
    std::string header(const std::string& lowerCaseName) const {
        const auto found = headers.find(lowerCaseName);
        return found == headers.end() ? std::string() : found->second;
    }
};

// One request on a fresh connection.
HttpReply request(unsigned short port, const std::string& method, const std::string& target,
                  const std::string& body = {}, const std::map<std::string, std::string>& headers = {});
// Writes the bytes as they are and returns everything the server sends until it closes or `wait` passes.
std::string rawExchange(unsigned short port, const std::string& bytes,
                        std::chrono::milliseconds wait = std::chrono::seconds(5));

// The exact multipart body the app sends.
std::string appUploadBody(const std::string& boundary, const std::string& image);

// orvanel-server run as a process on 127.0.0.1 with port 0 and the given flags, stdout and stderr to
// a log file; killed at scope end if still up.
class ServerProcess {
  public:
    // Waits (bounded) for the ready line; a test fails when it does not come.
    ServerProcess(const std::vector<std::string>& flags, const std::filesystem::path& log);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;
    unsigned short port() const { return port_; }
    // Sends the signal and returns the exit status (or 128 + the signal that ended it).
    int stopWith(int signal);

  private:
    int pid_ = -1;
    unsigned short port_ = 0;
};

// The whole file, or empty when there is none.
std::string readFile(const std::filesystem::path& path);

// ServerApp on 127.0.0.1 with port 0 in a temporary directory, running on its own thread.
class RunningServer {
  public:
    // prepare runs on the empty data directory before the server opens it.
    explicit RunningServer(Settings settings = {},
                           const std::function<void(const std::filesystem::path&)>& prepare = {});
    ~RunningServer();
    unsigned short port() const { return app_->port(); }
    const std::string& publicUrl() const { return app_->publicUrl(); }
    const std::filesystem::path& dataDir() const { return data_.path(); }
    FakeRenderer& renderer() { return *renderer_; }
    const ServerApp& app() const { return *app_; }

    HttpReply get(const std::string& target, const std::map<std::string, std::string>& headers = {}) const {
        return request(port(), "GET", target, {}, headers);
    }
    HttpReply post(const std::string& target, const std::string& body,
                   const std::map<std::string, std::string>& headers = {
                       {"Content-Type", "application/json"}}) const {
        return request(port(), "POST", target, body, headers);
    }
    // Uploads the image as the app does; the reply's body is the stored record.
    HttpReply upload(const std::string& image) const;

  private:
    TempDir data_;
    FakeRenderer* renderer_;
    std::unique_ptr<ServerApp> app_;
    std::thread thread_;
};

} // namespace orvanel::server::test
