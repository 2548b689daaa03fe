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
    // The page in view: its row (-1 when none), url and votes.
    Q_PROPERTY(int indexOfCurrentImage READ indexOfCurrentImage NOTIFY currentImageChanged)
    Q_PROPERTY(bool hasCurrentImage READ hasCurrentImage NOTIFY currentImageChanged)
    Q_PROPERTY(QString currentURL READ currentURL NOTIFY currentImageChanged)
    Q_PROPERTY(qint64 currentVotes READ currentVotes NOTIFY currentImageChanged)

  public:
    static constexpr Milliseconds kBounceDelay{3000};

    explicit FeedScreen(QObject* parent = nullptr);

    HomeImageViewer* viewer() { return &viewer_; }
    bool firstImageLoaded() const { return firstImageLoaded_; }
    bool showSavedAlert() const { return showSavedAlert_; }
    void setShowSavedAlert(bool shown);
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
    Q_INVOKABLE void pullToRefresh();
    // A page's loaded image, or its failure text, came on screen anew.
    Q_INVOKABLE void pageImageAppeared(const QString& url);
    Q_INVOKABLE void pageFailureAppeared(const QString& url);
    // The panel's buttons; save acts on the wallpaper the panel showed when it was drawn.
    Q_INVOKABLE void upvoteCurrentImage();
    Q_INVOKABLE void saveImage(const QString& url);

  signals:
    void firstImageLoadedChanged();
    void showSavedAlertChanged();
    void currentImageChanged();
    // The page image's bounce starts now.
    void bounce();

  private:
    bool isFirstPage(const QString& url) const;
    void setFirstImageLoaded();
    void scrollIDChanged();

    HomeImageViewer viewer_;
    FeedbackGenerator buttonPress_{FeedbackGenerator::Kind::impact};
    FeedbackGenerator haptic_{FeedbackGenerator::Kind::notification};
    bool firstImageLoaded_ = false;
    bool showSavedAlert_ = false;
};

} // namespace orvanel
