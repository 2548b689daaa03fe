// The setting most app tests run in: a fake backend that every request of the app goes to, and the
// app's clocks on virtual time, both for the scope of the object.
#pragma once

#include "backend/backend.h"
#include "scheduler/scheduler.h"
#include "support/fakebackend.h"

namespace orvanel::test {

struct BackendOnVirtualTime {
    ManualScheduler scheduler;
    ScopedScheduler installed{scheduler};
    FakeBackend fake;

    BackendOnVirtualTime() { backend::overrideBaseUrl(fake.baseUrl()); }
    ~BackendOnVirtualTime() { backend::overrideBaseUrl(QUrl()); }
    BackendOnVirtualTime(const BackendOnVirtualTime&) = delete;
    BackendOnVirtualTime& operator=(const BackendOnVirtualTime&) = delete;

    // The absolute address of path on the fake backend.
    QString address(const QString& path) const { return fake.baseUrl().toString() + path; }
};

} // namespace orvanel::test
