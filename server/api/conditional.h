// Content negotiation and conditional requests as the feed and the image routes answer them.
#pragma once

#include "http/message.h"

#include <chrono>
#include <string>
#include <string_view>

namespace orvanel::server {

// Whether the client takes gzip: Accept-Encoding (every header line) names gzip, or "*", with a
// q-value above 0 ("gzip;q=0" refuses it; a named coding wins over "*").
bool acceptsGzip(const Request& request);

// Whether If-None-Match (a list over any number of lines, or "*") names the entity tag; compared
// weakly, as the header asks: W/"x" matches "x".
bool noneMatchHits(const Request& request, std::string_view etag);

// An HTTP date: "Sun, 06 Nov 1994 08:49:37 GMT".
std::string httpDate(std::chrono::system_clock::time_point time);

} // namespace orvanel::server
