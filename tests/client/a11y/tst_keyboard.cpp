// Keyboard and screen-reader use of every screen: Tab and Shift+Tab reach every control the screen
// shows (and, under a dialog or menu, only the dialog's), each with an accessible name and role and a
// focus ring; Enter and Space work the focused control; a toast is announced as an alert.
#include "apptour.h"
#include "generation/promptcomposer.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace orvanel::test;

namespace {

bool seenHere(const QQuickItem* item) {
    return item->isVisible() && item->opacity() > 0;
}

// The part of the item the window shows: its scene rect cut by every clipping item above it.
QRectF shownRect(const QQuickItem* item) {
    QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    for (const QQuickItem* up = item->parentItem(); up; up = up->parentItem())
        if (up->clip())
            rect &= up->mapRectToScene(QRectF(0, 0, up->width(), up->height()));
    return rect & QRectF(QPointF(0, 0), item->window()->size());
}

bool isInside(const QQuickItem* item, const QQuickItem* ancestor) {
    for (const QQuickItem* up = item; up; up = up->parentItem())
        if (up == ancestor)
            return true;
    return false;
}

// A control: a button of Qt Quick Controls, or an item that a left tap works.
bool isControl(const QQuickItem* item) {
    if (item->inherits("QQuickAbstractButton"))
        return true;
    for (const QObject* child : item->children())
        if (child->inherits("QQuickTapHandler") && child->property("enabled").toBool() &&
            (child->property("acceptedButtons").value<Qt::MouseButtons>() & Qt::LeftButton))
            return true;
    return false;
}

// Every enabled control the window shows now, depth first.
void collectControls(QQuickItem* item, QList<QQuickItem*>& controls) {
    if (!seenHere(item) || !item->isEnabled())
        return;
    if (isControl(item) && !shownRect(item).isEmpty())
        controls.append(item);
    for (QQuickItem* child : item->childItems())
        collectControls(child, controls);
}

QString describe(const QQuickItem* item) {
    QString name = item->objectName();
    if (QAccessibleInterface* accessible =
            QAccessible::queryAccessibleInterface(const_cast<QQuickItem*>(item)))
        name += QLatin1Char('"') + accessible->text(QAccessible::Name) + QLatin1Char('"');
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(item->metaObject()->className()), name);
}

QString accessibleName(QQuickItem* item) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(item);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

bool hasShownFocusRing(const QQuickItem* item) {
    for (const QQuickItem* child : item->childItems())
        if (QString::fromLatin1(child->metaObject()->className()).startsWith(QLatin1String("FocusRing")) &&
            child->isVisible())
            return true;
    return false;
}

bool anyFocusRingShown(const QQuickItem* item) {
    if (!seenHere(item))
        return false;
    if (QString::fromLatin1(item->metaObject()->className()).startsWith(QLatin1String("FocusRing")))
        return true;
    const QList<QQuickItem*> children = item->childItems();
    return std::any_of(children.begin(), children.end(), anyFocusRingShown);
}

bool insidePopup(const QQuickItem* item) {
    for (const QQuickItem* up = item; up; up = up->parentItem())
        if (up->parent() && up->parent()->inherits("QQuickPopup"))
            return true;
    return false;
}

// The items Tab (or Shift+Tab) gives the focus to, in order, from the one that has it until the focus
// comes round to it again; empty when it never does.
QList<QQuickItem*> focusCycle(AppTour& tour, bool forward) {
    QList<QQuickItem*> cycle{tour.window()->activeFocusItem()};
    for (int presses = 0; presses < 200; ++presses) {
        if (forward)
            tour.press(Qt::Key_Tab);
        else
            tour.press(Qt::Key_Backtab, Qt::ShiftModifier);
        QQuickItem* focused = tour.window()->activeFocusItem();
        if (focused == cycle.first())
            return cycle;
        if (!focused || cycle.contains(focused))
            break;
        cycle.append(focused);
    }
    return {};
}

// Presses Tab until the focused item's accessible name is name; false when it never is.
bool focusByName(AppTour& tour, const QString& name) {
    for (int presses = 0; presses < 100; ++presses) {
        tour.press(Qt::Key_Tab);
        QQuickItem* focused = tour.window()->activeFocusItem();
        if (focused && accessibleName(focused) == name)
            return true;
    }
    return false;
}

