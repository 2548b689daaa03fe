// The animated cover: black, with three blurred layers of the rings artwork and the app's icon that
// fade in over 2 s on appearing and keep cycling their hues while the screen can be seen; hidden, it
// runs no animation at all. Set `isVisible` back to false while hidden to fade in again on the next
// appearance. It takes no input of its own.
import QtQuick
import Qt5Compat.GraphicalEffects

Item {
    id: screen

    property bool isVisible: false
    // The top inset each rings layer adds and takes back again; it leaves the layout unchanged.
    property int radius: 20

    // True while any of its animations runs (the fade-in or a hue cycle).
    readonly property bool animating: fadeIn.running || iconHue.cycling || cyclingLayers > 0
    property int cyclingLayers: 0

    Component.onCompleted: if (visible) isVisible = true
    onVisibleChanged: {
        if (visible) {
            isVisible = true
        } else if (fadeIn.running) { // hidden mid-fade: it ends where it was going
            fadeIn.stop()
            rings.opacity = 1
        }
    }
    onIsVisibleChanged: {
        if (isVisible && visible) {
            fadeIn.restart()
        } else {
            fadeIn.stop()
            rings.opacity = isVisible ? 1 : 0
        }
    }

    NumberAnimation {
        id: fadeIn
        target: rings
        property: "opacity"
        from: 0
        to: 1
        duration: 2000
        easing.type: Easing.InQuad
    }

    Rectangle {
        anchors.fill: parent
        color: "black"
    }

    Item {
        id: rings
        objectName: "ringsGroup"
        anchors.fill: parent
        opacity: 0

        // Distance of the group's top from the top of the window; the layers stretch over it.
        readonly property real y0: {
            screen.y; screen.height // re-evaluate when the screen moves or resizes
            return rings.mapToItem(null, 0, 0).y
        }
        readonly property real stretchedHeight: y0 > 0 ? y0 + height : height

        Repeater {
            model: [
                { scale: 1.3, blur: 1, movedUp: false, hue: true },
                { scale: -1, blur: 1, movedUp: true, hue: true },
                { scale: 1.5, blur: 4, movedUp: true, hue: false }
            ]
            RingsLayer {
                onHueCyclingChanged: screen.cyclingLayers += hueCycling ? 1 : -1
                scaleFactor: modelData.scale
                blurRadius: modelData.blur
                movedUp: modelData.movedUp
                cyclesHue: modelData.hue
                groupWidth: rings.width
                groupHeight: rings.stretchedHeight
                y0: rings.y0
            }
        }
    }

    Item {
        id: icon
        width: 180
        height: 180
        anchors.centerIn: parent
        opacity: rings.opacity

        HueCycle {
            id: iconHue
            running: screen.visible
        }
        Image {
            id: iconArt
            anchors.fill: parent
            source: "qrc:/artwork/icon-clear.png"
            fillMode: Image.Stretch
            visible: false
        }
        HueSaturation {
            anchors.fill: parent
            source: iconArt
            hue: iconHue.hue
        }
    }
}
