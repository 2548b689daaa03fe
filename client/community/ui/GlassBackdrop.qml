// The translucent backdrop of a floating panel: what lies behind it in `source`, blurred and darkened,
// clipped to a rounded shape. `origin` is where the backdrop's top-left corner lies in `source`.
import QtQuick
import Qt5Compat.GraphicalEffects

Item {
    id: glass

    property Item source
    property point origin
    property real radius: width / 2

    ShaderEffectSource {
        id: behind
        anchors.fill: parent
        sourceItem: glass.source
        sourceRect: Qt.rect(glass.origin.x, glass.origin.y, glass.width, glass.height)
        visible: false
    }

    FastBlur {
        id: blurred
        anchors.fill: parent
        source: behind
        radius: 40
        visible: false
    }

    Rectangle {
        id: shape
        anchors.fill: parent
        radius: glass.radius
        visible: false
    }

    OpacityMask {
        anchors.fill: parent
        source: blurred
        maskSource: shape
    }

    Rectangle {
        anchors.fill: parent
        radius: glass.radius
        color: Qt.rgba(0.11, 0.11, 0.13, 0.45)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.12)
    }
}
