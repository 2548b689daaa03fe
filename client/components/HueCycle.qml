// The endless hue rotation of the launch artwork: 0° → 420° → 0°, 4 s each way, ease-in-out.
// `hue` is the rotation as a fraction of a turn in -0.5…0.5, the form HueSaturation takes.
import QtQuick

QtObject {
    id: cycle

    property real angle: 0
    readonly property real hue: {
        const turns = (angle / 360) % 1
        return turns > 0.5 ? turns - 1 : turns
    }

    property SequentialAnimation animation: SequentialAnimation {
        running: true
        loops: Animation.Infinite
        NumberAnimation { target: cycle; property: "angle"; from: 0; to: 420; duration: 4000; easing.type: Easing.InOutQuad }
        NumberAnimation { target: cycle; property: "angle"; from: 420; to: 0; duration: 4000; easing.type: Easing.InOutQuad }
    }
}
