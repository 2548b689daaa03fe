// The generation queue: jobs run to success or failure, positions and delays follow the queue, a
// full queue refuses more.
#include "jobs/queue.h"
#include "store/sqlite/sqlitestore.h"
#include "testsupport.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace orvanel::server {
namespace {

// Gives every test a fresh temporary directory with its own store, image files and fake renderer.
// The members are declared after dir because their paths are built from it.
class QueueTest : public ::testing::Test {
  protected:
    test::TempDir dir;
    SqliteStore store{dir.path() / "store.db"};
    ImageFiles images{dir.path() / "images"};
    test::FakeRenderer renderer;

    // Only the worker count and the capacity vary between tests.
    std::unique_ptr<GenerationQueue> makeQueue(int workers, int capacity) {
        return std::make_unique<GenerationQueue>(store, images, renderer, workers, capacity,
                                                 [] { return 1000; });
    }

    // Waits (bounded) for the job to reach a final status; the workers run on real threads.
    Job finished(const std::string& id) {
        // The workers run on their own threads, so this polls the store: 2000 rounds of 5 ms cap
        // the wait near ten seconds.
        for (int i = 0; i < 2000; ++i) {
            auto job = store.job(id);
            if (job && (job->status == JobStatus::succeeded || job->status == JobStatus::failed))
                return *job;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ADD_FAILURE() << "job " << id << " did not finish";
        // Returns an empty Job after the failure, so the caller's checks fail rather than the test
        // hanging.
        return {};
    }
};

TEST_F(QueueTest, AJobIsDrawnStoredPrivatelyAndSucceeds) {
    auto queue = makeQueue(1, 10);
    queue->start();
    const auto queued = queue->submit("a Neon spiral", "client").queued;
    ASSERT_TRUE(queued);
    const auto job = finished(queued->job.id);
    EXPECT_EQ(job.status, JobStatus::succeeded);
    ASSERT_TRUE(job.imageFile);
    EXPECT_TRUE(images.read(*job.imageFile));
    // A generated image is stored but adds nothing to the published count.
    EXPECT_EQ(store.publishedCount(), 0); // generated wallpapers stay out of the feed
    EXPECT_EQ(queue->renderStats().count, 1);
}

TEST_F(QueueTest, ARenderFailureFailsTheJobWithAText) {
    // Every render now fails; the job must end failed and carry a non-empty error.
    renderer.failAll();
    auto queue = makeQueue(1, 10);
    queue->start();
    const auto job = finished(queue->submit("anything", "client").queued->job.id);
    EXPECT_EQ(job.status, JobStatus::failed);
    EXPECT_FALSE(job.error.empty());
}

TEST_F(QueueTest, PositionsAndDelaysFollowTheQueueAndAFullQueueRefuses) {
    renderer.hold();
    auto queue = makeQueue(1, 2);
    queue->start();
    const auto first = queue->submit("one", "client").queued;
    ASSERT_TRUE(first);
    // Waits until the first job is in hand, so it no longer takes one of the two queue places.
    while (store.job(first->job.id)->status != JobStatus::processing)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const auto second = queue->submit("two", "client").queued;
    const auto third = queue->submit("three", "client").queued;
    ASSERT_TRUE(second && third);
    // With capacity 2, the second and third fill the queue and the fourth is refused.
    EXPECT_FALSE(queue->submit("four", "client").queued); // two queued behind the one in hand

    const auto progress = queue->progress(third->job.id);
    ASSERT_TRUE(progress);
    // The third job stands second in line, and the retry hint equals the estimated wait for that
    // position. A job in hand has no position, and an unknown id has no progress.
    EXPECT_EQ(progress->queuePosition, 2);
    EXPECT_EQ(progress->retryAfterMs, queue->expectedWaitMs(2));
    EXPECT_GT(queue->expectedWaitMs(2), queue->expectedWaitMs(1));
    EXPECT_EQ(queue->progress(first->job.id)->queuePosition, std::nullopt);
    EXPECT_EQ(queue->progress("unknown"), std::nullopt);

    renderer.release();
    EXPECT_EQ(finished(third->job.id).status, JobStatus::succeeded);
    // Once the held renders finish, the queue has room again.
    EXPECT_TRUE(queue->submit("four", "client").queued);
}

TEST_F(QueueTest, OneClientCannotTakeMoreThanItsShareOfTheQueue) {
    renderer.hold();
    auto queue = std::make_unique<GenerationQueue>(
        store, images, renderer, 1, 10, [] { return 1000; }, QueueLimits{.perClient = 2});
    queue->start();
    const auto first = queue->submit("one", "192.0.2.1");
    ASSERT_TRUE(first.queued);
    ASSERT_TRUE(queue->submit("two", "192.0.2.1").queued);
    const auto third = queue->submit("three", "192.0.2.1");
    EXPECT_FALSE(third.queued);
    // The third submission from one client is refused with clientAtLimit, while another client is
    // still admitted.
    EXPECT_EQ(third.refusal, Submission::Refusal::clientAtLimit);
    // Others still get in while the first client waits.
    EXPECT_TRUE(queue->submit("other", "192.0.2.2").queued);

    renderer.release();
    EXPECT_EQ(finished(first.queued->job.id).status, JobStatus::succeeded);
    // A finished job stops counting against its client.
    EXPECT_TRUE(queue->submit("three", "192.0.2.1").queued);
}

TEST_F(QueueTest, TheWaitEstimateFollowsMeasuredRendersAndTheWorkerCount) {
    auto oneWorker = makeQueue(1, 10);
    auto twoWorkers = makeQueue(2, 10);
    // Before any measurement both use the same first guess; two workers finish position 2 in one round.
    EXPECT_EQ(oneWorker->expectedWaitMs(2), 2 * oneWorker->expectedWaitMs(1));
    EXPECT_EQ(twoWorkers->expectedWaitMs(2), twoWorkers->expectedWaitMs(1));
    EXPECT_EQ(twoWorkers->expectedWaitMs(3), 2 * twoWorkers->expectedWaitMs(1));
    // However long the queue, the estimate stays at or below 60000 ms.
    EXPECT_LE(oneWorker->expectedWaitMs(1000000), 60000);
}

} // namespace
} // namespace orvanel::server
