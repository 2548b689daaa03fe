// What the screen reader is told beyond the focus: an item's text read out at once, as an alert (a
// toast that appears). Qt 6.4's QML has no Accessible.announce(); this raises the alert event on the
// item, whose Accessible.role is AlertMessage and whose Accessible.name is what is read.
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace orvanel {

class ScreenReader : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
  public:
    using QObject::QObject;

    // Sends QAccessible::Alert for item; nothing happens while no assistive technology listens.
    Q_INVOKABLE static void announce(QObject* item);
};

} // namespace orvanel
