// A round 45-point button: its color at 20 % inside a thin gradient ring, a soft shadow of the same
// color, and a white symbol. Reached with Tab, pressed with Enter or Space; `name` is what a screen
// reader says.
import QtQuick
import Qt5Compat.GraphicalEffects
import Orvanel.Components

Item {
    id: button

    property string symbol
    property color tint
    property string name
    signal clicked()

    width: 45
    height: 45
    opacity: enabled ? (tap.pressed ? 0.6 : 1) : 0.35
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: name
    Accessible.onPressAction: if (button.enabled) button.clicked()
    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()
    Keys.onSpacePressed: button.clicked()

    DropShadow {
        anchors.fill: disc
        source: disc
        color: button.tint
        radius: 3
        samples: 7
        transparentBorder: true
    }

    Rectangle {
        id: disc
        anchors.fill: parent
        radius: width / 2
        color: Qt.rgba(button.tint.r, button.tint.g, button.tint.b, 0.2)
        border.width: 1
        border.color: Qt.lighter(button.tint, 1.3)
    }

    SymbolIcon {
        anchors.centerIn: parent
        symbol: button.symbol
        size: 22
    }

    TapHandler {
        id: tap
        enabled: button.enabled
        onTapped: button.clicked()
    }

    FocusRing {
        cornerRadius: width / 2
    }
}
