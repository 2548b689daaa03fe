// The call-to-action decoration: the label inset by 6 points on a clear ground clipped to radius 26, an
// outline of radius 30 stroked with the blue → pink → orange gradient, and a soft white glow. Pressing
// does not change how it looks. Set Accessible.name to what the label says.
import QtQuick
import Qt5Compat.GraphicalEffects

Item {
    id: root

    default property alias label: holder.data
    signal clicked()

    implicitWidth: holder.childrenRect.width + 12
    implicitHeight: holder.childrenRect.height + 12
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.onPressAction: root.clicked()

    DropShadow {
        anchors.fill: body
        source: body
        radius: 12
        samples: 25
        color: Qt.rgba(1, 1, 1, 0.5)
        transparentBorder: true
    }

    Item {
        id: body
        anchors.fill: parent
        visible: false

        Rectangle {
            id: ground
            anchors.fill: parent
            radius: Math.min(26, height / 2)
            color: "transparent"
            clip: true

            Item {
                id: holder
                x: 6
                y: 6
                width: root.width - 12
                height: root.height - 12
            }
        }

        Canvas {
            id: outline
            anchors.fill: parent
            onWidthChanged: requestPaint()
            onHeightChanged: requestPaint()
            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                const inset = 0.75
                const r = Math.min(30, height / 2 - inset, width / 2 - inset)
                const gradient = ctx.createLinearGradient(0, 0, width, 0)
                gradient.addColorStop(0, Theme.orvanelBlue)
                gradient.addColorStop(0.5, Theme.orvanelPink)
                gradient.addColorStop(1, Theme.orange)
                ctx.strokeStyle = gradient
                ctx.lineWidth = 1.5
                ctx.lineCap = "butt"
                ctx.lineJoin = "miter"
                ctx.miterLimit = 10
                ctx.beginPath()
                ctx.roundedRect(inset, inset, width - 2 * inset, height - 2 * inset, r, r)
                ctx.stroke()
            }
        }
    }

    TapHandler {
        onTapped: root.clicked()
    }
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()
    Keys.onSpacePressed: root.clicked()

    // Inside the outline: the button is often drawn through a layer, which cuts off what lies outside it.
    FocusRing {
        inset: 3
        cornerRadius: Math.min(30, height / 2) - 3
    }
}
