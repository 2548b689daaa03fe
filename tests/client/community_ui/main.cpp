#include <QGuiApplication>
#include <QTest>

#include "tests.h"

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    int status = 0;
    {
        FeedScreenTest test;
        status |= QTest::qExec(&test, argc, argv);
    }
    {
        PopularTest test;
        status |= QTest::qExec(&test, argc, argv);
    }
    return status;
}
