// The blocking read of a whole web resource, for work that runs on a pool thread (saving, uploading),
// and the pool that such work runs on.
#pragma once

#include <QByteArray>
#include <QString>
#include <QThreadPool>
#include <QUrl>
#include <optional>

namespace orvanel {

struct BlockingRead {
    std::optional<QByteArray> body; // whatever the status; none when no answer came
    int statusCode = 0;             // 0 for a file, or without an answer
    QString error;                  // the network library's wording of a transport failure
};

// A plain GET with the default caching. Blocks the calling thread; never call it on the main thread
// of a window.
BlockingRead readResource(const QUrl& url);
// readResource's body alone.
std::optional<QByteArray> readWholeResource(const QUrl& url);

// Where work that blocks on a read runs: a small pool apart from the global one, so a download that
// stalls for a minute never holds up the feed's decoding, sorting and vote merging there.
QThreadPool& blockingReadPool();

} // namespace orvanel
