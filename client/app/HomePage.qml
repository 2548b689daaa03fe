// The root view: the onboarding until "hasShownWelcome" is set, then the navigation stack whose first
// screen is the feed. The Create icon bounces each time the attention timer flips `isActive`.
import QtQuick
import QtQuick.Controls
import Orvanel.App
import Orvanel.Community
import Orvanel.Components
import Orvanel.Generation

Item {
    id: root

    readonly property alias home: home
    readonly property alias stack: stackLoader.item

    Home {
        id: home
    }

    Loader {
        id: welcomeLoader
        anchors.fill: parent
        active: !home.hasShownWelcome
        sourceComponent: WelcomePage { objectName: "welcome" }
    }

    Loader {
        id: stackLoader
        anchors.fill: parent
        active: home.hasShownWelcome
        focus: active
        sourceComponent: StackView {
            id: stack
            objectName: "navigation"
            focus: true
            initialItem: feedPage

            Keys.onEscapePressed: if (depth > 1) pop()
            Keys.onBackPressed: if (depth > 1) pop()
            Shortcut { sequences: ["Alt+Left", "Backspace"]; enabled: stack.depth > 1; onActivated: stack.pop() }
            TapHandler { acceptedButtons: Qt.BackButton; onTapped: if (stack.depth > 1) stack.pop() }
        }
    }

    Component {
        id: feedPage
        Item {
            objectName: "feedScreen"
            StackView.onActivated: { home.feedAppeared(); feed.screen.appeared() }
            StackView.onDeactivated: { home.feedDisappeared(); feed.screen.disappeared() }
            StackView.onRemoved: { home.feedDisappeared(); feed.screen.disappeared() }

            // The feed names itself after its order; the sort menu hangs on that title.
            SortTitle {
                objectName: "sortTitle"
                anchors.centerIn: bar
                z: bar.z + 1
                viewer: feed.viewer
            }

            NavigationBar {
                id: bar
                anchors.left: parent.left
                anchors.right: parent.right
                leading: BarButton {
                    objectName: "infoButton"
                    symbol: "info"
                    label: ""
                    name: qsTr("Info")
                    onClicked: root.stack.push(infoPage)
                }
                BarButton {
                    objectName: "popularButton"
                    symbol: "arrow.up.right.circle.fill"
                    name: qsTr("Popular")
                    onClicked: root.stack.push(popularPage)
                }
                BarButton {
                    id: createButton
                    objectName: "createButton"
                    symbol: "sparkle"
                    name: qsTr("Create")
                    symbolSize: 24
                    onClicked: root.stack.push(createPage)
                    Connections {
                        target: home
                        function onIsActiveChanged() { attention.restart() }
                    }
                    SequentialAnimation {
                        id: attention
                        NumberAnimation { target: createButton.icon; property: "scale"; to: 1.35; duration: 180; easing.type: Easing.OutQuad }
                        NumberAnimation { target: createButton.icon; property: "scale"; to: 1.0; duration: 420; easing.type: Easing.OutBounce }
                    }
                }
            }

            // The wallpapers fill the window and show through the bar (which the bar's z keeps above
            // them). Declared last, so that Tab reaches the bar and the title first.
            FeedPage {
                id: feed
                objectName: "feed"
                anchors.fill: parent
                topInset: bar.height
            }
        }
    }

    Component {
        id: infoPage
        InfoPage {
            onBack: root.stack.pop()
        }
    }

    Component {
        id: popularPage
        PopularPage {
            objectName: "popularScreen"
            onBack: root.stack.pop()
        }
    }

    Component {
        id: createPage
        CreateImagesPage {
            objectName: "createScreen"
            viewModel: home.createImagesViewModel
            onBack: root.stack.pop()
        }
    }
}
