// `orvanel-screenshots DIR`: walks the real app through each screen and state and saves one PNG of
// each into DIR. Run it under Xvfb (scripts/screenshots does).
#include "appdriver.h"
#include "backend/backend.h"
#include "support/fakebackend.h"

#include <QDir>
#include <QGuiApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdio>

using namespace orvanel;
using namespace orvanel::test;

namespace {

// Keeps the walk going past a failed shot or check: each problem is printed and remembered, and
// main turns failed() into the exit code once the walk is over.
class Tour {
  public:
    Tour(AppSession& app, QString folder) : app_(app), folder_(std::move(folder)) {}

    // Writes name.png into the output folder; on success it prints the path to stdout, so the
    // run's output lists every picture that was saved.
    void shoot(const char* name) {
        const QString path = QDir(folder_).filePath(QString::fromLatin1(name) + ".png");
        if (!app_.screenshot(path)) {
            std::fprintf(stderr, "could not save %s\n", qPrintable(path));
            failed_ = true;
            return;
        }
        std::printf("%s\n", qPrintable(path));
    }
    // Unlike a test assertion this never stops the walk, so one missing screen still leaves the
    // later pictures to be taken.
    void require(bool condition, const char* what) {
        if (!condition) {
            std::fprintf(stderr, "screenshots: %s\n", what);
            failed_ = true;
        }
    }
    bool failed() const { return failed_; }

  private:
    AppSession& app_;
    QString folder_;
    bool failed_ = false;
};

// The launch, the onboarding, the feed with its panel, menu and toasts, the info screen, a whole
// generation and the popular gallery, on the real server.
void firstStart(Tour& tour, AppSession& app) {
    // Virtual time is still at zero here, so the launch screen stays up while its real-time
    // animations play to their end.
    app.settle(2300);
    tour.shoot("launch");
    // The launch screen is still up at 4900 virtual ms and gone after 5100 in tst_appflow, so five
    // seconds pass it; the settle then lets the cross-fade play in real time.
    app.runFor(5000);
    app.settle(1800);
    // Each onboarding page is shot before its "next" tap, and the fourth tap leaves the
    // onboarding. A tap's result is not checked here, so a tap that misses shows up only in later
    // checks or pictures.
    for (const char* page : {"onboarding-1", "onboarding-2", "onboarding-3", "onboarding-4"}) {
        tour.shoot(page);
        app.tap("nextButton");
        app.settle(600);
    }
    tour.require(app.runUntil([&] { return app.isShown("wallpaper"); }, 30'000), "the feed did not fill");
    app.settle(3500); // the first page's bounce
    tour.shoot("feed");
    app.tap("upvoteButton");
    app.settle(700);
    tour.shoot("feed-upvoted");
    // runFor moves the app's clocks on with no shot in between, and the settle after it lets
    // whatever those clocks started play in real time before the next tap.
    app.runFor(3000);
    app.settle(600);
    app.tap("feedTitle");
    app.settle(600);
    tour.shoot("feed-sort-menu");
    app.tap("sortOldest");
    app.settle(900);
    app.tap("saveButton");
    tour.require(app.runUntil([&] { return app.isShown("savedToast"); }, 10'000), "no saved toast");
    app.settle(700);
    tour.shoot("feed-saved");
    app.runFor(3000);
    app.settle(600);
    // A right click on the wallpaper in view opens its context menu.
    app.tap("wallpaperMenuArea", Qt::RightButton);
    tour.require(app.runUntil([&] { return app.isShown("setAsDesktopWallpaper"); }, 5'000),
                 "no context menu");
    app.settle(600);
    tour.shoot("context-menu");
    // The copy gets no picture of its own; the check only makes sure its toast appeared before
    // time moves on.
    app.tap("copyImageAddress");
    tour.require(app.runUntil([&] { return app.isShown("wallpaperActionsToast"); }, 5'000),
                 "no copied toast");
    app.runFor(3000);
    app.settle(600);

    app.tap("infoButton");
    app.settle(900);
    tour.shoot("info");
    app.tap("backButton");
    app.settle(600);
    app.tap("createButton");
    app.settle(1800);
    tour.shoot("create-choosing");
    app.tap("generateButton");
    app.settle(2200);
    tour.shoot("create-generating");
    // With no limit given, runUntil allows up to 120 virtual seconds for the generation to finish.
    tour.require(app.runUntil([&] { return app.isShown("resultCard0"); }), "no results arrived");
    app.settle(2000);
    tour.shoot("create-results");
    app.tap("uploadButton");
    app.settle(500);
    tour.shoot("create-uploaded");
    app.runFor(3000);
    app.tap("backButton");
    app.settle(900);

    app.tap("popularButton");
    // cell2 is the third cell; main started the server with a seedFeed of 6.
    tour.require(app.runUntil([&] { return app.isShown("cell2"); }, 30'000), "the popular grid did not fill");
    app.settle(2500); // thumbnails arrive over HTTP
    tour.shoot("popular");
    app.tap("cell0");
    app.settle(1500);
    tour.shoot("popular-full-screen");
}

// A backend that never answers: the feed's loading view, and the "Still working" dialog 34.4 s into
// the wait.
void stillWorking(Tour& tour, AppSession& app) {
    app.runFor(5000);
    app.settle(1800);
    tour.shoot("feed-loading");
    app.tap("createButton");
    app.settle(900);
    app.tap("generateButton");
    // Six virtual seconds into the generation, well before the dialog is due, for the status text
    // picture.
    app.runFor(6000);
    app.settle(500);
    tour.shoot("create-status-text");
    // With 6 s already run, waiting up to 40 more virtual seconds covers the dialog's 34.4 s mark.
    tour.require(app.runUntil([&] { return app.isShown("stillWorkingDialog"); }, 40'000), "no dialog");
    app.settle(600);
    tour.shoot("create-still-working");
}

} // namespace

int main(int argc, char* argv[]) {
    QGuiApplication application(argc, argv);
    // Wrong usage exits with 2; every other failure exits with 1.
    if (application.arguments().size() != 2) {
        std::fprintf(stderr, "usage: orvanel-screenshots OUTPUT_DIR\n");
        return 2;
    }
    const QString folder = application.arguments().at(1);
    QDir().mkpath(folder);
    // Settings and the photos folder point at temporary folders that both sessions share, so
    // neither the app's settings nor its saved pictures reach the user's own folders.
    QTemporaryDir settings, photos;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    qputenv("ORVANEL_PHOTOS_DIR", photos.path().toUtf8());

    ServerProcess server;
    if (!server.start(QStringLiteral(ORVANEL_SERVER_EXECUTABLE), 6))
        return 1;
    bool failed = false;
    {
        // The override is set before the AppSession is built, so the app loaded there talks to
        // this server.
        backend::overrideBaseUrl(server.baseUrl());
        AppSession app;
        if (!app.load())
            return 1;
        Tour tour(app, folder);
        firstStart(tour, app);
        failed |= tour.failed();
    }
    {
        // Both routes answer with held responses that never complete, so the feed keeps loading
        // and a generation waits long enough for the dialog.
        FakeBackend silent;
        for (const char* path : {"/api/create-images", "/api/images"})
            silent.setFallback(QString::fromLatin1(path),
                               [](const RecordedRequest&) { return ScriptedResponse::held(); });
        backend::overrideBaseUrl(silent.baseUrl());
        AppSession app;
        if (!app.load())
            return 1;
        Tour tour(app, folder);
        stillWorking(tour, app);
        failed |= tour.failed();
    }
    return failed ? 1 : 0;
}
