// Retention on virtual time: private generated wallpapers and jobs go after their age, published
// ones stay; files that no row names go once they are old enough.
#include "jobs/retention.h"
#include "store/sqlite/sqlitestore.h"
#include "testsupport.h"

#include <fstream>
#include <gtest/gtest.h>

namespace orvanel::server {
namespace {

// One day in milliseconds: 24 × 60 × 60 × 1000 = 86,400,000, matching the unit of the virtual
// clock below.
constexpr std::int64_t kDay = 86'400'000;

// Member order matters: dir must be built before store and images, which take paths inside it, and
// all three before retention, which holds the store and the image files.
class RetentionTest : public ::testing::Test {
  protected:
    test::TempDir dir;
    SqliteStore store{dir.path() / "store.db"};
    ImageFiles images{dir.path() / "images"};
    // Tests move time by assigning to this field; retention never reads a real clock for row ages,
    // only the lambda below.
    std::int64_t now = 1'800'000'000'000; // virtual time, ms since 1970
    // The week-long age is 7 × kDay = 604,800,000 ms; the clock lambda captures this, so each
    // sweep sees whatever now holds at the moment it runs.
    Retention retention{store, images, std::chrono::milliseconds(7 * kDay), [this] { return now; }};

    // A finished generation job at the current virtual time, and its private wallpaper's file.
    std::pair<std::string, std::string> generated(const std::string& picture) {
        // The job is added and claimed before it is completed, so it goes through the same queued,
        // processing, succeeded path as a real generation. The claim picks this job because every
        // earlier one in a test is already finished.
        const auto job = store.addJob("prompt", Design{}, now, "client");
        store.claimJob(now + 1000);
        const auto file = images.save(picture, "jpg");
        // The false and 0 make the wallpaper private with no votes, and its creation time is the
        // current virtual now.
        store.completeJob(job.id, NewWallpaper{file, contentHash(picture), "name", now, Design{}, false, 0});
        return {job.id, file};
    }
    bool exists(const std::string& file) const { return std::filesystem::exists(images.directory() / file); }
    void writeAged(const std::string& name, std::chrono::hours age) {
        const auto path = images.directory() / name;
        std::ofstream(path) << "left behind";
        std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - age);
    }
};

TEST_F(RetentionTest, PrivateWallpapersAndJobsGoAfterTheirAgeAndPublishedOnesStay) {
    // Both wallpapers start at the same virtual time T; the second becomes published on the next
    // line while its job stays as it was.
    const auto [oldJob, oldFile] = generated("old private");
    const auto [sharedJob, sharedFile] = generated("old, then shared");
    // The "x" file name has no effect, because the content hash equals the one just generated; the
    // store returns the existing row, now published, which the assertion below checks.
    const auto published = store.addWallpaper(
        NewWallpaper{"x", contentHash("old, then shared"), "Upload", now, std::nullopt, true, 0});
    ASSERT_EQ(published.first.fileName, sharedFile);
    now += 6 * kDay;
    const auto [youngJob, youngFile] = generated("young private");

    // At T + 6 days the oldest rows are six days old, one day short of the seven-day limit.
    EXPECT_EQ(retention.sweep().wallpapers, 0) << "nothing is a week old yet";
    now += 2 * kDay;
    // At T + 8 days the old private wallpaper is eight days old and goes. The shared one is also
    // eight days old but published, and the young one is only two days old.
    EXPECT_EQ(retention.sweep().wallpapers, 1);
    EXPECT_FALSE(exists(oldFile));
    EXPECT_FALSE(store.job(oldJob));
    EXPECT_FALSE(store.job(sharedJob)) << "the job goes, its published wallpaper stays";
    EXPECT_TRUE(exists(sharedFile));
    EXPECT_EQ(store.feed(10).size(), 1u);
    EXPECT_TRUE(exists(youngFile));
    EXPECT_TRUE(store.job(youngJob));
}

TEST_F(RetentionTest, FilesNoRowNamesGoOnceOldEnoughAndReferencedOnesNever) {
    const auto [job, referenced] = generated("kept");
    // The referenced file is backdated a full day on disk to show that age alone never removes a
    // file a row still names.
    std::filesystem::last_write_time(images.directory() / referenced,
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(24));
    // Orphan candidates use 32 characters plus an extension, the shape of names the store makes.
    // "notes.txt" does not have that shape.
    const std::string orphan = std::string(32, 'a') + ".jpg";
    const std::string partial = std::string(32, 'b') + ".png.part";
    const std::string young = std::string(32, 'c') + ".jpg";
    const std::string foreign = "notes.txt";
    // Ages are set on the real filesystem clock, not on the virtual now.
    writeAged(orphan, std::chrono::hours(3));
    writeAged(partial, std::chrono::hours(3));
    writeAged(young, std::chrono::hours(0));
    writeAged(foreign, std::chrono::hours(3));
    // The virtual clock is set to the real time so the retention's idea of "now" and the files'
    // real modification times agree when file ages are compared.
    now = std::chrono::duration_cast<std::chrono::milliseconds>(
              std::chrono::system_clock::now().time_since_epoch())
              .count();

    // Two go: the three-hour orphan and the three-hour .part file. The young file is too new, the
    // foreign name is not in the store's form, and the referenced file is named by a row.
    EXPECT_EQ(retention.sweep().orphans, 2);
    EXPECT_FALSE(exists(orphan));
    EXPECT_FALSE(exists(partial));
    EXPECT_TRUE(exists(young)) << "may be a save whose row is on its way";
    EXPECT_TRUE(exists(referenced));
    EXPECT_TRUE(exists(foreign)) << "only names this store makes are touched";
    EXPECT_TRUE(store.job(job));
}

} // namespace
} // namespace orvanel::server
