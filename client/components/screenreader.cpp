/*
 * Posts an accessibility Alert event for a non-null item; null is ignored.
 */
#include "screenreader.h"

#include <QAccessible>

namespace orvanel {

void ScreenReader::announce(QObject* item) {
    if (!item)
        return;
    QAccessibleEvent alert(item, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

} // namespace orvanel
