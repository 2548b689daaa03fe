// The real app window on the fake backend, in virtual time, taken through every screen: the keyboard
// test and the translation test walk the same tour and look at each stop in their own way.
#pragma once

#include "support/backendonvirtualtime.h"

#include <QList>
#include <QQmlApplicationEngine>
#include <QTemporaryDir>
#include <functional>
#include <memory>

class QQuickItem;
class QQuickWindow;

namespace orvanel::test {

class AppTour {
  public:
    // Serves a feed of three wallpapers (after one failed load), a popular page of four, and a generation
    // job that stays queued.
    AppTour();
    ~AppTour();
    AppTour(const AppTour&) = delete;
    AppTour& operator=(const AppTour&) = delete;

    // Loads the window as `orvanel` does, on a first start (the onboarding), past the launch screen.
    bool open();
    QQuickWindow* window() const;
    // The first item with this objectName that can be seen (it and every item above it visible and
    // not transparent), searched through the visual tree, popups included; null when there is none.
    QQuickItem* seen(const QString& objectName) const;
    // The first QObject of this class under the window (the screens' C++ state), or null.
    QObject* state(const char* className) const;
    // The instance of a QML singleton type of the app's modules, e.g. ("Orvanel.Device", "WallpaperActions").
    QObject* singleton(const char* uri, const char* typeName) const;
    // Runs the event loop until condition holds; false after realMs.
    bool waitFor(const std::function<bool()>& condition, int realMs = 15'000);
    void advance(int virtualMs);
    // Moves virtual time on by half a second at a time, letting the answers and the drawing of each
    // moment in, until condition holds; false after 20 virtual seconds.
    bool advanceUntil(const std::function<bool()>& condition);
    // A key press and release sent to the window, as the keyboard sends it.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Clicks the item's centre once it is seen, enabled and no StackView is moving; false otherwise.
    bool click(const QString& objectName);
    // Whether no StackView is moving between screens.
    bool settled() const;
    // Whether the item is seen in full: it and every item above it opaque and at scale 1 (no fade or
    // entrance still moves it), and no StackView moves.
    bool shows(const QString& objectName) const;

    BackendOnVirtualTime backend;

  private:
    QTemporaryDir settings_;
    QTemporaryDir photos_;
    std::unique_ptr<QQmlApplicationEngine> engine_;
};

// One screen of the tour. `reach` takes the app there from the stop before; `modal` names the item
// that holds the only controls the keyboard may reach there (empty: the whole window).
struct TourStop {
    QString name;
    std::function<bool(AppTour&)> reach;
    QString modal;
};

// Every screen in the order the tour takes them: the four onboarding pages, the feed (unreachable,
// then loaded), sort menu, context menu, popular, full screen, info, create (choosing, generating,
// "Still working", results), the rating request.
QList<TourStop> tourStops();

// The item that holds a popup's content (its background and items), for a popup found by objectName.
QQuickItem* popupItem(QObject* popup);

} // namespace orvanel::test
