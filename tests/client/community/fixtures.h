// Pieces the community tests share: the fake backend with the app pointed at it on virtual time, and
// the addresses of a list of records.
#pragma once

#include "community/imagedata.h"
#include "support/backendonvirtualtime.h"

#include <QStringList>

namespace orvanel::test {

inline QStringList urlsOf(const QList<ImageData>& images) {
    QStringList urls;
    for (const ImageData& image : images)
        urls.append(image.url);
    return urls;
}

} // namespace orvanel::test
