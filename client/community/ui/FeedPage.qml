// The community feed: the loading view until there are wallpapers, then a vertical pager of whole
// pages (built only near the page in view) with the action panel, pull-to-refresh and the two toasts.
// FeedScreen and its HomeImageViewer hold the state; this file draws it and forwards events.
import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Orvanel.Components
import Orvanel.Community

Item {
    id: feed

    readonly property alias screen: feedScreen
    readonly property HomeImageViewer viewer: feedScreen.viewer
    // The height of the navigation bar drawn over the feed; the toasts and the pull indicator sit below it.
    property real topInset: 0
    // How far the first page must be pulled down to reload.
    readonly property real pullThreshold: 90

    clip: true

    FeedScreen {
        id: feedScreen
    }

    BounceMotion {
        id: bounceMotion
        table: BounceTrack.Feed
    }

    Connections {
        target: feedScreen
        function onBounce() { bounceMotion.start() }
    }

    Rectangle {
        anchors.fill: parent
        color: "black"
    }

    // The loading view; pulled down it loads at once, like the pager's first page.
    Flickable {
        id: loadingArea
        anchors.fill: parent
        visible: feed.viewer.images.count === 0
        contentHeight: height
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.DragOverBounds
        onDraggingChanged: {
            if (!dragging && verticalOvershoot < -feed.pullThreshold)
                feedScreen.pullToRefresh()
        }

        Column {
            id: loadingView
            objectName: "loadingView"
            anchors.centerIn: parent
            spacing: 14
            onVisibleChanged: visible ? feedScreen.loadingViewAppeared() : feedScreen.loadingViewDisappeared()
            Component.onCompleted: if (visible) feedScreen.loadingViewAppeared()

            BusyIndicator {
                anchors.horizontalCenter: parent.horizontalCenter
                running: loadingView.visible
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTr("Loading images...")
                color: Theme.secondaryText
                font.pixelSize: 15
            }
            Text {
                objectName: "unreachableLine"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: feedScreen.serverUnreachable
                width: Math.min(implicitWidth, feed.width - 32)
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                text: qsTr("The server could not be reached. Trying again...")
                color: Theme.secondaryText
                font.pixelSize: 13
            }
        }
    }

    // Back in the window, a feed that could not be loaded is tried again at once.
    readonly property bool windowActive: Window.active
    onWindowActiveChanged: if (windowActive) feedScreen.windowActivated()

    ListView {
        id: pager
        objectName: "pager"
        anchors.fill: parent
        visible: count > 0
        focus: true
        model: feed.viewer.images
        snapMode: ListView.SnapOneItem
        highlightRangeMode: ListView.StrictlyEnforceRange
        preferredHighlightBegin: 0
        preferredHighlightEnd: height
        highlightMoveDuration: 300
        // Only the page in view and its neighbours exist; the rest are built when the user nears them.
        cacheBuffer: height
        boundsBehavior: Flickable.DragOverBounds
        interactive: feedScreen.firstImageLoaded
        flickDeceleration: 4000
        maximumFlickVelocity: 6000

        delegate: WallpaperPage {
            width: pager.width
            height: pager.height
            screen: feedScreen
            view: pager
            displacement: bounceMotion.displacement
        }

        // Scrolling names the page in view; a new page in view (a new order, a load) moves the pager.
        onCurrentIndexChanged: {
            if (currentIndex >= 0 && currentIndex < count && currentIndex !== feedScreen.indexOfCurrentImage)
                feed.viewer.scrollID = feed.viewer.images.get(currentIndex).url
        }
        Connections {
            target: feedScreen
            function onCurrentImageChanged() {
                const row = feedScreen.indexOfCurrentImage
                if (row >= 0 && row !== pager.currentIndex)
                    pager.currentIndex = row
            }
        }

        onDraggingChanged: {
            if (!dragging && verticalOvershoot < -feed.pullThreshold)
                feedScreen.pullToRefresh()
        }

        function step(pages) {
            if (!interactive || count === 0)
                return
            currentIndex = Math.max(0, Math.min(count - 1, currentIndex + pages))
        }
        Keys.onUpPressed: step(-1)
        Keys.onDownPressed: step(1)
        Keys.onPressed: (event) => {
            if (event.key === Qt.Key_PageUp) { step(-1); event.accepted = true }
            else if (event.key === Qt.Key_PageDown || event.key === Qt.Key_Space) { step(1); event.accepted = true }
        }

        // A wheel or touchpad scrolls page by page, like a swipe.
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.NoButton
            property real pending: 0
            onWheel: (wheel) => {
                pending += wheel.angleDelta.y
                if (Math.abs(pending) >= 120 && !pager.moving) {
                    pager.step(pending > 0 ? -1 : 1)
                    pending = 0
                }
            }
        }
    }

    // The pull-to-refresh indicator, shown while the first page is pulled down.
    BusyIndicator {
        objectName: "pullIndicator"
        anchors.horizontalCenter: parent.horizontalCenter
        y: feed.topInset + Math.min(-pager.verticalOvershoot, feed.pullThreshold) / 2 - height / 2 + 8
        visible: pager.dragging && pager.verticalOvershoot < -8
        opacity: Math.min(1, -pager.verticalOvershoot / feed.pullThreshold)
        running: visible
    }

    ActionPanel {
        id: panel
        objectName: "actionPanel"
        anchors.right: parent.right
        anchors.rightMargin: 6
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 36
        screen: feedScreen
        backdropSource: pager
    }

    Column {
        anchors.top: parent.top
        anchors.topMargin: feed.topInset
        anchors.left: parent.left
        anchors.right: parent.right
        z: 100

        Toast {
            objectName: "savedToast"
            shown: feedScreen.showSavedAlert
            title: qsTr("Wallpaper saved")
            onDismissed: feedScreen.showSavedAlert = false
        }
        Toast {
            objectName: "saveFailedToast"
            kind: "error"
            shown: feedScreen.showSaveFailedAlert && !feedScreen.showSavedAlert
            title: qsTr("Couldn't save the wallpaper")
            subtitle: qsTranslate("FailureReason", feedScreen.saveFailureReason)
            onDismissed: feedScreen.showSaveFailedAlert = false
        }
        Toast {
            objectName: "upvoteToast"
            shown: feed.viewer.showUpvoteAlert
            title: qsTr("Upvote submitted")
            onDismissed: feed.viewer.showUpvoteAlert = false
        }
    }
}
