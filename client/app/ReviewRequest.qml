// The in-app rating request, shown when the platform's review prompt lets it appear.
import QtQuick
import QtQuick.Controls
import Orvanel.App
import Orvanel.Components

Item {
    id: root
    visible: card.opacity > 0
    z: 200

    Connections {
        target: ReviewPrompt
        function onShowRequested() { root.shown = true }
    }
    property bool shown: false
    // A keyboard user lands on the request as it appears.
    onShownChanged: if (shown) stars.itemAt(0).forceActiveFocus()

    Rectangle {
        anchors.fill: parent
        color: "black"
        opacity: root.shown ? 0.45 : 0
        Behavior on opacity { NumberAnimation { duration: 200 } }
        MouseArea { anchors.fill: parent; enabled: root.shown }
    }

    Rectangle {
        id: card
        objectName: "reviewCard"
        anchors.centerIn: parent
        width: 270
        height: column.implicitHeight + 32
        radius: 14
        color: "#2C2C2E"
        opacity: root.shown ? 1 : 0
        scale: root.shown ? 1 : 1.1
        Behavior on opacity { NumberAnimation { duration: 200 } }
        Behavior on scale { NumberAnimation { duration: 200 } }

        Column {
            id: column
            anchors.centerIn: parent
            width: parent.width - 32
            spacing: 10
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: qsTr("Enjoying Orvanel?")
                color: "white"
                font.pixelSize: 17
                font.bold: true
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: qsTr("Tap a star to rate it.")
                color: Theme.secondaryText
                font.pixelSize: 13
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 6
                Repeater {
                    id: stars
                    model: 5
                    SymbolIcon {
                        id: star
                        symbol: "star.fill"
                        size: 30
                        color: Theme.orvanelBlue
                        activeFocusOnTab: true
                        Accessible.ignored: false
                        Accessible.role: Accessible.Button
                        Accessible.name: qsTr("Rate %n star(s)", "", index + 1)
                        Accessible.onPressAction: root.shown = false
                        Keys.onReturnPressed: root.shown = false
                        Keys.onEnterPressed: root.shown = false
                        Keys.onSpacePressed: root.shown = false
                        TapHandler { onTapped: root.shown = false }
                        FocusRing {}
                    }
                }
            }
            Button {
                anchors.horizontalCenter: parent.horizontalCenter
                id: notNow
                flat: true
                text: qsTr("Not Now")
                onClicked: root.shown = false
                Keys.onReturnPressed: root.shown = false
                Keys.onEnterPressed: root.shown = false
                FocusRing {}
            }
        }
    }
}
