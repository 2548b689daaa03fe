// The navigation bar of a pushed or root screen: a back control when the stack can go back, a small
// centred title, and leading and trailing items.
import QtQuick

Item {
    id: bar

    property string title
    property bool canGoBack: false
    default property alias trailing: trailingRow.data
    property alias leading: leadingRow.data
    signal back()

    implicitHeight: 48
    z: 10

    Row {
        id: leadingRow
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 16

        BarButton {
            objectName: "backButton"
            visible: bar.canGoBack
            symbol: "chevron.left"
            label: qsTr("Back")
            onClicked: bar.back()
        }
    }

    Text {
        anchors.centerIn: parent
        Accessible.role: Accessible.Heading
        text: bar.title
        color: "white"
        font.pixelSize: 17
        font.bold: true
    }

    Row {
        id: trailingRow
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 18
    }
}
