/*
 * Counts requests per route and status, and keeps one latency histogram, all under a single mutex.
 * exposition renders these together with the caller's gauges as Prometheus text.
 */
#include "http/metrics.h"

#include <sstream>

namespace orvanel::server {

void Metrics::recordRequest(const std::string& route, int status, double seconds) {
    std::lock_guard lock(mutex_);
    // std::map orders series by route and then by status, so the output order stays the same
    // between scrapes.
    ++requests_[{route, status}];
    // The buckets are cumulative, as the format requires: a request of 0.003 s counts in every
    // bucket from 0.005 up, nine of the twelve.
    for (std::size_t i = 0; i < kBucketsSeconds.size(); ++i)
        if (seconds <= kBucketsSeconds[i])
            ++buckets_[i];
    ++count_;
    sumSeconds_ += seconds;
}

std::string Metrics::exposition(const std::vector<Gauge>& gauges) const {
    std::ostringstream out;
    // Holding the lock while formatting makes counts, buckets, sum and count come from one
    // consistent moment.
    std::lock_guard lock(mutex_);
    out << "# HELP orvanel_http_requests_total HTTP requests by route and status.\n"
           "# TYPE orvanel_http_requests_total counter\n";
    for (const auto& [key, count] : requests_)
        out << "orvanel_http_requests_total{route=\"" << key.first << "\",status=\"" << key.second << "\"} "
            << count << "\n";
    out << "# HELP orvanel_http_request_duration_seconds Time to answer a request.\n"
           "# TYPE orvanel_http_request_duration_seconds histogram\n";
    for (std::size_t i = 0; i < kBucketsSeconds.size(); ++i)
        out << "orvanel_http_request_duration_seconds_bucket{le=\"" << kBucketsSeconds[i] << "\"} "
            << buckets_[i] << "\n";
    // +Inf equals the total count, since every request falls at or below it.
    out << "orvanel_http_request_duration_seconds_bucket{le=\"+Inf\"} " << count_ << "\n"
        << "orvanel_http_request_duration_seconds_sum " << sumSeconds_ << "\n"
        << "orvanel_http_request_duration_seconds_count " << count_ << "\n";
    // Gauges are not stored; each call prints the values passed to it.
    for (const auto& gauge : gauges)
        out << "# HELP " << gauge.name << " " << gauge.help << "\n# TYPE " << gauge.name << " " << gauge.type
            << "\n"
            << gauge.name << " " << gauge.value << "\n";
    return out.str();
}

} // namespace orvanel::server
