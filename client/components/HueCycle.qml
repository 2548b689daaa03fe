// The hue rotation of the launch artwork: 0° → 420° → 0°, 4 s each way, ease-in-out, for `loops`
// cycles (endless by default). It runs only while `running` is true; the owner ties that to whether the
// artwork can be seen, so a hidden layer draws no frames. A stopped cycle rests at 0°.
// `hue` is the rotation as a fraction of a turn in -0.5…0.5, the form HueSaturation takes.
import QtQuick

QtObject {
    id: cycle

    property bool running: true
    property int loops: Animation.Infinite
    readonly property bool cycling: animation.running
    property real angle: 0
    readonly property real hue: {
        const turns = (angle / 360) % 1
        return turns > 0.5 ? turns - 1 : turns
    }

    onRunningChanged: if (!running) angle = 0

    property SequentialAnimation animation: SequentialAnimation {
        running: cycle.running
        loops: cycle.loops
        NumberAnimation { target: cycle; property: "angle"; from: 0; to: 420; duration: 4000; easing.type: Easing.InOutQuad }
        NumberAnimation { target: cycle; property: "angle"; from: 420; to: 0; duration: 4000; easing.type: Easing.InOutQuad }
    }
}
