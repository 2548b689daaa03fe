#include "tst_scheduler.h"
#include "support/testmain.h"

#include <QCoreApplication>

int main(int argc, char* argv[]) {
    return orvanel::test::runTestClasses<QCoreApplication, SchedulerTest, HttpTransferTest>(argc, argv);
}
