// One choice column: its header and a list of chips, shifted by the column's bounce.
import QtQuick
import Orvanel.Components

Item {
    id: column

    property string title
    property string symbol
    property var choices: []
    property string selection
    property color accent
    readonly property alias bounce: bounce
    signal chosen(string choice)

    BounceMotion {
        id: bounce
        table: BounceTrack.Generation
    }

    Column {
        anchors.fill: parent
        transform: Translate { y: bounce.displacement }
        spacing: 6

        Row {
            x: 8
            spacing: 4
            SymbolIcon { symbol: column.symbol; size: 20; anchors.verticalCenter: parent.verticalCenter }
            Text { text: column.title; color: "white"; font.pixelSize: 20; font.bold: true }
        }

        ListView {
            id: list
            width: parent.width
            height: parent.height - y
            clip: true
            model: column.choices
            boundsBehavior: Flickable.DragOverBounds
            keyNavigationEnabled: true
            delegate: ChoiceChip {
                text: modelData
                selected: modelData === column.selection
                accent: column.accent
                onClicked: column.chosen(modelData)
            }
        }
    }
}
