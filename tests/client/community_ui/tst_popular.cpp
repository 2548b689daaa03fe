// The popular gallery's state: the merge rule, the page number, failures, "Load More" during loads, and
// the full-screen view with its save, against a fake backend on virtual time.
#include "client/community/consolecapture.h"
#include "client/community/fixtures.h"
#include "community/ui/popular.h"
#include "limits/limits.h"
#include "screenfixture.h"
#include "tests.h"

#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace orvanel;
using namespace orvanel::test;

namespace {

// Builds one record per address with the shared record() helper, keeping the addresses' order and
// any duplicates, so a case table can list plain addresses.
QList<ImageData> records(const QStringList& urls) {
    QList<ImageData> images;
    for (const QString& url : urls)
        images.append(record(url));
    return images;
}

// Reads the page query value of the request-th call to /api/popular, counting the calls the fake
// has recorded from 0, so 0 is the first load.
QString requestedPage(const FakeBackend& fake, int request) {
    return fake.requestsTo("/api/popular").at(request).query.queryItemValue("page");
}

} // namespace

// QtTest runs init before every test function, so FeedbackGenerator::played() lists only what the
// current test played.
void PopularTest::init() {
    FeedbackGenerator::resetForTesting();
}

// unseenImages keeps, in page order, each page entry whose address is neither already shown nor
// earlier in the same page. For example, with a and b shown, the page b, c, a, d adds c and d, and
// the page b, c, b, a adds b and c once each.
void PopularTest::mergeKeepsOnlyUnseenAddresses() {
    const struct {
        const char* name;
        QStringList shown;
        QStringList page;
        QStringList added;
    } cases[] = {
        {"all new", {}, {"a", "b"}, {"a", "b"}},
        {"some seen", {"a", "b"}, {"b", "c", "a", "d"}, {"c", "d"}},
        {"all seen", {"a", "b"}, {"b", "a"}, {}},
        {"empty page", {"a"}, {}, {}},
        {"one address twice in a page", {"a"}, {"b", "c", "b", "a"}, {"b", "c"}},
    };
    // The case name is the failure message, so a failing row names itself.
    for (const auto& c : cases)
        QVERIFY2(urlsOf(unseenImages(records(c.shown), records(c.page))) == c.added, c.name);
}

// The four scripted answers are used in order: a new page with a and b, the same two reversed, an
// empty page, and a page with a and c.
void PopularTest::pagesAdvanceOnlyWhenSomethingWasAdded() {
    ScreenFixture fixture;
    ConsoleCapture console("orvanel.community");
    fixture.fake.enqueue("/api/popular",
                         ScriptedResponse::json(200, recordsBody({{"https://w/a", 9}, {"https://w/b", 7}})));
    fixture.fake.enqueue("/api/popular",
                         ScriptedResponse::json(200, recordsBody({{"https://w/b", 7}, {"https://w/a", 9}})));
    fixture.fake.enqueue("/api/popular", ScriptedResponse::json(200, "[]"));
    fixture.fake.enqueue("/api/popular",
                         ScriptedResponse::json(200, recordsBody({{"https://w/a", 9}, {"https://w/c", 3}})));
    Popular popular;
    // A gallery that has loaded nothing is on page 1.
    QCOMPARE(popular.currentPage(), 1);

    popular.loadPopularPage();
    QVERIFY(console.has("Loading images for page 1"));
    // QTRY_VERIFY keeps processing events until the load ends, so the checks below see the
    // finished merge.
    QTRY_VERIFY(!popular.isLoading());
    QCOMPARE(requestedPage(fixture.fake, 0), QString("1"));
    QCOMPARE(urlsOf(popular.popularImages()->records()), (QStringList{"https://w/a", "https://w/b"}));
    QCOMPARE(popular.popularImages()->records().at(0).votes, 9);
    // Two addresses were added, so the next page to ask for moves from 1 to 2.
    QCOMPARE(popular.currentPage(), 2);
    QVERIFY(console.has("Popular: added 2 (total 2), next page 2"));

    // A page of wallpapers already shown, then an empty one: nothing added, the same page asked again.
    for (int request : {1, 2}) {
        popular.loadMore();
        QTRY_VERIFY(!popular.isLoading());
        QCOMPARE(requestedPage(fixture.fake, request), QString("2"));
        QCOMPARE(popular.currentPage(), 2);
    }
    QCOMPARE(console.lines().count("Popular: added 0 (total 2), next page 2"), 2);
    // After the first load and these two loadMore calls, the feedback list holds exactly two
    // impacts.
    QCOMPARE(FeedbackGenerator::played(), (QStringList{"impact", "impact"}));

    // Of a and c, only c is new, so one is added, the total reaches 3 and the page moves to 3.
    popular.loadMore();
    QTRY_VERIFY(!popular.isLoading());
    QCOMPARE(requestedPage(fixture.fake, 3), QString("2"));
    QCOMPARE(urlsOf(popular.popularImages()->records()),
             (QStringList{"https://w/a", "https://w/b", "https://w/c"}));
    QCOMPARE(popular.currentPage(), 3);
    QVERIFY(console.has("Popular: added 1 (total 3), next page 3"));
}

