/*
 * Declares the two QtTest classes that the platform test main runs. QtTest runs each private slot
 * as one test case, in the order the slots are declared.
 */
#pragma once

#include <QObject>

class SchedulerTest : public QObject {
    Q_OBJECT
  private slots:
    void runsTimersInDueOrderThenSchedulingOrder();
    void timersScheduledByCallbacksRunWhenDueWithinTheSameAdvance();
    void cancelledAndOrphanedTimersNeverRun();
    void sleepResumesWithTrueWhenElapsedAndFalseWhenCancelled();
    void repeatingTimerTicksUntilStopped();
};

class HttpTransferTest : public QObject {
    Q_OBJECT
  private slots:
    void returnsStatusBodyAndHeadersOfErrorStatuses();
    void timeOutInVirtualTimeIsReportedAsTimedOut();
    void cancelIsReportedAsCancelled();
    void refusedConnectionIsATransportError();
    void endpointUrlsFollowTheBaseAddress();
};
