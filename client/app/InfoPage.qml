// The information screen: a stretching rings header, the title, the app's identity with version and
// build, and the four link rows that open in the desktop's handler.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvanel.App
import Orvanel.Components

Item {
    id: root

    signal back()

    Info {
        id: info
    }

    // Scrolls so that an item of the page that took the keyboard focus is not under the bar or below.
    function reveal(item) {
        const top = item.mapToItem(content, 0, 0).y
        const bottom = top + item.height
        if (top < flick.contentY + bar.height)
            flick.contentY = Math.max(0, top - bar.height)
        else if (bottom > flick.contentY + flick.height)
            flick.contentY = Math.min(flick.contentHeight - flick.height, bottom - flick.height)
    }

    Flickable {
        id: flick
        objectName: "infoScroll"
        anchors.fill: parent
        contentHeight: content.height
        boundsBehavior: Flickable.DragAndOvershootBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
        focus: true
        Keys.onUpPressed: flick.flick(0, 800)
        Keys.onDownPressed: flick.flick(0, -800)

        Column {
            id: content
            width: flick.width

            Item {
                id: header
                width: parent.width
                height: 220

                Item {
                    id: ringsArea
                    width: parent.width
                    height: 160
                    // Re-read when the page scrolls, so a pull past the top stretches the artwork.
                    readonly property real y0: { flick.contentY; return ringsArea.mapToItem(null, 0, 0).y }
                    readonly property real stretchedHeight: y0 > 0 ? y0 + height : height

                    Repeater {
                        model: [{ scale: 1.3, blur: 1, hue: true }, { scale: 1.5, blur: 4, hue: false }]
                        RingsLayer {
                            scaleFactor: modelData.scale
                            blurRadius: modelData.blur
                            movedUp: true
                            cyclesHue: modelData.hue
                            // One cycle each time the page comes on screen, then the header rests.
                            hueLoops: 1
                            groupWidth: ringsArea.width
                            groupHeight: ringsArea.stretchedHeight
                            y0: ringsArea.y0
                        }
                    }
                }
            }

            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 8
                transform: Translate { y: -200 }
                SymbolIcon { symbol: "info.circle.fill"; size: 33; anchors.verticalCenter: parent.verticalCenter }
                Text { text: qsTr("Info"); color: "white"; font.pixelSize: 33; font.bold: true; Accessible.role: Accessible.Heading }
            }

            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 14
                transform: Translate { y: -180 }
                Image {
                    width: 100
                    height: 100
                    source: "qrc:/artwork/icon-clear.png"
                    fillMode: Image.Stretch
                    Accessible.role: Accessible.Graphic
                    Accessible.name: qsTr("The Orvanel icon")
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    Text { text: "Orvanel"; color: "white"; font.pixelSize: 25; font.bold: true }
                    Row {
                        spacing: 10
                        Text { objectName: "versionText"; text: qsTr("Version: %1").arg(info.appVersion); color: "white"; font.pixelSize: 13 }
                        Text { objectName: "buildText"; text: qsTr("Build: %1").arg(info.build); color: "white"; font.pixelSize: 13 }
                    }
                }
            }

            Column {
                width: parent.width
                transform: Translate { y: -120 }
                Divider {}
                Repeater {
                    model: info.links
                    Column {
                        width: parent.width
                        LinkRow {
                            objectName: "link" + index
                            symbol: modelData.symbol
                            title: qsTranslate("Info", modelData.title)
                            onClicked: info.openLink(index)
                            onActiveFocusChanged: if (activeFocus) root.reveal(this)
                        }
                        Divider {}
                    }
                }
            }
        }
    }

    NavigationBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        canGoBack: true
        onBack: root.back()
    }
}
