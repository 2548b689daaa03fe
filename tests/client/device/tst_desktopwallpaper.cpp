// Setting the desktop's background: which desktop runs, the tool each one is set with (stand-ins on
// PATH record their arguments), what is said when nothing fits, and the fetch at the screen's size
// into the data folder against the fake backend.
#include "device/desktopbackground.h"
#include "device/desktopwallpaper.h"
#include "standins.h"
#include "support/backendonvirtualtime.h"
#include "support/encodedimage.h"
#include "tests.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTest>
#include <QtConcurrent/QtConcurrentRun>

using namespace orvanel;
using namespace orvanel::test;

namespace {

using Variables = QList<std::pair<QString, QString>>;

// A picture path with spaces: every tool must get it as one argument, untouched.
const QString kPicture = QStringLiteral("/home/ann/My Pictures/walls/a b.jpg");
// The file URI form of kPicture, with each space escaped as %20; the GNOME and Cinnamon cases
// expect gsettings to receive this URI, while the other tools get the plain path.
const QString kPictureUri = QStringLiteral("file:///home/ann/My%20Pictures/walls/a%20b.jpg");
// In a table of stand-ins: the tool keeps running (StandInTools::addLasting).
const QString kLasting = QStringLiteral("(lasting)");

// Waits for a blocking job on a pool thread while this thread's event loop serves the fake backend.
template <typename T> T finished(QFuture<T> future) {
    // Polling with processEvents rather than blocking in future.result() keeps this thread's event
    // loop running, so the fake backend can answer requests the pool thread makes; the 20 ms bound
    // makes the loop check the future again even when no event arrives.
    while (!future.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return future.result();
}

// Gives QtConcurrent::run a plain function with exactly these three parameters; run copies the
// arguments over to the pool thread.
DesktopWallpaperOutcome setAt(const QString& fileOrUrl, QSize size, const QProcessEnvironment& environment) {
    return setDesktopWallpaper(fileOrUrl, size, environment);
}

// Points the data folder at a temporary one for the scope of a test.
struct DataFolder {
    // QTemporaryDir removes the folder and everything in it when the DataFolder is destroyed, so
    // pictures kept by one test do not reach the next.
    QTemporaryDir dir;
    // A DataFolder must be built before the code under test asks for its data location, so kept
    // wallpapers land inside dir.
    DataFolder() { qputenv("XDG_DATA_HOME", dir.path().toLocal8Bit()); }
    // The variable is left unset afterwards, not restored to any value it had when the test run
    // began.
    ~DataFolder() { qunsetenv("XDG_DATA_HOME"); }
    // The folder the wallpaper code is expected to keep pictures in: a "wallpapers" folder in the
    // app data location, which under the temporary XDG_DATA_HOME lies inside dir.
    QString kept() const {
        return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath("wallpapers");
    }
};

} // namespace

// Each description is the desktop name followed by the session type in parentheses, or the session
// type alone when no name is found. The session type is taken from XDG_SESSION_TYPE,
// WAYLAND_DISPLAY or DISPLAY, and is "no graphical session" when none of them is set.
void DesktopWallpaperTest::detectsTheDesktopFromTheSession() {
    struct Case {
        Variables variables;
        DesktopKind kind;
        QString description;
        bool swaybgInstalled = false;
    };
    // The two niri cases share the same variables and differ only in swaybg, so detection depends
    // on the installed tools. The same holds where only WAYLAND_DISPLAY is set. With DISPLAY
    // alone, swaybg does not change the plainX result. With no variables set, swaybg alone still
    // gives unknown.
    const Case cases[] = {
        {{{"XDG_CURRENT_DESKTOP", "ubuntu:GNOME"}, {"XDG_SESSION_TYPE", "wayland"}},
         DesktopKind::gnome,
         "ubuntu:GNOME (wayland)"},
        {{{"XDG_CURRENT_DESKTOP", "Budgie:GNOME"}},
         DesktopKind::gnome,
         "Budgie:GNOME (no graphical session)"},
        {{{"XDG_CURRENT_DESKTOP", "Unity"}, {"DISPLAY", ":0"}}, DesktopKind::gnome, "Unity (x11)"},
        {{{"XDG_CURRENT_DESKTOP", "KDE"}, {"WAYLAND_DISPLAY", "wayland-0"}},
         DesktopKind::kde,
         "KDE (wayland)"},
        {{{"DESKTOP_SESSION", "plasma"}}, DesktopKind::kde, "plasma (no graphical session)"},
        {{{"XDG_CURRENT_DESKTOP", "XFCE"}}, DesktopKind::xfce, "XFCE (no graphical session)"},
        {{{"XDG_CURRENT_DESKTOP", "X-Cinnamon"}}, DesktopKind::cinnamon, "X-Cinnamon (no graphical session)"},
        {{{"XDG_CURRENT_DESKTOP", "MATE"}}, DesktopKind::mate, "MATE (no graphical session)"},
        {{{"XDG_CURRENT_DESKTOP", "LXQt"}}, DesktopKind::lxqt, "LXQt (no graphical session)"},
        {{{"XDG_CURRENT_DESKTOP", "sway"}}, DesktopKind::sway, "sway (no graphical session)"},
        {{{"SWAYSOCK", "/run/user/1000/sway-ipc.sock"}, {"WAYLAND_DISPLAY", "wayland-1"}},
         DesktopKind::sway,
         "sway (wayland)"},
        {{{"XDG_CURRENT_DESKTOP", "i3"}, {"XDG_SESSION_TYPE", "x11"}, {"DISPLAY", ":0"}},
         DesktopKind::plainX,
         "i3 (x11)"},
        {{{"DISPLAY", ":1"}}, DesktopKind::plainX, "x11"},
        {{{"XDG_CURRENT_DESKTOP", "Hyprland"}, {"XDG_SESSION_TYPE", "wayland"}},
         DesktopKind::wlroots,
         "Hyprland (wayland)"},
        {{{"XDG_CURRENT_DESKTOP", "river"}}, DesktopKind::wlroots, "river (no graphical session)"},
        {{{"XDG_CURRENT_DESKTOP", "Wayfire"}, {"WAYLAND_DISPLAY", "wayland-1"}},
         DesktopKind::wlroots,
         "Wayfire (wayland)"},
        {{{"XDG_CURRENT_DESKTOP", "labwc:wlroots"}},
         DesktopKind::wlroots,
         "labwc:wlroots (no graphical session)"},
        // A Wayland compositor of another name: swaybg when it is installed, else nothing fits.
        {{{"XDG_CURRENT_DESKTOP", "niri"}, {"XDG_SESSION_TYPE", "wayland"}},
         DesktopKind::wlroots,
         "niri (wayland)",
         true},
        {{{"XDG_CURRENT_DESKTOP", "niri"}, {"XDG_SESSION_TYPE", "wayland"}},
         DesktopKind::unknown,
         "niri (wayland)"},
        {{{"WAYLAND_DISPLAY", "wayland-0"}}, DesktopKind::wlroots, "wayland", true},
        {{{"DISPLAY", ":0"}}, DesktopKind::plainX, "x11", true},
        {{}, DesktopKind::unknown, "no graphical session", true},
    };
    // A fresh StandInTools for each case, so a swaybg added for one case is not on PATH for the
    // next.
    for (const Case& c : cases) {
        StandInTools tools;
        if (c.swaybgInstalled)
            tools.add("swaybg");
        const DesktopSession session = detectDesktop(tools.environment(c.variables));
        QCOMPARE(session.kind, c.kind);
        QCOMPARE(session.description, c.description);
    }
}

void DesktopWallpaperTest::setsWithEachDesktopsOwnTool() {
    const QString monitors = "/backdrop/screen0/monitorHDMI-1/workspace0/last-image\n"
                             "/backdrop/screen0/monitorHDMI-1/workspace0/image-style\n"
                             "/backdrop/screen0/monitoreDP-1/workspace1/last-image\n";
    struct Case {
        const char* name;
        Variables variables;
        QList<std::pair<QString, QString>> tools; // name, script body
        QStringList calls;
    };
    const Case cases[] = {
        {"GNOME, whose dark key is missing before GNOME 42",
         {{"XDG_CURRENT_DESKTOP", "ubuntu:GNOME"}},
         {{"gsettings", "case \"$*\" in *picture-uri-dark*) echo 'No such key' >&2; exit 1;; esac"}},
         {"gsettings [set] [org.gnome.desktop.background] [picture-uri] [" + kPictureUri + "]",
          "gsettings [set] [org.gnome.desktop.background] [picture-uri-dark] [" + kPictureUri + "]",
          "gsettings [set] [org.gnome.desktop.background] [picture-options] [zoom]"}},
        {"KDE Plasma",
         {{"XDG_CURRENT_DESKTOP", "KDE"}},
         {{"plasma-apply-wallpaperimage", ""}},
         {"plasma-apply-wallpaperimage [" + kPicture + "]"}},
        {"Xfce, every monitor and workspace",
         {{"XDG_CURRENT_DESKTOP", "XFCE"}},
         {{"xfconf-query", "case \"$*\" in *--list*) printf '" + monitors + "';; esac"}},
         {"xfconf-query [--channel] [xfce4-desktop] [--list]",
          "xfconf-query [--channel] [xfce4-desktop] [--property] [/backdrop/screen0/monitorHDMI-1/workspace0/"
          "last-image] [--set] [" +
              kPicture + "]",
          "xfconf-query [--channel] [xfce4-desktop] [--property] [/backdrop/screen0/monitoreDP-1/workspace1/"
          "last-image] [--set] [" +
              kPicture + "]"}},
        {"Xfce never configured",
         {{"XDG_CURRENT_DESKTOP", "XFCE"}},
         {{"xfconf-query", ""}},
         {"xfconf-query [--channel] [xfce4-desktop] [--list]",
          "xfconf-query [--channel] [xfce4-desktop] [--property] "
          "[/backdrop/screen0/monitor0/workspace0/last-image]"
          " [--create] [--type] [string] [--set] [" +
              kPicture + "]"}},
        {"Cinnamon",
         {{"XDG_CURRENT_DESKTOP", "X-Cinnamon"}},
         {{"gsettings", ""}},
         {"gsettings [set] [org.cinnamon.desktop.background] [picture-uri] [" + kPictureUri + "]",
          "gsettings [set] [org.cinnamon.desktop.background] [picture-options] [zoom]"}},
        {"MATE",
         {{"XDG_CURRENT_DESKTOP", "MATE"}},
         {{"gsettings", ""}},
         {"gsettings [set] [org.mate.background] [picture-filename] [" + kPicture + "]",
          "gsettings [set] [org.mate.background] [picture-options] [zoom]"}},
        {"LXQt",
         {{"XDG_CURRENT_DESKTOP", "LXQt"}},
         {{"pcmanfm-qt", ""}},
         {"pcmanfm-qt [--set-wallpaper] [" + kPicture + "] [--wallpaper-mode=zoom]"}},
        {"sway, the path quoted for its command syntax",
         {{"SWAYSOCK", "/run/sway.sock"}},
         {{"swaymsg", ""}},
         {"swaymsg [output] [*] [bg] [\"" + kPicture + "\"] [fill]"}},
        {"Hyprland, drawn by a swaybg started to run on",
         {{"XDG_CURRENT_DESKTOP", "Hyprland"}, {"XDG_SESSION_TYPE", "wayland"}},
         {{"swaybg", kLasting}, {"swaymsg", ""}},
         {"swaybg [-o] [*] [-i] [" + kPicture + "] [-m] [fill]"}},
        {"a Wayland compositor of another name with swaybg",
         {{"XDG_CURRENT_DESKTOP", "niri"}, {"WAYLAND_DISPLAY", "wayland-1"}},
         {{"swaybg", kLasting}, {"feh", ""}},
         {"swaybg [-o] [*] [-i] [" + kPicture + "] [-m] [fill]"}},
        {"an X window manager with feh",
         {{"XDG_CURRENT_DESKTOP", "i3"}, {"DISPLAY", ":0"}},
         {{"feh", ""}, {"xwallpaper", ""}},
         {"feh [--bg-fill] [" + kPicture + "]"}},
        {"an X window manager with xwallpaper only",
         {{"DISPLAY", ":0"}},
         {{"xwallpaper", ""}},
         {"xwallpaper [--zoom] [" + kPicture + "]"}},
    };
    for (const Case& c : cases) {
        StandInTools tools;
        for (const auto& [name, body] : c.tools)
            body == kLasting ? tools.addLasting(name) : tools.add(name, body);
        const BackgroundChange change = setDesktopBackground(kPicture, tools.environment(c.variables));
        // The failure message carries the case name together with the error setDesktopBackground
        // reported.
        QVERIFY2(change.applied, qPrintable(QString(c.name) + ": " + change.error));
        // Retried until it matches, because a lasting tool is started but not waited for, so its
        // call may be logged only after setDesktopBackground has returned.
        QTRY_COMPARE(tools.calls(), c.calls); // a tool started to run on logs in its own time
    }
}

// Two pictures in a row: the swaybg started for the first must end when the second replaces it,
// while a swaybg started outside this program keeps running.
void DesktopWallpaperTest::swaybgStartedBeforeIsReplaced() {
    StandInTools tools;
    tools.addLasting("swaybg");
    const auto environment = tools.environment({{"XDG_CURRENT_DESKTOP", "labwc:wlroots"}});
    // One the compositor's own start-up ran: not this program's to end.
    QProcess foreign;
    foreign.start(QDir(tools.path()).filePath("swaybg"), {"-i", "/usr/share/backgrounds/default.png"});
    QVERIFY(foreign.waitForStarted());
    // Waiting until the foreign swaybg is recorded fixes the order of the later entries: index 1
    // for the first picture and index 2 for the second.
    QTRY_COMPARE(tools.started().size(), 1);

    for (const QString& picture : {QStringLiteral("/p/first.jpg"), QStringLiteral("/p/second.jpg")}) {
        const BackgroundChange change = setDesktopBackground(picture, environment);
        QVERIFY2(change.applied, qPrintable(change.error));
        // After the first picture two swaybg processes have started; after the second, three.
        QTRY_COMPARE(tools.started().size(), picture.contains("first") ? 2 : 3);
    }
    const QList<qint64> started = tools.started();
    // Retried because the replaced swaybg may take a moment to end after the new one has started.
    QTRY_VERIFY2(!StandInTools::running(started[1]), "the swaybg started for the first picture runs on");
    QVERIFY(StandInTools::running(started[2]));
    QVERIFY(StandInTools::running(started[0]));
    QCOMPARE(foreign.state(), QProcess::Running);
    // Killing and reaping the foreign process keeps it from outliving the test.
    foreign.kill();
    foreign.waitForFinished();
    // The foreign call keeps its own arguments, with no -o or -m, which tells it apart from the
    // two calls this program made.
    QCOMPARE(tools.calls(), (QStringList{"swaybg [-i] [/usr/share/backgrounds/default.png]",
                                         "swaybg [-o] [*] [-i] [/p/first.jpg] [-m] [fill]",
                                         "swaybg [-o] [*] [-i] [/p/second.jpg] [-m] [fill]"}));
}

// Each error must contain the reason, contain the description of the desktop found, and end with
// the picture's path.
void DesktopWallpaperTest::saysWhyWhenNothingFits() {
    struct Case {
        const char* name;
        Variables variables;
        QList<std::pair<QString, QString>> tools;
        QString said; // besides the desktop found and the picture's path
        QString desktop;
    };
    // A tool that fails has its standard error quoted in parentheses. When it writes nothing, its
    // exit status is given instead, as in the gsettings exit 4 case. The GNOME descriptions are
    // only checked to contain "GNOME".
    const Case cases[] = {
        {"an unknown compositor",
         {{"XDG_CURRENT_DESKTOP", "niri"}, {"XDG_SESSION_TYPE", "wayland"}},
         {{"feh", ""}, {"gsettings", ""}},
         "no known way",
         "niri (wayland)"},
        {"Hyprland without swaybg",
         {{"XDG_CURRENT_DESKTOP", "Hyprland"}, {"XDG_SESSION_TYPE", "wayland"}},
         {{"swaymsg", ""}},
         "swaybg is not installed",
         "Hyprland (wayland)"},
        {"no graphical session", {}, {{"gsettings", ""}}, "no known way", "no graphical session"},
        {"GNOME without gsettings",
         {{"XDG_CURRENT_DESKTOP", "GNOME"}},
         {{"feh", ""}},
         "gsettings is not installed",
         "GNOME"},
        {"X without feh or xwallpaper",
         {{"DISPLAY", ":0"}},
         {{"gsettings", ""}},
         "neither feh nor xwallpaper is installed",
         "x11"},
        {"a tool that fails",
         {{"XDG_CURRENT_DESKTOP", "KDE"}},
         {{"plasma-apply-wallpaperimage", "echo 'No Plasma shell is running' >&2; exit 1"}},
         "plasma-apply-wallpaperimage failed (No Plasma shell is running)",
         "KDE"},
        {"gsettings refusing the picture itself",
         {{"XDG_CURRENT_DESKTOP", "GNOME"}},
         {{"gsettings", "exit 4"}},
         "gsettings failed (exit status 4)",
         "GNOME"},
    };
    for (const Case& c : cases) {
        StandInTools tools;
        for (const auto& [name, body] : c.tools)
            tools.add(name, body);
        const BackgroundChange change = setDesktopBackground(kPicture, tools.environment(c.variables));
        QVERIFY2(!change.applied, c.name);
        QVERIFY2(change.error.contains(c.said), qPrintable(change.error));
        QVERIFY2(change.error.contains(c.desktop), qPrintable(change.error));
        // The picture's path must come last in the message, with nothing after it.
        QVERIFY2(change.error.endsWith(kPicture), qPrintable(change.error));
    }
}

// sizedImageAddress turns an original address, /images/<id>.<ext>, into /images/<id>/<W>x<H>.jpg.
// The host, port and any path before /images are kept, the query is dropped and the extension
// becomes .jpg. Example: 5120x5120 gives 4320x4320, a scale of 4320/5120 with the square shape
// kept.
void DesktopWallpaperTest::asksTheServerForItsSizedAddress() {
    const QString id = "0123456789abcdef0123456789abcdef";
    struct Case {
        QString address;
        QSize size;
        QString sized;
    };
    const Case cases[] = {
        {"http://h:8080/images/" + id + ".jpg",
         {2560, 1440},
         "http://h:8080/images/" + id + "/2560x1440.jpg"},
        {"https://h/base/images/" + id + ".png?_ts=5",
         {1080, 1920},
         "https://h/base/images/" + id + "/1080x1920.jpg"},
        // Beyond 8K the size shrinks, keeping its shape.
        {"http://h/images/" + id + ".jpg", {15360, 8640}, "http://h/images/" + id + "/7680x4320.jpg"},
        {"http://h/images/" + id + ".jpg", {5120, 5120}, "http://h/images/" + id + "/4320x4320.jpg"},
        // Shapes the server refuses, and addresses that are not its originals, stay as they are.
        {"http://h/images/" + id + ".jpg", {7680, 1000}, "http://h/images/" + id + ".jpg"},
        {"http://h/images/" + id + "/100x100.jpg", {1920, 1080}, "http://h/images/" + id + "/100x100.jpg"},
        {"http://h/pictures/" + id + ".jpg", {1920, 1080}, "http://h/pictures/" + id + ".jpg"},
    };
    // Compared as text, so a dropped query or a changed port would show up as a mismatch.
    for (const Case& c : cases)
        QCOMPARE(sizedImageAddress(QUrl(c.address), c.size).toString(), c.sized);
}

// The backend is scripted only for the 2560x1440 address, so the fetch succeeds only if the code
// drops the ?_ts=9 query and asks for the screen's size.
void DesktopWallpaperTest::fetchesAtTheScreenSizeKeepsAndSets() {
    BackendOnVirtualTime backend;
    DataFolder data;
    const QString id = "00112233445566778899aabbccddeeff";
    const QByteArray picture = encodedImage("JPEG", QColor(10, 120, 200), 24);
    backend.fake.setFallback("/images/" + id + "/2560x1440.jpg", [&](const RecordedRequest&) {
        return ScriptedResponse{200, picture, {}, false};
    });
    StandInTools tools;
    tools.add("plasma-apply-wallpaperimage");
    const auto environment = tools.environment({{"XDG_CURRENT_DESKTOP", "KDE"}});

    // Runs on a pool thread while finished keeps this thread's event loop serving the backend.
    const DesktopWallpaperOutcome outcome = finished(QtConcurrent::run(
        setAt, backend.address("/images/" + id + ".jpg?_ts=9"), QSize(2560, 1440), environment));
    QCOMPARE(outcome.outcome, DesktopWallpaperOutcome::Outcome::set);
    // The fetched picture is kept in the data folder's wallpapers folder, not in some temporary
    // place.
    QCOMPARE(QFileInfo(outcome.file).absolutePath(), data.kept());
    QFile kept(outcome.file);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    // The kept file holds the fetched bytes unchanged.
    QCOMPARE(kept.readAll(), picture);
    // The desktop tool is given the kept file's path, not the web address.
    QCOMPARE(tools.calls(), QStringList{"plasma-apply-wallpaperimage [" + outcome.file + "]"});

    // The same picture again is the same file; a local file is kept as it is.
    QTemporaryDir elsewhere;
    // A local picture in a folder of its own, outside the data folder.
    const QString local = elsewhere.filePath("mine.png");
    QFile file(local);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(encodedImage("PNG", Qt::red));
    file.close();
    const DesktopWallpaperOutcome fromFile =
        finished(QtConcurrent::run(setAt, local, QSize(2560, 1440), environment));
    QCOMPARE(fromFile.outcome, DesktopWallpaperOutcome::Outcome::set);
    // The kept file takes the local file's .png extension, not the .jpg of the fetched picture.
    QVERIFY(fromFile.file.endsWith(".png"));
    // The local picture also ends up in the kept folder, beside the fetched one: two files in all.
    QCOMPARE(QDir(data.kept()).entryList(QDir::Files).size(), 2);
}

// Only an address where nothing answers is reported as offline. An error status, a body that is
// not a picture, a missing local file and an unsupported scheme are all reported as failed.
void DesktopWallpaperTest::tellsOfflineFromOtherFailures() {
    BackendOnVirtualTime backend;
    DataFolder data;
    backend.fake.setFallback("/missing.jpg",
                             [](const RecordedRequest&) { return ScriptedResponse::json(404, "{}"); });
    backend.fake.setFallback("/page.jpg",
                             [](const RecordedRequest&) { return ScriptedResponse::text(200, "<html>"); });
    // Listening and then closing yields a local port with no listener, so a connection to it is
    // refused.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const QString nobody = QString("http://127.0.0.1:%1/images/x.jpg").arg(closed.serverPort());
    closed.close();
    StandInTools tools;
    tools.add("plasma-apply-wallpaperimage");
    const auto environment = tools.environment({{"XDG_CURRENT_DESKTOP", "KDE"}});
    struct Case {
        QString input;
        DesktopWallpaperOutcome::Outcome outcome;
        QString said;
    };
    // Only the start of each message is checked, so the detail after it may vary.
    const Case cases[] = {
        {nobody, DesktopWallpaperOutcome::Outcome::offline, "No answer from 127.0.0.1"},
        {backend.address("/missing.jpg"), DesktopWallpaperOutcome::Outcome::failed,
         "The server answered 404"},
        {backend.address("/page.jpg"), DesktopWallpaperOutcome::Outcome::failed, "Not a picture"},
        {"/no/such/file.jpg", DesktopWallpaperOutcome::Outcome::failed, "No such file: /no/such/file.jpg"},
        {"ftp://h/x.jpg", DesktopWallpaperOutcome::Outcome::failed, "Not a file or an http address"},
    };
    for (const Case& c : cases) {
        const DesktopWallpaperOutcome outcome =
            finished(QtConcurrent::run(setAt, c.input, QSize(800, 600), environment));
        QCOMPARE(outcome.outcome, c.outcome);
        QVERIFY2(outcome.message.startsWith(c.said), qPrintable(outcome.message));
    }
    // No desktop tool is run for any of these inputs.
    QVERIFY(tools.calls().isEmpty());
    // The kept folder may be missing, but if it exists it must be empty: no partial download is
    // left behind.
    QVERIFY(!QFileInfo::exists(data.kept()) || QDir(data.kept()).isEmpty());
}
