// The three clocks of a generation attempt's wait, on the app's Scheduler: the progress estimate that
// creeps towards a soft cap, the wrap-up countdown that asks for the "Still working" dialog, and the
// rotating status text. They run only while an attempt runs; the Create screen starts and stops them.
#pragma once

#include "scheduler/scheduler.h"

#include <QObject>
#include <QStringList>
#include <memory>

namespace orvanel {

class GenerationClocks : public QObject {
    Q_OBJECT
  public:
    static constexpr double kSoftCap = 0.88;
    static constexpr Milliseconds kProgressTick{80};
    static constexpr Milliseconds kWrappingTick{1000};
    static constexpr int kWrappingSeconds = 30;
    static constexpr Milliseconds kStatusTick{3000};
    // The countdown starts once the estimate reaches this.
    static constexpr double kWrappingThreshold = 0.75;

    static QStringList statusMessages();

    explicit GenerationClocks(QObject* parent = nullptr);
    ~GenerationClocks() override;

    // An attempt began: the estimate from 0, the status text from its first message, no countdown.
    void start();
    // The attempt ended: the estimate and the countdown stop, the estimate back at 0.
    void stopProgress();
    // The generating view closed: the status text stops rotating where it is.
    void stopStatus();
    // "Wait 30 more seconds": a fresh countdown, but only while an attempt runs; after the attempt
    // ended nothing is left to wait for, and the dialog must not come back over its outcome.
    void waitLonger();

    double progress() const { return progress_; }
    int wrappingSeconds() const { return wrappingSeconds_; }
    bool isProgressRunning() const { return progressTimer_ != nullptr; }
    bool isWrappingRunning() const { return wrappingTimer_ != nullptr; }
    QString statusMessage() const { return statusMessages().at(messageIndex_); }
    bool isCycleComplete() const { return isCycleComplete_; }

  signals:
    void progressChanged();
    void wrappingChanged();
    void statusChanged();
    // The countdown ran out while the attempt still runs.
    void countdownElapsed();

  private:
    void advanceProgress();
    void startCountdown();
    void stopCountdown();
    void wrappingTick();
    void statusTick();
    void setProgress(double progress);
    void setWrappingSeconds(int seconds);

    double progress_ = 0;
    std::unique_ptr<ScheduledTimer> progressTimer_;
    int wrappingSeconds_ = kWrappingSeconds;
    std::unique_ptr<ScheduledTimer> wrappingTimer_;
    int messageIndex_ = 0;
    bool isCycleComplete_ = false;
    bool statusRunning_ = false;
    ScheduledTimer statusTimer_;
};

} // namespace orvanel