// Every case gets a fresh fixture. The first load succeeds with one wallpaper and moves to page 2,
// and the second load receives the failing answer.
void PopularTest::failedPagesChangeNothing() {
    const struct {
        const char* name;
        ScriptedResponse response;
        QString line; // the console line, or its beginning when it ends with the decoder's words
        // When true, the console line only has to start with line, because the decoder's own
        // wording follows it.
        bool prefix;
    } cases[] = {
        {"server error", ScriptedResponse::text(500, "boom"), "HTTP 500. Body: boom", false},
        {"not found, empty body", ScriptedResponse::text(404, ""), "HTTP 404. Body: ", false},
        {"body not UTF-8", ScriptedResponse::text(503, QByteArray("\xff\xfe", 2)), "HTTP 503. Body: <nil>",
         false},
        {"not JSON", ScriptedResponse::json(200, "<html>"), "Decoding error: ", true},
        {"a wrapped array", ScriptedResponse::json(200, R"({"images":[]})"), "Decoding error: ", true},
        {"a record without url", ScriptedResponse::json(200, R"([{"url":"https://w/x"},{"votes":3}])"),
         "Decoding error: ", true},
    };
    for (const auto& c : cases) {
        ScreenFixture fixture;
        ConsoleCapture console("orvanel.community");
        fixture.fake.enqueue("/api/popular", ScriptedResponse::json(200, recordsBody({{"https://w/a", 1}})));
        fixture.fake.enqueue("/api/popular", c.response);
        Popular popular;
        popular.loadPopularPage();
        QTRY_VERIFY(!popular.isLoading());
        popular.loadPopularPage();
        QTRY_VERIFY2(!popular.isLoading(), c.name);
        // The failure has to be the last thing logged, so a later success line would make this
        // check fail.
        const QString line = console.lines().last();
        QVERIFY2(c.prefix ? line.startsWith(c.line) : line == c.line, qPrintable(line));
        // Neither the records nor the page number change on a failed answer.
        QCOMPARE(popular.popularImages()->count(), 1);
        QCOMPARE(popular.currentPage(), 2);
    }
}

void PopularTest::loadMoreIsDisabledWhileALoadRuns() {
    ScreenFixture fixture;
    ConsoleCapture console("orvanel.community");
    // Qt sends a GET again once when the connection closes before any answer, so both are held.
    fixture.fake.enqueue("/api/popular", ScriptedResponse::held());
    fixture.fake.enqueue("/api/popular", ScriptedResponse::held());
    Popular popular;
    QSignalSpy loading(&popular, &Popular::isLoadingChanged);
    popular.loadMore();
    // isLoading turns true inside loadMore itself, before any request reaches the fake.
    QVERIFY(popular.isLoading());
    QTRY_COMPARE(fixture.fake.requestsTo("/api/popular").size(), 1);
    QVERIFY(popular.isLoading());
    // A transport failure ends the load like any other answer.
    fixture.fake.dropHeldConnections();
    QTRY_COMPARE(fixture.fake.requestsTo("/api/popular").size(), 2);
    QVERIFY(popular.isLoading());
    fixture.fake.dropHeldConnections();
    QTRY_VERIFY(!popular.isLoading());
    // The flag changed only twice, once to true and once to false. The repeated GET after the
    // first drop did not end the load.
    QCOMPARE(loading.count(), 2);
    QVERIFY(!console.startingWith("Network error: ").isEmpty());
    // A failed load leaves the gallery on page 1.
    QCOMPARE(popular.currentPage(), 1);

    // Two loads of one page in flight: the second answer adds nothing and leaves the page alone.
    fixture.fake.setFallback("/api/popular", [](const RecordedRequest&) {
        return ScriptedResponse::json(200, recordsBody({{"https://w/a", 1}}));
    });
    popular.loadPopularPage();
    popular.loadPopularPage();
    // This waits for the second answer. Because the first answer was logged before it, its line
    // can be checked right after.
    QTRY_COMPARE(console.lines().count("Popular: added 0 (total 1), next page 2"), 1);
    QVERIFY(console.has("Popular: added 1 (total 1), next page 2"));
    QVERIFY(!popular.isLoading());
}

void PopularTest::fullScreenSelectCloseAndSave() {
    // The refused flag goes to the fixture. In both runs the confirmation appears and the denial
    // line is never logged, but a saved photo is only counted when refused is false.
    for (const bool refused : {false, true}) {
        ScreenFixture fixture(refused);
        ConsoleCapture device("orvanel.device");
        fixture.servePicture("/w/pic.png");
        fixture.fake.enqueue("/api/popular",
                             ScriptedResponse::json(200, recordsBody({{fixture.address("/w/pic.png"), 4}})));
        Popular popular;
        popular.loadPopularPage();
        QTRY_COMPARE(popular.popularImages()->count(), 1);

        // With one record loaded, index 5 is out of range and leaves the selection null.
        popular.selectImage(5); // no such cell
        QVERIFY(popular.selectedImage().isNull());
        popular.selectImage(0);
        QCOMPARE(popular.selectedImage().toMap().value("url").toString(), fixture.address("/w/pic.png"));
        QCOMPARE(popular.selectedImage().toMap().value("votes").toLongLong(), 4);

        // The confirmation follows the read, whatever the library answers.
        popular.saveSelectedImage();
        // The alert is still off right after the call, so it is set only later, once the read has
        // finished.
        QVERIFY(!popular.showDownloadAlert());
        QTRY_VERIFY(popular.showDownloadAlert());
        // Saving adds success after the impact played earlier.
        QCOMPARE(FeedbackGenerator::played(), (QStringList{"impact", "success"}));
        if (!refused)
            QTRY_COMPARE(fixture.savedPhotos(), 1);
        QVERIFY(!device.has("Photo library access denied."));

        popular.closeSelectedImage();
        QVERIFY(popular.selectedImage().isNull());
        // Closing the full-screen view plays one more impact.
        QCOMPARE(FeedbackGenerator::played().last(), QString("impact"));
    }

    // A wallpaper that cannot be read still gets its confirmation, and nothing is saved.
    ScreenFixture fixture;
    // /gone.png is never served, so reading the picture fails.
    fixture.fake.enqueue("/api/popular",
                         ScriptedResponse::json(200, recordsBody({{fixture.address("/gone.png"), 1}})));
    Popular popular;
    popular.loadPopularPage();
    QTRY_COMPARE(popular.popularImages()->count(), 1);
    popular.selectImage(0);
    popular.saveSelectedImage();
    QTRY_VERIFY(popular.showDownloadAlert());
    QCOMPARE(fixture.savedPhotos(), 0);
}

// A gallery closed while a page load and a save are in flight: the save goes on, and what arrives
// later leaves the closed gallery alone, while an open gallery beside it sees the same answers.
void PopularTest::closedGalleryIsLeftAlone() {
    ScreenFixture fixture;
    ConsoleCapture console("orvanel.community");
    fixture.servePicture("/w/pic.png");
    const QByteArray page = recordsBody({{fixture.address("/w/pic.png"), 4}});
    Popular open;
    auto closed = std::make_unique<Popular>();
    // Each gallery's page is queued just before its own load, so each one uses exactly one
    // scripted answer.
    for (Popular* popular : {&open, closed.get()}) {
        fixture.fake.enqueue("/api/popular", ScriptedResponse::json(200, page));
        popular->loadPopularPage();
        QTRY_COMPARE(popular->popularImages()->count(), 1);
        popular->selectImage(0);
    }
    for (Popular* popular : {&open, closed.get()}) {
        fixture.fake.enqueue("/api/popular", ScriptedResponse::held());
        popular->loadMore();
        popular->saveSelectedImage();
    }
    // Two first pages and two held loadMore requests make four calls, and both held loads are
    // still running.
    QTRY_COMPARE(fixture.fake.requestsTo("/api/popular").size(), 4);

    // The closed gallery is destroyed while its held load and its save are still running.
    closed.reset();
    QTRY_VERIFY(open.showDownloadAlert());
    QTRY_COMPARE(fixture.savedPhotos(), 2); // the closed gallery's save too
    // Moving the virtual clock by the request time-out ends both held requests. Only one time-out
    // line appears, so the closed gallery's request logs nothing.
    fixture.scheduler.advance(limits::kRequestTimeout);
    QTRY_VERIFY(!open.isLoading());
    QCOMPARE(console.lines().count("Network error: The request timed out."), 1);
}
