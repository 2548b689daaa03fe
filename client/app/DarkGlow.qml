// The dark glow behind onboarding text: black at 33 % opacity, radius 10, laid on several times over,
// here as one shadow of the accumulated strength.
import QtQuick
import Qt5Compat.GraphicalEffects

DropShadow {
    color: Qt.rgba(0, 0, 0, 0.9)
    radius: 10
    samples: 21
    spread: 0.2
    transparentBorder: true
}
