// What one feed refresh costs the main thread with a 100,000-record feed (about 12 MB): a full load
// installed through setLoadedImages, and one vote refresh merge. The backend answers from its own
// thread, as a real server would. Beside them: decoding the same bytes on the calling thread, and a
// plain simdjson parse of them as the floor.
#include "backend/backend.h"
#include "community/homeimageviewer.h"
#include "support/fakebackend.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QThread>
#include <benchmark/benchmark.h>
#include <ctime>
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

// Times every event the main thread handles, so the longest one is the worst stall a frame would see.
class TimedApplication : public QCoreApplication {
public:
    using QCoreApplication::QCoreApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        if (depth_++ > 0) {
            const bool handled = QCoreApplication::notify(receiver, event);
            --depth_;
            return handled;
        }
        QElapsedTimer timer;
        timer.start();
        const bool handled = QCoreApplication::notify(receiver, event);
        longestNs_ = std::max(longestNs_, timer.nsecsElapsed());
        --depth_;
        return handled;
    }
    void resetLongest() { longestNs_ = 0; }
    double longestMs() const { return longestNs_ / 1e6; }

private:
    int depth_ = 0;
    qint64 longestNs_ = 0;
};

TimedApplication* app() { return static_cast<TimedApplication*>(QCoreApplication::instance()); }

// The fake backend on a thread of its own, answering the feed with whatever body is current.
class ServerThread {
public:
    ServerThread() {
        thread_.start();
        anchor_.moveToThread(&thread_);
        QMetaObject::invokeMethod(&anchor_, [this]() {
            fake_ = new test::FakeBackend;
            fake_->setFallback("/api/images", [this](const test::RecordedRequest&) {
                return test::ScriptedResponse::json(200, body_);
            });
            baseUrl_ = fake_->baseUrl();
        }, Qt::BlockingQueuedConnection);
    }
    ~ServerThread() {
        QMetaObject::invokeMethod(&anchor_, [this]() { delete fake_; }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }
    QUrl baseUrl() const { return baseUrl_; }
    void serve(const QByteArray& body) {
        QMetaObject::invokeMethod(&anchor_, [this, body]() { body_ = body; }, Qt::BlockingQueuedConnection);
    }

private:
    QThread thread_;
    QObject anchor_;
    test::FakeBackend* fake_ = nullptr;
    QUrl baseUrl_;
    QByteArray body_;
};

ServerThread& server() {
    static ServerThread instance;
    return instance;
}

void reportMainThread(benchmark::State& state, double cpuMs, double wallMs) {
    state.SetIterationTime(cpuMs / 1e3);
    state.counters["main_cpu_ms"] = benchmark::Counter(cpuMs, benchmark::Counter::kAvgIterations);
    state.counters["longest_event_ms"] = benchmark::Counter(app()->longestMs(), benchmark::Counter::kAvgIterations);
    state.counters["wall_ms"] = benchmark::Counter(wallMs, benchmark::Counter::kAvgIterations);
}

// loadImages + setLoadedImages: from the tap to the installed list.
void BM_LoadAndInstall(benchmark::State& state) {
    server().serve(feed());
    backend::overrideBaseUrl(server().baseUrl());
    for (auto _ : state) {
        HomeImageViewer viewer;
        QSignalSpy finished(&viewer, &HomeImageViewer::loadFinished);
        app()->resetLongest();
        QElapsedTimer wall;
        wall.start();
        const double cpuBefore = threadCpuMs();
        viewer.loadImages();
        while (finished.isEmpty())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        reportMainThread(state, threadCpuMs() - cpuBefore, wall.nsecsElapsed() / 1e6);
        if (viewer.originalImages().size() != kRecords)
            state.SkipWithError("the feed did not load whole");
        state.counters["longest_event_ms"] = app()->longestMs(); // per iteration, not summed
    }
}
BENCHMARK(BM_LoadAndInstall)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// One refreshVotes pass whose answer raises every count.
void BM_RefreshVotes(benchmark::State& state) {
    server().serve(feed());
    backend::overrideBaseUrl(server().baseUrl());
    HomeImageViewer viewer;
    viewer.setLoadedImages(decodeFeedBody(feed()).images);
    server().serve(raisedFeed());
    for (auto _ : state) {
        state.PauseTiming();
        viewer.applySort(); // back to the base counts, so every pass raises all of them
        state.ResumeTiming();
        app()->resetLongest();
        QElapsedTimer wall;
        wall.start();
        const double cpuBefore = threadCpuMs();
        bool done = false;
        QCoro::connect(viewer.refreshVotes(), &viewer, [&done]() { done = true; });
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        reportMainThread(state, threadCpuMs() - cpuBefore, wall.nsecsElapsed() / 1e6);
        state.counters["longest_event_ms"] = app()->longestMs();
        if (viewer.displayedImages().first().votes != viewer.originalImages().first().votes + 1)
            state.SkipWithError("the refresh did not raise the counts");
    }
}
BENCHMARK(BM_RefreshVotes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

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
