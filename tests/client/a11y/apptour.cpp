/*
 * Drives the app's real QML window through a fixed tour of screens against a scripted fake backend
 * whose timers run on a virtual clock. The constructor points settings and the photo folder at
 * scratch folders, resets the welcome flag and scripts every answer the tour needs; open() then
 * loads the window and brings it to the onboarding. Each stop in tourStops() starts from the
 * screen the stop before it left, so the stops only work run in their listed order. The helpers
 * find items by object name that are visible in their whole chain, wait until no stack view is
 * mid-transition, and move virtual time forward while real time lets animations run.
 */
#include "apptour.h"

#include "appwindow.h"
#include "platform/preferencestore.h"
#include "platform/reviewprompt.h"
#include "support/encodedimage.h"
#include "support/objectsearch.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QTest>

namespace orvanel::test {

namespace {

// QJsonDocument takes only an array or an object, so any other value goes through toObject() and
// is served as an empty object.
ScriptedResponse jsonResponse(const QJsonValue& value) {
    const QJsonDocument document =
        value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject());
    return ScriptedResponse::json(200, document.toJson(QJsonDocument::Compact));
}

// The value is captured by copy, so the handler keeps answering with it after the caller's value
// is gone.
void serveJson(FakeBackend& fake, const QString& path, const QJsonValue& value) {
    fake.setFallback(path, [value](const RecordedRequest&) { return jsonResponse(value); });
}

bool seenHere(const QQuickItem* item) {
    return item->isVisible() && item->opacity() > 0;
}

// Depth first in child order, returning the first match; a hidden or fully transparent item cuts
// off its whole subtree, so nothing under it is found.
QQuickItem* firstSeen(QQuickItem* root, const QString& objectName) {
    if (!seenHere(root))
        return nullptr;
    // A popup's item stands for the popup, which is no item itself.
    const QObject* owner = root->parent();
    // A match is the item's own name or, for a popup's item, the popup's name.
    if (root->objectName() == objectName ||
        (owner && owner->inherits("QQuickPopup") && owner->objectName() == objectName))
        return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = firstSeen(child, objectName))
            return found;
    return nullptr;
}

// True when any visible stack view is busy with a push or pop; hidden subtrees are skipped, so
// their stacks never hold the tour up.
bool anyStackMoves(QQuickItem* item) {
    if (!seenHere(item))
        return false;
    if (item->inherits("QQuickStackView") && item->property("busy").toBool())
        return true;
    for (QQuickItem* child : item->childItems())
        if (anyStackMoves(child))
            return true;
    return false;
}

QString picture(AppTour& tour, const QString& path) {
    // Static, so the 16-pixel image is encoded once and every path serves the same bytes.
    static const QByteArray png = encodedImage("PNG", Qt::darkCyan, 16);
    tour.backend.fake.setFallback(path, [](const RecordedRequest&) {
        return ScriptedResponse{200, png, {{"Content-Type", "image/png"}}, false};
    });
    return tour.backend.address(path);
}

// False both for a null object and for a method the object lacks.
bool invoke(QObject* object, const char* method) {
    return object && QMetaObject::invokeMethod(object, method);
}

} // namespace

