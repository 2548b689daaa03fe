// One link of the information screen: icon, bold title, and the mark that it leaves the app.
import QtQuick
import QtQuick.Layouts
import Orvanel.Components

Item {
    id: row

    property string symbol
    property string title
    signal clicked()

    width: parent ? parent.width : implicitWidth
    implicitHeight: layout.implicitHeight + 14
    activeFocusOnTab: true
    Accessible.role: Accessible.Link
    Accessible.name: title
    Accessible.onPressAction: row.clicked()
    Keys.onReturnPressed: row.clicked()
    Keys.onEnterPressed: row.clicked()
    Keys.onSpacePressed: row.clicked()

    Rectangle {
        anchors.fill: parent
        color: "white"
        opacity: tap.pressed ? 0.08 : 0
    }

    RowLayout {
        id: layout
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.topMargin: 7
        anchors.bottomMargin: 7
        spacing: 12
        SymbolIcon { symbol: row.symbol; size: 22 }
        Text {
            text: row.title
            color: "white"
            font.pixelSize: 17
            font.bold: true
            Layout.fillWidth: true
            elide: Text.ElideRight
        }
        SymbolIcon { symbol: "arrow.up.right.square"; size: 20; color: "#8E8E93" }
    }

    TapHandler {
        id: tap
        onTapped: row.clicked()
    }

    FocusRing {
        inset: 2
        cornerRadius: 6
    }
}
