// A navigation bar item: a symbol, optionally with a text, tinted white. Reached with Tab, pressed with
// Enter or Space; `name` is what a screen reader says when the item shows no text.
import QtQuick

Item {
    id: button

    property string symbol
    property string label
    property string name: label
    property real symbolSize: 22
    property alias icon: glyph
    signal clicked()

    implicitWidth: row.implicitWidth
    implicitHeight: 44
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: name
    Accessible.onPressAction: button.clicked()
    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()
    Keys.onSpacePressed: button.clicked()

    Row {
        id: row
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        SymbolIcon {
            id: glyph
            anchors.verticalCenter: parent.verticalCenter
            symbol: button.symbol
            size: button.symbolSize
            opacity: tap.pressed ? 0.5 : 1
        }
        Text {
            visible: button.label.length > 0
            anchors.verticalCenter: parent.verticalCenter
            text: button.label
            color: "white"
            font.pixelSize: 17
            opacity: tap.pressed ? 0.5 : 1
        }
    }

    TapHandler {
        id: tap
        onTapped: button.clicked()
    }

    FocusRing {}
}
