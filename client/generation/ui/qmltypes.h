// The generation area's C++ types that the screen's QML reads but never creates.
#pragma once

#include "generation/createimageviewmodel.h"
#include "generation/promptcomposer.h"

#include <QQmlEngine>

namespace orvanel {

struct CreateImageViewModelForeign {
    Q_GADGET
    QML_FOREIGN(orvanel::CreateImageViewModel)
    QML_NAMED_ELEMENT(CreateImageViewModel)
    QML_UNCREATABLE("The root view owns the run's one generation client.")
};

struct PromptComposerForeign {
    Q_GADGET
    QML_FOREIGN(orvanel::PromptComposer)
    QML_NAMED_ELEMENT(PromptComposer)
    QML_UNCREATABLE("Each generation screen holds its own composer.")
};

} // namespace orvanel
