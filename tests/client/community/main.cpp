/*
 * Runs the three community test classes one after another under one QCoreApplication, OR-ing their
 * results so that any failure gives a non-zero exit status.
 */
#include <QCoreApplication>
#include <QTest>

#include "tests.h"

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    int status = 0;
    {
        FeedRecordsTest test;
        status |= QTest::qExec(&test, argc, argv);
    }
    {
        FeedStateTest test;
        status |= QTest::qExec(&test, argc, argv);
    }
    {
        ImageUploaderTest test;
        status |= QTest::qExec(&test, argc, argv);
    }
    return status;
}
