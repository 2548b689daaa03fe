// The popular gallery's state: pages of /api/popular appended to the grid (only addresses not shown
// yet), the page number that the next load asks for, the full-screen wallpaper, saving and its toast.
// Every gallery starts afresh at page 1; all of it lives on the main thread.
#pragma once

#include "backend/httptransfer.h"
#include "community/imagelistmodel.h"
#include "device/photoalbumsaver.h"
#include "platform/feedbackgenerator.h"

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace orvanel {

// The records of a page that the grid does not show yet, in the page's order. A url is shown once:
// a page that lists one twice adds it once.
QList<ImageData> unseenImages(const QList<ImageData>& shown, const QList<ImageData>& page);

class Popular : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvanel::ImageListModel* popularImages READ popularImages CONSTANT)
    // The full-screen wallpaper as {url, votes}, or null while the grid is in front.
    Q_PROPERTY(QVariant selectedImage READ selectedImage NOTIFY selectedImageChanged)
    Q_PROPERTY(int currentPage READ currentPage NOTIFY currentPageChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool showDownloadAlert READ showDownloadAlert WRITE setShowDownloadAlert NOTIFY
                   showDownloadAlertChanged)

  public:
    explicit Popular(QObject* parent = nullptr);

    ImageListModel* popularImages() { return &popularImages_; }
    QVariant selectedImage() const;
    int currentPage() const { return currentPage_; }
    bool isLoading() const { return isLoading_; }
    bool showDownloadAlert() const { return showDownloadAlert_; }
    void setShowDownloadAlert(bool shown);

    // One load of currentPage; its answer is merged when it arrives. Never refused: the grid's
    // appearance and pull-to-refresh may start a load while another runs.
    Q_INVOKABLE void loadPopularPage();
    // The "Load More" button: impact feedback, then a load.
    Q_INVOKABLE void loadMore();
    // A tap on a loaded thumbnail, the full-screen view's close and save buttons.
    Q_INVOKABLE void selectImage(int row);
    Q_INVOKABLE void closeSelectedImage();
    Q_INVOKABLE void saveSelectedImage();

  signals:
    void selectedImageChanged();
    void currentPageChanged();
    void isLoadingChanged();
    void showDownloadAlertChanged();

  private:
    void takePage(const HttpResult& result);
    void mergePage(const QList<ImageData>& page);
    void setIsLoading(bool loading);

    ImageListModel popularImages_;
    std::optional<ImageData> selectedImage_;
    int currentPage_ = 1;
    bool isLoading_ = false;
    bool showDownloadAlert_ = false;
    FeedbackGenerator buttonPress_{FeedbackGenerator::Kind::impact};
    FeedbackGenerator haptic_{FeedbackGenerator::Kind::notification};
    PhotoAlbumSaver saver_{PhotoAlbumSaver::AccessRefusal::silent};
};

} // namespace orvanel
