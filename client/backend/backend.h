// The backend's base address and its endpoint table: the one place where the app learns where to send
// a request. Every other area builds its addresses from here.
#pragma once

#include <QUrl>

class QNetworkAccessManager;

namespace orvanel {

enum class Endpoint {
    createImages,       // POST a prompt as a generation job
    createImagesStatus, // GET the status of a job by jobId
    images,             // GET the whole community feed
    upvote,             // POST one vote for a wallpaper address
    popular,            // GET one page of the most popular wallpapers
    upload,             // POST an image as multipart form data
};

namespace backend {

// Used when ORVANEL_BACKEND_URL is not set.
inline constexpr const char* kDefaultBaseUrl = "http://127.0.0.1:8080";

// The base address: ORVANEL_BACKEND_URL when set, otherwise kDefaultBaseUrl, unless a test overrode it.
QUrl baseUrl();
// Points every later address at another backend (tests, the command line). An empty URL restores
// the configured one.
void overrideBaseUrl(const QUrl& url);

// The path of an endpoint below the base address, for example "/api/create-images".
QString path(Endpoint endpoint);
// The absolute address of an endpoint, without any query.
QUrl url(Endpoint endpoint);

// The network access manager of the calling thread (QNetworkAccessManager is bound to one thread).
QNetworkAccessManager& network();

} // namespace backend
} // namespace orvanel
