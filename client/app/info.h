// The information screen's content: version and build from the build, and the four link rows. The
// link addresses are deployment settings (group "links" of the app's settings) with the defaults below.
#pragma once

#include "platform/feedbackgenerator.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace orvanel {

class Info : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString appVersion READ appVersion CONSTANT)
    Q_PROPERTY(QString build READ build CONSTANT)
    // Rows in screen order, each {symbol, title, url}.
    Q_PROPERTY(QVariantList links READ links CONSTANT)
  public:
    explicit Info(QObject* parent = nullptr);

    QString appVersion() const { return appVersion_; }
    QString build() const { return build_; }
    QVariantList links() const { return links_; }

    // A row was tapped: one medium impact, then its address goes to the desktop's handler.
    Q_INVOKABLE void openLink(int row);

  private:
    FeedbackGenerator buttonPress_{FeedbackGenerator::Kind::impact};
    QString appVersion_;
    QString build_;
    QVariantList links_;
};

} // namespace orvanel
