// One choice of an action sheet.
import QtQuick
import Orvanel.Components

Item {
    id: action

    property string text
    property color textColor: Theme.orvanelBlue
    property bool bold: false
    property bool divider: true
    signal clicked()

    width: parent ? parent.width : 0
    height: 56
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: action.clicked()
    Keys.onReturnPressed: action.clicked()
    Keys.onEnterPressed: action.clicked()
    Keys.onSpacePressed: action.clicked()

    Rectangle {
        visible: action.divider
        width: parent.width
        height: 1
        color: Qt.rgba(1, 1, 1, 0.12)
    }
    Rectangle {
        anchors.fill: parent
        color: "white"
        opacity: tap.pressed ? 0.08 : 0
    }
    Text {
        anchors.centerIn: parent
        text: action.text
        color: action.textColor
        font.pixelSize: 19
        font.bold: action.bold
        width: Math.min(implicitWidth, action.width - 24)
        elide: Text.ElideRight
    }
    TapHandler {
        id: tap
        onTapped: action.clicked()
    }

    FocusRing {
        inset: 3
        cornerRadius: 11
    }
}
