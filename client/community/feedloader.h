// The feed request and the full load of the community feed, with its console lines.
#pragma once

#include "imagedata.h"

#include <QDateTime>
#include <QNetworkRequest>
#include <QUrl>
#include <chrono>
#include <optional>
#include <qcoro/qcorotask.h>

namespace orvanel {

// The feed address: the backend's base address followed by /api/images.
QUrl imagesBaseURL();

// The GET of the feed: `_ts` (whole seconds since 1970) after any query the address already has, the
// two no-cache headers, the local cache bypassed. None when the address does not parse.
std::optional<QNetworkRequest>
makeImagesRequest(const QUrl& feedAddress, qint64 secondsSinceEpoch = QDateTime::currentSecsSinceEpoch());

struct FeedLoad {
    QList<ImageData> images; // in the order the body listed them
    bool fromFallback = false;
};

// One full load. Resumes on the calling (main) thread with the decoded list, or with none after writing
// the failure's console line. The body is decoded on a worker thread so a large feed never stalls the UI.
QCoro::Task<std::optional<FeedLoad>> loadImages(QUrl feedAddress = imagesBaseURL());

} // namespace orvanel
