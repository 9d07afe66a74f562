/*
 * Checks how the later of two packed DOS times is chosen and how each folder gets the newest time
 * of itself and everything below it. The results come as one time for each folder record, so they
 * are compared whole with a second, simpler calculation that climbs from every record to the root.
 * A few dates known from the small drive in memory are then checked by path.
 */
#include "viewlogic/NewestChange.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

#include "ComparedScans.h"
#include "engine/TextFormat.h"
#include "testsupport/MemoryFileSystem.h"

namespace qelm {
namespace {

TEST(LaterDosTime, OrdersTimesFrom2044OnAfterEarlierOnes) {
    const std::int32_t y1999 = PackDosDateTime({1999, 12, 31, 23, 59, 58});
    const std::int32_t y2043 = PackDosDateTime({2043, 12, 31, 23, 59, 58});
    // The top seven bits hold the years since 1980. For 2044 that is 64, which sets the sign bit,
    // and 2107, with 127, is the last year that fits.
    const std::int32_t y2044 = PackDosDateTime({2044, 1, 1, 0, 0, 0});
    const std::int32_t y2107 = PackDosDateTime({2107, 12, 31, 23, 59, 58});
    ASSERT_LT(y2044, 0);  // read as signed, the later times are negative
    const struct {
        std::int32_t a, b, later;
    } cases[] = {
        {y1999, y2043, y2043}, {y2043, y1999, y2043}, {y2043, y2044, y2044},
        {y2044, y2043, y2044}, {y2107, y2044, y2107}, {y1999, y1999, y1999},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LaterDosTime(c.a, c.b), c.later) << c.a << " " << c.b;
    }
}

// The newest time below each folder, found the other way round: every file and folder
// raises each folder above it.
std::vector<std::int32_t> NewestByWalkingUp(const ScanResult& result) {
    const FolderTable& folders = result.FolderTable;
    // Starts from the earliest DOS time, so whatever is raised into it is at least as late.
    std::vector<std::int32_t> newest(folders.recordCount(), PackDosDateTime({1980, 1, 1, 0, 0, 0}));
    const auto raise = [&](std::size_t record, std::int32_t time) {
        for (;;) {
            newest[record] = LaterDosTime(newest[record], time);
            // Checked after the raise, so the root gets the time too and is never asked for its
            // parent.
            if (record == 0) {
                return;
            }
            record = folders.parentOf(record);
        }
    };
    for (std::size_t r = 0; r < folders.recordCount(); ++r) {
        raise(r, folders.folderTime(r));
        // endFile is one past the last file, so a folder without files skips this loop and counts
        // only its own time.
        for (std::uint64_t f = folders.firstFile(r); f < folders.endFile(r); ++f) {
            raise(r, result.FileTable.time(f));
        }
    }
    return newest;
}

class NewestChangeTest : public ::testing::Test {
  protected:
    NewestChangeTest() {
        drive.addFile("/", "root.txt", 1, Attribute::Archive, {2001, 2, 3, 4, 5, 6});
        const std::string docs = drive.addFolder("/", "docs", Attribute::Directory, {2003, 1, 1});
        drive.addFile(docs, "a.txt", 1, Attribute::Archive, {2010, 6, 7, 8, 9, 10});
        const std::string deep = drive.addFolder(docs, "deep", Attribute::Directory, {2004, 1, 1});
        drive.addFile(drive.addFolder(deep, "deeper", Attribute::Directory, {2005, 1, 1}), "b.txt",
                      1, Attribute::Archive, {2046, 5, 6, 7, 8, 10});
        drive.addFolder("/", "empty", Attribute::Directory, {2020, 3, 4, 5, 6, 8});
        const std::string locked =
            drive.addFolder("/", "locked", Attribute::Directory, {2015, 1, 1});
        // Later than anything else on the drive, but in a folder that cannot be opened. If it were
        // counted, LOCKED and the root would show 2090.
        drive.addFile(locked, "hidden.txt", 1, Attribute::Archive, {2090, 1, 1});
        // The fault has to be in place before ScanOf reads the drive.
        drive.setFault(locked, {ListingFault::CannotOpen, 13});
        scan = testing::ScanOf(drive);
    }

    std::size_t Record(std::string_view path) const {
        const FolderTable& folders = scan->Result.FolderTable;
        for (std::size_t r = 0; r < folders.recordCount(); ++r) {
            if (folders.path(r) == path) {
                return r;
            }
        }
        // Marks the test as failed without ending it; the 0 returned is the root's record, so the
        // caller still has a valid index.
        ADD_FAILURE() << "no folder " << path;
        return 0;
    }

    MemoryFileSystem drive;
    std::unique_ptr<ScanState> scan;
};

TEST_F(NewestChangeTest, GivesEachFolderTheNewestTimeOfItselfAndAllBelowIt) {
    const std::atomic<bool> stop = false;
    const std::vector<std::int32_t> newest = NewestChangeByFolder(scan->Result, stop);
    EXPECT_EQ(newest, NewestByWalkingUp(scan->Result));
    const struct {
        const char* path;
        LocalTime newest;
    } cases[] = {
        {"c:\\DOCS\\DEEP\\DEEPER", {2046, 5, 6, 7, 8, 10}},  // a file's time from 2044 on
        {"c:\\DOCS", {2046, 5, 6, 7, 8, 10}},
        {"c:\\EMPTY", {2020, 3, 4, 5, 6, 8}},  // nothing below: its own time
        {"c:\\LOCKED", {2015, 1, 1}},          // not read: what its parent saw of it
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatFileDate(UnpackDosDateTime(newest.at(Record(c.path)))),
                  FormatFileDate(c.newest))
            << c.path;
    }
    // The root takes the 2046 of b.txt, three folders down, over the 2020 of EMPTY, although the
    // packed 2046 is negative.
    EXPECT_EQ(newest.at(0), PackDosDateTime({2046, 5, 6, 7, 8, 10}));
}

TEST_F(NewestChangeTest, GivesNothingOnceStopped) {
    // Set before the call, which must then give an empty list and not one filled in part, whose
    // times could be taken for final.
    const std::atomic<bool> stop = true;
    EXPECT_TRUE(NewestChangeByFolder(scan->Result, stop).empty());
}

}  // namespace
}  // namespace qelm
