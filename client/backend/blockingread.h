// The blocking read of a whole web resource, for work that runs on a pool thread (saving, uploading).
#pragma once

#include <QByteArray>
#include <QUrl>
#include <optional>

namespace orvanel {

// A plain GET with the default caching; the body whatever the status, or none on a transport failure.
// Blocks the calling thread; never call it on the main thread of a window.
std::optional<QByteArray> readWholeResource(const QUrl& url);

} // namespace orvanel
