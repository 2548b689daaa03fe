// The focus ring every keyboard-reachable control shows: an outline around its parent while the parent
// has the active focus and the user moves the focus with the keyboard. Declare it last in the control.
// `inset` draws it inside the parent instead (for items that fill a clipped view). It never animates.
import QtQuick
import Orvanel.Components

Rectangle {
    property real inset: -3
    property real cornerRadius: 8

    anchors.fill: parent
    anchors.margins: inset
    radius: cornerRadius
    color: "transparent"
    border.width: 2
    border.color: Theme.focusRing
    visible: parent.activeFocus && KeyboardFocus.navigating
    z: 1000

    // A dark inner edge keeps the ring visible over light wallpapers.
    Rectangle {
        anchors.fill: parent
        anchors.margins: 2
        radius: Math.max(0, parent.radius - 2)
        color: "transparent"
        border.width: 1
        border.color: Qt.rgba(0, 0, 0, 0.6)
    }
}
