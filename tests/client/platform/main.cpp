#include <QCoreApplication>
#include <QTest>

#include "tst_scheduler.h"

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    int status = 0;
    {
        SchedulerTest test;
        status |= QTest::qExec(&test, argc, argv);
    }
    {
        HttpTransferTest test;
        status |= QTest::qExec(&test, argc, argv);
    }
    return status;
}
