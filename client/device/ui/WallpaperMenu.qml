// The context menu of a wallpaper, opened by a right click or a press and hold anywhere on the item it
// fills, or from the keyboard (Enter, the Menu key or Shift+F10) once Tab has reached the wallpaper:
// "Set as Desktop Wallpaper", "Save to Pictures" and "Copy Image Address". Each view that shows a
// wallpaper adds one over its picture and gives it the address and what a screen reader says of it.
import QtQuick
import QtQuick.Controls
import Orvanel.Components
import Orvanel.Device

Item {
    id: root

    property string address
    property string description: qsTr("Wallpaper")
    // Whether Tab stops here; off where the item around it is the stop and passes the Menu key on.
    property bool reachable: true
    readonly property alias menu: menu

    anchors.fill: parent
    // Kept while it has the focus: the view may stop naming it a stop before the focus moves on.
    activeFocusOnTab: (reachable || activeFocus) && address.length > 0
    Accessible.role: Accessible.Graphic
    Accessible.name: description
    Accessible.onPressAction: openFromKeyboard()
    Keys.onReturnPressed: openFromKeyboard()
    Keys.onEnterPressed: openFromKeyboard()
    Keys.onMenuPressed: openFromKeyboard()
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier)) {
            openFromKeyboard()
            event.accepted = true
        }
    }

    function open(position) {
        if (root.address.length > 0)
            menu.popup(root, position)
    }

    // Opens the menu in the middle of the wallpaper with its first choice highlighted.
    function openFromKeyboard() {
        open(Qt.point(width / 2, height / 2))
        if (menu.opened)
            menu.currentIndex = 0
    }

    TapHandler {
        acceptedButtons: Qt.RightButton
        enabled: root.address.length > 0
        onTapped: (point) => root.open(point.position)
    }
    TapHandler {
        acceptedButtons: Qt.LeftButton
        enabled: root.address.length > 0
        onLongPressed: root.open(point.position)
    }

    Menu {
        id: menu
        objectName: "wallpaperMenu"
        // Wider for a longer translation, never wider than the window.
        width: Math.min(Math.max(240, implicitWidth), Overlay.overlay ? Overlay.overlay.width - 16 : 240)
        focus: true
        palette.window: "#2C2C2E"
        palette.base: "#2C2C2E"
        palette.windowText: "white"
        palette.text: "white"
        palette.highlight: Theme.orvanelBlue
        palette.highlightedText: "white"
        palette.mid: "#48484A"

        MenuItem {
            objectName: "setAsDesktopWallpaper"
            text: qsTr("Set as Desktop Wallpaper")
            enabled: !WallpaperActions.settingWallpaper
            onTriggered: WallpaperActions.setAsDesktopWallpaper(root.address)
        }
        MenuItem {
            objectName: "saveToPictures"
            text: qsTr("Save to Pictures")
            onTriggered: WallpaperActions.saveToPictures(root.address)
        }
        MenuItem {
            objectName: "copyImageAddress"
            text: qsTr("Copy Image Address")
            onTriggered: WallpaperActions.copyImageAddress(root.address)
        }
    }

    FocusRing {
        inset: 4
    }
}
