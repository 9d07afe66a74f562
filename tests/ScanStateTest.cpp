// What a scan's result notes beside its tables.

#include "engine/ScanState.h"

#include <gtest/gtest.h>

namespace qelm {
namespace {

// The deleted files held open count as the scan counted its files: the space they take where
// sizes are on the disk and the drive told that space, else their lengths.
TEST(ScanState, NotesTheDeletedFilesHeldOpenAsTheScanCountedItsFiles) {
    const struct {
        bool diskUsage;
        bool blocksReported;
        std::int64_t bytes;
    } cases[] = {
        {false, true, 51085},
        {false, false, 51085},
        {true, true, 208900096},
        {true, false, 51085},  // a drive that tells no blocks: lengths, as for its files
    };
    for (const auto& c : cases) {
        ScanResult result;
        result.Choices.diskUsage = c.diskUsage;
        result.Gaps.blocksReported = c.blocksReported;
        NoteDeletedOpenFiles(result, 7, 51085, 208900096);
        EXPECT_TRUE(result.Gaps.deletedOpenKnown);
        EXPECT_EQ(result.Gaps.deletedOpenFiles, 7);
        EXPECT_EQ(result.Gaps.deletedOpenBytes, c.bytes) << c.diskUsage << c.blocksReported;
    }
}

}  // namespace
}  // namespace qelm
