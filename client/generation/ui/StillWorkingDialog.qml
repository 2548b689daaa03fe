// The "Still working" dialog: keep waiting, retry, or cancel.
import QtQuick
import QtQuick.Controls
import Orvanel.Components
import Orvanel.Generation

Item {
    id: dialog

    property bool shown: false
    signal answered(int choice)

    visible: sheet.opacity > 0
    z: 150
    // The keyboard lands on the first choice as the dialog appears.
    onShownChanged: if (shown) waitButton.forceActiveFocus()

    Rectangle {
        anchors.fill: parent
        color: "black"
        opacity: dialog.shown ? 0.5 : 0
        Behavior on opacity { NumberAnimation { duration: 200 } }
        MouseArea { anchors.fill: parent; enabled: dialog.shown }
    }

    Column {
        id: sheet
        objectName: "stillWorkingSheet"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 10
        anchors.bottom: parent.bottom
        anchors.bottomMargin: dialog.shown ? 24 : -height
        Behavior on anchors.bottomMargin { NumberAnimation { duration: 250; easing.type: Easing.OutCubic } }
        opacity: dialog.shown ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 200 } }
        spacing: 8

        Rectangle {
            width: parent.width
            height: group.implicitHeight
            radius: 14
            color: "#2C2C2E"
            clip: true

            Column {
                id: group
                width: parent.width

                Column {
                    width: parent.width
                    topPadding: 14
                    bottomPadding: 14
                    spacing: 4
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: qsTr("Still working")
                        Accessible.role: Accessible.Heading
                        color: Theme.secondaryText
                        font.pixelSize: 13
                        font.bold: true
                    }
                    Text {
                        width: parent.width - 32
                        x: 16
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        text: qsTr("This one\u2019s taking longer than usual. You can keep waiting or try again.")
                        color: Theme.secondaryText
                        font.pixelSize: 13
                    }
                }
                SheetAction {
                    id: waitButton
                    objectName: "waitButton"
                    text: qsTr("Wait 30 more seconds")
                    onClicked: dialog.answered(CreateImagesView.WaitLonger)
                }
                SheetAction {
                    objectName: "retryButton"
                    text: qsTr("Retry")
                    textColor: "#FF453A"
                    onClicked: dialog.answered(CreateImagesView.Retry)
                }
            }
        }

        Rectangle {
            width: parent.width
            height: 56
            radius: 14
            color: "#2C2C2E"
            SheetAction {
                objectName: "cancelButton"
                anchors.fill: parent
                divider: false
                text: qsTr("Cancel")
                bold: true
                onClicked: dialog.answered(CreateImagesView.Cancel)
            }
        }
    }
}