// What is wrong with the focus chain of the screen the tour is on; empty when nothing is.
QStringList focusChainProblems(AppTour& tour, const TourStop& stop) {
    QStringList problems;
    const auto problem = [&](const QString& what) { problems << stop.name + QLatin1String(": ") + what; };
    tour.press(Qt::Key_Tab); // from wherever the screen put the focus onto its first stop
    const QList<QQuickItem*> forward = focusCycle(tour, true);
    if (forward.isEmpty()) {
        problem(QStringLiteral("Tab does not come round"));
        return problems;
    }
    // Shift+Tab goes the same way back: A B C from A is A C B.
    QList<QQuickItem*> backward = focusCycle(tour, false);
    if (!backward.isEmpty())
        std::reverse(backward.begin() + 1, backward.end());
    if (backward != forward)
        problem(QStringLiteral("Shift+Tab does not go back the way Tab went (%1 stops, Tab %2)")
                    .arg(backward.size())
                    .arg(forward.size()));

    QQuickItem* modal = stop.modal.isEmpty() ? nullptr : tour.seen(stop.modal);
    if (!stop.modal.isEmpty() && !modal)
        problem(QStringLiteral("no %1 shows").arg(stop.modal));
    for (QQuickItem* item : forward) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(item);
        if (!accessible || accessible->role() == QAccessible::NoRole)
            problem(QStringLiteral("no accessible role: %1").arg(describe(item)));
        if (accessibleName(item).trimmed().isEmpty())
            problem(QStringLiteral("no accessible name: %1").arg(describe(item)));
        if (shownRect(item).isEmpty())
            problem(QStringLiteral("focused but not on screen: %1").arg(describe(item)));
        if (modal && !isInside(item, modal))
            problem(QStringLiteral("reached behind %1: %2").arg(stop.modal, describe(item)));
    }
    // Round once more: the ring shows on each stop as Tab reaches it; menus highlight their item instead.
    for (qsizetype stop = 0; stop < forward.size(); ++stop) {
        tour.press(Qt::Key_Tab);
        QQuickItem* focused = tour.window()->activeFocusItem();
        if (focused && !insidePopup(focused) && !hasShownFocusRing(focused))
            problem(QStringLiteral("no focus ring on %1").arg(describe(focused)));
    }

    QList<QQuickItem*> controls;
    collectControls(modal ? modal : tour.window()->contentItem(), controls);
    for (QQuickItem* control : controls) {
        // A control inside a reached one is its part; a chip of a reached list is reached with the arrows.
        const bool reached = std::any_of(forward.begin(), forward.end(), [&](QQuickItem* item) {
            return isInside(control, item) || isInside(item, control) ||
                   (control->parentItem() && control->parentItem() == item->parentItem() &&
                    control->parentItem()->parentItem() &&
                    control->parentItem()->parentItem()->inherits("QQuickListView"));
        });
        if (!reached)
            problem(QStringLiteral("Tab never reaches %1").arg(describe(control)));
    }
    return problems;
}

// The names of the items that raised an alert, while a test listens.
QStringList alerts;

void recordAlert(QAccessibleEvent* event) {
    if (event->type() == QAccessible::Alert && event->accessibleInterface())
        alerts << event->accessibleInterface()->text(QAccessible::Name);
}

bool menuShows(AppTour& tour, const QString& menu) {
    return tour.waitFor([&] { return tour.shows(menu); });
}

// From the onboarding's first page to the feed, as the tour goes.
bool reachFeed(AppTour& tour) {
    const QList<TourStop> stops = tourStops();
    return std::all_of(stops.begin() + 1, stops.begin() + 6,
                       [&](const TourStop& stop) { return stop.reach(tour); });
}

} // namespace

using namespace orvanel;

class KeyboardTest : public QObject {
    Q_OBJECT

