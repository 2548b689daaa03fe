// Makes the platform's review prompt reachable from QML as the singleton `ReviewPrompt`.
#pragma once

#include "platform/reviewprompt.h"

#include <QQmlEngine>

namespace orvanel {

struct ReviewPromptForeign {
    Q_GADGET
    QML_FOREIGN(orvanel::ReviewPrompt)
    QML_NAMED_ELEMENT(ReviewPrompt)
    QML_SINGLETON
  public:
    static ReviewPrompt* create(QQmlEngine*, QJSEngine*) {
        QJSEngine::setObjectOwnership(&ReviewPrompt::instance(), QJSEngine::CppOwnership);
        return &ReviewPrompt::instance();
    }
};

} // namespace orvanel
