// The app's one window: the root view with the launch screen layered above it. Five seconds after the
// launch layer appears both cross-fade over 1.5 s; the transparent launch layer then takes no input.
import QtQuick
import QtQuick.Controls
import Orvanel.App
import Orvanel.Components
import Orvanel.Device

ApplicationWindow {
    id: window

    width: 393
    height: 852
    minimumWidth: 320
    minimumHeight: 560
    visible: true
    title: "Orvanel"
    color: "black"
    font.family: Theme.fontFamily
    palette.window: "black"
    palette.windowText: "white"
    palette.text: "white"
    palette.buttonText: "white"
    palette.base: "#1C1C1E"
    palette.button: "#2C2C2E"
    palette.highlight: Theme.orvanelBlue

    SkelderApp {
        id: app
    }

    HomePage {
        id: home
        objectName: "home"
        anchors.fill: parent
        // Under the rating request, nothing of the screens takes the keyboard.
        enabled: !reviewRequest.shown
        opacity: app.isShowingLaunchScreen ? 0 : 1
        Behavior on opacity { NumberAnimation { duration: 1500; easing.type: Easing.InOutQuad } }
    }

    LaunchScreen {
        id: launchScreen
        objectName: "launchScreen"
        anchors.fill: parent
        opacity: app.launchScreenOpacity
        Behavior on opacity { NumberAnimation { duration: 1500; easing.type: Easing.InOutQuad } }
        // Nothing of it is seen at opacity 0; hiding it stops its animations and lets input through.
        visible: opacity > 0
        Component.onCompleted: app.launchScreenAppeared()

        // While it covers the root view, the launch layer swallows every touch, wheel and key.
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            hoverEnabled: true
            onWheel: (wheel) => wheel.accepted = true
        }
    }

    ReviewRequest {
        id: reviewRequest
        objectName: "reviewRequest"
        anchors.fill: parent
    }

    // What a wallpaper's context menu did, over every screen.
    Item {
        anchors.fill: parent
        anchors.topMargin: 40
        z: 200
        WallpaperActionsToast {}
    }
}
