// The community feed as the user drives it: a pager of whole pages built only near the page in view,
// held still until the first page's image has ended, bound both ways to the viewer's scrollID; the
// panel's count, upvote and toast; the sort menu on the title; pull to reload; the first page's bounce.
// The feed comes from the fake backend; clocks run in virtual time.
import QtQuick
import QtTest
import Orvanel.Components
import Orvanel.Community

// TestCase itself is never shown: what the tests create goes into the scene around it.
Item {
    id: scene
    width: 390
    height: 700

    TestCase {
        name: "FeedPage"
        when: windowShown

        Component {
            id: screenComponent
            Item {
                property alias feed: feed
                property alias title: title
                width: scene.width
                height: scene.height
                FeedPage {
                    id: feed
                    anchors.fill: parent
                    topInset: 48
                }
                SortTitle {
                    id: title
                    anchors.horizontalCenter: parent.horizontalCenter
                    viewer: feed.viewer
                }
            }
        }

        SignalSpy {
            id: loads
            signalName: "loadFinished"
        }

        SignalSpy {
            id: taps
            signalName: "clicked"
        }

        function init() {
            harness.reset()
        }

        // Serves a feed of count wallpapers, newest first, page i voted 10 + i; returns the records.
        function serveFeed(count) {
            const records = []
            for (let i = 0; i < count; ++i)
                records.push({ url: harness.servePicture("/w/" + i + ".png"), votes: 10 + i, createdAt: 1000 - i })
            harness.serveJson("/api/images", records)
            return records
        }

        function pagerOf(screen) {
            return findChild(screen.feed, "pager")
        }

        // A screen whose feed has loaded and whose first page's image is on screen.
        function loadedScreen(count) {
            const screen = createTemporaryObject(screenComponent, scene)
            tryCompare(pagerOf(screen), "count", count)
            tryCompare(screen.feed.screen, "firstImageLoaded", true)
            return screen
        }

        function settleOn(pager, index) {
            tryCompare(pager, "currentIndex", index)
            tryVerify(() => !pager.moving && pager.contentY === index * pager.height, 3000,
                      "settled on page " + index + ", contentY " + pager.contentY)
        }

        // The rows of the pages that exist now.
        function builtPages(pager) {
            const rows = []
            const children = pager.contentItem.children
            for (let i = 0; i < children.length; ++i) {
                if (children[i].objectName.startsWith("page"))
                    rows.push(children[i].index)
            }
            return rows.sort((a, b) => a - b)
        }

        function test_pagerHoldsStillUntilTheFirstImageEnds() {
            const records = serveFeed(4)
            harness.holdNext("/w/0.png")
            const screen = createTemporaryObject(screenComponent, scene)
            const pager = pagerOf(screen)
            tryCompare(pager, "count", 4)
            // The image's request must be held before it can be dropped.
            tryVerify(() => harness.requestCount("/w/0.png") === 1, 5000)
            verify(!screen.feed.screen.firstImageLoaded)

            pager.forceActiveFocus()
            keyClick(Qt.Key_Down)
            mouseDrag(pager, pager.width / 3, pager.height - 40, 0, -pager.height / 2)
            mouseWheel(pager, pager.width / 3, pager.height / 2, 0, -120)
            compare(pager.currentIndex, 0)
            compare(pager.contentY, 0)

            // Closing the held request ends the image one way or the other, and frees the pager.
            harness.dropHeld()
            tryCompare(screen.feed.screen, "firstImageLoaded", true, 20000)
            keyClick(Qt.Key_Down)
            settleOn(pager, 1)
            compare(screen.feed.viewer.scrollID, records[1].url)
        }

        function test_firstPageThatCannotLoadShowsItsFailureAndFreesThePager() {
            const records = serveFeed(3)
            records[0].url = "not an address"
            harness.serveJson("/api/images", records)
            const screen = loadedScreen(3)
            const pager = pagerOf(screen)
            const first = findChild(pager, "page0")
            verify(findChild(first, "failure").visible)
            compare(findChild(first, "wallpaper").status, Image.Null)
            pager.forceActiveFocus()
            keyClick(Qt.Key_Down)
            settleOn(pager, 1)
        }

        function test_dragMovesOneWholePage_data() {
            return [
                { tag: "up past half a page", from: 0, distance: -0.6, to: 1 },
                { tag: "a long fast swipe up", from: 0, distance: -0.95, to: 1 },
                { tag: "down past half a page", from: 2, distance: 0.6, to: 1 },
                { tag: "up on the last page", from: 4, distance: -0.6, to: 4 },
            ]
        }

        function test_dragMovesOneWholePage(data) {
            const records = serveFeed(5)
            const screen = loadedScreen(5)
            const pager = pagerOf(screen)
            screen.feed.viewer.scrollID = records[data.from].url
            settleOn(pager, data.from)

            const dy = data.distance * pager.height
            mouseDrag(pager, pager.width / 3, dy < 0 ? pager.height - 20 : 60, 0, dy)
            settleOn(pager, data.to)
            compare(screen.feed.viewer.scrollID, records[data.to].url)
        }

        function test_wheelStepsOnePageAtANotch() {
            const records = serveFeed(5)
            const screen = loadedScreen(5)
            const pager = pagerOf(screen)
            const x = pager.width / 3
            const y = pager.height / 2

            mouseWheel(pager, x, y, 0, -120)
            settleOn(pager, 1)
            mouseWheel(pager, x, y, 0, 120)
            settleOn(pager, 0)
            // Half notches (a touchpad) add up to one step.
            mouseWheel(pager, x, y, 0, -60)
            compare(pager.currentIndex, 0)
            mouseWheel(pager, x, y, 0, -60)
            settleOn(pager, 1)
            compare(screen.feed.viewer.scrollID, records[1].url)
        }

        function test_keysStepOnePage_data() {
            return [
                { tag: "down", key: Qt.Key_Down, from: 0, to: 1 },
                { tag: "up", key: Qt.Key_Up, from: 1, to: 0 },
                { tag: "up on the first page", key: Qt.Key_Up, from: 0, to: 0 },
                { tag: "page down", key: Qt.Key_PageDown, from: 1, to: 2 },
                { tag: "space", key: Qt.Key_Space, from: 2, to: 3 },
                { tag: "page up", key: Qt.Key_PageUp, from: 3, to: 2 },
                { tag: "down on the last page", key: Qt.Key_Down, from: 3, to: 3 },
            ]
        }

        function test_keysStepOnePage(data) {
            const records = serveFeed(4)
            const screen = loadedScreen(4)
            const pager = pagerOf(screen)
            screen.feed.viewer.scrollID = records[data.from].url
            settleOn(pager, data.from)
            pager.forceActiveFocus()
            keyClick(data.key)
            settleOn(pager, data.to)
            compare(screen.feed.viewer.scrollID, records[data.to].url)
        }

        function test_onlyPagesNearTheViewAreBuilt() {
            const records = serveFeed(12)
            const screen = loadedScreen(12)
            const pager = pagerOf(screen)
            const first = builtPages(pager)
            verify(first.includes(0) && first.includes(1), "built: " + first)
            verify(first.every(row => row <= 2), "built: " + first)
            for (let row = 3; row < 12; ++row)
                compare(harness.requestCount("/w/" + row + ".png"), 0, "page " + row + "'s image was fetched")

            screen.feed.viewer.scrollID = records[7].url
            settleOn(pager, 7)
            // The pager builds its neighbours over a few frames, which a busy machine spreads out.
            const nearOnly = (built) => built.every(row => row >= 5 && row <= 9) &&
                                        [6, 7, 8].every(row => built.includes(row))
            tryVerify(() => nearOnly(builtPages(pager)), 20000, "built: " + builtPages(pager))
            for (const row of [10, 11])
                compare(harness.requestCount("/w/" + row + ".png"), 0, "page " + row + "'s image was fetched")
        }

        function test_scrollIDAndPagerStayBound() {
            const records = serveFeed(5)
            const screen = loadedScreen(5)
            const pager = pagerOf(screen)
            const viewer = screen.feed.viewer
            const count = findChild(screen.feed, "voteCount")
            const placeholder = findChild(screen.feed, "votePlaceholder")
            compare(viewer.scrollID, records[0].url)

            viewer.scrollID = records[3].url
            settleOn(pager, 3)
            compare(count.text, "13")
            verify(!placeholder.visible)

            pager.forceActiveFocus()
            keyClick(Qt.Key_Up)
            compare(viewer.scrollID, records[2].url)
            settleOn(pager, 2)
            compare(count.text, "12")

            // An address that is not in the feed names no page: the pager stays, the panel has no count.
            viewer.scrollID = "https://elsewhere.example/x.png"
            compare(pager.currentIndex, 2)
            verify(placeholder.visible)
        }

        function test_panelShowsPlaceholderUntilVotesAreKnown() {
            serveFeed(3)
            const screen = createTemporaryObject(screenComponent, scene)
            const placeholder = findChild(screen.feed, "votePlaceholder")
            const count = findChild(screen.feed, "voteCount")
            const upvote = findChild(screen.feed, "upvoteButton")
            const save = findChild(screen.feed, "saveButton")
            // The feed is still on its way.
            verify(placeholder.visible)
            compare(placeholder.text, "xx")
            verify(!count.visible)
            verify(!save.visible)
            verify(!upvote.enabled)

            tryCompare(count, "visible", true)
            compare(count.text, "10")
            verify(!placeholder.visible)
            verify(save.visible)
            verify(upvote.enabled)
        }

        function test_upvoteRaisesTheCountAndShowsTheToast() {
            serveFeed(3)
            harness.enqueueJson("/api/upvote", {})
            const screen = loadedScreen(3)
            const count = findChild(screen.feed, "voteCount")
            const upvote = findChild(screen.feed, "upvoteButton")
            const toast = findChild(screen.feed, "upvoteToast")

            mouseClick(upvote)
            compare(count.text, "11")
            verify(!upvote.enabled)
            tryCompare(toast, "opacity", 1)
            tryVerify(() => harness.requestCount("/api/upvote") === 1)

            // The toast asks to go after 2 s and the feed clears its flag.
            harness.advance(2000)
            verify(!screen.feed.viewer.showUpvoteAlert)
            tryCompare(toast, "visible", false)
            // One vote per wallpaper: the button stays disabled and takes no tap.
            verify(!upvote.enabled)
            taps.target = upvote
            mouseClick(upvote)
            compare(taps.count, 0)
            compare(count.text, "11")
        }

        function menuItem(menu, objectName) {
            for (let i = 0; i < menu.count; ++i) {
                if (menu.itemAt(i).objectName === objectName)
                    return menu.itemAt(i)
            }
            return null
        }

        function test_sortMenu_data() {
            return [
                { tag: "oldest", choice: "Oldest", page: 0, first: 4 },
                { tag: "random", choice: "Random", page: 0, first: -1 },
                // Choosing the order in force changes nothing, not even the page.
                { tag: "latest again", choice: "Latest", page: 2, first: 0 },
            ]
        }

        function test_sortMenu(data) {
            const records = serveFeed(5)
            const screen = loadedScreen(5)
            const pager = pagerOf(screen)
            const viewer = screen.feed.viewer
            viewer.scrollID = records[2].url
            settleOn(pager, 2)

            const menu = screen.title.menu
            mouseClick(screen.title)
            tryCompare(menu, "opened", true)
            const choice = menuItem(menu, "sort" + data.choice)
            verify(choice, "a row for " + data.choice)
            mouseClick(choice)
            tryCompare(menu, "visible", false)

            compare(findChild(screen.title, "feedTitle").text, data.choice)
            settleOn(pager, data.page)
            const shown = []
            for (let row = 0; row < pager.count; ++row)
                shown.push(viewer.images.get(row).url)
            if (data.first >= 0)
                compare(shown[0], records[data.first].url)
            compare(shown.slice().sort(), records.map(r => r.url).sort(), "the same wallpapers")
            compare(viewer.scrollID, shown[data.page])

            // The check mark moved to the chosen row.
            mouseClick(screen.title)
            tryCompare(menu, "opened", true)
            for (const label of ["Latest", "Oldest", "Random"])
                compare(menuItem(menu, "sort" + label).current, label === data.choice, label)
            menu.close()
        }

        function test_pullingTheFirstPageDownReloads() {
            serveFeed(3)
            const screen = loadedScreen(3)
            const pager = pagerOf(screen)
            const indicator = findChild(screen.feed, "pullIndicator")
            loads.target = screen.feed.viewer
            loads.clear()
            const requests = harness.requestCount("/api/images")
            const x = pager.width / 3

            // Short of the threshold: the page springs back, and no load starts (a load starts at the
            // release that asks for it).
            mouseDrag(pager, x, 80, 0, 60)
            compare(screen.feed.screen.loading, false)
            tryCompare(pager, "contentY", 0)
            compare(screen.feed.screen.loading, false)

            // Held past it, the indicator shows; letting go reloads once.
            mousePress(pager, x, 80)
            for (let dy = 20; dy <= 260; dy += 40)
                mouseMove(pager, x, 80 + dy, -1, Qt.LeftButton)
            verify(pager.verticalOvershoot < -screen.feed.pullThreshold, "overshoot " + pager.verticalOvershoot)
            verify(indicator.visible)
            mouseRelease(pager, x, 340)
            verify(!indicator.visible)
            loads.wait()
            compare(loads.signalArguments[0][0], true)
            compare(harness.requestCount("/api/images"), requests + 1)
        }

        function test_firstPageBouncesThreeSecondsAfterItsImageShows() {
            serveFeed(3)
            const screen = loadedScreen(3)
            const wallpaper = findChild(findChild(pagerOf(screen), "page0"), "wallpaper")
            compare(wallpaper.status, Image.Ready)
            harness.advance(2999)
            compare(wallpaper.y, 0)
            harness.advance(1)
            // The feed's table: the wallpaper jumps up.
            tryVerify(() => wallpaper.y < -50, 1000, "wallpaper at " + wallpaper.y)
        }

        // Covered by another screen and shown again, the first page comes on screen anew: it bounces
        // again 3 s later.
        function test_firstPageBouncesAgainWhenItComesBackOnScreen() {
            serveFeed(3)
            const screen = loadedScreen(3)
            const wallpaper = findChild(findChild(pagerOf(screen), "page0"), "wallpaper")
            harness.advance(3000)
            tryVerify(() => wallpaper.y < -50, 1000, "first bounce, wallpaper at " + wallpaper.y)
            tryCompare(wallpaper, "y", 0, 5000)

            screen.visible = false
            harness.advance(10000)
            compare(wallpaper.y, 0, "no bounce while covered")
            screen.visible = true
            harness.advance(2999)
            compare(wallpaper.y, 0)
            harness.advance(1)
            tryVerify(() => wallpaper.y < -50, 1000, "second bounce, wallpaper at " + wallpaper.y)
        }

        // While the loading view shows and the server cannot be reached, it says so under its caption
        // and tries again by itself.
        function test_unreachableServerIsSaidAndRetried() {
            harness.holdNext("/api/images")
            const screen = createTemporaryObject(screenComponent, scene)
            const line = findChild(screen.feed, "unreachableLine")
            verify(!line.visible)
            tryVerify(() => harness.requestCount("/api/images") === 1, 5000)
            harness.dropHeld()
            tryCompare(line, "visible", true, 5000)
            verify(findChild(screen.feed, "loadingView").visible)
            serveFeed(2)
            harness.advance(2000)
            tryCompare(pagerOf(screen), "count", 2, 5000)
            verify(!line.visible)
        }
    }
}
