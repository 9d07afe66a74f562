// Saved scans as files: saved and loaded plain and compressed, the messages of files that are
// not saved scans, a save or a load given up between two pieces, and the files of ncdu and
// gdu made from a real tree, and ncdu reading ours.

#include "scanfile/ScanFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "ExclusionFixture.h"
#include "RunShell.h"
#include "SavedScanFixture.h"
#include "TempFolder.h"
#include "platform/DriveText.h"
#include "platform/Failure.h"
#include "platform/LinuxFileSystem.h"
#include "platform/SystemError.h"
#include "platform/TextFileWriter.h"
#include "scanfile/ZstdStreams.h"
#include "testsupport/MemoryFileSystem.h"

namespace qelm {
namespace {

namespace fs = std::filesystem;
using testing::FileBytes;
using testing::PutFile;
using testing::RunShell;
using testing::TempFolder;

// Names a file must keep whatever it is stored in, a folder the scan could not read and a
// mount point.
MemoryFileSystem OddDrive() {
    MemoryFileSystem drive = testing::WorkedExampleDrive();
    drive.addFile("/", "\xff\xfe raw", 5);
    drive.addFile("/WINDOWS", "q\"b\\s\nl\x01", 6);
    const std::string dot = drive.addFolder("/", ".dot");
    drive.addFile(dot, "in dot", 7);
    const std::string closed = drive.addFolder("/DOS", "closed");
    drive.setFault(closed, {ListingFault::CannotOpen, EACCES});
    MemoryFileSystem::Entry mountPoint;
    mountPoint.name = "mnt";
    mountPoint.attributes = Attribute::Directory;
    drive.addEntry("/", mountPoint);
    return drive;
}

SavedScanFacts FactsOf(const ScanState& state) {
    SavedScanFacts facts;
    facts.origin.root = "/";
    facts.origin.driveText = std::string(testing::DriveText);
    facts.origin.scannedAt = 1798876900;
    facts.choices = state.Result.Choices;
    facts.lastLevel = state.Result.LastLevel;
    facts.gaps = state.Result.Gaps;
    return facts;
}

/// Failure's message of `load`, or "" when it raises none.
template <typename Load>
std::string FailureOf(Load load) {
    try {
        load();
    } catch (const Failure& failure) {
        return failure.what();
    }
    return {};
}

class ScanFiles : public ::testing::Test {
  protected:
    std::unique_ptr<ScanState> scan(const ScanChoices& choices) {
        MemoryFileSystem drive = OddDrive();
        return testing::ScanAndRollUp(drive, testing::DriveText, "/", choices, 2);
    }

