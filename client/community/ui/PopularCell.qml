// One cell of the popular grid: the thumbnail 180 points high (spinner, image, or a gray "photo" symbol
// when it failed) over its "Votes: " caption, on a translucent rounded card.
import QtQuick
import QtQuick.Controls
import Orvanel.Components
import Orvanel.Device

Rectangle {
    id: cell

    required property string url
    required property var votes
    signal selected()

    implicitHeight: column.implicitHeight
    radius: 8
    color: Qt.rgba(1, 1, 1, 0.08)
    clip: true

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
                address: thumbnail.status === Image.Ready ? cell.url : ""
            }

            TapHandler {
                onTapped: {
                    if (thumbnail.status === Image.Ready) {
                        cell.selected()
                    } else if (thumbnail.status === Image.Error) {
                        // A failed thumbnail loads again at a tap.
                        thumbnail.source = ""
                        thumbnail.source = Qt.binding(() => cell.url)
                    }
                }
            }
        }

        Text {
            objectName: "votesCaption"
            width: parent.width
            topPadding: 6
            bottomPadding: 8
            horizontalAlignment: Text.AlignHCenter
            text: "Votes: " + cell.votes
            color: Theme.secondaryText
            font.family: Theme.fontFamily
            font.pixelSize: 13
        }
    }
}
