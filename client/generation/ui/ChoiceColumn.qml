// One choice column: its header and a list of chips, shifted by the column's bounce. For the keyboard
// the list is one stop, like a group of radio buttons: Tab reaches it on its current chip, the arrow
// keys move between the chips, Enter or Space chooses.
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
            Text {
                text: column.title
                color: "white"
                font.pixelSize: 20
                font.bold: true
                width: Math.min(implicitWidth, column.width - 40)
                elide: Text.ElideRight
                Accessible.role: Accessible.Heading
            }
        }

        ListView {
            id: list
            width: parent.width
            height: parent.height - y
            clip: true
            model: column.choices
            boundsBehavior: Flickable.DragOverBounds
            activeFocusOnTab: true
            keyNavigationEnabled: true
            currentIndex: Math.max(0, column.choices.indexOf(column.selection))
            Accessible.role: Accessible.List
            Accessible.name: column.title
            delegate: ChoiceChip {
                width: Math.min(implicitWidth, list.width)
                text: qsTranslate("PromptComposer", modelData)
                Accessible.description: column.title
                selected: modelData === column.selection
                accent: column.accent
                onClicked: column.chosen(modelData)
            }
        }
    }
}
