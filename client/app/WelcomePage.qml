// The onboarding: four pages over the endless strip of sample wallpapers, and one "Next" button.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects
import Orvanel.App
import Orvanel.Components

Item {
    id: root

    readonly property alias state: welcome

    Welcome {
        id: welcome
    }

    readonly property var pages: [
        { first: qsTr("Welcome to"), second: qsTr("Orvanel"), tagline: qsTr("A magical wallpaper designer"),
          description: qsTr("Use the latest Generative AI Technologies to magically create specialized, one-of-a-kind abstract wallpapers.") },
        { first: qsTr("Hello"), second: qsTr("Privacy"), tagline: qsTr("No sign in. No tracking. No ads."),
          description: qsTr("Orvanel proudly respects your privacy and offers an ad-free, tracking-free, and sign-in free experience.") },
        { first: qsTr("A friendly"), second: qsTr("Community"), tagline: qsTr("Browse the hottest community creations"),
          description: qsTr("Upvote your favorite community wallpapers, and upload your own to share with the community.") },
        { first: qsTr("Always"), second: qsTr("Fresh"), tagline: qsTr("You'll never create the same image twice"),
          description: "" }
    ]

    focus: true
    Keys.onRightPressed: welcome.selectedTab = welcome.selectedTab + 1
    Keys.onLeftPressed: welcome.selectedTab = welcome.selectedTab - 1
    Keys.onReturnPressed: welcome.next()

    Rectangle {
        anchors.fill: parent
        color: "black"
    }

    Item {
        id: backdrop
        anchors.fill: parent
        layer.enabled: true
        layer.effect: OpacityMask {
            maskSource: LinearGradient {
                width: backdrop.width
                height: backdrop.height
                start: Qt.point(0, 0)
                end: Qt.point(0, height)
                gradient: Gradient {
                    GradientStop { position: 0; color: "transparent" }
                    GradientStop { position: 0.25; color: "white" }
                    GradientStop { position: 0.35; color: "white" }
                    GradientStop { position: 1; color: "transparent" }
                }
            }
        }

        ScrollingStrip {
            anchors.fill: parent
            contentHeight: 2 * height
            content: Column {
                Repeater {
                    model: 30
                    Image {
                        width: parent.width
                        height: parent.width / 2 - 15
                        source: "qrc:/artwork/example" + (index % 21 + 1) + ".jpg"
                        fillMode: Image.PreserveAspectCrop
                        sourceSize.width: 400
                        asynchronous: true
                        clip: true
                    }
                }
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        SwipeView {
            id: pager
            objectName: "welcomePager"
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: welcome.selectedTab
            onCurrentIndexChanged: welcome.selectedTab = currentIndex

            Repeater {
                model: root.pages
                WelcomePageContent {
                    content: modelData
                }
            }

            WheelHandler {
                acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
                onWheel: (event) => {
                    const delta = event.angleDelta.y !== 0 ? event.angleDelta.y : event.angleDelta.x
                    welcome.selectedTab = welcome.selectedTab + (delta < 0 ? 1 : -1)
                }
            }
        }

        Button {
            id: nextButton
            objectName: "nextButton"
            Layout.alignment: Qt.AlignHCenter
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.bottomMargin: 24
            onClicked: welcome.next()
            Accessible.name: qsTr("Next")
            Keys.onReturnPressed: welcome.next()
            Keys.onEnterPressed: welcome.next()

            contentItem: Item {
                implicitWidth: welcome.showProgress ? 48 : label.implicitWidth + 160
                implicitHeight: label.implicitHeight + 12
                Row {
                    id: label
                    anchors.centerIn: parent
                    visible: !welcome.showProgress
                    spacing: 8
                    Text {
                        text: qsTr("Next")
                        color: "black"
                        font.pixelSize: 20
                        font.bold: true
                    }
                    SymbolIcon {
                        symbol: "arrow.right"
                        color: "black"
                        size: 22
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                BusyIndicator {
                    anchors.centerIn: parent
                    visible: welcome.showProgress
                    running: visible
                    width: 30
                    height: 30
                    palette.dark: "black"
                }
            }
            background: Rectangle {
                implicitHeight: 50
                radius: 12
                color: nextButton.down ? Qt.darker(Theme.accent, 1.15) : Theme.accent
                layer.enabled: true
                layer.effect: DropShadow {
                    color: Qt.rgba(0, 0, 0, 0.7)
                    radius: 10
                    samples: 21
                    transparentBorder: true
                }
            }

            FocusRing {
                cornerRadius: 15
            }
        }
    }
}
