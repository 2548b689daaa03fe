// The root navigation: pushing a screen over the feed stops the attention timer and the live vote
// refresh, popping back starts each exactly once (one timer, one refresh pass at once). The feed comes
// from the fake backend; clocks run in virtual time.
import QtQuick
import QtTest
import Orvanel.App

// TestCase itself is never shown: what the tests create goes into the scene around it.
Item {
    id: scene
    width: 390
    height: 760

    TestCase {
        name: "HomePage"
        when: windowShown

        Component {
            id: homeComponent
            HomePage {
                anchors.fill: parent
            }
        }

        SignalSpy {
            id: timerChanges
            signalName: "attentionTimerChanged"
        }

        SignalSpy {
            id: refreshChanges
            signalName: "liveUpdatesRunningChanged"
        }

        function init() {
            harness.reset()
            harness.setHasShownWelcome(true)
            harness.serveJson("/api/images", [{ url: harness.servePicture("/w/0.png"), votes: 3, createdAt: 10 }])
        }

        // Taps a bar button once the navigation is idle and the button laid out, visible and enabled.
        function tap(root, name) {
            const item = findChild(root, name)
            verify(item !== null, name)
            tryVerify(() => !root.stack.busy && item.visible && item.enabled && item.width > 0, 5000, name)
            mouseClick(item)
        }

        function test_pushAndPopStopAndStartTheClocksOnce_data() {
            return [
                { tag: "info", button: "infoButton" },
                { tag: "popular", button: "popularButton" },
                { tag: "create", button: "createButton" },
            ]
        }

        function test_pushAndPopStopAndStartTheClocksOnce(data) {
            const root = createTemporaryObject(homeComponent, scene)
            tryVerify(() => root.stack !== null && !root.stack.busy, 5000)
            const feed = findChild(root.stack, "feed")
            const viewer = feed.viewer
            verify(root.home.isAttentionTimerRunning)
            verify(viewer.liveUpdatesRunning)
            tryVerify(() => feed.viewer.images.count === 1, 5000, "the feed loaded")
            timerChanges.target = root.home
            refreshChanges.target = viewer
            timerChanges.clear()
            refreshChanges.clear()

            tap(root, data.button)
            compare(root.stack.depth, 2)
            tryCompare(root.stack, "busy", false)
            verify(!root.home.isAttentionTimerRunning)
            verify(!viewer.liveUpdatesRunning)
            compare(timerChanges.count, 1)
            compare(refreshChanges.count, 1)
            // Covered, the feed's clocks are quiet: no bounce, no refresh.
            const refreshes = harness.requestCount("/api/images")
            const active = root.home.isActive
            harness.advance(60000)
            compare(root.home.isActive, active)
            compare(harness.requestCount("/api/images"), refreshes)

            root.stack.pop()
            tryCompare(root.stack, "busy", false)
            verify(root.home.isAttentionTimerRunning)
            verify(viewer.liveUpdatesRunning)
            compare(timerChanges.count, 2, "one start after the stop")
            compare(refreshChanges.count, 2, "one start after the stop")
            // Exactly one refresh pass comes at once, and one timer bounces the icon 10 s later.
            tryVerify(() => harness.requestCount("/api/images") === refreshes + 1, 5000)
            harness.advance(9999)
            compare(root.home.isActive, active)
            harness.advance(1)
            compare(root.home.isActive, !active)
            harness.advance(10000)
            compare(root.home.isActive, active, "one timer: one flip per 10 s")
        }
    }
}
