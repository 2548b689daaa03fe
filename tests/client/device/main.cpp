/*
 * Runs the four device test classes in one QCoreApplication.
 */
#include "support/testmain.h"
#include "tests.h"

#include <QCoreApplication>

int main(int argc, char* argv[]) {
    return orvanel::test::runTestClasses<QCoreApplication, PhotoAlbumSaverTest, SaveFreeWallpaperTest,
                                         DesktopWallpaperTest, DailyWallpaperTest>(argc, argv);
}
