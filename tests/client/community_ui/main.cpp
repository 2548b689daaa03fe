/*
 * Runs the FeedScreenTest and PopularTest classes inside a QGuiApplication through the shared test
 * runner.
 */
#include "support/testmain.h"
#include "tests.h"

#include <QGuiApplication>

int main(int argc, char* argv[]) {
    return orvanel::test::runTestClasses<QGuiApplication, FeedScreenTest, PopularTest>(argc, argv);
}
