// The wait: the animated logo and the status text. The logo fades in each time the view appears.
import QtQuick
import QtQuick.Layouts
import Orvanel.Components

ColumnLayout {
    id: view

    property string statusText
    readonly property alias logo: logo

    spacing: 16
    onVisibleChanged: if (!visible) logo.isVisible = false

    Item { Layout.fillHeight: true }
    LaunchScreen {
        id: logo
        objectName: "generatingLogo"
        Layout.fillWidth: true
        Layout.preferredHeight: 420
        isVisible: false
        radius: 20
    }
    Text {
        objectName: "statusText"
        Layout.alignment: Qt.AlignHCenter
        text: view.statusText
        color: "white"
        font.pixelSize: 20
        font.bold: true
    }
    Item { Layout.fillHeight: true }
}
