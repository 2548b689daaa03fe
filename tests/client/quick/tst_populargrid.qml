// The popular gallery: three columns of 180-point thumbnails with "Votes: " captions, "Load More"
// held while a load runs, a tap on a loaded thumbnail opens the full-screen view and close returns,
// a tap on a failed one fetches it again. Pages come from the fake backend.
import QtQuick
import QtTest
import Orvanel.Components
import Orvanel.Community

// TestCase itself is never shown: what the tests create goes into the scene around it.
Item {
    id: scene
    width: 390
    height: 844

    TestCase {
        name: "PopularPage"
        when: windowShown

        Component {
            id: pageComponent
            PopularPage {
                width: scene.width
                height: scene.height
            }
        }

        SignalSpy {
            id: taps
            signalName: "clicked"
        }

        function init() {
            harness.reset()
        }

        // Queues one page of count wallpapers for the next /api/popular request; returns the records.
        function enqueuePage(first, count) {
            const records = []
            for (let i = first; i < first + count; ++i)
                records.push({ url: harness.servePicture("/p/" + i + ".png"), votes: 500 - i })
            harness.enqueueJson("/api/popular", records)
            return records
        }

        function loadedPage(count) {
            const page = createTemporaryObject(pageComponent, scene)
            tryCompare(findChild(page, "popularGrid"), "count", count)
            return page
        }

        // The cell of a row, once the grid has laid it out.
        function cellOf(grid, row) {
            tryVerify(() => findChild(grid, "cell" + row) !== null, 5000, "cell " + row)
            return findChild(grid, "cell" + row)
        }

        function thumbnailOf(cell) {
            return findChild(cell, "thumbnail")
        }

        function test_threeColumnsOfCaptionedCells() {
            const records = enqueuePage(0, 5)
            const page = loadedPage(5)
            const grid = findChild(page, "popularGrid")
            const cells = records.map((record, i) => cellOf(grid, i))
            const origin = cells[0].mapToItem(page, 0, 0)
            compare(origin.x, page.padding)
            for (let i = 0; i < cells.length; ++i) {
                const at = cells[i].mapToItem(page, 0, 0)
                compare(at.x - origin.x, (i % 3) * grid.cellWidth, "column of cell " + i)
                compare(at.y - origin.y, Math.floor(i / 3) * grid.cellHeight, "row of cell " + i)
                compare(thumbnailOf(cells[i]).height, 180)
                compare(findChild(cells[i], "votesCaption").text, "Votes: " + records[i].votes)
            }
            // The third column ends at the trailing padding (less what whole points leave over).
            const right = cells[2].mapToItem(page, cells[2].width, 0).x
            verify(right <= page.width - page.padding && right > page.width - page.padding - 3, "right edge " + right)
            compare(cells[1].mapToItem(page, 0, 0).x - (origin.x + cells[0].width), page.spacing)
        }

        function test_loadMoreIsHeldWhileALoadRuns() {
            enqueuePage(0, 3)
            const page = loadedPage(3)
            const grid = findChild(page, "popularGrid")
            const loadMore = findChild(grid, "loadMoreButton")
            tryCompare(loadMore, "enabled", true)

            harness.holdNext("/api/popular")
            taps.target = loadMore
            taps.clear()
            mouseClick(loadMore)
            compare(taps.count, 1)
            verify(!loadMore.enabled)
            tryVerify(() => harness.requestCount("/api/popular") === 2)
            mouseClick(loadMore)
            compare(taps.count, 1, "a tap while loading does nothing")

            // The held load fails: the button comes back and the grid is as it was.
            harness.dropHeld()
            tryCompare(loadMore, "enabled", true)
            compare(grid.count, 3)

            const more = enqueuePage(3, 2)
            mouseClick(loadMore)
            tryCompare(grid, "count", 5)
            compare(findChild(cellOf(grid, 4), "votesCaption").text, "Votes: " + more[1].votes)
        }

        function test_tapOpensTheFullScreenViewAndCloseReturns() {
            const records = enqueuePage(0, 3)
            const page = loadedPage(3)
            const grid = findChild(page, "popularGrid")
            const fullScreen = findChild(page, "fullScreen")
            verify(!fullScreen.visible)

            for (const row of [1, 2]) {
                const thumbnail = thumbnailOf(cellOf(grid, row))
                tryCompare(thumbnail, "status", Image.Ready)
                mouseClick(thumbnail)
                compare(page.popular.selectedImage.url, records[row].url)
                tryCompare(fullScreen, "opacity", 1)
                compare(findChild(fullScreen, "fullScreenImage").source, records[row].url)
                const close = findChild(fullScreen, "closeButton")
                tryCompare(findChild(fullScreen, "fullScreenPanel"), "visible", true)
                mouseClick(close)
                verify(!page.popular.selectedImage)
                // Gone, so the next tap reaches the grid again.
                tryCompare(fullScreen, "visible", false)
            }
        }

        // Whatever becomes of the full-screen image, its close button is there and works; save comes
        // only with the image; a tap elsewhere on the view changes nothing.
        function test_closeInEveryPhase_data() {
            return [
                { tag: "loading", path: "/p/held.png", status: Image.Loading, save: false },
                { tag: "failed", path: "/p/missing.png", status: Image.Error, save: false },
                { tag: "loaded", path: "/p/0.png", status: Image.Ready, save: true },
            ]
        }

        function test_closeInEveryPhase(data) {
            for (let hold = 0; hold < 3; ++hold)
                harness.holdNext("/p/held.png")
            harness.servePicture("/p/0.png")
            harness.enqueueJson("/api/popular", [{ url: harness.address(data.path), votes: 3 }])
            const page = loadedPage(1)
            const fullScreen = findChild(page, "fullScreen")
            page.popular.selectImage(0)
            tryCompare(fullScreen, "opacity", 1)
            const image = findChild(fullScreen, "fullScreenImage")
            tryCompare(image, "status", data.status, 5000)
            const close = findChild(fullScreen, "closeButton")
            verify(close.visible)
            compare(findChild(fullScreen, "fullScreenSaveButton").visible, data.save)

            mouseClick(fullScreen, fullScreen.width / 2, fullScreen.height / 3)
            verify(page.popular.selectedImage, "a tap beside the panel leaves the view open")
            compare(fullScreen.opacity, 1)

            mouseClick(close)
            verify(!page.popular.selectedImage)
            tryCompare(fullScreen, "visible", false)
            harness.dropHeld()
        }

        function test_tapOnAFailedThumbnailFetchesItAgain() {
            harness.enqueueJson("/api/popular", [{ url: harness.address("/p/missing.png"), votes: 3 }])
            const page = loadedPage(1)
            const cell = cellOf(findChild(page, "popularGrid"), 0)
            const thumbnail = thumbnailOf(cell)
            tryCompare(thumbnail, "status", Image.Error)
            tryCompare(findChild(cell, "failedThumbnail"), "visible", true)
            const requests = harness.requestCount("/p/missing.png")
            verify(requests >= 1)

            mouseClick(thumbnail)
            tryVerify(() => harness.requestCount("/p/missing.png") === requests + 1)
            tryCompare(thumbnail, "status", Image.Error)
            verify(!findChild(page, "fullScreen").visible)
            verify(!page.popular.selectedImage)
        }
    }
}
