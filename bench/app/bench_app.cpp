// The app's window as a user meets it, under Xvfb (Qt's xcb platform, Mesa's software OpenGL) against a
// real orvanel-server on a free port:
//   bench_app startup [RUNS]  process start to the first frame, and memory once the launch screen has
//                             cross-faded; each run a fresh process (the median is what counts)
//   bench_app paging          pages through a 500-wallpaper feed with the Down key: peak memory and the
//                             frame times while the pager moves
//   bench_app rest            each screen at rest (feed, popular, create choosing, info): once it has
//                             settled, the process's CPU time and the frames drawn over 10 s
#include "appdriver.h"
#include "appwindow.h"
#include "backend/backend.h"
#include "platform/preferencestore.h"

#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <set>
#include <sys/resource.h>
#include <vector>

using namespace orvanel;
using namespace orvanel::test;

namespace {

constexpr int kStartupSeed = 24;        // the feed `scripts/run` starts with
constexpr int kRestSeed = 6;            // enough for a feed and a row of popular thumbnails
constexpr int kFeedSize = 500;          // the server's default feed limit
constexpr int kRenderedWallpapers = 50; // real renders; the rest of the feed are re-tagged copies
constexpr double kFrameBudgetMs = 1000.0 / 60;

qint64 monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// A "VmRSS:" style line of /proc/self/status, in kB.
qint64 statusKb(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toLongLong();
    return -1;
}

double percentile(std::vector<double> values, double fraction) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(fraction * double(values.size())))];
}

// Runs the event loop until condition holds, checking every 5 ms; false after timeoutMs. Unlike
// QTest::qWaitFor it never sleeps the main thread, which would stall the frames being measured.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs) {
    if (condition())
        return true;
    QEventLoop loop;
    QTimer poll, deadline;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition())
            loop.quit();
    });
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    poll.start(5);
    deadline.setSingleShot(true);
    deadline.start(timeoutMs);
    loop.exec();
    return condition();
}

QQuickWindow* windowOf(QQmlApplicationEngine& engine) {
    return engine.rootObjects().isEmpty() ? nullptr
                                          : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
}

// --- start-up --------------------------------------------------------------------------------------

// One start of the window, as `orvanel` starts it; prints "first-frame-ms faded-ms rss-kb hwm-kb",
// times counted from ORVANEL_BENCH_SPAWN_NS (the parent's monotonic clock just before it spawned us).
int startupChild(int argc, char** argv) {
    const qint64 spawnedNs = qgetenv("ORVANEL_BENCH_SPAWN_NS").toLongLong();
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Orvanel"));
    QCoreApplication::setApplicationName(QStringLiteral("Orvanel"));
    QQmlApplicationEngine engine;
    if (!loadAppWindow(engine))
        return 1;
    QQuickWindow* window = windowOf(engine);
    std::atomic<qint64> firstFrameNs{0};
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [&firstFrameNs] {
            qint64 none = 0;
            firstFrameNs.compare_exchange_strong(none, monotonicNs());
        },
        Qt::DirectConnection);
    auto* launch = window->findChild<QQuickItem*>(QStringLiteral("launchScreen"));
    if (!launch || !waitUntil([&] { return firstFrameNs != 0 && !launch->isVisible(); }, 30'000))
        return 1;
    const qint64 fadedNs = monotonicNs();
    std::printf("%.1f %.1f %lld %lld\n", (firstFrameNs - spawnedNs) / 1e6, (fadedNs - spawnedNs) / 1e6,
                statusKb("VmRSS:"), statusKb("VmHWM:"));
    return 0;
}

int startup(int runs) {
    ServerProcess server;
    if (!server.start(QStringLiteral(ORVANEL_SERVER_EXECUTABLE), kStartupSeed))
        return 1;
    // A returning user: the onboarding is done, so the feed loads under the launch screen.
    QTemporaryDir config;
    QSettings(config.filePath(QStringLiteral("Orvanel/Orvanel.conf")), QSettings::IniFormat)
        .setValue(QStringLiteral("hasShownWelcome"), true);
    std::vector<double> firstFrame, faded, rss, hwm;
    std::printf("run  first-frame-ms  faded-ms  VmRSS-MB  VmHWM-MB\n");
    for (int run = 1; run <= runs; ++run) {
        QTemporaryDir cache; // a cold image cache every run
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), cache.path());
        environment.insert(QStringLiteral("ORVANEL_BACKEND_URL"), server.baseUrl().toString());
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("orvanel.*.info=false"));
        environment.insert(QStringLiteral("ORVANEL_BENCH_SPAWN_NS"), QString::number(monotonicNs()));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("startup-child")});
        if (!child.waitForFinished(60'000) || child.exitCode() != 0) {
            std::fprintf(stderr, "run %d: the window did not start and fade in\n", run);
            return 1;
        }
        const QList<QByteArray> figures = child.readAllStandardOutput().simplified().split(' ');
        if (figures.size() != 4)
            return 1;
        firstFrame.push_back(figures[0].toDouble());
        faded.push_back(figures[1].toDouble());
        rss.push_back(figures[2].toDouble() / 1024);
        hwm.push_back(figures[3].toDouble() / 1024);
        std::printf("%3d  %14.0f  %8.0f  %8.1f  %8.1f\n", run, firstFrame.back(), faded.back(), rss.back(),
                    hwm.back());
    }
    std::printf("median  %10.0f  %8.0f  %8.1f  %8.1f\n", percentile(firstFrame, 0.5), percentile(faded, 0.5),
                percentile(rss, 0.5), percentile(hwm, 0.5));
    return 0;
}