    const std::shared_ptr<const ZoneRules> zone_ = testing::BerlinZone();
    TempFolder folder_;
};

TEST_F(ScanFiles, ASavedScanLoadsToTheSameTablesPlainAndCompressed) {
    for (const ScanChoices& choices : {ScanChoices{true, true, false, false, {}}, ScanChoices{}}) {
        std::unique_ptr<ScanState> scanned = scan(choices);
        const SavedScanFacts facts = FactsOf(*scanned);
        const std::string plain = testing::SavedText(*scanned, facts, *zone_);
        for (const char* name : {"scan.json", "scan.json.zst", "scan.zst"}) {
            const std::string file = folder_ / name;
            SaveScanFile(file, scanned->Result, facts, *zone_, 2);
            const std::string bytes = FileBytes(file);
            if (NamesCompressedFile(name)) {
                EXPECT_EQ(bytes.substr(0, 4), "\x28\xb5\x2f\xfd") << name;  // zstd's magic number
                EXPECT_LT(bytes.size(), plain.size()) << name;
            } else {
                EXPECT_EQ(bytes, plain) << name;
            }
            const std::shared_ptr<SavedScan> loaded = LoadScanFile(file);
            EXPECT_TRUE(loaded->facts == facts) << name;
            std::unique_ptr<ScanState> opened = testing::ScanOfSaved(loaded, zone_, 3);
            testing::ExpectSameTexts(testing::TextsOf(*opened), testing::TextsOf(*scanned), name);
        }
    }
}

TEST_F(ScanFiles, AFileThatIsNotASavedScanSaysWhereAndWhatIsWrong) {
    const std::string name = folder_ / "bad.json";
    PutFile(name, "[1,2,{},\n[{\"name\":\"/\"},{\"name\":\"f\",\"asize\":-1}]]");
    EXPECT_EQ(
        FailureOf([&] { LoadScanFile(name); }),
        "ﾌｧｲﾙ " + name + " はスキャンのファイルではありません\n43 バイト目: 負の数は使えません");

    // Compressed: what is wrong in the bytes it holds, or where the compressed data is.
    const std::string compressed = folder_ / "bad.json.zst";
    const std::string bad = FileBytes(name);
    bool given = false;
    WriteTextFileBytes(compressed, CompressedPieces(
                                       [&] {
                                           const bool first = !given;
                                           given = true;
                                           return first ? std::string_view(bad)
                                                        : std::string_view();
                                       },
                                       1));
    EXPECT_EQ(FailureOf([&] { LoadScanFile(compressed); }),
              "ﾌｧｲﾙ " + compressed +
                  " はスキャンのファイルではありません\n43 バイト目: 負の数は使えません");
    const std::string text = FileBytes(compressed);
    PutFile(compressed, text.substr(0, text.size() - 3));
    EXPECT_EQ(FailureOf([&] { LoadScanFile(compressed); }),
              "ﾌｧｲﾙ " + compressed + " はスキャンのファイルではありません\n" +
                  std::to_string(text.size() - 3) +
                  " バイト目: 圧縮したファイルが途中で終わっています");
    PutFile(compressed, "[1,2,{},[{\"name\":\"/\"}]]");
    EXPECT_NE(FailureOf([&] { LoadScanFile(compressed); })
                  .find(" はスキャンのファイルではありません\n0 バイト目: zstd "
                        "で圧縮したファイルではありません"),
              std::string::npos);
    PutFile(compressed, "");
    EXPECT_EQ(
        FailureOf([&] { LoadScanFile(compressed); }),
        "ﾌｧｲﾙ " + compressed +
            " はスキャンのファイルではありません\n0 バイト目: ファイルが途中で終わっています");
}

TEST_F(ScanFiles, AFileThatCannotBeReadSaysWhy) {
    const std::string missing = folder_ / "missing.json";
    EXPECT_EQ(FailureOf([&] { LoadScanFile(missing); }),
              "ﾌｧｲﾙ " + missing + " を開けません\n" + SystemErrorText(ENOENT));
    EXPECT_EQ(FailureOf([&] { LoadScanFile(folder_.path()); }),
              "ﾌｧｲﾙ " + folder_.path() + " を開けません\n" + SystemErrorText(EISDIR));
    // A FIFO without a writer would hold the reading for good: it is refused at once.
    const std::string fifo = folder_ / "fifo.json";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(FailureOf([&] { LoadScanFile(fifo); }),
              "ﾌｧｲﾙ " + fifo + " を開けません\n" + SystemErrorText(EINVAL));
}

/// Raised by the tests' `between` to give a save or a load up.
struct GivenUp {};

TEST_F(ScanFiles, ASaveGivenUpLeavesWhatStoodAtTheName) {
    std::unique_ptr<ScanState> scanned = scan({true, true, false, false, {}});
    for (const char* name : {"kept.json", "kept.json.zst"}) {
        const std::string file = folder_ / name;
        PutFile(file, "old");
        int pieces = 0;
        EXPECT_THROW(SaveScanFile(file, scanned->Result, FactsOf(*scanned), *zone_, 2,
                                  [&pieces] {
                                      if (++pieces == 2) {
                                          throw GivenUp{};
                                      }
                                  }),
                     GivenUp)
            << name;
        EXPECT_EQ(FileBytes(file), "old") << name;
    }
    EXPECT_EQ(testing::FolderNames(folder_.path()),
              (std::vector<std::string>{"kept.json", "kept.json.zst"}));
}

TEST_F(ScanFiles, ALoadGivenUpRaisesWhatItsCallerRaised) {
    std::unique_ptr<ScanState> scanned = scan({true, true, false, false, {}});
    const std::string file = folder_ / "scan.json.zst";
    SaveScanFile(file, scanned->Result, FactsOf(*scanned), *zone_, 1);
    int calls = 0;
    EXPECT_THROW(LoadScanFile(file,
                              [&calls] {
                                  if (++calls == 1) {
                                      throw GivenUp{};
                                  }
                              }),
                 GivenUp);
    EXPECT_EQ(calls, 1);
}

TEST(ScanTimeText, IsTheLocalDateAndMinute) {
    const auto zone = testing::BerlinZone();
    EXPECT_EQ(ScanTimeText(1798877144, *zone), "2027-01-02 09:05");
    EXPECT_EQ(ScanTimeText(1719900000, *zone), "2024-07-02 08:00");
    EXPECT_EQ(ScanTimeText(0, ZoneRules()), "1970-01-01 00:00");
}

TEST(DriveTextOf, IsTheSavedDriveTextOrThatOfDriveCAtTheRoot) {
    SavedScanFacts facts;
    facts.origin.letter = 'e';
    facts.origin.root = "/mnt/usb";
    facts.origin.driveText = "e: [USB]";
    EXPECT_EQ(DriveTextOf(facts), "e: [USB]");
    facts.origin.driveText.clear();
    EXPECT_EQ(DriveTextOf(facts), "e: [/mnt/usb]");
}

TEST(TakeSavedGaps, TakesWhatTheSavingScanKnewAndOtherProgramsDoNotTell) {
    SavedScanFacts facts;
    facts.gaps.dotFoldersSkipped = 2;
    facts.gaps.folderBytes = 4096;
    facts.gaps.blocksReported = true;
    facts.gaps.longerFiles = 1;
    facts.gaps.beyondBlocks = 1000;
    facts.gaps.deletedOpenKnown = true;
    facts.gaps.deletedOpenFiles = 4;
    facts.gaps.deletedOpenBytes = 5;
    // What the scan of the saved folders finds again, and what it cannot (the dot folders,
    // the blocks of sizes saved as lengths).
    ScanState state;
    state.Result.Gaps.mountPointsNotCrossed = 3;
    facts.gaps.mountPointsNotCrossed = 3;
    TakeSavedGaps(state.Result, facts);
    EXPECT_EQ(testing::GapsText(state.Result.Gaps), testing::GapsText(facts.gaps));
    // Another program's file knows none of them: what the scan of it found stands.
    facts.origin.program = "ncdu";
    ScanState other;
    other.Result.Gaps.mountPointsNotCrossed = 7;
    TakeSavedGaps(other.Result, facts);
    ScanGaps found;
    found.mountPointsNotCrossed = 7;
    EXPECT_EQ(testing::GapsText(other.Result.Gaps), testing::GapsText(found));
}

/// Whether the program `name` is installed.
bool Installed(const std::string& name) {
    return RunShell("command -v " + name + " >/dev/null").status == 0;
}

// A real tree of every kind of entry that ncdu and gdu write: names that are not UTF-8 or hold
// what JSON escapes, dot folders, a sparse file, two names of one file, a link, a FIFO, an
// empty folder and a chain deeper than eleven levels.
class OtherPrograms : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string& root = tree_.path();
        fs::create_directories(root + "/.dot/.deeper");
        fs::create_directories(root + "/q\"b\\s");
        fs::create_directories(root + "/empty");
        PutFile(root +
                    "/a\xff"
                    "b",
                "x");
        PutFile(root + "/new\nline", "yy");
        PutFile(root + "/q\"b\\s/in", "zzz");
        PutFile(root + "/.dot/.deeper/f", "abc\n");
        fs::create_hard_link(root + "/.dot/.deeper/f", root + "/hard");
        fs::create_symlink("f", root + "/.dot/.deeper/link");
        ASSERT_EQ(::mkfifo((root + "/fifo").c_str(), 0600), 0);
        PutFile(root + "/sparse", "");
        ASSERT_EQ(::truncate((root + "/sparse").c_str(), 1 << 30), 0);
        std::string chain = root;
        for (int level = 0; level < 13; ++level) {
            chain += "/c" + std::to_string(level);
        }
        fs::create_directories(chain);
        PutFile(chain + "/end", std::string(1234, 'e'));
    }

