// The wait: the animated logo and the status text. The logo fades in each time the view appears. The
// status is a keyboard stop, so a screen reader can read it again.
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
        activeFocusOnTab: true
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        Layout.alignment: Qt.AlignHCenter
        text: view.statusText
        Layout.maximumWidth: view.width - 32
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        color: "white"
        font.pixelSize: 20
        font.bold: true

        FocusRing {}
    }
    Item { Layout.fillHeight: true }
}
