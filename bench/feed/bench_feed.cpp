// What one feed refresh costs the main thread with a 100,000-record feed (about 12 MB): a full load
// installed through setLoadedImages, one vote refresh merge, and the live refresh asking with the
// feed's ETag when nothing changed (304) and when one vote changed. The backend answers from its own
// thread, as a real server would, tagging each body with an ETag and honouring If-None-Match. Beside
// them: decoding the same bytes on the calling thread, and a plain simdjson parse of them as the floor.
#include "backend/backend.h"
#include "community/homeimageviewer.h"
#include "support/fakebackend.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QThread>
#include <atomic>
#include <benchmark/benchmark.h>
#include <ctime>
#include <qcoro/qcorotask.h>
#include <simdjson.h>

using namespace orvanel;

namespace {

constexpr int kRecords = 100'000;

// Records as the server writes them: an address, votes, a name and a stamp, in no particular order.
QByteArray makeFeed(int records, int voteBonus) {
    QJsonArray array;
    for (int i = 0; i < records; ++i) {
        const int shuffled = int((qint64(i) * 7919) % records);
        array.append(QJsonObject{
            {"url", QString("http://127.0.0.1:8080/images/community/2026/12/%1-wallpaper.jpg")
                        .arg(shuffled, 8, 16, QChar('0'))},
            {"votes", shuffled % 997 + voteBonus},
            {"name", QString("Neon Ribbons #%1").arg(shuffled)},
            {"createdAt", 1734000000.0 + shuffled * 0.25},
        });
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

const QByteArray& feed() {
    static const QByteArray bytes = makeFeed(kRecords, 0);
    return bytes;
}
const QByteArray& raisedFeed() {
    static const QByteArray bytes = makeFeed(kRecords, 1);
    return bytes;
}

double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Times every event the main thread handles (in CPU time, so other processes on the machine do not
// count), so the longest one is the worst stall a frame would see.
class TimedApplication : public QCoreApplication {
  public:
    using QCoreApplication::QCoreApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        if (QThread::currentThread() != thread()) // the server's and the network's threads
            return QCoreApplication::notify(receiver, event);
        if (depth_++ > 0) {
            const bool handled = QCoreApplication::notify(receiver, event);
            --depth_;
            return handled;
        }
        const double before = threadCpuMs();
        const bool handled = QCoreApplication::notify(receiver, event);
        longestMs_ = std::max(longestMs_, threadCpuMs() - before);
        --depth_;
        return handled;
    }
    void resetLongest() { longestMs_ = 0; }
    double longestMs() const { return longestMs_; }

  private:
    int depth_ = 0;
    double longestMs_ = 0;
};

TimedApplication* app() {
    return static_cast<TimedApplication*>(QCoreApplication::instance());
}

// The fake backend on a thread of its own, answering the feed with whatever body is current.
class ServerThread {
  public:
    ServerThread() {
        thread_.start();
        anchor_.moveToThread(&thread_);
        QMetaObject::invokeMethod(
            &anchor_,
            [this]() {
                fake_ = new test::FakeBackend;
                fake_->setFallback("/api/images", [this](const test::RecordedRequest& request) {
                    const QByteArray etag =
                        '"' + QCryptographicHash::hash(body_, QCryptographicHash::Sha1).toHex().left(20) +
                        '"';
                    const bool unchanged = etags_ && request.headers.value("if-none-match") == etag;
                    test::ScriptedResponse answer =
                        test::ScriptedResponse::json(unchanged ? 304 : 200, unchanged ? QByteArray() : body_);
                    if (etags_)
                        answer.headers.append({"ETag", etag});
                    lastBodyBytes_ = answer.body.size();
                    return answer;
                });
                baseUrl_ = fake_->baseUrl();
            },
            Qt::BlockingQueuedConnection);
    }
    ~ServerThread() {
        QMetaObject::invokeMethod(
            &anchor_, [this]() { delete fake_; }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }
    QUrl baseUrl() const { return baseUrl_; }
    // Whether answers carry an ETag (and a matching If-None-Match gets 304); without, every refresh
    // downloads the whole feed, as before the app asked with one.
    void setETags(bool on) {
        QMetaObject::invokeMethod(
            &anchor_, [this, on]() { etags_ = on; }, Qt::BlockingQueuedConnection);
    }
    // The body bytes of the last feed answer.
    qint64 lastBodyBytes() const { return lastBodyBytes_; }
    void serve(const QByteArray& body) {
        QMetaObject::invokeMethod(
            &anchor_, [this, body]() { body_ = body; }, Qt::BlockingQueuedConnection);
    }

  private:
    QThread thread_;
    QObject anchor_;
    test::FakeBackend* fake_ = nullptr;
    QUrl baseUrl_;
    QByteArray body_;
    std::atomic<qint64> lastBodyBytes_{0};
    bool etags_ = true;
};

ServerThread& server() {
    static ServerThread instance;
    return instance;
}

// Main-thread figures of one benchmark: CPU time per pass (the benchmark's time), the longest single
// event of any pass, and the wall time per pass.
class MainThreadMeter {
  public:
    void start() {
        app()->resetLongest();
        wall_.start();
        cpuBefore_ = threadCpuMs();
    }
    void stop(benchmark::State& state) {
        const double cpuMs = threadCpuMs() - cpuBefore_;
        state.SetIterationTime(cpuMs / 1e3);
        longestMs_ = std::max(longestMs_, app()->longestMs());
        wallMs_ += wall_.nsecsElapsed() / 1e6;
    }
    void report(benchmark::State& state) const {
        state.counters["longest_event_ms"] = longestMs_;
        state.counters["wall_ms"] = benchmark::Counter(wallMs_, benchmark::Counter::kAvgIterations);
    }

  private:
    QElapsedTimer wall_;
    double cpuBefore_ = 0;
    double longestMs_ = 0;
    double wallMs_ = 0;
};

void runUntil(const bool& done) {
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// loadImages + setLoadedImages: from the tap to the installed list, replacing an installed feed.
void BM_LoadAndInstall(benchmark::State& state) {
    server().serve(feed());
    backend::overrideBaseUrl(server().baseUrl());
    HomeImageViewer viewer;
    bool finished = false;
    QObject::connect(&viewer, &HomeImageViewer::loadFinished, [&finished]() { finished = true; });
    viewer.loadImages();
    runUntil(finished);
    MainThreadMeter meter;
    for (auto _ : state) {
        finished = false;
        meter.start();
        viewer.loadImages();
        runUntil(finished);
        meter.stop(state);
        if (viewer.originalImages().size() != kRecords)
            state.SkipWithError("the feed did not load whole");
    }
    meter.report(state);
}
BENCHMARK(BM_LoadAndInstall)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// One refreshVotes pass whose answer raises every count.
void BM_RefreshVotes(benchmark::State& state) {
    server().setETags(false); // every pass downloads and merges the whole feed
    server().serve(raisedFeed());
    backend::overrideBaseUrl(server().baseUrl());
    HomeImageViewer viewer;
    viewer.setLoadedImages(decodeFeedBody(feed()).images);
    MainThreadMeter meter;
    for (auto _ : state) {
        viewer.applySort(); // back to the base counts, so every pass raises all of them
        bool done = false;
        meter.start();
        QCoro::connect(viewer.refreshVotes(), &viewer, [&done]() { done = true; });
        runUntil(done);
        meter.stop(state);
        if (viewer.displayedImages().first().votes != viewer.originalImages().first().votes + 1)
            state.SkipWithError("the refresh did not raise the counts");
    }
    server().setETags(true);
    meter.report(state);
}
BENCHMARK(BM_RefreshVotes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The live refresh of a feed the app has loaded (so it holds the feed's ETag): the backend answers 304
// when nothing changed; when one vote changed, the whole body with its new ETag.
void refreshAgainst(benchmark::State& state, bool oneVoteChanged, bool etags = true) {
    server().setETags(etags);
    server().serve(feed());
    backend::overrideBaseUrl(server().baseUrl());
    HomeImageViewer viewer;
    bool loaded = false;
    QObject::connect(&viewer, &HomeImageViewer::loadFinished, [&loaded]() { loaded = true; });
    viewer.loadImages();
    runUntil(loaded);
    QByteArray changed = feed();
    { // the first record's count, one different: same length, other bytes
        const qsizetype at = changed.indexOf("\"votes\":") + 8;
        changed[at] = changed[at] == '9' ? '8' : char(changed[at] + 1);
    }
    MainThreadMeter meter;
    qint64 bodyBytes = 0;
    int pass = 0;
    for (auto _ : state) {
        // Changed: every pass meets a body other than the one whose ETag the viewer holds.
        if (oneVoteChanged)
            server().serve(pass++ % 2 == 0 ? changed : feed());
        bool done = false;
        meter.start();
        QCoro::connect(viewer.refreshVotes(), &viewer, [&done]() { done = true; });
        runUntil(done);
        meter.stop(state);
        bodyBytes += server().lastBodyBytes();
        if (viewer.feedETag().isEmpty() == etags)
            state.SkipWithError("the ETag is not the server's");
    }
    server().setETags(true);
    meter.report(state);
    state.counters["body_bytes"] = benchmark::Counter(double(bodyBytes), benchmark::Counter::kAvgIterations);
}

void BM_RefreshUnchanged(benchmark::State& state) {
    refreshAgainst(state, false);
}
BENCHMARK(BM_RefreshUnchanged)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RefreshOneVoteChanged(benchmark::State& state) {
    refreshAgainst(state, true);
}
BENCHMARK(BM_RefreshOneVoteChanged)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Nothing changed, but the server sends no ETag: the whole feed comes and is decoded every time.
void BM_RefreshUnchangedWithoutETag(benchmark::State& state) {
    refreshAgainst(state, false, false);
}
BENCHMARK(BM_RefreshUnchangedWithoutETag)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The decoding the app does, were it done on the calling thread.
void BM_DecodeOnCallingThread(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeFeedBody(feed()));
    state.SetBytesProcessed(state.iterations() * feed().size());
}
BENCHMARK(BM_DecodeOnCallingThread)->Unit(benchmark::kMillisecond);

// The floor: simdjson parses the same bytes and reads every record's fields.
void BM_SimdjsonFloor(benchmark::State& state) {
    simdjson::dom::parser parser;
    const simdjson::padded_string padded(feed().constData(), size_t(feed().size()));
    for (auto _ : state) {
        qint64 votes = 0;
        size_t urlBytes = 0;
        for (simdjson::dom::element record : parser.parse(padded).get_array()) {
            urlBytes += std::string_view(record["url"]).size();
            votes += int64_t(record["votes"]);
        }
        benchmark::DoNotOptimize(votes + qint64(urlBytes));
    }
    state.SetBytesProcessed(state.iterations() * feed().size());
}
BENCHMARK(BM_SimdjsonFloor)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    TimedApplication application(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("orvanel.*.info=false"));
    std::printf("feed: %d records, %.1f MB\n", kRecords, feed().size() / 1e6);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
