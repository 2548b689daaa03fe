// The toast over a screen: it slides in while its owner's flag is set, asks to be dismissed after its
// duration in virtual time or at a tap, and the owner clearing the flag hides it.
import QtQuick
import QtTest
import Orvanel.Components

// TestCase itself is never shown: what the tests create goes into the scene around it.
Item {
    id: scene
    width: 400
    height: 300

    TestCase {
        name: "Toast"
        when: windowShown

        Component {
            id: ownerComponent
            Item {
                id: owner
                property bool flag: false
                property alias toast: toast
                anchors.fill: parent
                Toast {
                    id: toast
                    shown: owner.flag
                    title: "Wallpaper saved"
                    subtitle: "In Photos"
                    onDismissed: owner.flag = false
                }
            }
        }

        SignalSpy {
            id: dismissals
            signalName: "dismissed"
        }

        function createOwner() {
            const owner = createTemporaryObject(ownerComponent, scene)
            dismissals.target = owner.toast
            dismissals.clear()
            return owner
        }

        // The banner, the toast's only visual child, rests 12 points below the toast's top once shown.
        function bannerOf(toast) {
            return toast.children[0]
        }

        function test_showsThenHidesAfterItsDuration() {
            const owner = createOwner()
            verify(!owner.toast.visible)
            owner.flag = true
            tryCompare(owner.toast, "opacity", 1)
            tryCompare(bannerOf(owner.toast), "y", 12)
            harness.advance(1999)
            compare(dismissals.count, 0)
            verify(owner.flag)
            harness.advance(1)
            compare(dismissals.count, 1)
            verify(!owner.flag)
            tryCompare(owner.toast, "visible", false)
        }

        function test_tapDismisses() {
            const owner = createOwner()
            owner.flag = true
            tryCompare(bannerOf(owner.toast), "y", 12)
            mouseClick(bannerOf(owner.toast))
            compare(dismissals.count, 1)
            tryCompare(owner.toast, "visible", false)
            // The countdown ended with the toast: nothing more comes later.
            harness.advance(5000)
            compare(dismissals.count, 1)
        }

        function test_hidingEarlyStopsTheCountdown() {
            const owner = createOwner()
            owner.flag = true
            harness.advance(1500)
            owner.flag = false
            harness.advance(2000)
            compare(dismissals.count, 0)

            // Shown again, it waits its full duration anew.
            owner.flag = true
            harness.advance(1999)
            compare(dismissals.count, 0)
            harness.advance(1)
            compare(dismissals.count, 1)
        }
    }
}
