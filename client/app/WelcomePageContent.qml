// One onboarding page: the three-line header at the leading edge and the description under it, both
// with a dark glow so they read over the backdrop. The page in view is a keyboard stop whose name is
// its text, so a screen reader reads the page.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvanel.Components
import Qt5Compat.GraphicalEffects

Item {
    id: pageItem

    property var content

    activeFocusOnTab: SwipeView.isCurrentItem
    Accessible.role: Accessible.Pane
    Accessible.name: [content.first, content.second, content.tagline].join(" ")
    Accessible.description: content.description

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: header.implicitHeight + 60

            // Within the page: longer lines wrap, and the big word shrinks to fit.
            Column {
                id: header
                x: 20
                y: 60
                width: pageItem.width - 40
                Text {
                    width: parent.width
                    text: pageItem.content.first
                    color: "white"
                    font.pixelSize: 35
                    font.weight: Font.Light
                    wrapMode: Text.Wrap
                }
                Text {
                    width: parent.width
                    text: pageItem.content.second
                    color: "white"
                    font.pixelSize: 55
                    font.bold: true
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 28
                }
                Text {
                    width: parent.width
                    text: pageItem.content.tagline
                    color: "white"
                    font.pixelSize: 17
                    font.weight: Font.DemiBold
                    wrapMode: Text.Wrap
                }
                layer.enabled: true
                layer.effect: DarkGlow {}
            }
        }

        Item { Layout.fillHeight: true }

        Text {
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.bottomMargin: 16
            visible: text.length > 0
            text: pageItem.content.description
            color: "white"
            font.pixelSize: 13
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            layer.enabled: true
            layer.effect: DarkGlow {}
        }
    }

    FocusRing {
        inset: 4
    }
}
