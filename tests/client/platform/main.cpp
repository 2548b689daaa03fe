/*
 * Runs the scheduler and HTTP transfer test classes under a QCoreApplication.
 */
#include "support/testmain.h"
#include "tst_scheduler.h"

#include <QCoreApplication>

int main(int argc, char* argv[]) {
    return orvanel::test::runTestClasses<QCoreApplication, SchedulerTest, HttpTransferTest>(argc, argv);
}