// --- paging ----------------------------------------------------------------------------------------

// The same JPEG with a comment segment after its start marker: other bytes (the server keeps one file
// per content), the same pixels and the same decoding work.
QByteArray retagged(const QByteArray& jpeg, int tag) {
    const QByteArray text = "orvanel bench copy " + QByteArray::number(tag);
    const int length = int(text.size()) + 2;
    return jpeg.left(2) + QByteArray("\xFF\xFE", 2) + char(length >> 8) + char(length & 0xFF) + text +
           jpeg.mid(2);
}

bool upload(QNetworkAccessManager& network, const QUrl& baseUrl, const QByteArray& jpeg) {
    auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("image/jpeg"));
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"image\"; filename=\"wallpaper.jpg\""));
    part.setBody(jpeg);
    form->append(part);
    std::unique_ptr<QNetworkReply> reply(
        network.post(QNetworkRequest(baseUrl.resolved(QUrl("/api/upload"))), form));
    form->setParent(reply.get());
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    return reply->error() == QNetworkReply::NoError;
}

// Fills the server's feed up to kFeedSize with re-tagged copies of its rendered wallpapers.
bool fillFeed(const ServerProcess& server) {
    const QJsonArray rendered = QJsonDocument::fromJson(server.get(QStringLiteral("/api/images"))).array();
    QList<QByteArray> jpegs;
    for (const QJsonValue& record : rendered)
        jpegs << server.get(record[QStringLiteral("url")].toString());
    if (jpegs.isEmpty() || jpegs.contains(QByteArray()))
        return false;
    QNetworkAccessManager network;
    for (int tag = int(rendered.size()); tag < kFeedSize; ++tag)
        if (!upload(network, server.baseUrl(), retagged(jpegs[tag % jpegs.size()], tag)))
            return false;
    return QJsonDocument::fromJson(server.get(QStringLiteral("/api/images"))).array().size() == kFeedSize;
}

// Every frame the window swaps: when, and how long its synchronisation and rendering took. Written on
// the render thread.
class FrameLog {
  public:
    explicit FrameLog(QQuickWindow* window) {
        QObject::connect(
            window, &QQuickWindow::beforeSynchronizing, window, [this] { syncStartNs_ = monotonicNs(); },
            Qt::DirectConnection);
        QObject::connect(
            window, &QQuickWindow::frameSwapped, window,
            [this] {
                const qint64 now = monotonicNs();
                std::lock_guard lock(mutex_);
                frames_.push_back({now, now - syncStartNs_});
            },
            Qt::DirectConnection);
    }
    struct Frame {
        qint64 swappedNs;
        qint64 workNs; // from beforeSynchronizing to frameSwapped
    };
    std::vector<Frame> frames() {
        std::lock_guard lock(mutex_);
        return frames_;
    }

  private:
    std::atomic<qint64> syncStartNs_{0};
    std::mutex mutex_;
    std::vector<Frame> frames_;
};

struct Step {
    qint64 pressedNs;
    qint64 settledNs;
};

