// A number whose changed digits roll: each old digit slides down and out while the new one slides in
// from above, as a counter counting down does.
import QtQuick

Row {
    id: number

    property string text
    property color color: "white"
    property font font

    Repeater {
        // Right-aligned digit slots, so a count that gains a digit rolls only the digits that changed.
        model: number.text.length
        delegate: Item {
            id: slot
            required property int index
            readonly property string digit: number.text.charAt(index)
            property string shown: digit
            property string leaving: ""

            width: measure.width
            height: measure.height
            clip: true

            onDigitChanged: {
                leaving = shown
                shown = digit
                roll.restart()
            }

            Text {
                id: measure
                text: slot.shown
                color: number.color
                font: number.font
            }
            Text {
                id: outgoing
                text: slot.leaving
                color: number.color
                font: number.font
                visible: roll.running
            }

            ParallelAnimation {
                id: roll
                NumberAnimation { target: measure; property: "y"; from: -slot.height; to: 0; duration: 280; easing.type: Easing.OutCubic }
                NumberAnimation { target: outgoing; property: "y"; from: 0; to: slot.height; duration: 280; easing.type: Easing.OutCubic }
                NumberAnimation { target: outgoing; property: "opacity"; from: 1; to: 0; duration: 280 }
            }
        }
    }
}
