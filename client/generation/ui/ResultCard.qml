// One generated wallpaper with its discard, upload and save buttons at the bottom-trailing corner.
import QtQuick
import QtQuick.Controls
import Orvanel.Components
import Orvanel.Device

Item {
    id: card

    property string address
    property bool uploadDisabled: false
    property string description
    signal discard()
    signal upload()
    signal save()

    Image {
        id: image
        objectName: "resultImage"
        anchors.fill: parent
        source: card.address
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        cache: false
    }

    WallpaperMenu {
        address: image.status === Image.Ready ? card.address : ""
        description: card.description
    }

    BusyIndicator {
        anchors.centerIn: parent
        running: image.status === Image.Loading
        visible: running
    }

    Text {
        anchors.centerIn: parent
        visible: image.status === Image.Error
        text: qsTr("Failed to load image")
        color: "red"
        font.pixelSize: 17
    }

    Rectangle {
        anchors.right: parent.right
        anchors.rightMargin: 6
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        width: 60
        height: buttons.implicitHeight + 32
        radius: 30
        color: Qt.rgba(0.12, 0.12, 0.14, 0.55)
        border.color: Qt.rgba(1, 1, 1, 0.12)

        Column {
            id: buttons
            anchors.centerIn: parent
            spacing: 10
            CircleActionButton {
                objectName: "discardButton"
                name: qsTr("Discard")
                symbol: "xmark"
                tint: "#FF3B30"
                onClicked: card.discard()
            }
            CircleActionButton {
                objectName: "uploadButton"
                name: qsTr("Upload to the community")
                symbol: "icloud.and.arrow.up.fill"
                tint: "#34C759"
                enabled: !card.uploadDisabled
                onClicked: card.upload()
            }
            CircleActionButton {
                objectName: "saveButton"
                name: qsTr("Save to Pictures")
                symbol: "square.and.arrow.down.fill"
                tint: Theme.orvanelBlue
                onClicked: card.save()
            }
        }
    }
}
