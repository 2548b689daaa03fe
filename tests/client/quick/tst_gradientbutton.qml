// The call-to-action decoration: its label's inset, taps and keys when enabled and not when disabled,
// the blue → pink → orange outline with its glow on the app's black, and a look that pressing leaves alone.
import QtQuick
import QtTest
import Orvanel.Components

// TestCase itself is never shown: what the tests create goes into the scene around it.
Rectangle {
    id: scene
    color: "black"
    width: 400
    height: 200

    TestCase {
        name: "GradientButtonStyle"
        when: windowShown

        Component {
            id: buttonComponent
            GradientButtonStyle {
                x: 40
                y: 40
                property alias labelItem: label
                Text {
                    id: label
                    text: "Get started"
                    color: "white"
                    font.pixelSize: 20
                }
            }
        }

        SignalSpy {
            id: clicks
            signalName: "clicked"
        }

        function createButton(properties) {
            const button = createTemporaryObject(buttonComponent, scene, properties)
            verify(button)
            clicks.target = button
            clicks.clear()
            return button
        }

        function test_labelSitsSixPointsIn() {
            const button = createButton({})
            compare(button.width, button.labelItem.width + 12)
            compare(button.height, button.labelItem.height + 12)
            const origin = button.labelItem.mapToItem(button, 0, 0)
            compare(origin.x, 6)
            compare(origin.y, 6)
        }

        function test_activation_data() {
            return [
                { tag: "tap", enabled: true, key: 0, clicks: 1 },
                { tag: "return", enabled: true, key: Qt.Key_Return, clicks: 1 },
                { tag: "space", enabled: true, key: Qt.Key_Space, clicks: 1 },
                { tag: "other key", enabled: true, key: Qt.Key_A, clicks: 0 },
                { tag: "disabled tap", enabled: false, key: 0, clicks: 0 },
                { tag: "disabled return", enabled: false, key: Qt.Key_Return, clicks: 0 },
            ]
        }

        function test_activation(data) {
            const button = createButton({ enabled: data.enabled })
            if (data.key === 0) {
                mouseClick(button)
            } else {
                button.forceActiveFocus()
                keyClick(data.key)
            }
            compare(clicks.count, data.clicks)
        }

        // Qt Quick's software renderer cannot draw the effects (glow, clip) the look is made of; the
        // test_quick_rendered entry runs these under Xvfb with OpenGL.
        function requireRendering() {
            if (scene.GraphicsInfo.api === GraphicsInfo.Software)
                skip("needs a GPU renderer")
        }

        function grabOnBlack(button) {
            waitForRendering(button)
            return grabImage(scene)
        }

        function distance(a, b) {
            return Math.max(Math.abs(a.r - b.r), Math.abs(a.g - b.g), Math.abs(a.b - b.b))
        }

        function test_outlineGradientAndGlow() {
            requireRendering()
            const button = createButton({})
            const image = grabOnBlack(button)
            const middle = button.y + Math.floor(button.height / 2)
            const left = image.pixel(button.x, middle)
            const top = image.pixel(button.x + Math.floor(button.width / 2), button.y)
            const right = image.pixel(button.x + Math.floor(button.width) - 1, middle)
            verify(distance(left, Theme.orvanelBlue) < 0.1, "leading edge " + left)
            verify(distance(top, Theme.orvanelPink) < 0.1, "top middle " + top)
            verify(right.r > right.g && right.g > right.b && right.r > 0.5, "trailing edge " + right)
            // The ground inside the outline is clear but for the glow; outside, the glow fades out.
            const inside = image.pixel(button.x + 3, middle)
            verify(inside.r < 0.2 && Math.abs(inside.r - inside.b) < 0.02, "ground " + inside)
            const outside = image.pixel(button.x - 3, middle)
            verify(outside.r > 0.02 && outside.r < inside.r, "glow " + outside)
        }

        function test_pressingKeepsTheLook() {
            requireRendering()
            const button = createButton({})
            const released = grabOnBlack(button)
            mousePress(button)
            const pressed = grabOnBlack(button)
            mouseRelease(button)
            compare(clicks.count, 1)
            verify(pressed.equals(released), "the pressed button is drawn like the released one")
        }
    }
}
