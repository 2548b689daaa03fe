// The platform's ordinary HTTP caching for the wallpapers that image views load: every network access
// manager that the QML engine makes gets a disk cache, bounded in size, under the app's cache folder.
// The screens keep no image cache of their own.
#pragma once

#include <QQmlNetworkAccessManagerFactory>
#include <QString>

class QQmlEngine;

namespace orvanel {

class ImageCacheFactory final : public QQmlNetworkAccessManagerFactory {
  public:
    // The folder of the cache: "images" in the app's cache location.
    static QString defaultDirectory();
    explicit ImageCacheFactory(QString directory = defaultDirectory());

    // Called on the engine's loader threads too; builds nothing shared between them.
    QNetworkAccessManager* create(QObject* parent) override;

  private:
    const QString directory_;
};

// Gives engine's image loads the disk cache, for as long as the engine lives. Call before loading QML.
void installImageCache(QQmlEngine& engine);

} // namespace orvanel
