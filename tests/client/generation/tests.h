/*
 * Declares the QtTest classes for the generation tests: record decoding, prompt composition and
 * the create-image view model. Every private slot is one test function that QtTest finds and runs
 * in order, and main.cpp runs the three classes in a single process. Slots ending in _data fill
 * the row table for the slot of the same name without that suffix.
 */
#pragma once

#include <QObject>

class RecordsTest : public QObject {
    Q_OBJECT
  private slots:
    void decodesValidRecords();
    /* QtTest calls a _data slot first to build its rows, then calls the matching test slot once
       per row, where QFETCH reads that row's columns. */
    void rejectsMalformedRecords_data();
    void rejectsMalformedRecords();
    void failureTextOfARefusedCreate_data();
    void failureTextOfARefusedCreate();
    void stampsImageAddresses_data();
    void stampsImageAddresses();
};

class PromptComposerTest : public QObject {
    Q_OBJECT
  private slots:
    void listsFollowTheSharedChoices();
    void defaultPromptIsTheFixedText();
    void composesPromptsFromTheTemplate_data();
    void composesPromptsFromTheTemplate();
    void mapsChoicesToSwatches_data();
    void mapsChoicesToSwatches();
    void firstTapReplacesTheDefaultPrompt();
    void eachTapAnnouncesItselfThenRecomposes();
};

class CreateImageViewModelTest : public QObject {
    Q_OBJECT
  private slots:
    void attemptRunsToItsOutcome_data();
    void attemptRunsToItsOutcome();
    void sendsTheExactCreateAndStatusRequests();
    void requestTimeOutFailsTheAttempt_data();
    void requestTimeOutFailsTheAttempt();
    void cancelGenerationCancelsTheRequestInFlight_data();
    void cancelGenerationCancelsTheRequestInFlight();
    void destroyingTheClientEndsItsAttempt_data();
    void destroyingTheClientEndsItsAttempt();
    void taskCancellationWakesTheAttemptFromItsSleep();
    void supersededSleeperEndsWithoutPollingAndSparesTheNextAttempt();
    void lateAnswerOfASupersededAttemptIsIgnored();
    void secondAttemptWhileOneRunsIsRefused();
    void observedFieldsNotifyOnlyOnRealChange();
};
