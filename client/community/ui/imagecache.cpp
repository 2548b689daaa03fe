/*
 * Gives every network access manager the QML engine requests its own disk cache, all in one folder
 * and capped at limits::kImageCacheBytes. installImageCache hands the engine a heap factory and
 * frees it once the engine emits destroyed.
 */
#include "imagecache.h"

#include "limits/limits.h"

#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QQmlEngine>
#include <QStandardPaths>

namespace orvanel {

QString ImageCacheFactory::defaultDirectory() {
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/images");
}

ImageCacheFactory::ImageCacheFactory(QString directory) : directory_(std::move(directory)) {}

QNetworkAccessManager* ImageCacheFactory::create(QObject* parent) {
    auto* manager = new QNetworkAccessManager(parent);
    // Parented to the manager so it is deleted with it; setCache below also makes the manager its
    // owner.
    auto* cache = new QNetworkDiskCache(manager);
    cache->setCacheDirectory(directory_);
    cache->setMaximumCacheSize(limits::kImageCacheBytes);
    manager->setCache(cache);
    return manager;
}

void installImageCache(QQmlEngine& engine) {
    // The engine does not own its factory; it lives as long as the engine does.
    auto* factory = new ImageCacheFactory();
    engine.setNetworkAccessManagerFactory(factory);
    QObject::connect(&engine, &QObject::destroyed, [factory]() { delete factory; });
}

} // namespace orvanel
