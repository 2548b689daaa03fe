// Counters for /metrics in the Prometheus text format.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace orvanel::server {

class Metrics {
  public:
    // One finished request: its route label, status and time from first byte to answer.
    void recordRequest(const std::string& route, int status, double seconds);
    // The exposition text, with the caller's own values appended.
    struct Gauge {
        std::string name;
        std::string help;
        std::string type; // "gauge" or "counter"
        double value;
    };
    std::string exposition(const std::vector<Gauge>& gauges) const;

  private:
    static constexpr std::array<double, 12> kBucketsSeconds = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025,
                                                               0.05,   0.1,   0.25,   0.5,   1,    5};
    mutable std::mutex mutex_;
    std::map<std::pair<std::string, int>, std::uint64_t> requests_;
    std::array<std::uint64_t, kBucketsSeconds.size()> buckets_{};
    std::uint64_t count_ = 0;
    double sumSeconds_ = 0;
};

} // namespace orvanel::server
