// What the wallpaper context menu does, for every view that shows a wallpaper: set it as the desktop's
// background (fetched at the primary screen's size on a pool thread), save it into the pictures folder,
// or copy its address. One toast reports the outcome; a failure to set names the desktop and the file.
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace orvanel {

class WallpaperActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool toastShown READ toastShown WRITE setToastShown NOTIFY toastChanged)
    Q_PROPERTY(QString toastTitle READ toastTitle NOTIFY toastChanged)
    Q_PROPERTY(QString toastSubtitle READ toastSubtitle NOTIFY toastChanged)
    Q_PROPERTY(bool toastIsError READ toastIsError NOTIFY toastChanged)
    Q_PROPERTY(bool settingWallpaper READ settingWallpaper NOTIFY settingWallpaperChanged)

  public:
    explicit WallpaperActions(QObject* parent = nullptr);

    Q_INVOKABLE void setAsDesktopWallpaper(const QString& address);
    Q_INVOKABLE void saveToPictures(const QString& address);
    Q_INVOKABLE void copyImageAddress(const QString& address);

    bool toastShown() const { return toastShown_; }
    void setToastShown(bool shown);
    QString toastTitle() const { return toastTitle_; }
    QString toastSubtitle() const { return toastSubtitle_; }
    bool toastIsError() const { return toastIsError_; }
    bool settingWallpaper() const { return settingWallpaper_; }

  signals:
    void toastChanged();
    void settingWallpaperChanged();

  private:
    void showToast(const QString& title, const QString& subtitle, bool isError);

    bool toastShown_ = false;
    QString toastTitle_;
    QString toastSubtitle_;
    bool toastIsError_ = false;
    bool settingWallpaper_ = false;
};

} // namespace orvanel
