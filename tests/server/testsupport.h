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
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orvanel::server::test {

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
    // Every render() from now on throws.
    void failAll() { failing_ = true; }

  private:
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool held_ = false;
    int renders_ = 0;
    std::atomic<bool> failing_{false};
};

// A noisy JPEG (about photo-sized for its pixels) and a flat PNG.
std::string makeJpeg(int width, int height, std::uint8_t shade = 128);
std::string makePng(int width, int height, std::uint8_t shade = 128);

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

// ServerApp on 127.0.0.1 with port 0 in a temporary directory, running on its own thread.
class RunningServer {
  public:
    explicit RunningServer(Settings settings = {});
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
