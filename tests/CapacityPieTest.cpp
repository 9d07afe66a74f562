/*
 * Checks how CapacitySlices turns a rolled-up folder table into the slices of a pie: which
 * top-level folders earn one, how names and kilobytes are cut, and what is left for その他. Drive
 * builds a table from byte counts given as text, CapacitySlices works on it with a percentage and
 * the colours of a fresh ScanState, and Describe flattens the slices into one line to compare.
 */
#include "viewlogic/CapacityPie.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ScanState.h"
#include "engine/TextFormat.h"

namespace qelm {
namespace {

struct TopFolder {
    std::string name;
    std::string byteCount;
};

// A rolled-up table: the root with `rootBytes`, the top-level folders, then one deeper folder
// that must not count.
FolderTable Drive(const std::string& rootBytes, const std::vector<TopFolder>& tops) {
    FolderTable table;
    const auto append = [&table](const FolderTable::NewRecord& record, std::int64_t files,
                                 const std::string& byteCount) {
        table.appendRecord(record, record.level == FolderTable::RootMark ? "/" : "");
        const std::size_t r = table.recordCount() - 1;
        table.setCounts(r, {files, 0, StrToFloat(byteCount)});
        // The count must read back as the very text passed in, so a caller has to spell it as the
        // table writes it, exponent form included.
        EXPECT_EQ(table.field(r, FolderField::ByteCount), byteCount);
    };
    append({FolderTable::RootMark, FolderTable::RootMark, 0, "c: [data]", 0, "c: [data]"}, 0,
           rootBytes);
    std::int64_t id = 0;
    for (const TopFolder& top : tops) {
        append({0, 0, id++, "c:\\" + top.name, 0, top.name}, 1, top.byteCount);
    }
    append({1, 0, 99, "c:\\X\\HUGE", 0, "HUGE"}, 1, "99999999999");
    return table;
}

std::string Describe(const std::vector<CapacitySlice>& slices) {
    std::string text;
    for (const CapacitySlice& s : slices) {
        text += s.label + " " + std::to_string(s.kilobytes) + " " + std::to_string(s.colour) + "; ";
    }
    return text;
}

const std::array<std::uint32_t, 11> Colours = ScanState{}.PieColors;

TEST(CapacitySlices, TheWorkedExample) {
    // The root is 51200 KB, so 5 % is 2560 KB: GAMES meets it exactly and gets a slice, TEMP with
    // 1024 KB does not. GAMES takes the third colour, as colours go by slice and not by folder.
    // The rest is 51200 - 20480 - 10240 - 2560 = 17920.
    const FolderTable drive = Drive("52428800", {{"WINDOWS", "20971520"},
                                                 {"TEMP", "1048576"},
                                                 {"MYDOCUMENTS", "10486000"},
                                                 {"GAMES", "2621440"}});
    EXPECT_EQ(
        Describe(CapacitySlices(drive, 5, Colours)),
        "WINDOWS 20480 255; MYDOCUME 10240 16711680; GAMES 2560 32768; その他 17920 12632256; ");
}

TEST(CapacitySlices, EdgeCases) {
    // Kilobytes are cut, not rounded: 30000 bytes give 29. The rest is a difference of whole
    // kilobytes: in the exponent case 120563270519869 - 120563270519868 = 1, though the two counts
    // are only 1000 bytes apart.
    const struct {
        const char* what;
        FolderTable drive;
        std::int32_t threshold;
        std::string slices;
    } cases[] = {
        {"below 100 KB every folder gets a slice", Drive("50000", {{"A", "0"}, {"B", "30000"}}), 20,
         "A 0 255; B 29 16711680; その他 19 12632256; "},
        {"no その他 when all bytes lie in slices", Drive("4096", {{"A", "2048"}, {"B", "2048"}}), 5,
         "A 2 255; B 2 16711680; "},
        {"no folders, root files of 1 KB and more", Drive("1024", {}), 5, "その他 1 12632256; "},
        {"no folders, root files below 1 KB", Drive("1023", {}), 5, ""},
        {"a name of 8 bytes whole, of 9 cut",
         Drive("2048", {{"ABCDEFGH", "1024"}, {"ABCDEFGHI", "1024"}}), 1,
         "ABCDEFGH 1 255; ABCDEFGH 1 16711680; "},
        {"a double-byte character halved by the cut is dropped",
         Drive("2048", {{"日本語フォルダ", "1024"}, {"A日本語フォルダ", "1024"}}), 1,
         "日本語フ 1 255; A日本語 1 16711680; "},
        {"more than 2 GiB, also in exponent form",
         Drive("1.23456789012346E17", {{"BIG", "1.23456789012345E17"}, {"SMALL", "5368709120"}}), 1,
         "BIG 120563270519868 255; その他 1 12632256; "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Describe(CapacitySlices(c.drive, c.threshold, Colours)), c.slices) << c.what;
    }
}

TEST(CapacitySlices, TwelveSlicesStartTheColoursAgain) {
    std::vector<TopFolder> tops;
    for (int i = 0; i < 12; ++i) {
        // Each folder has a twelfth of the root, well over 1 %, and together they use up its 120
        // KB, so no その他 follows the twelfth slice.
        tops.push_back({"F" + std::to_string(i), "10240"});
    }
    const std::vector<CapacitySlice> slices = CapacitySlices(Drive("122880", tops), 1, Colours);
    ASSERT_EQ(slices.size(), 12U);
    for (std::size_t i = 0; i < 11; ++i) {
        EXPECT_EQ(slices[i].colour, Colours[i]);
    }
    EXPECT_EQ(slices[11].colour, 255U);
}

TEST(CapacitySlices, AHigherPercentageMovesSmallFoldersIntoTheRest) {
    // The root has 10000 KB, the folders 5000, 700 and 500: C sits exactly on 5 % and keeps its
    // slice, while at 10 % B and C join the 3800 to make 5000.
    const FolderTable drive =
        Drive("10240000", {{"A", "5120000"}, {"B", "716800"}, {"C", "512000"}});
    EXPECT_EQ(Describe(CapacitySlices(drive, 5, Colours)),
              "A 5000 255; B 700 16711680; C 500 32768; その他 3800 12632256; ");
    EXPECT_EQ(Describe(CapacitySlices(drive, 10, Colours)), "A 5000 255; その他 5000 12632256; ");
}

}  // namespace
}  // namespace qelm
