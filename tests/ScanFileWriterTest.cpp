// The saved scan the writer makes: its strings, and every kind of tree scanned with every
// choice, saved, read back and scanned again giving the same tables, gaps and listing.

#include "scanfile/ScanFileWriter.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ExclusionFixture.h"
#include "LocaleGuard.h"
#include "SavedScanFixture.h"
#include "engine/ListingPool.h"
#include "engine/TextFormat.h"
#include "scanfile/ScanFileFormat.h"
#include "testsupport/MemoryFileSystem.h"

namespace qelm {
namespace {

using testing::EveryChoice;
using testing::ReadText;
using testing::SavedText;
using testing::ScanAndRollUp;
using testing::ScanOfSaved;
using testing::TextsOf;

TEST(AppendJsonString, EscapesOnlyQuotesBackslashesAndControlBytes) {
    const struct {
        std::string bytes;
        std::string written;
    } cases[] = {
        {"plain.txt", "\"plain.txt\""},
        {"a\"b", "\"a\\\"b\""},
        {"back\\slash", "\"back\\\\slash\""},
        {"tab\tline\nreturn\r", "\"tab\\tline\\nreturn\\r\""},
        {std::string("\x01\x1f\x7f", 3), "\"\\u0001\\u001f\\u007f\""},
        {std::string("nul\0", 4), "\"nul\\u0000\""},
        // Bytes from 0x80 on stand as they are, whether UTF-8 or not.
        {"\xff\xfe\x80", "\"\xff\xfe\x80\""},
        {"日本語", "\"日本語\""},
        {"/<b>'", "\"/<b>'\""},
        {"", "\"\""},
    };
    for (const auto& c : cases) {
        std::string out = "x";
        AppendJsonString(out, c.bytes);
        EXPECT_EQ(out, "x" + c.written) << c.bytes;
    }
}

LocalTime At(int year, int month, int day, int hour, int minute, int second = 0) {
    return {year, month, day, hour, minute, second};
}

MemoryFileSystem::Entry FileEntry(std::string name, std::int64_t size, std::int64_t allocated,
                                  std::uint32_t attributes = Attribute::Archive) {
    MemoryFileSystem::Entry entry;
    entry.name = std::move(name);
    entry.size = size;
    entry.allocated = allocated;
    entry.attributes = attributes;
    entry.lastWrite = At(2020, 5, 6, 7, 8);
    return entry;
}

/// A folder on which another file system is mounted: recorded, never listed.
MemoryFileSystem::Entry MountPoint(std::string name) {
    MemoryFileSystem::Entry entry;
    entry.name = std::move(name);
    entry.attributes = Attribute::Directory;
    return entry;
}

// Names no program should trip on: bytes that are not UTF-8, the bytes a JSON string escapes,
// markup, names equal once upper-cased, dot folders and files, folders returned out of order.
MemoryFileSystem HostileNames() {
    MemoryFileSystem fs;
    const std::string zeta = fs.addFolder("/", "zeta");
    fs.addFile(zeta, "z", 1);
    fs.addFile("/", "\xff\xfe.bin", 10);
    fs.addFile("/", "quote\"d", 11);
    fs.addFile("/", "back\\slash", 12);
    fs.addFile("/", "tab\there", 13);
    fs.addFile("/", "line\nbreak", 14);
    fs.addFile("/", "ctrl\x01\x1f\x7f", 15);
    fs.addFile("/", "<b>bold<\\b>.html", 16);
    fs.addFile("/", "a.txt", 17);
    fs.addFile("/", "A.TXT", 18);
    fs.addFile("/", "日本語.txt", 19);
    fs.addFile("/", ".profile", 20, Attribute::Archive | Attribute::Hidden);
    fs.addFile("/", "  spaces  ", 21);
    fs.addFile("/", "socket", 0, Attribute::System);
    fs.addFile("/", "locked", 22, Attribute::Archive | Attribute::ReadOnly);
    fs.addFile("/", ".locked", 23, Attribute::Archive | Attribute::ReadOnly | Attribute::Hidden);
    fs.addFile("/", "no attributes", 24, 0);
    fs.addFile("/", "\xc3", 25);
    const std::string lower = fs.addFolder("/", "dir");
    fs.addFile(lower, "in lower", 30);
    const std::string upper = fs.addFolder("/", "DIR");
    fs.addFile(upper, "in upper", 31);
    const std::string odd = fs.addFolder("/", "\xff\"\\<i>\x01");
    fs.addFile(odd, "\xfe", 32);
    const std::string cache = fs.addFolder("/", ".cache");
    fs.addFile(cache, "cached", 40);
    const std::string git = fs.addFolder(cache, ".git");
    fs.addFile(git, "HEAD", 41);
    fs.addFolder(cache, "plain");
    fs.addFolder("/", "alpha", Attribute::Directory | Attribute::Hidden);
    return fs;
}

// Folders that cannot be read whole, for every reason a listing gives.
MemoryFileSystem UnreadableFolders() {
    MemoryFileSystem fs;
    fs.addFile("/", "top", 5);
    const std::string closed = fs.addFolder("/", "CLOSED");
    fs.addFile(closed, "secret", 1);
    fs.setFault(closed, {ListingFault::CannotOpen, EACCES});
    const std::string half = fs.addFolder("/", "HALF");
    fs.addFile(half, "first", 2);
    fs.addFile(half, "second", 3);
    fs.addFolder(half, "LATER");
    fs.setFault(half, {ListingFault::ReadFailed, EIO}, 1);
    const std::string details = fs.addFolder("/", "DETAILS");
    fs.addFile(details, "readable", 4);
    fs.addFile(details, "unreadable", 5);
    fs.addFile(details, "gone", 6);
    fs.setEntryFault(details, "unreadable", EIO);
    fs.setEntryFault(details, "gone", ENOENT);
    const std::string swapped = fs.addFolder("/", "SWAPPED");
    fs.addFile(swapped, "under the new one", 7);
    fs.replaceFolder(swapped);
    const std::string secret = fs.addFolder("/", ".secret");
    fs.setFault(secret, {ListingFault::CannotOpen, EPERM});
    const std::string deeper = fs.addFolder(details, "DEEPER");
    fs.setFault(deeper, {ListingFault::CannotOpen, ENAMETOOLONG});
    return fs;
}

// Sizes of every kind, and mount points at two depths.
MemoryFileSystem SizesAndMountPoints() {
    MemoryFileSystem fs;
    fs.addEntry("/", FileEntry("sparse", std::int64_t{1} << 30, 4096));
    fs.addEntry("/", FileEntry("large", 5'000'000'000, 5'000'003'584));
    fs.addEntry("/", FileEntry("empty", 0, 0));
    fs.addEntry("/", FileEntry("inline", 60, 0));
    fs.addEntry("/", FileEntry("exact", 8192, 8192));
    fs.addEntry("/", MountPoint("mnt"));
    const std::string home = fs.addFolder("/", "home");
    fs.addEntry(home, MountPoint("net"));
    fs.addEntry(home, FileEntry("note", 100, 4096));
    return fs;
}

// A drive that reports no space for any file: sizes on disk are the lengths.
MemoryFileSystem NoBlocksReported() {
    MemoryFileSystem fs = testing::WorkedExampleDrive();
    fs.reportNoBlocks();
    return fs;
}

// Times of files and folders: before 1980, the last a listing shows, around both changes of
// daylight time, odd seconds.
MemoryFileSystem Times() {
    MemoryFileSystem fs;
    const LocalTime times[] = {
        At(1975, 6, 1, 12, 0),       At(2107, 12, 31, 23, 59, 58), At(2024, 3, 31, 1, 59, 59),
        At(2024, 3, 31, 3, 0),       At(2024, 10, 27, 2, 30, 17),  At(2024, 10, 27, 3, 0, 1),
        At(2000, 2, 29, 12, 34, 56), At(1999, 12, 31, 23, 59, 59), At(1980, 1, 1, 0, 0),
    };
    for (std::size_t i = 0; i < std::size(times); ++i) {
        const std::string name = "T" + std::to_string(i);
        fs.addFile("/", name + ".txt", static_cast<std::int64_t>(i), Attribute::Archive, times[i]);
        const std::string folder = fs.addFolder("/", name, Attribute::Directory, times[i]);
        fs.addFile(folder, "in", 1, Attribute::Archive, times[i]);
    }
    return fs;
}

// A chain deeper than the eleven levels of a limited scan, one with a dot folder in it.
MemoryFileSystem DeepChains() {
    MemoryFileSystem fs;
    std::string at = "/";
    for (int level = 0; level < 14; ++level) {
        at = fs.addFolder(at, "L" + std::to_string(level));
        fs.addFile(at, "f" + std::to_string(level), level + 1);
    }
    at = fs.addFolder("/", "D");
    for (int level = 0; level < 12; ++level) {
        at = fs.addFolder(at, level == 3 ? ".dot" : "d" + std::to_string(level));
        fs.addFile(at, "g", 100);
    }
    return fs;
}

// More folders than a limited scan lists: it stops after the level that reaches 16000.
MemoryFileSystem ManyFolders() {
    MemoryFileSystem fs;
    for (int i = 0; i < 130; ++i) {
        const std::string top = fs.addFolder("/", "T" + std::to_string(i));
        for (int j = 0; j < 125; ++j) {
            const std::string below = fs.addFolder(top, "S" + std::to_string(j));
            if (j == 0) {
                fs.addFolder(below, "deepest");
            }
        }
    }
    return fs;
}

struct Tree {
    const char* name;
    std::function<MemoryFileSystem()> build;
};

const Tree Trees[] = {
    {"worked example", testing::WorkedExampleDrive},
    {"hostile names", HostileNames},
    {"unreadable folders", UnreadableFolders},
    {"sizes and mount points", SizesAndMountPoints},
    {"no blocks reported", NoBlocksReported},
    {"times", Times},
    {"deep chains", DeepChains},
};

/// The facts of a scan of drive c: at "/" made at a fixed time, with the gaps the scan found
/// and deleted files held open as a drive would have reported them.
SavedScanFacts FactsOf(const ScanState& state) {
    SavedScanFacts facts;
    facts.origin.letter = 'c';
    facts.origin.root = "/";
    facts.origin.driveText = std::string(testing::DriveText);
    facts.origin.scannedAt = 1798876900;
    facts.origin.totalBytes = 10'000'000'000;
    facts.origin.usedBytes = 6'000'000'000;
    facts.origin.freeBytes = 3'500'000'000;
    facts.choices = state.Result.Choices;
    facts.lastLevel = state.Result.LastLevel;
    facts.gaps = state.Result.Gaps;
    facts.gaps.deletedOpenKnown = true;
    facts.gaps.deletedOpenFiles = 3;
    facts.gaps.deletedOpenBytes = 12345;
    return facts;
}

/// Scans `tree` with `choices`, saves it, reads it back in pieces of `chunk` bytes and scans
/// that; expects the second scan to show what the first showed.
void ExpectRoundTrip(const Tree& tree, const ScanChoices& choices, unsigned threads,
                     std::size_t chunk) {
    const std::string what = std::string(tree.name) + ", " + testing::ChoicesText(choices) + ", " +
                             std::to_string(threads) + " threads";
    const auto zone = testing::BerlinZone();
    MemoryFileSystem fs = tree.build();
    std::unique_ptr<ScanState> scanned =
        ScanAndRollUp(fs, testing::DriveText, "/", choices, threads);
    const SavedScanFacts facts = FactsOf(*scanned);
    TakeSavedGaps(scanned->Result, facts);
    const std::string text = SavedText(*scanned, facts, *zone);

    std::shared_ptr<const SavedScan> saved;
    try {
        saved = ReadText(text, chunk);
    } catch (const ScanFileError& error) {
        ADD_FAILURE() << what << ": " << error.what() << " at\n"
                      << text.substr(error.offset() < 80 ? 0 : error.offset() - 80, 160);
        return;
    }
    EXPECT_TRUE(saved->facts == facts) << what;
    std::unique_ptr<ScanState> opened = ScanOfSaved(saved, zone, threads);
    testing::ExpectSameTexts(TextsOf(*opened), TextsOf(*scanned), what);
}

TEST(ScanFileWriter, EveryTreeWithEveryChoiceOpensToTheTablesItWasSavedFrom) {
    for (const Tree& tree : Trees) {
        for (const ScanChoices& choices : EveryChoice()) {
            for (const unsigned threads : {1U, 4U}) {
                ExpectRoundTrip(tree, choices, threads, 1 << 20);
            }
        }
    }
}

// The folders the patterns left out are written as ncdu writes them, the patterns with the
// choices; opened, the scan shows them left out as the scan did.
TEST(ScanFileWriter, AScanWithPatternsOpensWithTheSameFoldersLeftOut) {
    const Tree excluding{"exclusions", testing::ExclusionDrive};
    for (const ScanChoices& choices : testing::EveryChoiceExcluding()) {
        ExpectRoundTrip(excluding, choices, 2, 1 << 20);
        MemoryFileSystem fs = testing::ExclusionDrive();
        std::unique_ptr<ScanState> scanned = ScanAndRollUp(fs, testing::DriveText, "/", choices, 2);
        const SavedScanFacts facts = FactsOf(*scanned);
        const std::string text = SavedText(*scanned, facts, *testing::BerlinZone());
        std::size_t excluded = 0;
        for (std::size_t at = text.find("\"excluded\":\"pattern\""); at != std::string::npos;
             at = text.find("\"excluded\":\"pattern\"", at + 1)) {
            ++excluded;
        }
        EXPECT_EQ(excluded, testing::WalkExclusionDrive(choices).excludedFolders.size());
        EXPECT_NE(text.find("{\"name\":\"node_modules\",\"ino\":"), std::string::npos);
        EXPECT_NE(text.find("\"exclude\":[\"node_modules\",\"*.iso\",\"/var/cache\","
                            "\"**/build/tmp\",\"[0-9]*.log\",\"\xff"
                            "d*\"]"),
                  std::string::npos);
        EXPECT_EQ(ReadText(text, 1 << 20)->facts.choices.exclusions, testing::DrivePatterns());
    }
}

TEST(ScanFileWriter, AFileReadInTinyPiecesOpensTheSame) {
    for (const Tree& tree : Trees) {
        for (const std::size_t chunk : {std::size_t{1}, std::size_t{7}}) {
            ExpectRoundTrip(tree, {true, true, false, false, {}}, 2, chunk);
        }
    }
}

TEST(ScanFileWriter, AScanStoppedByTheFolderLimitOpensToTheSameLimitedTables) {
    const Tree many{"many folders", ManyFolders};
    for (const ScanChoices& choices : {ScanChoices{}, ScanChoices{true, false, false, true, {}}}) {
        ExpectRoundTrip(many, choices, ListingPool::DefaultThreads(), 1 << 20);
    }
}

TEST(ScanFileWriter, TheLocalesSeparatorsInTheDatesAreReadBack) {
    // A time separator of three bytes: the minute is read from the end of the date text.
    const testing::LocaleGuard locale({"'", "\xe6\x99\x82"});  // 時
    ExpectRoundTrip({"times", Times}, {true, true, false, false, {}}, 1, 1 << 20);
}

// Files of several names, each counted once in a folder's totals.
MemoryFileSystem HardLinks() {
    MemoryFileSystem fs;
    MemoryFileSystem::Entry linked = FileEntry("linked", 5000, 8192);
    linked.links = 3;
    linked.fileId = {7, 1000};
    fs.addEntry("/", linked);
    const std::string a = fs.addFolder("/", "A");
    const std::string b = fs.addFolder("/", "B");
    linked.name = "other name";
    fs.addEntry(a, linked);
    fs.addEntry(b, linked);
    fs.addEntry(b, FileEntry("single", 10, 4096));
    return fs;
}

TEST(ScanFileWriter, ALinksOnceScanOpensToTheSameTotals) {
    for (const ScanChoices& choices : EveryChoice()) {
        ExpectRoundTrip({"hard links", HardLinks}, choices, 2, 1 << 20);
    }
}

TEST(ScanFileWriter, WritesTheFormatOtherProgramsRead) {
    const auto zone = testing::BerlinZone();
    MemoryFileSystem fs = testing::WorkedExampleDrive();
    fs.setFault("/DOS", {ListingFault::CannotOpen, EACCES});
    fs.addEntry("/WINDOWS", MountPoint("mnt"));
    std::unique_ptr<ScanState> scanned =
        ScanAndRollUp(fs, testing::DriveText, "/", {true, true, false, false, {}}, 1);
    const std::string text = SavedText(*scanned, FactsOf(*scanned), *zone);
    // The header, then each folder an array whose first element is its own object: its files
    // in the tables' order, then its subfolders in the order their listing returned them.
    EXPECT_EQ(text.rfind("[1,2,{\"progname\":\"qelm\",\"progver\":\"", 0), 0U) << text;
    const std::string tree = text.substr(text.find("},\n[{\"name\":\"/\"}") + 3);
    EXPECT_EQ(tree,
              "[{\"name\":\"/\"},\n"
              "{\"name\":\"AUTOEXEC.BAT\",\"asize\":412,\"mtime\":315529200},\n"
              "{\"name\":\"CONFIG.SYS\",\"asize\":120,\"mtime\":315529200},\n"
              "[{\"name\":\"WINDOWS\",\"dev\":1,\"ino\":1,\"mtime\":315529200},\n"
              "{\"name\":\"WIN.INI\",\"asize\":1000,\"mtime\":315529200},\n"
              "[{\"name\":\"SYSTEM\",\"ino\":3,\"mtime\":315529200}],\n"
              "[{\"name\":\"MNT\",\"excluded\":\"otherfs\"}]],\n"
              "[{\"name\":\"DOS\",\"dev\":1,\"ino\":2,\"mtime\":315529200,\"read_error\":true,"
              "\"qelm_fault\":1,\"qelm_errno\":13}]]]\n")
        << text;
}

}  // namespace
}  // namespace qelm
