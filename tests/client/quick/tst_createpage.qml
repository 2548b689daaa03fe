// The Create page as the user drives it: what shows in each state (Generate button, generating view,
// results, privacy note), the "Still working" dialog's choices reaching their actions, and leaving the
// screen cancelling the attempt. The generation service is the fake backend; clocks run in virtual time.
import QtQuick
import QtQuick.Controls
import QtTest
import Orvanel.App
import Orvanel.Generation

// TestCase itself is never shown: what the tests create goes into the scene around it.
Item {
    id: scene
    width: 390
    height: 760

    TestCase {
        id: testCase
        name: "CreatePage"
        when: windowShown

        // The root view, made after the fake backend is, owns the generation client the page drives.
        Component {
            id: homeComponent
            Home {}
        }

        Component {
            id: pageComponent
            CreateImagesPage {}
        }

        property Home home
        property Item page: null

        Component {
            id: stackComponent
            StackView {
                anchors.fill: parent
                initialItem: Item {}
            }
        }

        function init() {
            harness.reset()
            home = createTemporaryObject(homeComponent, scene)
        }

        // The temporary objects go with a running attempt: its client ends it on the way out.
        function cleanup() {
            harness.dropHeld()
            page = null
        }

        function createPage() {
            page = createTemporaryObject(pageComponent, scene,
                                         { viewModel: home.createImagesViewModel, width: scene.width, height: scene.height })
            return page
        }

        // The "Still working" sheet has slid all the way up, so its buttons are where a tap lands.
        function waitForTheSheet(page) {
            const sheet = findChild(page, "stillWorkingSheet")
            tryVerify(() => sheet.opacity === 1 && sheet.anchors.bottomMargin === 24, 5000, "the sheet is up")
        }

        function shown(page, name) {
            const item = findChild(page, name)
            return item !== null && item.visible
        }

        // Taps an item of the page once it is laid out, visible and enabled.
        function tap(page, name) {
            const item = findChild(page, name)
            verify(item !== null, name)
            tryVerify(() => item.visible && item.enabled && item.width > 0 && item.height > 0, 5000, name)
            mouseClick(item)
        }

        function test_eachStateShowsItsControls() {
            const page = createPage()
            const view = page.view

            compare(view.screenState, CreateImagesView.Choosing)
            verify(shown(page, "choices"))
            verify(shown(page, "generateButton"))
            verify(shown(page, "privacyNote"))
            verify(!shown(page, "generatingView"))
            verify(!shown(page, "results"))

            // The job is queued; its status is asked for in a second of virtual time.
            harness.enqueueJson("/api/create-images", { jobId: "j1", status: "queued", pollAfterMs: 1000 })
            tap(page, "generateButton")
            compare(view.screenState, CreateImagesView.Generating)
            verify(home.createImagesViewModel.isLoading)
            verify(shown(page, "generatingView"))
            verify(!shown(page, "generateButton"))
            verify(!shown(page, "choices"))
            verify(shown(page, "privacyNote"), "the note stays while generating")

            // The job fails: back to the choices, with the error toast.
            tryCompare(home.createImagesViewModel, "queueStatusMessage", "Queued", 5000)
            harness.enqueueJson("/api/create-images-status",
                                { jobId: "j1", status: "failed", images: [], error: "No luck" })
            harness.advance(1000)
            tryCompare(view, "screenState", CreateImagesView.Choosing, 5000)
            verify(shown(page, "generateButton"))
            verify(view.showError)
            compare(view.errorMessage, "No luck")

            // A success: the cards, and neither Generate nor the note.
            harness.enqueueJson("/api/create-images", { images: [harness.servePicture("/img/a.png")] })
            tap(page, "generateButton")
            tryCompare(view, "screenState", CreateImagesView.Results, 10000)
            verify(shown(page, "results"))
            verify(!shown(page, "generateButton"))
            verify(!shown(page, "privacyNote"))
            verify(!shown(page, "generatingView"))
        }

        function test_dialogChoicesReachTheirActions() {
            const page = createPage()
            const view = page.view
            const requests = () => harness.requestCount("/api/create-images")
            harness.holdNext("/api/create-images")
            harness.holdNext("/api/create-images")
            tap(page, "generateButton")
            tryVerify(() => requests() === 1, 5000)

            // No answer by 34.36 s: the dialog. "Wait 30 more seconds" closes it and counts down again.
            harness.advance(34360)
            verify(view.showTimeoutDialog)
            waitForTheSheet(page)
            tap(page, "waitButton")
            verify(!view.showTimeoutDialog)
            verify(view.isWrappingTimerRunning)
            compare(view.wrappingSeconds, 30)

            // "Retry": a new attempt with the same prompt.
            harness.advance(31000)
            verify(view.showTimeoutDialog)
            waitForTheSheet(page)
            tap(page, "retryButton")
            verify(!view.showTimeoutDialog)
            tryVerify(() => requests() === 2, 5000)
            compare(view.screenState, CreateImagesView.Generating)

            // "Cancel": back to the choices, nothing running.
            harness.advance(34360)
            verify(view.showTimeoutDialog)
            waitForTheSheet(page)
            tap(page, "cancelButton")
            verify(!view.showTimeoutDialog)
            compare(view.screenState, CreateImagesView.Choosing)
            verify(!home.createImagesViewModel.isLoading)
        }

        function test_leavingTheScreenCancelsTheAttempt() {
            const stack = createTemporaryObject(stackComponent, scene)
            const page = stack.push(pageComponent, { viewModel: home.createImagesViewModel })
            testCase.page = page
            tryCompare(stack, "busy", false)
            harness.holdNext("/api/create-images")
            tap(page, "generateButton")
            verify(home.createImagesViewModel.isLoading)
            compare(page.view.screenState, CreateImagesView.Generating)

            stack.pop()
            tryCompare(home.createImagesViewModel, "isLoading", false, 5000)
            compare(home.createImagesViewModel.imageURLStrings.length, 0)
        }
    }
}
