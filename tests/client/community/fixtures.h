// Pieces the community tests share: the fake backend with the app pointed at it on virtual time, and
// the addresses of a list of records.
#pragma once

#include "backend/backend.h"
#include "community/imagedata.h"
#include "scheduler/scheduler.h"
#include "support/fakebackend.h"

#include <QStringList>

namespace orvanel::test {

// For the scope of a test: a fake backend that the app's requests go to, and a virtual clock.
struct BackendOnVirtualTime {
    ManualScheduler scheduler;
    ScopedScheduler installed{scheduler};
    FakeBackend fake;
    BackendOnVirtualTime() { backend::overrideBaseUrl(fake.baseUrl()); }
    ~BackendOnVirtualTime() { backend::overrideBaseUrl(QUrl()); }
};

inline QStringList urlsOf(const QList<ImageData>& images) {
    QStringList urls;
    for (const ImageData& image : images)
        urls.append(image.url);
    return urls;
}

} // namespace orvanel::test
