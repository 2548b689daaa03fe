// The three choice columns side by side; each dips with its bounce when the screen says so.
import QtQuick
import Orvanel.Components
import Orvanel.Generation

Row {
    id: columns

    required property CreateImagesView view
    readonly property PromptComposer composer: view.composer

    spacing: 0

    Repeater {
        model: [
            { title: qsTr("Style"), symbol: "eyeglasses" },
            { title: qsTr("Color"), symbol: "paintbrush" },
            { title: qsTr("Element"), symbol: "rectangle.stack" }
        ]
        ChoiceColumn {
            width: columns.width / 3
            height: columns.height
            title: modelData.title
            symbol: modelData.symbol
            choices: [columns.composer.styles, columns.composer.colors, columns.composer.objects][index]
            selection: [columns.composer.selectedStyle, columns.composer.selectedColor, columns.composer.selectedObject][index]
            accent: [Theme.orvanelBlue, columns.view.colorSwatch, Theme.orvanelPink][index]
            onChosen: (choice) => columns.view.selectOption(index, choice)

            Connections {
                target: columns.view
                function onBounceColumn(column) { if (column === index) bounce.start() }
            }
        }
    }
}