    /// The root record of the scan of the tree: every level, dot folders too.
    std::string scanned() {
        LinuxFileSystem files;
        std::unique_ptr<ScanState> state =
            testing::ScanAndRollUp(files, DriveItemText('c', tree_.path()), tree_.path(),
                                   {true, true, false, false, {}}, 2);
        return testing::FolderRecordText(*state, 0);
    }

    /// The root record of the scan of the saved scan in `file`.
    std::string opened(const std::string& file) {
        std::unique_ptr<ScanState> state =
            testing::ScanOfSaved(LoadScanFile(file), testing::BerlinZone(), 2);
        return testing::FolderRecordText(*state, 0);
    }

    TempFolder tree_;
    TempFolder out_;
};

TEST_F(OtherPrograms, TheExportOfNcduOpensWithTheTotalsOfACompleteScan) {
    if (!Installed("ncdu")) {
        GTEST_SKIP() << "ncdu is not installed";
    }
    const std::string file = out_ / "ncdu.json";
    ASSERT_EQ(RunShell("ncdu -0 -e -o '" + file + "' '" + tree_.path() + "'").status, 0);
    EXPECT_EQ(opened(file), scanned());
    // Without the extended fields too.
    ASSERT_EQ(RunShell("ncdu -0 -o '" + file + "' '" + tree_.path() + "'").status, 0);
    EXPECT_EQ(opened(file), scanned());
}

