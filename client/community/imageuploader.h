// Sharing a wallpaper with the community: the image at an address is downloaded and posted to the
// backend's upload endpoint as a one-part multipart form. Outcomes go to the console, and to the caller
// as a failure reason in a word or two (none when the backend took it).
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

namespace orvanel {

class ImageUploader {
  public:
    // Runs once on the main thread when the upload has ended: none when the backend answered 2xx,
    // otherwise why not ("no connection", "timed out", "bad answer", "HTTP 413").
    using Finished = std::function<void(std::optional<QString> failure)>;

    // Call on the blocking-read pool: blocks for the download, then hands the upload to the main thread
    // and returns. Console lines are written, and finished is called, on the main thread.
    static void uploadImage(const QString& address, Finished finished = {});

    // "Boundary-" and a fresh upper-case UUID; a new one for every upload.
    static QByteArray makeBoundary();
    // The form body: a leading CR LF, one part "image" named upload.png of type image/png holding the
    // bytes unchanged, and the closing delimiter.
    static QByteArray multipartBody(const QByteArray& boundary, const QByteArray& imageBytes);
};

} // namespace orvanel
