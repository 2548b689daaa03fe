/*
 * Filters every event the application delivers and sets navigating on keyboard focus moves or on
 * any press or touch, notifying only on a real change.
 */
#include "keyboardfocus.h"

#include <QCoreApplication>
#include <QFocusEvent>

namespace orvanel {

KeyboardFocus::KeyboardFocus(QObject* parent) : QObject(parent) {
    QCoreApplication::instance()->installEventFilter(this);
}

bool KeyboardFocus::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::FocusIn:
        switch (static_cast<QFocusEvent*>(event)->reason()) {
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        case Qt::ShortcutFocusReason:
            setNavigating(true);
            break;
        case Qt::MouseFocusReason:
            setNavigating(false);
            break;
        // Other reasons, such as popups or window activation, keep the current mode.
        default:
            break;
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
        setNavigating(false);
        break;
    default:
        break;
    }
    // The base filter returns false, so events are only observed, never swallowed.
    return QObject::eventFilter(watched, event);
}

void KeyboardFocus::setNavigating(bool navigating) {
    if (navigating == navigating_)
        return;
    navigating_ = navigating;
    emit navigatingChanged();
}

} // namespace orvanel
