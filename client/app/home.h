// The root view's state: onboarding or navigation (from the live "hasShownWelcome" preference), the
// run's one generation client, and the attention timer that bounces the Create icon while the feed shows.
#pragma once

#include "generation/createimageviewmodel.h"
#include "scheduler/scheduler.h"

#include <QLoggingCategory>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <memory>

Q_DECLARE_LOGGING_CATEGORY(lcApp)

namespace orvanel {

class Home : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasShownWelcome READ hasShownWelcome NOTIFY hasShownWelcomeChanged)
    Q_PROPERTY(orvanel::CreateImageViewModel* createImagesViewModel READ createImagesViewModel CONSTANT)
    Q_PROPERTY(bool isActive READ isActive NOTIFY isActiveChanged)
    Q_PROPERTY(bool isAttentionTimerRunning READ isAttentionTimerRunning NOTIFY attentionTimerChanged)
  public:
    static constexpr int kAttentionIntervalMs = 10000;

    explicit Home(QObject* parent = nullptr);
    ~Home() override;

    bool hasShownWelcome() const;
    // The run's one generation client, handed to every generation screen.
    CreateImageViewModel* createImagesViewModel() const { return viewModel_.get(); }
    bool isActive() const { return isActive_; }
    bool isAttentionTimerRunning() const { return attentionTimer_ != nullptr; }

    // The feed came on screen: log it and start the attention timer unless one runs.
    Q_INVOKABLE void feedAppeared();
    // The feed left the screen (another screen was pushed): stop the attention timer.
    Q_INVOKABLE void feedDisappeared();

  signals:
    void hasShownWelcomeChanged();
    void isActiveChanged();
    void attentionTimerChanged();

  private:
    std::unique_ptr<CreateImageViewModel> viewModel_;
    std::unique_ptr<ScheduledTimer> attentionTimer_;
    bool isActive_ = false;
};

} // namespace orvanel
