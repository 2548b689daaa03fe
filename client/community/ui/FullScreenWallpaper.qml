// A popular wallpaper over everything: spinner, "Failed to load image", or the image filling the
// screen, with a narrow panel in the bottom-trailing corner and the saved toast. The panel's close
// button shows in every phase, so the view can always be left; save joins it once the image is there.
// Opening it puts the keyboard focus on the close button; Escape closes it too.
import QtQuick
import QtQuick.Controls
import Orvanel.Components
import Orvanel.Generation
import Orvanel.Community
import Orvanel.Device

Rectangle {
    id: view

    required property Popular popular
    readonly property string url: popular.selectedImage ? popular.selectedImage.url : ""
    readonly property bool isOpen: url.length > 0
    signal closed()

    onIsOpenChanged: isOpen ? closeButton.forceActiveFocus() : closed()
    Keys.onEscapePressed: popular.closeSelectedImage()

    color: "black"
    visible: opacity > 0
    opacity: popular.selectedImage ? 1 : 0
    Behavior on opacity { NumberAnimation { duration: 250; easing.type: Easing.InOutQuad } }

    // Takes every touch and wheel while shown, so nothing reaches the grid beneath; a tap there does nothing.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onWheel: (wheel) => wheel.accepted = true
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
        color: "white"
        font.pixelSize: 17
    }

    Image {
        id: image
        objectName: "fullScreenImage"
        anchors.fill: parent
        source: view.url
        sourceSize: Qt.size(width * Screen.devicePixelRatio, height * Screen.devicePixelRatio)
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        opacity: status === Image.Ready ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 250 } }
    }

    WallpaperMenu {
        address: image.status === Image.Ready ? view.url : ""
        description: qsTr("Popular wallpaper, full screen")
    }

    Item {
        id: panel
        objectName: "fullScreenPanel"
        width: 60
        height: buttons.implicitHeight + 32
        anchors.right: parent.right
        anchors.rightMargin: 32
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 36

        GlassBackdrop {
            anchors.fill: parent
            source: image
            origin: Qt.point(panel.x, panel.y)
            radius: 30
        }

        Column {
            id: buttons
            anchors.centerIn: parent
            spacing: 10

            CircleActionButton {
                id: closeButton
                objectName: "closeButton"
                name: qsTr("Close")
                symbol: "xmark"
                tint: "#FF3B30"
                onClicked: view.popular.closeSelectedImage()
            }
            // 12 points below the close button, on top of the stack's spacing.
            Item { width: 1; height: 2; visible: saveButton.visible }
            CircleActionButton {
                id: saveButton
                visible: image.status === Image.Ready
                objectName: "fullScreenSaveButton"
                name: qsTr("Save to Pictures")
                symbol: "square.and.arrow.down.fill"
                tint: Theme.orvanelBlue
                onClicked: view.popular.saveSelectedImage()
            }
        }
    }

    Toast {
        objectName: "popularSaveFailedToast"
        anchors.top: parent.top
        anchors.topMargin: 40
        kind: "error"
        shown: view.popular.showSaveFailedAlert && !view.popular.showDownloadAlert
        title: qsTr("Couldn't save the wallpaper")
        subtitle: qsTranslate("FailureReason", view.popular.saveFailureReason)
        onDismissed: view.popular.showSaveFailedAlert = false
    }
    Toast {
        objectName: "popularSavedToast"
        anchors.top: parent.top
        anchors.topMargin: 40
        shown: view.popular.showDownloadAlert
        title: qsTr("Wallpaper saved")
        onDismissed: view.popular.showDownloadAlert = false
    }
}
