// Draws an InfiniteScroller: three stacked copies of `content`, shifted up by the scroller's offset.
// It takes no input.
import QtQuick
import Orvanel.App

Item {
    id: strip

    property alias contentHeight: scroller.contentHeight
    property Component content

    clip: true
    enabled: false

    InfiniteScroller {
        id: scroller
    }

    Column {
        width: strip.width
        y: scroller.yOffset
        Repeater {
            model: 3
            Loader {
                width: strip.width
                sourceComponent: strip.content
            }
        }
    }
}
