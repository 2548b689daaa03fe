// The feed's title, named after its order, with the "Sort" menu attached: one row per order, a check
// mark on the current one. Enter or Space opens the menu; the arrow keys move in it.
import QtQuick
import QtQuick.Controls
import Orvanel.Components
import Orvanel.Community

Item {
    id: title

    required property HomeImageViewer viewer
    readonly property alias menu: sortMenu

    implicitWidth: row.implicitWidth
    implicitHeight: 44
    activeFocusOnTab: true
    Accessible.role: Accessible.ButtonMenu
    Accessible.name: qsTr("Sort: %1").arg(qsTranslate("HomeImageViewer", viewer.sortModeLabel))
    Accessible.onPressAction: toggleMenu()
    Keys.onReturnPressed: toggleMenu()
    Keys.onEnterPressed: toggleMenu()
    Keys.onSpacePressed: toggleMenu()

    function toggleMenu() {
        if (sortMenu.opened) {
            sortMenu.close()
        } else {
            sortMenu.open()
            sortMenu.currentIndex = 1 + title.viewer.sortMode
        }
    }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 2
        opacity: tap.pressed ? 0.5 : 1
        Text {
            objectName: "feedTitle"
            anchors.verticalCenter: parent.verticalCenter
            text: qsTranslate("HomeImageViewer", title.viewer.sortModeLabel)
            color: "white"
            font.family: Theme.fontFamily
            font.pixelSize: 17
            font.bold: true
        }
        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            symbol: "chevron.down"
            size: 20
        }
    }

    TapHandler {
        id: tap
        onTapped: sortMenu.opened ? sortMenu.close() : sortMenu.open()
    }

    Menu {
        id: sortMenu
        objectName: "sortMenu"
        y: title.height
        x: (title.width - width) / 2
        width: 220
        modal: true
        dim: false
        padding: 6

        background: Rectangle {
            radius: 14
            color: Qt.rgba(0.17, 0.17, 0.18, 0.97)
            border.color: Qt.rgba(1, 1, 1, 0.1)
        }

        MenuItem {
            enabled: false
            height: 30
            contentItem: Text {
                text: qsTr("Sort")
                color: Theme.secondaryText
                font.family: Theme.fontFamily
                font.pixelSize: 13
                leftPadding: 8
                verticalAlignment: Text.AlignVCenter
            }
            background: null
        }

        Instantiator {
            model: title.viewer.sortModeLabels
            delegate: MenuItem {
                id: choice
                required property string modelData
                required property int index
                readonly property bool current: title.viewer.sortMode === index
                objectName: "sort" + modelData
                height: 44
                text: qsTranslate("HomeImageViewer", modelData)
                onTriggered: title.viewer.sortMode = index
                contentItem: Row {
                    spacing: 12
                    leftPadding: 8
                    SymbolIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: choice.current ? "checkmark" : "arrow.up.arrow.down"
                        color: choice.current ? Theme.orvanelBlue : "white"
                        size: 20
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTranslate("HomeImageViewer", choice.modelData)
                        color: "white"
                        font.family: Theme.fontFamily
                        font.pixelSize: 17
                        font.bold: choice.current
                    }
                }
                background: Rectangle {
                    radius: 10
                    color: choice.highlighted ? Qt.rgba(1, 1, 1, 0.1) : "transparent"
                }
            }
            onObjectAdded: (index, object) => sortMenu.insertItem(index + 1, object)
            onObjectRemoved: (index, object) => sortMenu.removeItem(object)
        }
    }

    FocusRing {}
}
