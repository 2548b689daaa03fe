// The navigation bar and its buttons: back only when the stack can go back, taps, the pressed dimming,
// and where leading and trailing items sit.
import QtQuick
import QtTest
import Orvanel.Components

// TestCase itself is never shown: what the tests create goes into the scene around it.
Item {
    id: scene
    width: 390
    height: 200

    TestCase {
        name: "NavigationBar"
        when: windowShown

        Component {
            id: barComponent
            NavigationBar {
                width: scene.width
                title: "Popular"
                property alias share: share
                property alias help: help
                leading: BarButton { id: help; symbol: "questionmark.circle" }
                BarButton { id: share; symbol: "arrow.up.right.square"; label: "Share" }
            }
        }

        SignalSpy { id: backs; signalName: "back" }
        SignalSpy { id: clicks; signalName: "clicked" }

        function createBar(canGoBack) {
            const bar = createTemporaryObject(barComponent, scene, { canGoBack: canGoBack })
            backs.target = bar
            backs.clear()
            return bar
        }

        function test_backOnlyWhenTheStackCanGoBack() {
            const bar = createBar(false)
            const back = findChild(bar, "backButton")
            verify(!back.visible)
            // Without a back control the leading items start at the bar's margin.
            compare(bar.help.mapToItem(bar, 0, 0).x, 12)

            bar.canGoBack = true
            verify(back.visible)
            compare(back.label, "Back")
            // The row lays out again on the next polish.
            tryVerify(() => bar.help.mapToItem(bar, 0, 0).x > back.mapToItem(bar, 0, 0).x + back.width)
            mouseClick(back)
            compare(backs.count, 1)
        }

        function test_trailingItemsSitAtTheTrailingMargin() {
            const bar = createBar(true)
            const right = bar.share.mapToItem(bar, bar.share.width, 0).x
            compare(right, bar.width - 16)
            compare(bar.share.Accessible.name, "Share")
        }

        function test_buttonDimsWhilePressedAndClicksOnRelease() {
            const bar = createBar(false)
            clicks.target = bar.share
            clicks.clear()
            mousePress(bar.share)
            compare(bar.share.icon.opacity, 0.5)
            compare(clicks.count, 0)
            mouseRelease(bar.share)
            compare(bar.share.icon.opacity, 1)
            compare(clicks.count, 1)
            compare(backs.count, 0)
        }
    }
}