AppTour::AppTour() {
    // Settings and preferences must be redirected before the store reloads, or it would read the
    // real user's settings; the welcome flag is then cleared so open() lands on the onboarding.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings_.path());
    qputenv("ORVANEL_PHOTOS_DIR", photos_.path().toUtf8());
    PreferenceStore::instance().reloadForTesting();
    PreferenceStore::instance().setHasShownWelcome(false);

    // Three items: i = 0 gives votes 10 and createdAt 1000, i = 2 gives votes 12 and createdAt
    // 998.
    QJsonArray feed;
    for (int i = 0; i < 3; ++i)
        feed.append(QJsonObject{{"url", picture(*this, QStringLiteral("/w/%1.png").arg(i))},
                                {"votes", 10 + i},
                                {"createdAt", 1000 - i}});
    serveJson(backend.fake, QStringLiteral("/api/images"), feed);
    // The feed's first load fails: the loading view says so, and loads again by itself.
    backend.fake.enqueue(QStringLiteral("/api/images"), ScriptedResponse::text(503, "busy"));
    QJsonArray popular;
    // Votes run 500, 499, 498, 497, already in popular order.
    for (int i = 0; i < 4; ++i)
        popular.append(
            QJsonObject{{"url", picture(*this, QStringLiteral("/p/%1.png").arg(i))}, {"votes", 500 - i}});
    serveJson(backend.fake, QStringLiteral("/api/popular"), popular);
    // Creating a job always reports it queued, and every status poll reports position 3 until
    // results() replaces that answer.
    serveJson(backend.fake, QStringLiteral("/api/create-images"),
              QJsonObject{{"jobId", "j1"}, {"status", "queued"}, {"pollAfterMs", 1000}});
    serveJson(
        backend.fake, QStringLiteral("/api/create-images-status"),
        QJsonObject{{"jobId", "j1"}, {"status", "queued"}, {"images", QJsonArray()}, {"queuePosition", 3}});
}

AppTour::~AppTour() {
    // The engine goes first so the window is torn down while the photo folder variable still
    // points at the scratch folder.
    engine_.reset();
    qunsetenv("ORVANEL_PHOTOS_DIR");
}

