// The result cards, one per address, stacked vertically.
import QtQuick

ListView {
    id: list

    property var addresses: []
    property bool uploadDisabled: false
    // What a screen reader says of each wallpaper.
    property string description
    signal discard()
    signal upload(string address)
    signal save(string address)

    model: addresses
    spacing: 16
    clip: true
    focus: visible
    keyNavigationEnabled: true
    snapMode: ListView.SnapToItem
    add: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 300 } }

    delegate: ResultCard {
        objectName: "resultCard" + index
        width: list.width
        height: Math.min(list.height, list.width * 16 / 9)
        address: modelData
        uploadDisabled: list.uploadDisabled
        description: list.description
        onDiscard: list.discard()
        onUpload: list.upload(modelData)
        onSave: list.save(modelData)
    }
}
