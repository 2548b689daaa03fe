// The Qt Quick Test runner: the app's static QML modules, and the harness made once the application
// exists and handed to every test file's engine.
#include "harness.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

Q_IMPORT_QML_PLUGIN(Orvanel_ComponentsPlugin)
Q_IMPORT_QML_PLUGIN(Orvanel_DevicePlugin)
Q_IMPORT_QML_PLUGIN(Orvanel_GenerationPlugin)
Q_IMPORT_QML_PLUGIN(Orvanel_CommunityPlugin)

class Setup : public QObject {
    Q_OBJECT
  public slots:
    void applicationAvailable() { harness_ = std::make_unique<orvanel::test::Harness>(); }
    void qmlEngineAvailable(QQmlEngine* engine) {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        // Each test file has its own engine; a context property, unlike a singleton instance, may be
        // shared between them.
        engine->rootContext()->setContextProperty(QStringLiteral("harness"), harness_.get());
    }
    // Runs while the application still exists, which the fake backend's sockets need.
    void cleanupTestCase() { harness_.reset(); }

  private:
    std::unique_ptr<orvanel::test::Harness> harness_;
};

QUICK_TEST_MAIN_WITH_SETUP(orvanel_quick, Setup)

#include "main.moc"