bool AppTour::open() {
    engine_ = std::make_unique<QQmlApplicationEngine>();
    // False when the window fails to load or never gets exposed.
    if (!loadAppWindow(*engine_) || !QTest::qWaitForWindowExposed(window()))
        return false;
    window()->requestActivate();
    // Five seconds of launch screen in virtual time, then its fade in real time.
    advance(5'000);
    return waitFor(
        [this] { return !seen(QStringLiteral("launchScreen")) && shows(QStringLiteral("welcome")); });
}

QQuickWindow* AppTour::window() const {
    // Null before open() and when loading made no root object.
    return engine_ && !engine_->rootObjects().isEmpty()
               ? qobject_cast<QQuickWindow*>(engine_->rootObjects().first())
               : nullptr;
}

QQuickItem* AppTour::seen(const QString& objectName) const {
    return window() ? firstSeen(window()->contentItem(), objectName) : nullptr;
}

QObject* AppTour::state(const char* className) const {
    return findByClass(window(), className);
}

QObject* AppTour::singleton(const char* uri, const char* typeName) const {
    // The singleton is looked up at version 1.0 of the given module; null before open().
    return engine_ ? engine_->singletonInstance<QObject*>(qmlTypeId(uri, 1, 0, typeName)) : nullptr;
}

bool AppTour::waitFor(const std::function<bool()>& condition, int realMs) {
    return QTest::qWaitFor(condition, realMs);
}

void AppTour::advance(int virtualMs) {
    backend.scheduler.advance(Milliseconds(virtualMs));
}

void AppTour::press(int key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(window(), Qt::Key(key), modifiers);
}

bool AppTour::advanceUntil(const std::function<bool()>& condition) {
    // Up to 40 rounds of a 250 ms real wait and a 500 ms virtual step, that is up to 20 s of
    // virtual time, then one last wait with no further advance.
    for (int step = 0; step < 40; ++step) {
        if (waitFor(condition, 250))
            return true;
        advance(500);
    }
    return waitFor(condition);
}

bool AppTour::click(const QString& objectName) {
    // Waits for the item to be visible, enabled, laid out with a width and out of any stack
    // transition, so the click does not land on a moving or disabled control.
    if (!waitFor([&] {
            QQuickItem* item = seen(objectName);
            return item && item->isEnabled() && item->width() > 0 && settled();
        }))
        return false;
    // Looked up again because the lambda's pointer is gone; the click lands at the item's centre
    // in scene coordinates, e.g. a 100 by 40 item is clicked at its local (50, 20).
    QQuickItem* item = seen(objectName);
    QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier,
                      item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    return true;
}

bool AppTour::settled() const {
    return window() && !anyStackMoves(window()->contentItem());
}

bool AppTour::shows(const QString& objectName) const {
    QQuickItem* item = seen(objectName);
    // Every ancestor must be fully opaque and unscaled, so an item still fading or zooming in does
    // not count as shown.
    for (QQuickItem* up = item; up; up = up->parentItem())
        if (up->opacity() < 1 || up->scale() != 1)
            return false;
    return item && settled();
}

QQuickItem* popupItem(QObject* popup) {
    // The parent of the popup's content item is the item that stands for the popup; null when
    // either is missing.
    const auto content = popup ? popup->property("contentItem").value<QQuickItem*>() : nullptr;
    return content ? content->parentItem() : nullptr;
}

namespace {

// The wallpaper of a loaded page or cell is there to be looked at.
bool loaded(AppTour& tour, const QString& imageName) {
    return tour.waitFor([&] {
        QQuickItem* image = tour.seen(imageName);
        return image && image->property("status").toInt() == 1 /* Image.Ready */ && tour.shows(imageName);
    });
}

bool pushed(AppTour& tour, const QString& button, const QString& screen) {
    return tour.click(button) && tour.waitFor([&] { return tour.shows(screen); });
}

bool back(AppTour& tour) {
    return tour.click(QStringLiteral("backButton")) &&
           tour.waitFor([&] { return tour.shows(QStringLiteral("feedScreen")); });
}

bool showPopup(AppTour& tour, const QString& item, const char* opener, const QString& popup) {
    // Calls the opener method on the item rather than clicking it, so the popup opens whatever
    // input would normally open it.
    return invoke(tour.seen(item), opener) && tour.waitFor([&] { return tour.shows(popup); });
}

bool closePopup(AppTour& tour, const QString& popup) {
    tour.press(Qt::Key_Escape);
    // Done only when the popup's item is no longer found and no stack is moving.
    return tour.waitFor([&] { return !tour.seen(popup) && tour.settled(); });
}

// The onboarding's page turned to, and the pager at rest on it.
bool onboardingPage(AppTour& tour, int page) {
    // Turns the page through the Welcome object's selectedTab, then waits until the pager's list
    // is on that index, has stopped and sits within 1 px of it; page 2 of a 400 px wide list means
    // contentX near 800.
    tour.state("orvanel::Welcome")->setProperty("selectedTab", page);
    return tour.waitFor([&] {
        QQuickItem* pager = tour.seen(QStringLiteral("welcomePager"));
        const auto* list = pager ? pager->property("contentItem").value<QQuickItem*>() : nullptr;
        return list && list->property("currentIndex").toInt() == page && !list->property("moving").toBool() &&
               qAbs(list->property("contentX").toReal() - page * list->width()) < 1;
    });
}

bool finishOnboarding(AppTour& tour) {
    // Only does its job from the last page, so this must follow the stop that turns to page 3.
    if (!invoke(tour.state("orvanel::Welcome"), "next")) // on the last page: done
        return false;
    // The first feed request gets the enqueued 503, so after 2,000 virtual ms the feed shows the
    // unreachable line.
    tour.advance(2'000);
    return tour.waitFor([&] {
        return tour.shows(QStringLiteral("feedScreen")) && tour.shows(QStringLiteral("unreachableLine"));
    });
}

// The loading view tries again after its first delay, and the feed comes.
bool feedLoaded(AppTour& tour) {
    // Virtual time has to move for the loading view's retry delay to pass; the retry gets the
    // fallback feed.
    return tour.advanceUntil([&] { return tour.seen(QStringLiteral("wallpaper")); }) &&
           loaded(tour, QStringLiteral("wallpaper"));
}

bool generating(AppTour& tour) {
    // The first status poll, after the delay the backend suggests: the job waits behind three others.
    return tour.click(QStringLiteral("generateButton")) && tour.advanceUntil([&] {
        QQuickItem* status = tour.seen(QStringLiteral("statusText"));
        return status && status->property("text").toString().contains(QLatin1String("3")) &&
               tour.shows(QStringLiteral("statusText"));
    });
}

bool stillWorking(AppTour& tour) {
    // Jumps the virtual clock far enough for the app's still-working sheet to come up; the sheet
    // also has to reach its resting bottom margin of 24.
    tour.advance(34'360);
    return tour.waitFor([&] {
        QQuickItem* sheet = tour.seen(QStringLiteral("stillWorkingSheet"));
        return sheet &&
               sheet->property("anchors").value<QObject*>()->property("bottomMargin").toReal() == 24 &&
               tour.shows(QStringLiteral("stillWorkingSheet"));
    });
}

bool results(AppTour& tour) {
    // The status answer now reports success with one image, so the next poll after the wait button
    // brings the results.
    const QString image = picture(tour, QStringLiteral("/g/0.png"));
    serveJson(tour.backend.fake, QStringLiteral("/api/create-images-status"),
              QJsonObject{{"jobId", "j1"}, {"status", "succeeded"}, {"images", QJsonArray{image}}});
    if (!tour.click(QStringLiteral("waitButton")))
        return false;
    return tour.advanceUntil([&] { return tour.shows(QStringLiteral("resultCard0")); }) &&
           loaded(tour, QStringLiteral("resultImage"));
}

bool ratingRequest(AppTour& tour) {
    // Emitted directly, so the card shows without the app's own conditions for asking.
    emit ReviewPrompt::instance().showRequested();
    return tour.waitFor([&] { return tour.shows(QStringLiteral("reviewCard")); });
}

} // namespace

QList<TourStop> tourStops() {
    // The first stop needs no step: open() already left the tour on the onboarding's first page.
    return {
        {QStringLiteral("onboarding"), [](AppTour&) { return true; }, {}},
        {QStringLiteral("onboarding, privacy"), [](AppTour& tour) { return onboardingPage(tour, 1); }, {}},
        {QStringLiteral("onboarding, community"), [](AppTour& tour) { return onboardingPage(tour, 2); }, {}},
        {QStringLiteral("onboarding, last page"), [](AppTour& tour) { return onboardingPage(tour, 3); }, {}},
        {QStringLiteral("feed, server unreachable"), finishOnboarding, {}},
        {QStringLiteral("feed"), feedLoaded, {}},
        {QStringLiteral("sort menu"),
         [](AppTour& tour) {
             return showPopup(tour, QStringLiteral("sortTitle"), "toggleMenu", QStringLiteral("sortMenu"));
         },
         QStringLiteral("sortMenu")},
        {QStringLiteral("wallpaper context menu"),
         [](AppTour& tour) {
             return closePopup(tour, QStringLiteral("sortMenu")) &&
                    showPopup(tour, QStringLiteral("wallpaperMenuArea"), "openFromKeyboard",
                              QStringLiteral("wallpaperMenu"));
         },
         QStringLiteral("wallpaperMenu")},
        {QStringLiteral("popular"),
         [](AppTour& tour) {
             return closePopup(tour, QStringLiteral("wallpaperMenu")) &&
                    pushed(tour, QStringLiteral("popularButton"), QStringLiteral("popularScreen")) &&
                    loaded(tour, QStringLiteral("thumbnail"));
         },
         {}},
        {QStringLiteral("popular, full screen"),
         [](AppTour& tour) {
             return tour.click(QStringLiteral("cell0")) && loaded(tour, QStringLiteral("fullScreenImage"));
         },
         QStringLiteral("fullScreen")},
        {QStringLiteral("info"),
         [](AppTour& tour) {
             return tour.click(QStringLiteral("closeButton")) && tour.waitFor([&] {
                 return !tour.seen(QStringLiteral("fullScreen")) && tour.settled();
             }) && back(tour) &&
                    pushed(tour, QStringLiteral("infoButton"), QStringLiteral("infoScroll"));
         },
         {}},
        {QStringLiteral("create, choosing"),
         [](AppTour& tour) {
             return back(tour) && pushed(tour, QStringLiteral("createButton"), QStringLiteral("choices"));
         },
         {}},
        {QStringLiteral("create, generating"), generating, {}},
        {QStringLiteral("create, still working"), stillWorking, QStringLiteral("stillWorkingDialog")},
        {QStringLiteral("create, results"), results, {}},
        {QStringLiteral("rating request"), ratingRequest, QStringLiteral("reviewRequest")},
    };
}

} // namespace orvanel::test