void reportFrames(const std::vector<FrameLog::Frame>& frames, const std::vector<Step>& steps) {
    std::vector<double> intervals, work;
    std::set<const Step*> turnsOverBudget;
    auto step = steps.begin();
    for (std::size_t i = 1; i < frames.size(); ++i) {
        while (step != steps.end() && step->settledNs < frames[i].swappedNs)
            ++step;
        if (step == steps.end())
            break;
        // Only frames of one page turn: both swaps between its key press and its settling.
        if (frames[i - 1].swappedNs < step->pressedNs || frames[i].swappedNs > step->settledNs)
            continue;
        intervals.push_back((frames[i].swappedNs - frames[i - 1].swappedNs) / 1e6);
        work.push_back(frames[i].workNs / 1e6);
        if (intervals.back() > kFrameBudgetMs)
            turnsOverBudget.insert(&*step);
    }
    const auto within =
        std::count_if(intervals.begin(), intervals.end(), [](double ms) { return ms <= kFrameBudgetMs; });
    std::printf("frames while the pager moved: %zu intervals over %zu page turns; turns with an interval "
                "over %.1f ms: %zu\n",
                intervals.size(), steps.size(), kFrameBudgetMs, turnsOverBudget.size());
    std::printf("  swap-to-swap ms: median %.1f, p95 %.1f, p99 %.1f, max %.1f; within %.1f ms: %.1f%%\n",
                percentile(intervals, 0.5), percentile(intervals, 0.95), percentile(intervals, 0.99),
                percentile(intervals, 1), kFrameBudgetMs,
                intervals.empty() ? 0.0 : 100.0 * double(within) / double(intervals.size()));
    std::printf("  sync+render+swap ms per frame: median %.1f, p95 %.1f, p99 %.1f, max %.1f\n",
                percentile(work, 0.5), percentile(work, 0.95), percentile(work, 0.99), percentile(work, 1));
}

