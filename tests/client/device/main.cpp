#include <QCoreApplication>
#include <QTest>

#include "tests.h"

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    int status = 0;
    {
        PhotoAlbumSaverTest test;
        status |= QTest::qExec(&test, argc, argv);
    }
    {
        SaveFreeWallpaperTest test;
        status |= QTest::qExec(&test, argc, argv);
    }
    return status;
}
