/*
 * Declares the three community test classes so that one main can run them. QTest treats each
 * private slot as a test function and runs them in declaration order. Every slot is defined out of
 * line.
 */
#pragma once

#include <QObject>

class FeedRecordsTest : public QObject {
    Q_OBJECT
  private slots:
    void typedDecodeOfOneRecord();
    void typedDecodeFailures();
    void fullLoadDecodingWithFallback();
    void refreshDecodingNeverFails();
    void feedRequestShape();
    void loadOutcomesAndConsoleLines();
    void loadTransportFailures();
    void jsonCorpusEndsCleanly();
};

class FeedStateTest : public QObject {
    Q_OBJECT
  private slots:
    /* QTest calls init before each test function of this class only, not before those of the other
       two classes. */
    void init();
    void baseOrderAndOldest();
    void orderChangesMoveToTheFirstPage();
    void randomIsDrawnAfreshEachTime();
    void installedLoadWritesLoadedLines();
    void liveUpdatesRunEveryFifteenSecondsWhileShown();
    void refreshOnlyRaisesCounts();
    void refreshKeepsMembershipOrderAndPage();
    void upvoteAcceptedOnce();
    void upvoteFailuresTakeTheVoteBack();
    void upvoteFailureAfterReorderNeverGoesBelowZero();
    void upvotesOfDifferentWallpapersAreIndependent();
    void closedScreenIsLeftAlone();
};

class ImageUploaderTest : public QObject {
    Q_OBJECT
  private slots:
    void postsTheImageAsOneMultipartPart();
    void answerLines();
    void downloadFailures();
};
