// One layer of the rings artwork: stretched, scaled about its centre (-1 turns it by half a turn),
// blurred, framed at (w + 10) × (H + 10), faded from opaque at the top to clear at the bottom, and
// optionally moved up by y0 so it stays pinned to the top of the screen.
import QtQuick
import Qt5Compat.GraphicalEffects

Item {
    id: layer

    property real scaleFactor: 1
    property real blurRadius: 1
    property bool movedUp: false
    property bool cyclesHue: false
    // How many hue cycles play each time the layer comes on screen.
    property alias hueLoops: hueCycle.loops
    readonly property alias hueCycling: hueCycle.cycling
    // The group's measures: its width, its stretched height H, and its top's distance from the screen's top.
    property real groupWidth
    property real groupHeight
    property real y0

    width: groupWidth + 10
    height: groupHeight + 10
    anchors.centerIn: parent
    anchors.verticalCenterOffset: movedUp && y0 > 0 ? -y0 : 0

    HueCycle {
        id: hueCycle
        running: layer.cyclesHue && layer.visible
    }

    Item {
        id: art
        anchors.fill: parent
        visible: false
        clip: true
        Image {
            anchors.fill: parent
            source: "qrc:/artwork/wwdc24rings.png"
            fillMode: Image.Stretch
            smooth: true
            transform: Scale {
                origin.x: art.width / 2
                origin.y: art.height / 2
                xScale: layer.scaleFactor
                yScale: layer.scaleFactor
            }
        }
    }

    HueSaturation {
        id: hued
        anchors.fill: parent
        source: art
        hue: layer.cyclesHue ? hueCycle.hue : 0
        visible: false
    }

    FastBlur {
        id: blurred
        anchors.fill: parent
        source: hued
        radius: layer.blurRadius * 2
        visible: false
    }

    LinearGradient {
        id: fade
        anchors.fill: parent
        visible: false
        start: Qt.point(0, 0)
        end: Qt.point(0, height)
        gradient: Gradient {
            GradientStop { position: 0; color: "white" }
            GradientStop { position: 1; color: "transparent" }
        }
    }

    OpacityMask {
        anchors.fill: parent
        source: blurred
        maskSource: fade
    }
}
