#include "tests.h"
#include "support/testmain.h"

#include <QGuiApplication>

int main(int argc, char* argv[]) {
    return orvanel::test::runTestClasses<QGuiApplication, FeedScreenTest, PopularTest>(argc, argv);
}
