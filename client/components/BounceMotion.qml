// One element's bounce: start() plays the six-step timeline; bind the element's offset to displacement.
import QtQuick
import Orvanel.Components

BounceTrack {
    id: track

    readonly property bool running: motion.running

    property NumberAnimation motion: NumberAnimation {
        target: track
        property: "elapsed"
        from: 0
        to: track.duration
        duration: track.duration * 1000
    }

    function start() {
        motion.restart()
    }
}
