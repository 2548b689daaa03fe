// The blocking read of a whole web resource, for work that runs on a pool thread (saving, uploading),
// and the pool that such work runs on.
#pragma once

#include <QByteArray>
#include <QThreadPool>
#include <QUrl>
#include <optional>

namespace orvanel {

// A plain GET with the default caching; the body whatever the status, or none on a transport failure.
// Blocks the calling thread; never call it on the main thread of a window.
std::optional<QByteArray> readWholeResource(const QUrl& url);

// Where work that blocks on a read runs: a small pool apart from the global one, so a download that
// stalls for a minute never holds up the feed's decoding, sorting and vote merging there.
QThreadPool& blockingReadPool();

} // namespace orvanel
