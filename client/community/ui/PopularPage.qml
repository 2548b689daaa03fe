// The popular gallery: the "Popular" heading, a three-column grid of thumbnails with their votes, and
// "Load More", in one scrolling list that reloads when pulled down; a tap opens the full-screen view.
// Popular holds the state; this file draws it and forwards taps.
import QtQuick
import QtQuick.Controls
import Orvanel.Components
import Orvanel.Community

Item {
    id: page

    readonly property alias popular: popularState
    readonly property real padding: 16
    readonly property real spacing: 20
    readonly property real pullThreshold: 90
    // The cell that opened the full-screen view; the keyboard focus goes back to it when the view closes.
    property Item opener: null
    signal back()

    Popular {
        id: popularState
    }

    Rectangle {
        anchors.fill: parent
        color: "black"
    }

    NavigationBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        title: qsTr("Popular")
        canGoBack: true
        // Under the full-screen view, nothing of the page takes the keyboard.
        enabled: !fullScreen.isOpen
        onBack: page.back()
    }

    GridView {
        id: grid
        objectName: "popularGrid"
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.leftMargin: page.padding
        // Each cell carries the spacing on its trailing and bottom sides; the last column's overhangs.
        width: page.width - 2 * page.padding + page.spacing
        cellWidth: Math.floor(width / 3)
        cellHeight: 180 + 36 + page.spacing
        boundsBehavior: Flickable.DragOverBounds
        model: popularState.popularImages
        enabled: !fullScreen.isOpen
        ScrollIndicator.vertical: ScrollIndicator { }

        Component.onCompleted: popularState.loadPopularPage()
        onDraggingChanged: {
            if (!dragging && verticalOvershoot < -page.pullThreshold)
                popularState.loadPopularPage()
        }

        header: Item {
            width: grid.width - page.spacing
            height: heading.implicitHeight + 36
            Row {
                id: heading
                objectName: "popularHeading"
                anchors.centerIn: parent
                spacing: 8
                SymbolIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: "arrow.up.right.circle.fill"
                    size: 33
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Popular")
                    Accessible.role: Accessible.Heading
                    color: "white"
                    font.family: Theme.fontFamily
                    font.pixelSize: 33
                    font.bold: true
                }
            }
        }

        delegate: Item {
            id: slot
            required property string url
            required property var votes
            required property int index
            width: grid.cellWidth
            height: grid.cellHeight
            PopularCell {
                objectName: "cell" + slot.index
                width: parent.width - page.spacing
                url: slot.url
                votes: slot.votes
                number: slot.index + 1
                onSelected: {
                    page.opener = this
                    popularState.selectImage(slot.index)
                }
                onActiveFocusChanged: if (activeFocus) grid.positionViewAtIndex(slot.index, GridView.Contain)
            }
        }

        footer: Item {
            width: grid.width - page.spacing
            height: loadMore.implicitHeight + 48
            Button {
                id: loadMore
                objectName: "loadMoreButton"
                anchors.centerIn: parent
                text: qsTr("Load More")
                enabled: !popularState.isLoading
                onClicked: popularState.loadMore()
                Keys.onReturnPressed: popularState.loadMore()
                Keys.onEnterPressed: popularState.loadMore()
                onActiveFocusChanged: if (activeFocus) grid.positionViewAtEnd()
                font.family: Theme.fontFamily
                font.pixelSize: 17
                leftPadding: 18
                rightPadding: 18
                topPadding: 8
                bottomPadding: 8
                contentItem: Text {
                    text: loadMore.text
                    font: loadMore.font
                    color: Theme.orvanelBlue
                    opacity: loadMore.enabled ? 1 : 0.4
                    horizontalAlignment: Text.AlignHCenter
                }
                background: Rectangle {
                    radius: 10
                    color: Qt.rgba(0.3, 0.49, 1, loadMore.down ? 0.3 : 0.16)
                }
                FocusRing {
                    cornerRadius: 13
                }
            }
        }
    }

    BusyIndicator {
        anchors.horizontalCenter: parent.horizontalCenter
        y: bar.height + Math.min(-grid.verticalOvershoot, page.pullThreshold) / 2 - height / 2
        visible: grid.dragging && grid.verticalOvershoot < -8
        opacity: Math.min(1, -grid.verticalOvershoot / page.pullThreshold)
        running: visible
    }

    FullScreenWallpaper {
        id: fullScreen
        objectName: "fullScreen"
        anchors.fill: parent
        z: 10
        popular: popularState
        onClosed: if (page.opener) page.opener.forceActiveFocus()
    }
}
