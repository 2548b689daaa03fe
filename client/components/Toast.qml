// A short banner over a screen: an icon, a title and an optional subtitle, shown while `shown` is true.
// It asks to be dismissed (the owner clears its flag) after `duration` or when tapped. A screen reader
// reads it out as an alert when it appears.
import QtQuick
import Orvanel.Components

Item {
    id: root

    property bool shown: false
    property string kind: "completion" // or "error"
    property color tint: kind === "error" ? "#FF453A" : "#30D158"
    property string title
    property string subtitle
    property int duration: 2000
    signal dismissed()

    anchors.left: parent ? parent.left : undefined
    anchors.right: parent ? parent.right : undefined
    height: banner.height + 24
    z: 100
    visible: opacity > 0
    opacity: shown ? 1 : 0
    Behavior on opacity { NumberAnimation { duration: 200 } }
    Accessible.role: Accessible.AlertMessage
    Accessible.name: title
    Accessible.description: subtitle

    onShownChanged: {
        if (shown) {
            clock.restart()
            ScreenReader.announce(root)
        } else {
            clock.running = false
        }
    }

    ClockTimer {
        id: clock
        interval: root.duration
        onTriggered: root.dismissed()
    }

    Rectangle {
        id: banner
        anchors.horizontalCenter: parent.horizontalCenter
        y: root.shown ? 12 : -height
        Behavior on y { NumberAnimation { duration: 250; easing.type: Easing.OutBack } }
        width: Math.min(root.width - 32, content.implicitWidth + 40)
        height: content.implicitHeight + 24
        radius: height / 2
        color: "#2C2C2E"
        border.color: Qt.rgba(1, 1, 1, 0.08)

        Row {
            id: content
            anchors.centerIn: parent
            spacing: 10
            SymbolIcon {
                anchors.verticalCenter: parent.verticalCenter
                symbol: root.kind === "error" ? "exclamationmark.triangle.fill" : "checkmark.circle.fill"
                color: root.tint
                size: 24
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                Text {
                    text: root.title
                    width: Math.min(implicitWidth, root.width - 120)
                    wrapMode: Text.Wrap
                    color: "white"
                    font.family: Theme.fontFamily
                    font.pixelSize: 15
                    font.bold: true
                }
                Text {
                    visible: root.subtitle.length > 0
                    text: root.subtitle
                    color: Theme.secondaryText
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                    width: Math.min(implicitWidth, root.width - 120)
                    wrapMode: Text.Wrap
                }
            }
        }

        TapHandler {
            onTapped: root.dismissed()
        }
    }
}
