/*
 * Runs the three generation test classes one after another in one application and returns a
 * nonzero status if any of them fails.
 */
#include "tests.h"

#include <QCoreApplication>
#include <QTest>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    int status = 0;
    {
        RecordsTest test;
        // Each status is ORed in, so one failing class is enough to make the whole run fail, and
        // each scope destroys its test object before the next class runs.
        status |= QTest::qExec(&test, argc, argv);
    }
    {
        PromptComposerTest test;
        status |= QTest::qExec(&test, argc, argv);
    }
    {
        CreateImageViewModelTest test;
        status |= QTest::qExec(&test, argc, argv);
    }
    return status;
}
