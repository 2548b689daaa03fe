// The main of a test program that holds several QtTest classes: each runs in turn under one
// application object, and the exit status is non-zero when any of them failed.
#pragma once

#include <QTest>

namespace orvanel::test {

template <typename Application, typename... Tests> int runTestClasses(int argc, char* argv[]) {
    Application app(argc, argv);
    int status = 0;
    auto run = [&](auto&& test) { status |= QTest::qExec(&test, argc, argv); };
    (run(Tests()), ...);
    return status;
}

} // namespace orvanel::test
