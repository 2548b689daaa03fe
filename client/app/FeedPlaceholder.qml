// Stands in the feed's place until the community screens join the navigation.
import QtQuick
import Orvanel.Components

Item {
    property alias text: message.text

    Text {
        id: message
        anchors.centerIn: parent
        width: parent.width - 64
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: "Community wallpapers appear here."
        color: Theme.secondaryText
        font.pixelSize: 17
    }
}
