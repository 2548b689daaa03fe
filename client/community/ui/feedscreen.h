// What the feed screen adds to the feed's state (HomeImageViewer): the page in view as the panel shows
// it, the freeze of the pager until the first page's image has ended, the bounce 3 s after that image
// comes on screen, saving, the "Wallpaper saved" toast, appear and disappear, and their console lines.
#pragma once

#include "community/homeimageviewer.h"
#include "platform/feedbackgenerator.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace orvanel {

class FeedScreen : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvanel::HomeImageViewer* viewer READ viewer CONSTANT)
    // False until the first page's image has loaded or failed; the pager takes no input until then.
    Q_PROPERTY(bool firstImageLoaded READ firstImageLoaded NOTIFY firstImageLoadedChanged)
    Q_PROPERTY(bool showSavedAlert READ showSavedAlert WRITE setShowSavedAlert NOTIFY showSavedAlertChanged)
    // A save that the toast above announced failed after all; the reason in a word or two.
    Q_PROPERTY(bool showSaveFailedAlert READ showSaveFailedAlert WRITE setShowSaveFailedAlert NOTIFY
                   saveFailedChanged)
    Q_PROPERTY(QString saveFailureReason READ saveFailureReason NOTIFY saveFailedChanged)
    // The last load failed while there was nothing to show: the loading view says so and loads again
    // by itself after retryDelay.
    Q_PROPERTY(bool serverUnreachable READ serverUnreachable NOTIFY serverUnreachableChanged)
    // A load of the whole feed is under way; pulls and retries meanwhile start no other.
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // The page in view: its row (-1 when none), url and votes.
    Q_PROPERTY(int indexOfCurrentImage READ indexOfCurrentImage NOTIFY currentImageChanged)
    Q_PROPERTY(bool hasCurrentImage READ hasCurrentImage NOTIFY currentImageChanged)
    Q_PROPERTY(QString currentURL READ currentURL NOTIFY currentImageChanged)
    Q_PROPERTY(qint64 currentVotes READ currentVotes NOTIFY currentImageChanged)

  public:
    static constexpr Milliseconds kBounceDelay{3000};
    // The feed's own retries after a failed load with nothing shown: 2 s, doubling up to 60 s.
    static constexpr Milliseconds kFirstRetryDelay{2000};
    static constexpr Milliseconds kLongestRetryDelay{60'000};

    explicit FeedScreen(QObject* parent = nullptr);
    ~FeedScreen() override;

    HomeImageViewer* viewer() { return &viewer_; }
    bool firstImageLoaded() const { return firstImageLoaded_; }
    bool showSavedAlert() const { return showSavedAlert_; }
    void setShowSavedAlert(bool shown);
    bool showSaveFailedAlert() const { return showSaveFailedAlert_; }
    void setShowSaveFailedAlert(bool shown);
    QString saveFailureReason() const { return saveFailureReason_; }
    bool serverUnreachable() const { return serverUnreachable_; }
    bool loading() const { return loading_; }
    // The delay before the next retry, while one is due.
    Milliseconds retryDelay() const { return retryDelay_; }
    bool isRetryPending() const { return retryTimer_ != 0; }
    int indexOfCurrentImage() const;
    bool hasCurrentImage() const { return indexOfCurrentImage() >= 0; }
    QString currentURL() const;
    qint64 currentVotes() const;

    // Whether an image view can ever finish with this address: an absolute web or file address. A page
    // whose address cannot is drawn as failed at once, so it never holds the first-page freeze.
    Q_INVOKABLE static bool isLoadableAddress(const QString& address);

    // The screen came on screen / was covered: the vote refresh follows it.
    Q_INVOKABLE void appeared();
    Q_INVOKABLE void disappeared();
    // The loading view came on screen, or the user pulled the first page down: one full load.
    Q_INVOKABLE void loadingViewAppeared();
    Q_INVOKABLE void loadingViewDisappeared();
    Q_INVOKABLE void pullToRefresh();
    // The window became the active one again: a feed that could not be loaded is tried again at once.
    Q_INVOKABLE void windowActivated();
    // A page's loaded image, or its failure text, came on screen anew.
    Q_INVOKABLE void pageImageAppeared(const QString& url);
    Q_INVOKABLE void pageFailureAppeared(const QString& url);
    // The panel's buttons; save acts on the wallpaper the panel showed when it was drawn.
    Q_INVOKABLE void upvoteCurrentImage();
    Q_INVOKABLE void saveImage(const QString& url);

  signals:
    void firstImageLoadedChanged();
    void showSavedAlertChanged();
    void saveFailedChanged();
    void serverUnreachableChanged();
    void loadingChanged();
    void currentImageChanged();
    // The page image's bounce starts now.
    void bounce();

  private:
    bool isFirstPage(const QString& url) const;
    void setFirstImageLoaded();
    void scrollIDChanged();
    void loadFinished(bool succeeded);
    // A load now, unless one is on its way; a pending retry gives way to it.
    void loadNow();
    void startLoad();
    void setServerUnreachable(bool unreachable);
    void setLoading(bool loading);

    HomeImageViewer viewer_;
    FeedbackGenerator buttonPress_{FeedbackGenerator::Kind::impact};
    FeedbackGenerator haptic_{FeedbackGenerator::Kind::notification};
    bool firstImageLoaded_ = false;
    bool showSavedAlert_ = false;
    bool showSaveFailedAlert_ = false;
    QString saveFailureReason_;
    bool serverUnreachable_ = false;
    bool loading_ = false;
    bool loadingViewShown_ = false;
    Milliseconds retryDelay_ = kFirstRetryDelay;
    Scheduler::TimerId retryTimer_ = 0;
};

} // namespace orvanel
