// The feed's floating panel: upvote, the vote count of the page in view ("xx" before there is one)
// and save, on a translucent pill 60 points wide.
import QtQuick
import Orvanel.Components
import Orvanel.Generation
import Orvanel.Community

Item {
    id: panel

    required property FeedScreen screen
    // What the backdrop blurs: the pager behind the panel.
    property Item backdropSource

    width: 60
    height: column.implicitHeight + 2 * 16

    GlassBackdrop {
        anchors.fill: parent
        source: panel.backdropSource
        radius: 30
        // The pager fills the panel's parent, so the panel's position is its place in the pager.
        origin: Qt.point(panel.x, panel.y)
    }

    Column {
        id: column
        anchors.centerIn: parent

        CircleActionButton {
            objectName: "upvoteButton"
            name: qsTr("Upvote")
            anchors.horizontalCenter: parent.horizontalCenter
            symbol: "arrowtriangle.up.fill"
            tint: Theme.orvanelPink
            enabled: !panel.screen.viewer.isUpvoteDisabled
            onClicked: panel.screen.upvoteCurrentImage()
        }

        // 20 points between the items, less the -10 padding below the upvote button and the count's -4.
        Item { width: 1; height: 6 }

        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.max(votes.width, placeholder.width)
            height: votes.height

            RollingNumber {
                id: votes
                objectName: "voteCount"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: panel.screen.hasCurrentImage
                text: String(panel.screen.currentVotes)
                Accessible.role: Accessible.StaticText
                Accessible.name: qsTr("%n vote(s)", "", panel.screen.currentVotes)
                font.family: Theme.fontFamily
                font.pixelSize: 13
                font.bold: true
            }
            Text {
                id: placeholder
                objectName: "votePlaceholder"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: !panel.screen.hasCurrentImage
                text: qsTr("xx")
                color: "white"
                font.family: Theme.fontFamily
                font.pixelSize: 13
                font.bold: true
            }
        }

        Item { width: 1; height: panel.screen.hasCurrentImage ? 16 : 0 }

        CircleActionButton {
            objectName: "saveButton"
            name: qsTr("Save to Pictures")
            anchors.horizontalCenter: parent.horizontalCenter
            visible: panel.screen.hasCurrentImage
            symbol: "square.and.arrow.down.fill"
            tint: Theme.orvanelBlue
            onClicked: panel.screen.saveImage(panel.screen.currentURL)
        }
    }
}
