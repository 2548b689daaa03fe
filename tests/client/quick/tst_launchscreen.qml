// The launch artwork runs its animations only while it can be seen: hidden, its hue cycles and its
// fade stop (so nothing is drawn for it); the generating view's copy fades in anew at each appearance.
import QtQuick
import QtTest
import Orvanel.Components
import Orvanel.Generation

// TestCase itself is never shown: what the tests create goes into the scene around it.
Item {
    id: scene
    width: 390
    height: 700

    TestCase {
        name: "LaunchScreen"
        when: windowShown

        Component {
            id: launchComponent
            LaunchScreen {
                anchors.fill: parent
            }
        }

        Component {
            id: holderComponent
            Item {
                property alias screen: held
                anchors.fill: parent
                LaunchScreen {
                    id: held
                    anchors.fill: parent
                }
            }
        }

        Component {
            id: generatingComponent
            GeneratingView {
                anchors.fill: parent
                statusText: "Generating..."
            }
        }

        // The hue cycles of the rings layers and the icon, found by what drives them (the third rings
        // layer has one that never runs).
        function hueCycles(root) {
            const found = []
            const visit = (object) => {
                if (object.cycling !== undefined && object.loops !== undefined)
                    found.push(object)
                const children = object.data
                for (let i = 0; children && i < children.length; ++i)
                    visit(children[i])
            }
            visit(root)
            return found
        }

        function test_hidingStopsEveryAnimation() {
            const screen = createTemporaryObject(launchComponent, scene)
            const all = hueCycles(screen)
            compare(all.length, 4)
            const cycles = all.filter((cycle) => cycle.cycling)
            compare(cycles.length, 3, "two rings layers and the icon cycle their hues")
            verify(screen.isVisible)
            verify(screen.animating)

            screen.visible = false
            verify(!screen.animating)
            all.forEach((cycle) => verify(!cycle.cycling))

            // Shown again (the app's launch layer never is, but a copy may be): the cycles go on.
            screen.visible = true
            cycles.forEach((cycle) => verify(cycle.cycling))
        }

        function test_hiddenParentStopsTheAnimationsToo() {
            const holder = createTemporaryObject(holderComponent, scene)
            const cycles = hueCycles(holder.screen)
            verify(holder.screen.animating)
            holder.visible = false // e.g. its page was covered by another screen
            verify(!holder.screen.animating)
            cycles.forEach((cycle) => verify(!cycle.cycling))
            holder.visible = true
            verify(holder.screen.animating)
        }

        function test_generatingViewFadesInEachTimeItAppears() {
            const view = createTemporaryObject(generatingComponent, scene, { visible: false })
            const logo = view.logo
            const rings = findChild(logo, "ringsGroup")
            verify(!logo.animating, "hidden from the start, nothing runs")
            compare(rings.opacity, 0)

            for (let appearance = 0; appearance < 2; ++appearance) {
                view.visible = true
                verify(logo.isVisible)
                verify(logo.animating)
                verify(rings.opacity < 1, "the fade starts from clear, appearance " + appearance)
                tryCompare(rings, "opacity", 1, 5000)

                view.visible = false
                verify(!logo.animating)
                compare(rings.opacity, 0)
            }
        }
    }
}
