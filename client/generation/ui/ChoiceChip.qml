// A choice: its name on a rounded rectangle; the selected chip is outlined, tinted and shadowed in
// the column's accent color.
import QtQuick
import Qt5Compat.GraphicalEffects

Item {
    id: chip

    property string text
    property bool selected: false
    property color accent
    signal clicked()

    implicitWidth: Math.max(85, label.implicitWidth + 32) + 8
    implicitHeight: Math.max(45, label.implicitHeight + 16)
    Accessible.role: Accessible.RadioButton
    Accessible.checkable: true
    Accessible.checked: selected
    Accessible.name: text
    Accessible.onPressAction: chip.clicked()
    Keys.onReturnPressed: chip.clicked()
    Keys.onEnterPressed: chip.clicked()
    Keys.onSpacePressed: chip.clicked()

    DropShadow {
        anchors.fill: shape
        source: shape
        visible: chip.selected
        color: Qt.rgba(chip.accent.r, chip.accent.g, chip.accent.b, 0.5 * chip.accent.a)
        radius: 3
        samples: 7
        verticalOffset: 2
        transparentBorder: true
    }

    Rectangle {
        id: shape
        x: 4
        width: parent.width - 8
        height: parent.height
        radius: 12
        color: chip.selected ? Qt.rgba(chip.accent.r, chip.accent.g, chip.accent.b, 0.2 * chip.accent.a) : "transparent"
        border.width: chip.selected ? 2 : 0
        border.color: chip.accent
        clip: true

        Text {
            id: label
            anchors.centerIn: parent
            text: chip.text
            color: chip.selected ? "white" : "gray"
            font.pixelSize: 16
            width: Math.min(implicitWidth, chip.width - 16)
            elide: Text.ElideRight
            opacity: tap.pressed ? 0.6 : 1
        }
    }

    TapHandler {
        id: tap
        onTapped: chip.clicked()
    }

    FocusRing {
        inset: 2
        cornerRadius: 12
    }
}
