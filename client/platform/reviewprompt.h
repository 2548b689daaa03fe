// Stand-in for the platform's store review prompt: the app asks, the platform decides. The request is
// shown at most three times in any 365 days, remembered in the platform's own settings group.
#pragma once

#include <QDateTime>
#include <QObject>

namespace orvanel {

class ReviewPrompt : public QObject {
    Q_OBJECT
  public:
    static constexpr int kMaxShownPerYear = 3;

    static ReviewPrompt& instance();

    // Asks for the rating request; emits showRequested when the platform lets it appear now.
    void requestReview();
    // The same decision at a given moment (tests).
    void requestReviewAt(const QDateTime& now);
    // How often the app asked in this process, whether or not the prompt appeared.
    int requestCount() const { return requestCount_; }

  signals:
    // The window shows its rating request.
    void showRequested();

  private:
    ReviewPrompt() = default;
    int requestCount_ = 0;
};

} // namespace orvanel