TEST_F(OtherPrograms, TheExportOfGduOpensWithTheTotalsOfACompleteScan) {
    if (!Installed("gdu")) {
        GTEST_SKIP() << "gdu is not installed";
    }
    const std::string file = out_ / "gdu.json";
    ASSERT_EQ(RunShell("gdu -n -o '" + file + "' '" + tree_.path() + "'").status, 0);
    EXPECT_EQ(opened(file), scanned());
}

/// The folders and files of a saved scan and the sum of its files' lengths, as a reader of the
/// format counts them.
struct FileSum {
    std::int64_t folders = 0;
    std::int64_t files = 0;
    std::int64_t bytes = 0;
};

TEST(NcduReadsOurs, TheSavedScanOpensInNcduWithTheSameTotals) {
    if (!Installed("ncdu")) {
        GTEST_SKIP() << "ncdu is not installed";
    }
    const auto zone = testing::BerlinZone();
    MemoryFileSystem drive = OddDrive();
    std::unique_ptr<ScanState> scanned =
        testing::ScanAndRollUp(drive, testing::DriveText, "/", {true, true, false, false, {}}, 2);
    TempFolder folder;
    const std::string ours = folder / "ours.json";
    SaveScanFile(ours, scanned->Result, FactsOf(*scanned), *zone, 1);
    const std::string theirs = folder / "theirs.json";
    const testing::ToolRun run = RunShell("ncdu -f '" + ours + "' -o '" + theirs + "'");
    ASSERT_EQ(run.status, 0) << run.out;

    // ncdu writes again what it read: count it as ncdu counts it, by the lengths of the files.
    const std::shared_ptr<SavedScan> again = LoadScanFile(theirs);
    FileSum sum;
    for (std::size_t i = 1; i < again->entries.size(); ++i) {
        const SavedEntry& entry = again->entries[i];
        (entry.folder ? sum.folders : sum.files) += 1;
        sum.bytes += entry.folder ? 0 : entry.apparentSize;
    }
    const FolderCounts& root = scanned->Result.FolderTable.counts(0);
    EXPECT_EQ(sum.folders, root.folders);
    EXPECT_EQ(sum.files, root.files);
    EXPECT_EQ(sum.bytes, static_cast<std::int64_t>(root.bytes));
    // With the same names, bytes for bytes.
    EXPECT_NE(FileBytes(theirs).find("\"\xff\xfe raw\""), std::string::npos);
    EXPECT_NE(FileBytes(theirs).find("\"q\\\"b\\\\s\\nl\\u0001\""), std::string::npos);
}

// The folders a scan's patterns left out are excluded ones to ncdu too, and come back from its
// export as left out.
TEST(NcduReadsOurs, TheFoldersThePatternsLeftOutAreExcludedThereToo) {
    if (!Installed("ncdu")) {
        GTEST_SKIP() << "ncdu is not installed";
    }
    const auto zone = testing::BerlinZone();
    MemoryFileSystem drive = testing::ExclusionDrive();
    const ScanChoices choices{true, true, false, false, testing::DrivePatterns()};
    std::unique_ptr<ScanState> scanned =
        testing::ScanAndRollUp(drive, testing::DriveText, "/", choices, 2);
    TempFolder folder;
    const std::string ours = folder / "ours.json";
    SaveScanFile(ours, scanned->Result, FactsOf(*scanned), *zone, 1);
    const std::string theirs = folder / "theirs.json";
    const testing::ToolRun run = RunShell("ncdu -f '" + ours + "' -o '" + theirs + "'");
    ASSERT_EQ(run.status, 0) << run.out;

    const std::shared_ptr<SavedScan> again = LoadScanFile(theirs);
    FileSum sum;
    std::int64_t excluded = 0;
    for (std::size_t i = 1; i < again->entries.size(); ++i) {
        const SavedEntry& entry = again->entries[i];
        (entry.folder ? sum.folders : sum.files) += 1;
        sum.bytes += entry.folder ? 0 : entry.apparentSize;
        excluded += entry.folder && entry.excluded == Excluded::Pattern ? 1 : 0;
    }
    const std::int64_t walked =
        static_cast<std::int64_t>(testing::WalkExclusionDrive(choices).excludedFolders.size());
    EXPECT_EQ(excluded, walked);
    const FolderCounts& root = scanned->Result.FolderTable.counts(0);
    EXPECT_EQ(sum.folders, root.folders);
    EXPECT_EQ(sum.files, root.files);
    EXPECT_EQ(sum.bytes, static_cast<std::int64_t>(root.bytes));
    const std::unique_ptr<ScanState> opened = testing::ScanOfSaved(again, zone, 2);
    EXPECT_EQ(opened->Result.Gaps.excludedFolders, walked);
    EXPECT_EQ(opened->Result.FolderTable.counts(0), root);
}

}  // namespace
}  // namespace qelm
