// The wait: the animated logo and the status text.
import QtQuick
import QtQuick.Layouts
import Orvanel.Components

ColumnLayout {
    property string statusText

    spacing: 16

    Item { Layout.fillHeight: true }
    LaunchScreen {
        Layout.fillWidth: true
        Layout.preferredHeight: 420
        isVisible: false
        radius: 20
    }
    Text {
        objectName: "statusText"
        Layout.alignment: Qt.AlignHCenter
        text: parent.statusText
        color: "white"
        font.pixelSize: 20
        font.bold: true
    }
    Item { Layout.fillHeight: true }
}
