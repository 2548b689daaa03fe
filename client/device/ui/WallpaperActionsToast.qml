// The one toast that reports what a wallpaper's context menu did; the window shows it over everything.
import QtQuick
import Orvanel.Components
import Orvanel.Device

Toast {
    objectName: "wallpaperActionsToast"
    shown: WallpaperActions.toastShown
    kind: WallpaperActions.toastIsError ? "error" : "completion"
    title: WallpaperActions.toastTitle
    subtitle: WallpaperActions.toastSubtitle
    // A failure names a file the user may want to copy: it stays longer.
    duration: WallpaperActions.toastIsError ? 6000 : 2000
    onDismissed: WallpaperActions.toastShown = false
}
