// The onboarding's state: four pages, and the "Next" button that pages on and, on the last page, shows
// progress and records "hasShownWelcome" 1.5 s later.
#pragma once

#include "platform/feedbackgenerator.h"
#include "scheduler/scheduler.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace orvanel {

class Welcome : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int selectedTab READ selectedTab WRITE setSelectedTab NOTIFY selectedTabChanged)
    Q_PROPERTY(bool showProgress READ showProgress NOTIFY showProgressChanged)
    Q_PROPERTY(int pageCount READ pageCount CONSTANT)
  public:
    static constexpr int kPageCount = 4;
    static constexpr int kFinishDelayMs = 1500;

    explicit Welcome(QObject* parent = nullptr);

    int selectedTab() const { return selectedTab_; }
    // Swiping the pages sets this too; values outside the pages are clamped.
    void setSelectedTab(int tab);
    bool showProgress() const { return showProgress_; }
    int pageCount() const { return kPageCount; }

    // The "Next" button: impact, then the next page, or on the last page the finish 1.5 s later.
    Q_INVOKABLE void next();

  signals:
    void selectedTabChanged();
    void showProgressChanged();

  private:
    FeedbackGenerator buttonPress_{FeedbackGenerator::Kind::impact};
    int selectedTab_ = 0;
    bool showProgress_ = false;
};

// The onboarding's backdrop strip: moves up one point every 0.03 s and jumps back to the start on the
// first tick that takes it past `contentHeight`.
class InfiniteScroller : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double contentHeight READ contentHeight WRITE setContentHeight NOTIFY contentHeightChanged)
    Q_PROPERTY(double yOffset READ yOffset NOTIFY yOffsetChanged)
  public:
    static constexpr int kTickMs = 30;

    explicit InfiniteScroller(QObject* parent = nullptr);

    double contentHeight() const { return contentHeight_; }
    void setContentHeight(double height);
    double yOffset() const { return yOffset_; }

  signals:
    void contentHeightChanged();
    void yOffsetChanged();

  private:
    void tick();
    ScheduledTimer timer_;
    double contentHeight_ = 0;
    double yOffset_ = 0;
};

} // namespace orvanel
