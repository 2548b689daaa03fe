/*
 * Sets the process-wide font, installs the image cache on the engine and adds the import path,
 * then loads the root QML from resources; success means only that the engine produced a root
 * object.
 */
#include "appwindow.h"

#include "community/ui/imagecache.h"

#include <QFont>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Orvanel_ComponentsPlugin)
Q_IMPORT_QML_PLUGIN(Orvanel_DevicePlugin)
Q_IMPORT_QML_PLUGIN(Orvanel_GenerationPlugin)
Q_IMPORT_QML_PLUGIN(Orvanel_CommunityPlugin)
Q_IMPORT_QML_PLUGIN(Orvanel_AppPlugin)

namespace orvanel {

bool loadAppWindow(QQmlApplicationEngine& engine) {
    QFont font(QStringLiteral("Quicksand"));
    font.setStyleStrategy(QFont::PreferAntialias);
    QGuiApplication::setFont(font);
    // Installed before load, so it is in place when the root QML first builds.
    installImageCache(engine);
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Orvanel/App/Main.qml")));
    // A QML load error leaves no root objects, so this returns false.
    return !engine.rootObjects().isEmpty();
}

} // namespace orvanel
