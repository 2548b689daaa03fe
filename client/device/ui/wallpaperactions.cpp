/*
 * Carries out the wallpaper context-menu actions and reports each one through the toast fields
 * that QML reads. Setting the desktop wallpaper runs setDesktopWallpaper on the blocking-read pool
 * and clears settingWallpaper when the result returns. Saving goes through PhotoAlbumSaver with
 * the data-task fetch, and copying writes to the clipboard at once. showToast is the only method
 * that writes the toast's title, subtitle and error flag.
 */
#include "wallpaperactions.h"

#include "backend/blockingread.h"
#include "device/desktopwallpaper.h"
#include "device/photoalbumsaver.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QtConcurrent/QtConcurrentRun>

namespace orvanel {

namespace {

DesktopWallpaperOutcome setInSession(const QString& address, QSize screen) {
    return setDesktopWallpaper(address, screen, QProcessEnvironment::systemEnvironment());
}

} // namespace

WallpaperActions::WallpaperActions(QObject* parent) : QObject(parent) {}

void WallpaperActions::setAsDesktopWallpaper(const QString& address) {
    // A request made while one is running is dropped, not queued.
    if (settingWallpaper_)
        return;
    settingWallpaper_ = true;
    emit settingWallpaperChanged();
    // The screen size is read here on the calling thread before the pool job starts. The
    // continuation runs on this object's thread and is skipped if this object is destroyed first.
    QtConcurrent::run(&blockingReadPool(), setInSession, address, primaryScreenPixels())
        .then(this, [this](const DesktopWallpaperOutcome& outcome) {
            settingWallpaper_ = false;
            emit settingWallpaperChanged();
            if (outcome.outcome == DesktopWallpaperOutcome::Outcome::set)
                showToast(tr("Desktop wallpaper set"), {}, false);
            else
                showToast(tr("Wallpaper not set"), outcome.message, true);
        });
}

void WallpaperActions::saveToPictures(const QString& address) {
    const PhotoAlbumSaver saver(PhotoAlbumSaver::AccessRefusal::reported);
    saver.saveImageFromURL(address, {}, PhotoAlbumSaver::Fetch::dataTask)
        .then(this, [this](const SaveOutcome& outcome) {
            if (outcome.saved)
                showToast(tr("Wallpaper saved"), {}, false);
            else
                showToast(tr("Couldn't save the wallpaper"),
                          QCoreApplication::translate("FailureReason", outcome.reason.toUtf8().constData()),
                          true);
        });
}

void WallpaperActions::copyImageAddress(const QString& address) {
    QGuiApplication::clipboard()->setText(address);
    showToast(tr("Image address copied"), {}, false);
}

void WallpaperActions::setToastShown(bool shown) {
    // Notifies only on a real change, so QML writing back the current value emits nothing.
    if (toastShown_ == shown)
        return;
    toastShown_ = shown;
    emit toastChanged();
}

void WallpaperActions::showToast(const QString& title, const QString& subtitle, bool isError) {
    // Each call emits toastChanged twice, with toastShown false and then true, so listeners see a
    // fresh rise even while a toast is already showing.
    toastTitle_ = title;
    toastSubtitle_ = subtitle;
    toastIsError_ = isError;
    toastShown_ = false; // a new outcome shows afresh, with its full time
    emit toastChanged();
    toastShown_ = true;
    emit toastChanged();
}

} // namespace orvanel
