/*
 * Declares this target's two QtTest classes. Each private slot is one test case, and QtTest calls
 * init before every case so that shared state such as the usage signals starts fresh in each one.
 */
#pragma once

#include <QObject>

class FeedScreenTest : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void loadableAddresses();
    void firstPageHooksFreezeAndBounce();
    void panelFollowsThePageInView();
    void orderChangesMoveToTheFirstPage();
    void upvoteFromThePanel();
    void saveShowsTheToastAtOnce();
    void appearDisappearAndLoads();
};

class PopularTest : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void mergeKeepsOnlyUnseenAddresses();
    void pagesAdvanceOnlyWhenSomethingWasAdded();
    void failedPagesChangeNothing();
    void loadMoreIsDisabledWhileALoadRuns();
    void fullScreenSelectCloseAndSave();
    void closedGalleryIsLeftAlone();
};
