// What the screen tests share: a fake backend on virtual time with the app pointed at it, a photo
// library in a temporary folder, and small builders of records and bodies.
#pragma once

#include "community/imagedata.h"
#include "platform/feedbackgenerator.h"
#include "support/backendonvirtualtime.h"
#include "support/encodedimage.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace orvanel::test {

struct ScreenFixture : BackendOnVirtualTime {
    QTemporaryDir photos;

    // refusedLibrary: the pictures folder cannot be created, so the library refuses access.
    explicit ScreenFixture(bool refusedLibrary = false) {
        qputenv("ORVANEL_PHOTOS_DIR",
                refusedLibrary ? QByteArray("/dev/null/photos") : photos.path().toUtf8());
        FeedbackGenerator::resetForTesting();
    }
    ~ScreenFixture() { qunsetenv("ORVANEL_PHOTOS_DIR"); }

    int savedPhotos() const { return int(QDir(photos.path()).entryList(QDir::Files).size()); }
    // Serves a small PNG at path.
    void servePicture(const QString& path) {
        fake.setFallback(path, [](const RecordedRequest&) {
            return ScriptedResponse{
                200, encodedImage("PNG", Qt::magenta), {{"Content-Type", "image/png"}}, false};
        });
    }
};

inline ImageData record(const QString& url, qint64 votes = 0,
                        std::optional<double> createdAt = std::nullopt) {
    ImageData image;
    image.url = url;
    image.votes = votes;
    image.createdAt = createdAt;
    return image;
}

inline QByteArray recordsBody(const QList<std::pair<QString, qint64>>& records) {
    QJsonArray array;
    for (const auto& [url, votes] : records)
        array.append(QJsonObject{{"url", url}, {"votes", votes}});
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

} // namespace orvanel::test
