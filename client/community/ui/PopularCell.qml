// One cell of the popular grid: the thumbnail 180 points high (spinner, image, or a gray "photo" symbol
// when it failed) over its "Votes: " caption, on a translucent rounded card. The keyboard reaches the
// cell: Enter or Space does what a tap does, the Menu key (or Shift+F10) opens the context menu.
import QtQuick
import QtQuick.Controls
import Orvanel.Components
import Orvanel.Device

Rectangle {
    id: cell

    required property string url
    required property var votes
    // The cell's place in the list, from 1, for the screen reader.
    property int number
    signal selected()

    implicitHeight: column.implicitHeight
    radius: 8
    color: Qt.rgba(1, 1, 1, 0.08)
    clip: true
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: qsTr("Popular wallpaper %1").arg(number)
    Accessible.description: caption.text
    Accessible.onPressAction: activate()
    Keys.onReturnPressed: activate()
    Keys.onEnterPressed: activate()
    Keys.onSpacePressed: activate()
    Keys.onMenuPressed: menuArea.openFromKeyboard()
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier)) {
            menuArea.openFromKeyboard()
            event.accepted = true
        }
    }

    // What a tap does: open a loaded thumbnail, load a failed one again.
    function activate() {
        if (thumbnail.status === Image.Ready) {
            cell.selected()
        } else if (thumbnail.status === Image.Error) {
            thumbnail.source = ""
            thumbnail.source = Qt.binding(() => cell.url)
        }
    }

    Column {
        id: column
        width: parent.width

        Item {
            id: frame
            width: parent.width
            height: 180

            BusyIndicator {
                anchors.centerIn: parent
                running: thumbnail.status === Image.Loading
                opacity: running ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 200 } }
            }

            Image {
                id: thumbnail
                objectName: "thumbnail"
                anchors.fill: parent
                source: cell.url
                sourceSize: Qt.size(width * 2, height * 2)
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
                opacity: status === Image.Ready ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 200 } }
            }

            SymbolIcon {
                objectName: "failedThumbnail"
                anchors.centerIn: parent
                symbol: "photo"
                size: 44
                color: "gray"
                opacity: thumbnail.status === Image.Error ? 1 : 0
                visible: opacity > 0
                Behavior on opacity { NumberAnimation { duration: 200 } }
            }

            WallpaperMenu {
                id: menuArea
                address: thumbnail.status === Image.Ready ? cell.url : ""
                reachable: false
                description: cell.Accessible.name
            }

            TapHandler {
                onTapped: cell.activate()
            }
        }

        Text {
            id: caption
            objectName: "votesCaption"
            width: parent.width
            topPadding: 6
            bottomPadding: 8
            horizontalAlignment: Text.AlignHCenter
            text: qsTr("Votes: %1").arg(cell.votes)
            color: Theme.secondaryText
            font.family: Theme.fontFamily
            font.pixelSize: 13
            elide: Text.ElideRight
        }
    }

    FocusRing {
        inset: 1
        cornerRadius: 8
    }
}
