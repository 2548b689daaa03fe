// The context menu of a wallpaper, opened by a right click or a press and hold anywhere on the item it
// fills: "Set as Desktop Wallpaper", "Save to Pictures" and "Copy Image Address". Each view that shows
// a wallpaper adds one over its picture and gives it the address.
import QtQuick
import QtQuick.Controls
import Orvanel.Components
import Orvanel.Device

Item {
    id: root

    property string address
    readonly property alias menu: menu

    anchors.fill: parent

    function open(position) {
        if (root.address.length > 0)
            menu.popup(root, position)
    }

    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: (point) => root.open(point.position)
    }
    TapHandler {
        acceptedButtons: Qt.LeftButton
        onLongPressed: root.open(point.position)
    }

    Menu {
        id: menu
        objectName: "wallpaperMenu"
        width: 240
        palette.window: "#2C2C2E"
        palette.base: "#2C2C2E"
        palette.windowText: "white"
        palette.text: "white"
        palette.highlight: Theme.orvanelBlue
        palette.highlightedText: "white"
        palette.mid: "#48484A"

        MenuItem {
            objectName: "setAsDesktopWallpaper"
            text: "Set as Desktop Wallpaper"
            enabled: !WallpaperActions.settingWallpaper
            onTriggered: WallpaperActions.setAsDesktopWallpaper(root.address)
        }
        MenuItem {
            objectName: "saveToPictures"
            text: "Save to Pictures"
            onTriggered: WallpaperActions.saveToPictures(root.address)
        }
        MenuItem {
            objectName: "copyImageAddress"
            text: "Copy Image Address"
            onTriggered: WallpaperActions.copyImageAddress(root.address)
        }
    }
}
