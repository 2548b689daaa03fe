// One page of the feed: the wallpaper at the window's size, cropped to the page, with a spinner while
// it loads and two lines of text when it fails. Tells the screen each time its loaded image or its
// failure text comes into the pager's view anew.
import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Orvanel.Community
import Orvanel.Device

Item {
    id: page

    required property string url
    required property int index
    required property var name
    required property FeedScreen screen
    required property ListView view
    // The bounce's displacement; every page reads it, the page in view shows it.
    property real displacement

    readonly property bool loadable: screen.isLoadableAddress(url)
    readonly property bool loaded: image.status === Image.Ready
    readonly property bool failed: !loadable || image.status === Image.Error
    // Not `onScreen`: QML takes an on-prefixed name for a handler (here of `screen`) and never binds it.
    // A page is in view only while the feed itself shows: covered by another screen it is not, so coming
    // back brings it on screen anew.
    readonly property bool inView: visible && y + height > view.contentY && y < view.contentY + view.height
    readonly property bool imageOnScreen: loaded && inView
    readonly property bool failureOnScreen: failed && inView

    objectName: "page" + index
    clip: true

    onImageOnScreenChanged: if (imageOnScreen) screen.pageImageAppeared(url)
    onFailureOnScreenChanged: if (failureOnScreen) screen.pageFailureAppeared(url)
    // Paging with the keyboard takes the focus along to the page now in view.
    ListView.onIsCurrentItemChanged: if (ListView.isCurrentItem && view.activeFocus) menuArea.forceActiveFocus()
    Component.onCompleted: {
        if (imageOnScreen)
            screen.pageImageAppeared(url)
        if (failureOnScreen)
            screen.pageFailureAppeared(url)
    }

    BusyIndicator {
        anchors.centerIn: parent
        running: page.loadable && image.status === Image.Loading
        visible: running
    }

    Image {
        id: image
        objectName: "wallpaper"
        width: page.width
        height: page.height
        y: page.displacement
        source: page.loadable ? page.url : ""
        // Decoded at the size it is shown, never at the file's full size.
        sourceSize: Qt.size(page.width * Screen.devicePixelRatio, page.height * Screen.devicePixelRatio)
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        opacity: page.loaded ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 250 } }
    }

    WallpaperMenu {
        id: menuArea
        objectName: "wallpaperMenuArea"
        address: page.loaded ? page.url : ""
        // Only the page in view is a stop; the pages built beside it are out of sight.
        reachable: page.ListView.isCurrentItem
        description: page.name ? qsTr("Community wallpaper %1 of %2: %3").arg(page.index + 1).arg(page.view.count).arg(page.name)
                               : qsTr("Community wallpaper %1 of %2").arg(page.index + 1).arg(page.view.count)
    }

    Column {
        objectName: "failure"
        anchors.centerIn: parent
        visible: page.failed
        spacing: 6
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Failed to load image")
            color: "#FF453A"
            font.pixelSize: 17
            font.bold: true
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Heck! Maybe try again later...")
            color: "white"
            font.pixelSize: 15
        }
    }
}
