// The blocking read of a whole web resource, for work that runs on a pool thread (saving, uploading).
#pragma once

#include <QByteArray>
#include <QUrl>
#include <chrono>
#include <optional>

namespace orvanel {

// As long as the platform's default request time-out: a dead server never holds a pool thread for good.
inline constexpr std::chrono::seconds kBlockingReadTimeout{60};

// A plain GET with the default caching; the body whatever the status, or none on a transport failure.
// Blocks the calling thread; never call it on the main thread of a window.
std::optional<QByteArray> readWholeResource(const QUrl& url);

} // namespace orvanel
