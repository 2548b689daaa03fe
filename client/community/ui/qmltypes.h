// The community area's C++ types that the screens' QML reads but never creates.
#pragma once

#include "community/homeimageviewer.h"
#include "community/imagelistmodel.h"

#include <QQmlEngine>

namespace orvanel {

struct HomeImageViewerForeign {
    Q_GADGET
    QML_FOREIGN(orvanel::HomeImageViewer)
    QML_NAMED_ELEMENT(HomeImageViewer)
    QML_UNCREATABLE("Each feed screen holds its own feed state.")
};

struct ImageListModelForeign {
    Q_GADGET
    QML_FOREIGN(orvanel::ImageListModel)
    QML_NAMED_ELEMENT(ImageListModel)
    QML_UNCREATABLE("Lists of wallpapers belong to the screens' state.")
};

} // namespace orvanel
