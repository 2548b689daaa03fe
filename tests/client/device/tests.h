/*
 * Declares the device test classes whose private slots QtTest runs as test functions, one slot per
 * case. All four classes are run together by the device tests' main.
 */
#pragma once

#include <QObject>

/* QtTest runs each class's private slots in the order they are declared here. */
class PhotoAlbumSaverTest : public QObject {
    Q_OBJECT
  private slots:
    void savesIntoTheLibraryOrAnAlbum();
    void unsafeAlbumTitlesNeverLeaveTheLibrary();
    void refusedAccessWhenTheLibraryCannotBeMade();
    void refusedAccessOfAReadOnlyFolder();
    void neverReplacesAnotherFile();
    void fullDiskLeavesNoPartialFile();
    void fetchesByDataTask();
    void fetchesByBlockingRead();
    void stalledDownloadsLeaveTheFeedsWorkFree();
};

class SaveFreeWallpaperTest : public QObject {
    Q_OBJECT
  private slots:
    void choosesTheLatestFreeWallpaper();
    void savesTheChosenWallpaper();
    void failures();
    void desktopEntryOffersBothPhrases();
};

class DesktopWallpaperTest : public QObject {
    Q_OBJECT
  private slots:
    void detectsTheDesktopFromTheSession();
    void setsWithEachDesktopsOwnTool();
    void swaybgStartedBeforeIsReplaced();
    void saysWhyWhenNothingFits();
    void asksTheServerForItsSizedAddress();
    void fetchesAtTheScreenSizeKeepsAndSets();
    void tellsOfflineFromOtherFailures();
};

class DailyWallpaperTest : public QObject {
    Q_OBJECT
  private slots:
    void popularTakesTheMostUpvotedNotUsedBefore();
    void latestTakesTheNewest();
    void newDesignIsDrawnAtTheScreensSize();
    void offlineKeepsTodaysWallpaperOtherFailuresSayWhy();
};
