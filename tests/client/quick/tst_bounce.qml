// The bounce as an element shows it: both tables through the six-step timeline on an item bound to
// the displacement, and start() playing it from the beginning.
import QtQuick
import QtTest
import Orvanel.Components

// TestCase itself is never shown: what the tests create goes into the scene around it.
Item {
    id: scene
    width: 200
    height: 300

    TestCase {
        id: testCase
        name: "Bounce"
        when: windowShown

        readonly property real restY: 150

        Component {
            id: bouncingComponent
            Rectangle {
                property alias motion: motion
                width: 20
                height: 20
                y: testCase.restY + motion.displacement
                BounceMotion {
                    id: motion
                }
            }
        }

        function test_timeline_data() {
            // Feed: up 100, 40, 10 (negative moves up); generation: down 60, 20, then nothing.
            const samples = [
                // seconds, feed, generation
                [-0.1, 0, 0],
                [0.00, 0, 0],
                [0.15, -75, 45],  // OutQuad halfway: three quarters of the way
                [0.30, -100, 60],
                [0.32, -100, 60], // the pause before the fall
                [0.49, -75, 45],  // InQuad halfway: a quarter of the way back
                [0.64, 0, 0],
                [0.84, -40, 20],
                [1.04, 0, 0],
                [1.14, -10, 0],
                [1.24, 0, 0],
                [5.00, 0, 0],
            ]
            const rows = []
            for (const [seconds, feed, generation] of samples) {
                rows.push({ tag: "feed at " + seconds, table: BounceTrack.Feed, elapsed: seconds, offset: feed })
                rows.push({ tag: "generation at " + seconds, table: BounceTrack.Generation, elapsed: seconds, offset: generation })
            }
            return rows
        }

        function test_timeline(data) {
            const item = createTemporaryObject(bouncingComponent, scene)
            item.motion.table = data.table
            item.motion.elapsed = data.elapsed
            fuzzyCompare(item.y - testCase.restY, data.offset, 1e-6)
        }

        function test_startPlaysFromTheBeginning() {
            const item = createTemporaryObject(bouncingComponent, scene)
            item.motion.table = BounceTrack.Feed
            compare(item.y, testCase.restY, "at rest before any bounce")
            verify(!item.motion.running)

            item.motion.start()
            verify(item.motion.running)
            tryVerify(() => item.y < testCase.restY - 50, 1000, "the element jumps up")
            // Starting again mid-way begins the timeline anew.
            item.motion.start()
            verify(item.motion.elapsed < 0.1)
            item.motion.motion.complete()
            verify(!item.motion.running)
            compare(item.y, testCase.restY, "at rest once it ends")
        }
    }
}