  private slots:
    // Qt's bridge turns on once it has found the accessibility bus.
    void initTestCase() { QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 30'000); }

    void everyScreensControlsAreReachableNamedAndRinged() {
        AppTour tour;
        QVERIFY(tour.open());
        QStringList problems;
        for (const TourStop& stop : tourStops()) {
            QVERIFY2(stop.reach(tour), qPrintable(QLatin1String("could not reach ") + stop.name));
            problems << focusChainProblems(tour, stop);
        }
        for (const QString& problem : problems)
            qWarning().noquote() << problem;
        QVERIFY2(problems.isEmpty(),
                 qPrintable(QStringLiteral("%1 problems, listed above").arg(problems.size())));
    }

    // Each control the keyboard reaches does with Enter or Space what a tap does.
    void enterAndSpaceWorkTheFocusedControl() {
        AppTour tour;
        QVERIFY(tour.open());
        QObject* welcome = tour.state("orvanel::Welcome");
        QVERIFY(focusByName(tour, QStringLiteral("Next")));
        tour.press(Qt::Key_Return);
        QCOMPARE(welcome->property("selectedTab").toInt(), 1);
        tour.press(Qt::Key_Space);
        QCOMPARE(welcome->property("selectedTab").toInt(), 2);
        QVERIFY(reachFeed(tour)); // the feed

        QVERIFY(focusByName(tour, QStringLiteral("Upvote")));
        tour.press(Qt::Key_Space);
        QTRY_COMPARE(tour.backend.fake.requestsTo(QStringLiteral("/api/upvote")).size(), 1);

        // The sort menu: Enter opens it on the current order, Down and Enter pick the next one.
        QObject* viewer = tour.state("orvanel::FeedScreen")->property("viewer").value<QObject*>();
        QVERIFY(focusByName(tour, QStringLiteral("Sort: Latest")));
        tour.press(Qt::Key_Return);
        QVERIFY(menuShows(tour, QStringLiteral("sortMenu")));
        tour.press(Qt::Key_Down);
        tour.press(Qt::Key_Return);
        QTRY_COMPARE(viewer->property("sortMode").toInt(), 1);
        QVERIFY(tour.waitFor([&] { return !tour.seen(QStringLiteral("sortMenu")); }));

        // Create: the style column is one stop on its chosen chip; Down and Space choose the next style.
        // Popular: Enter on a cell opens it full screen with the focus on its close button; Escape closes
        // it and gives the focus back to the cell, and Escape again goes back to the feed.
        QVERIFY(tour.click(QStringLiteral("popularButton")));
        QVERIFY(tour.waitFor([&] { return tour.shows(QStringLiteral("thumbnail")); }));
        QObject* popular = tour.state("orvanel::Popular");
        QVERIFY(focusByName(tour, QStringLiteral("Popular wallpaper 2")));
        QQuickItem* cell = tour.window()->activeFocusItem();
        tour.press(Qt::Key_Return);
        QTRY_COMPARE(popular->property("selectedImage").toMap().value(QStringLiteral("url")).toString(),
                     tour.backend.address(QStringLiteral("/p/1.png")));
        QTRY_COMPARE(accessibleName(tour.window()->activeFocusItem()), QStringLiteral("Close"));
        tour.press(Qt::Key_Escape);
        QTRY_VERIFY(!popular->property("selectedImage").isValid());
        QTRY_COMPARE(tour.window()->activeFocusItem(), cell);
        tour.press(Qt::Key_Escape);
        QVERIFY(tour.waitFor([&] { return tour.shows(QStringLiteral("feedScreen")); }));

        // A click ends the keyboard's turn: no ring shows until Tab moves the focus again.
        tour.press(Qt::Key_Tab);
        QVERIFY(anyFocusRingShown(tour.window()->contentItem()));
        QVERIFY(tour.click(QStringLiteral("createButton")));
        QVERIFY(tour.waitFor([&] { return tour.shows(QStringLiteral("choices")); }));
        QVERIFY(!anyFocusRingShown(tour.window()->contentItem()));
        QObject* composer = tour.state("orvanel::CreateImagesView")->property("composer").value<QObject*>();
        QVERIFY(focusByName(tour, styleChoices().at(0)));
        QVERIFY(hasShownFocusRing(tour.window()->activeFocusItem()));
        tour.press(Qt::Key_Down);
        tour.press(Qt::Key_Space);
        QCOMPARE(composer->property("selectedStyle").toString(), styleChoices().at(1));
        QVERIFY(focusByName(tour, QStringLiteral("Generate")));
        tour.press(Qt::Key_Enter);
        QTRY_VERIFY(tour.state("orvanel::CreateImagesView")->property("isGenerating").toBool());
        QTRY_COMPARE(tour.backend.fake.requestsTo(QStringLiteral("/api/create-images")).size(), 1);
    }

    // The wallpaper in view from the keyboard: paging keeps the focus on it, the Menu key opens its
    // context menu, and the toast the menu's action leaves is read out as an alert.
    void theMenuKeyOpensTheContextMenuAndItsToastIsAnnounced() {
        AppTour tour;
        QVERIFY(tour.open());
        QVERIFY(reachFeed(tour)); // the feed
        alerts.clear();
        const QAccessible::UpdateHandler platform = QAccessible::installUpdateHandler(recordAlert);

        // Paging takes the focus along to the page in view.
        QVERIFY(focusByName(tour, QStringLiteral("Community wallpaper 1 of 3")));
        tour.press(Qt::Key_Down);
        QTRY_COMPARE(accessibleName(tour.window()->activeFocusItem()),
                     QStringLiteral("Community wallpaper 2 of 3"));
        tour.press(Qt::Key_Up);
        QTRY_COMPARE(accessibleName(tour.window()->activeFocusItem()),
                     QStringLiteral("Community wallpaper 1 of 3"));
        QVERIFY(tour.waitFor([&] { return tour.shows(QStringLiteral("wallpaper")); }));
        tour.press(Qt::Key_Menu);
        QVERIFY(menuShows(tour, QStringLiteral("wallpaperMenu")));
        tour.press(Qt::Key_Down); // from the first choice to the third, "Copy Image Address"
        tour.press(Qt::Key_Down);
        tour.press(Qt::Key_Return);
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), tour.backend.address(QStringLiteral("/w/0.png")));
        QTRY_COMPARE(alerts, QStringList{QStringLiteral("Image address copied")});

        // Shift+F10 does the same.
        tour.press(Qt::Key_Escape);
        QVERIFY(tour.waitFor([&] {
            return tour.window()->activeFocusItem() &&
                   accessibleName(tour.window()->activeFocusItem()).startsWith(QLatin1String("Community"));
        }));
        tour.press(Qt::Key_F10, Qt::ShiftModifier);
        QVERIFY(menuShows(tour, QStringLiteral("wallpaperMenu")));
        QAccessible::installUpdateHandler(platform);
    }
};

QTEST_MAIN(KeyboardTest)
#include "tst_keyboard.moc"
