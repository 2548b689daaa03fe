// Sharing a wallpaper with the community: the image at an address is downloaded and posted to the
// backend's upload endpoint as a one-part multipart form. Outcomes go to the console only.
#pragma once

#include <QByteArray>
#include <QString>

namespace orvanel {

class ImageUploader {
  public:
    // Call on the blocking-read pool: blocks for the download, then hands the upload to the main thread and
    // returns. Console lines are written on the main thread.
    static void uploadImage(const QString& address);

    // "Boundary-" and a fresh upper-case UUID; a new one for every upload.
    static QByteArray makeBoundary();
    // The form body: a leading CR LF, one part "image" named upload.png of type image/png holding the
    // bytes unchanged, and the closing delimiter.
    static QByteArray multipartBody(const QByteArray& boundary, const QByteArray& imageBytes);
};

} // namespace orvanel