int paging() {
    QTemporaryDir settings, cache;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
    PreferenceStore::instance().setHasShownWelcome(true);

    ServerProcess server;
    if (!server.start(QStringLiteral(ORVANEL_SERVER_EXECUTABLE), kRenderedWallpapers) || !fillFeed(server)) {
        std::fprintf(stderr, "could not set up a %d-wallpaper feed\n", kFeedSize);
        return 1;
    }
    backend::overrideBaseUrl(server.baseUrl());
    // The uploads above are this process's own work, not the app's: start the peak from here.
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (!clearRefs.open(QIODevice::WriteOnly) || clearRefs.write("5") != 1)
        return 1;
    clearRefs.close();

    AppSession app;
    if (!app.load())
        return 1;
    app.runFor(5000);
    app.settle(1800); // the cross-fade
    QQuickItem* pager = app.item(QStringLiteral("pager"));
    auto pageSettled = [&](int row) {
        QQuickItem* page = app.item(QStringLiteral("page%1").arg(row));
        return pager->property("currentIndex").toInt() == row && page && page->property("loaded").toBool() &&
               qAbs(page->y() - pager->property("contentY").toReal()) < 0.5;
    };
    if (!pager ||
        !waitUntil([&] { return pager->property("count").toInt() == kFeedSize && pageSettled(0); }, 30'000)) {
        std::fprintf(stderr, "the feed did not show %d wallpapers\n", kFeedSize);
        return 1;
    }
    // Keys go to the pager, as after the user has clicked into the window.
    app.window()->requestActivate();
    if (!QTest::qWaitForWindowActive(app.window()))
        return 1;
    pager->forceActiveFocus();
    const qint64 rssBefore = statusKb("VmRSS:");

    FrameLog log(app.window());
    std::vector<Step> steps;
    const qint64 pagingStartNs = monotonicNs();
    qint64 advancedMs = 0;
    for (int row = 1; row < kFeedSize; ++row) {
        const qint64 pressed = monotonicNs();
        QTest::keyClick(app.window(), Qt::Key_Down);
        if (!waitUntil([&] { return pageSettled(row); }, 10'000)) {
            QQuickItem* page = app.item(QStringLiteral("page%1").arg(row));
            std::fprintf(stderr, "page %d did not settle in 10 s: currentIndex %d, contentY %.0f, page %s\n",
                         row, pager->property("currentIndex").toInt(), pager->property("contentY").toReal(),
                         !page                               ? "not built"
                         : page->property("loaded").toBool() ? "loaded"
                                                             : "not loaded");
            return 1;
        }
        steps.push_back({pressed, monotonicNs()});
        // The app's own clocks (the live vote refresh) keep pace with real time.
        const qint64 dueMs = (monotonicNs() - pagingStartNs) / 1'000'000;
        app.scheduler().advance(Milliseconds(dueMs - advancedMs));
        advancedMs = dueMs;
    }
    const qint64 turnMs = (steps.back().settledNs - steps.front().pressedNs) / 1'000'000;
    std::printf("paged through %d wallpapers in %lld ms (%.0f ms per page turn)\n", kFeedSize, turnMs,
                double(turnMs) / (kFeedSize - 1));
    std::printf("memory: VmRSS %.1f MB with the first page shown, %.1f MB after paging; VmHWM %.1f MB\n",
                rssBefore / 1024.0, statusKb("VmRSS:") / 1024.0, statusKb("VmHWM:") / 1024.0);
    reportFrames(log.frames(), steps);
    return 0;
}

// --- rest ------------------------------------------------------------------------------------------

// CPU time of the whole process (every thread: the GUI thread, the render thread, Mesa's), in ms.
double processCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Counts the frames the window swaps, from the render thread.
class FrameCounter {
  public:
    explicit FrameCounter(QQuickWindow* window) {
        QObject::connect(
            window, &QQuickWindow::frameSwapped, window,
            [this] {
                ++count_;
                lastNs_ = monotonicNs();
            },
            Qt::DirectConnection);
    }
    int count() const { return count_; }
    qint64 lastNs() const { return lastNs_; }

  private:
    std::atomic<int> count_{0};
    std::atomic<qint64> lastNs_{0};
};

// Runs the event loop for realMs without sleeping through it in one piece.
void runEvents(int realMs) {
    QEventLoop loop;
    QTimer::singleShot(realMs, &loop, &QEventLoop::quit);
    loop.exec();
}

// The screen has settled once no frame was drawn for a second (its entrance, fades and one-off
// animations are over); gives up after 30 s, which the report then says.
bool settle(const FrameCounter& frames) {
    const qint64 startNs = monotonicNs();
    while (monotonicNs() - startNs < 30'000'000'000) {
        runEvents(100);
        const qint64 quietNs = monotonicNs() - std::max(frames.lastNs(), startNs);
        if (quietNs >= 1'000'000'000)
            return true;
    }
    return false;
}

void measureRest(const char* screen, const FrameCounter& frames) {
    const bool settled = settle(frames);
    const int framesBefore = frames.count();
    const double cpuBefore = processCpuMs();
    const qint64 startNs = monotonicNs();
    runEvents(10'000);
    const double wallMs = (monotonicNs() - startNs) / 1e6;
    const double cpuMs = processCpuMs() - cpuBefore;
    std::printf("%-16s %8.2f %% %8.0f ms %8d %s\n", screen, 100.0 * cpuMs / wallMs, cpuMs,
                frames.count() - framesBefore, settled ? "" : "(never went quiet in 30 s)");
    std::fflush(stdout);
}

int rest() {
    QTemporaryDir settings, cache, photos;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
    qputenv("ORVANEL_PHOTOS_DIR", photos.path().toUtf8());
    PreferenceStore::instance().setHasShownWelcome(true);
    ServerProcess server;
    if (!server.start(QStringLiteral(ORVANEL_SERVER_EXECUTABLE), kRestSeed))
        return 1;
    backend::overrideBaseUrl(server.baseUrl());

    AppSession app;
    if (!app.load())
        return 1;
    FrameCounter frames(app.window());
    // The app's own clocks (the attention bounce every 10 s, the vote refresh every 15 s) run in virtual
    // time, held still while a screen is measured: what is left is what the screen costs by itself.
    app.runFor(5000);
    const auto fail = [](const char* what) {
        std::fprintf(stderr, "%s\n", what);
        return 1;
    };
    if (!app.waitFor([&] { return !app.isShown(QStringLiteral("launchScreen")); }))
        return fail("the launch screen did not fade out");
    if (!app.runUntil([&] { return app.isShown(QStringLiteral("wallpaper")); }, 30'000))
        return fail("the feed showed no wallpaper");
    app.runFor(4000); // the first page's bounce, 3 s after its image showed
    std::printf("screen           CPU (one core)  CPU time  frames   over 10 s at rest\n");
    measureRest("feed", frames);

    const auto visit = [&](const char* button, const char* shown, const char* name, qint64 virtualMs) {
        if (!app.tap(QString::fromLatin1(button)) ||
            !app.runUntil([&] { return app.isShown(QString::fromLatin1(shown)); }, 30'000))
            return false;
        app.runFor(virtualMs); // the screen's own virtual clocks (the columns' bounce) play out
        measureRest(name, frames);
        return app.tap(QStringLiteral("backButton")) &&
               app.waitFor([&] { return app.isShown(QStringLiteral("feedScreen")); });
    };
    if (!visit("popularButton", "cell0", "popular", 1000))
        return fail("popular did not show");
    if (!visit("createButton", "generateButton", "create choosing", 2000))
        return fail("create did not show");
    if (!visit("infoButton", "infoScroll", "info", 1000))
        return fail("info did not show");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (mode == "startup-child")
        return startupChild(argc, argv);
    QGuiApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("orvanel.*.info=false"));
    if (mode == "startup")
        return startup(argc > 2 ? std::max(1, atoi(argv[2])) : 7);
    if (mode == "paging")
        return paging();
    if (mode == "rest")
        return rest();
    std::fprintf(stderr,
                 "usage: bench_app startup [RUNS] | paging | rest   (under xvfb-run, QT_QPA_PLATFORM=xcb)\n");
    return 2;
}
