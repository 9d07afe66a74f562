// The reader of saved scans: what it refuses and where, the bytes its escapes give, and the
// shapes of the files that ncdu and gdu write.

#include "scanfile/ScanFileReader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "LocaleGuard.h"
#include "SavedScanFixture.h"
#include "testsupport/MemoryFileSystem.h"

namespace qelm {
namespace {

using testing::ReadText;

const std::string Header = "[1,2,{\"progname\":\"test\"},\n";

/// A saved scan whose root "/" holds `entries`.
std::string Document(const std::string& entries) {
    return Header + "[{\"name\":\"/\"}" + (entries.empty() ? "" : ",") + entries + "]]\n";
}

/// The offset at which reading `text` fails; -1 when it does not.
std::int64_t FailureOffset(const std::string& text, std::string* reason = nullptr) {
    try {
        ReadText(text);
    } catch (const ScanFileError& error) {
        if (reason != nullptr) {
            *reason = error.what();
        }
        return static_cast<std::int64_t>(error.offset());
    }
    return -1;
}

TEST(ReadScanFile, RefusesWhatIsNotASavedScanAtTheByteWhereItShows) {
    const std::string deep = "{\"x\":" + std::string(40, '[') + std::string(40, ']') + "}";
    const struct {
        const char* what;
        std::string text;
        std::string at;  // the text whose first byte is the offset expected
    } cases[] = {
        {"an empty file", "", ""},
        {"white space only", " \n", ""},
        {"not an array", "{}", "{}"},
        {"wrong major version", "[2,0,{},[{\"name\":\"/\"}]]", "2,0"},
        {"major version 0", "[0,1,{},[{\"name\":\"/\"}]]", "0,1"},
        {"no metadata", "[1,2,[{\"name\":\"/\"}]]", "[{"},
        {"no root folder", "[1,2,{}]", "]"},
        {"a root that is not a folder", "[1,2,{},{\"name\":\"/\"}]", "{\"name"},
        {"a root without a name", "[1,2,{},[{\"asize\":1}]]", "{\"asize"},
        {"a root with an empty name", "[1,2,{},[{\"name\":\"\"}]]", "{\"name"},
        {"negative size", Document("{\"name\":\"f\",\"asize\":-5}"), "-5"},
        {"negative disk size", Document("{\"name\":\"f\",\"dsize\":-1}"), "-1"},
        {"negative inode", Document("[{\"name\":\"d\",\"ino\":-3}]"), "-3"},
        {"a size too large", Document("{\"name\":\"f\",\"asize\":9223372036854775808}"),
         "9223372036854775808"},
        {"a size far too large", Document("{\"name\":\"f\",\"asize\":123456789012345678901234}"),
         "123456789012345678901234"},
        {"a fraction", Document("{\"name\":\"f\",\"asize\":1.5}"), "1.5"},
        {"an exponent", Document("{\"name\":\"f\",\"mtime\":1e9}"), "1e9"},
        {"a text for a number", Document("{\"name\":\"f\",\"asize\":\"12\"}"), "\"12\"}"},
        {"an excluded folder with a file",
         Document("[{\"name\":\"m\",\"excluded\":\"otherfs\"},{\"name\":\"f\"}]"), "{\"name\":\"f"},
        {"an excluded folder with a folder",
         Document("[{\"name\":\"m\",\"excluded\":\"pattern\"},[{\"name\":\"d\"}]]"),
         "[{\"name\":\"d"},
        {"a name with a slash", Document("{\"name\":\"a/b\"}"), "{\"name\":\"a/"},
        {"the name ..", Document("[{\"name\":\"..\"}]"), "{\"name\":\"..\""},
        {"the name .", Document("{\"name\":\".\"}"), "{\"name\":\".\""},
        {"an empty name", Document("{\"name\":\"\"}"), "{\"name\":\"\""},
        {"a NUL in a name", Document("{\"name\":\"a\\u0000b\"}"), "{\"name\":\"a\\"},
        {"an entry without a name", Document("{\"asize\":1}"), "{\"asize"},
        {"a number among the entries", Document("5"), "5]]"},
        {"a folder that is not an object first", Document("[[{\"name\":\"d\"}]]"),
         "[{\"name\":\"d"},
        {"trailing garbage", Document("") + "x", "x"},
        {"a second document", Document("") + "[]", "[]"},
        {"a bad escape", Document("{\"name\":\"a\\qb\"}"), "\\qb"},
        {"a short unicode escape", Document("{\"name\":\"a\\u12g4\"}"), "\\u12g4"},
        {"a lone high surrogate", Document("{\"name\":\"a\\ud800b\"}"), "\\ud800b"},
        {"a high surrogate before a letter", Document("{\"name\":\"\\ud800\\u0041\"}"),
         "\\ud800\\u0041"},
        {"a lone low surrogate", Document("{\"name\":\"\\udc00\"}"), "\\udc00"},
        {"a raw control byte", Document("{\"name\":\"a\tb\"}"), "\tb"},
        {"a word that is not one", Document("{\"name\":\"f\",\"notreg\":ture}"), "ture}"},
        {"a number for a flag", Document("{\"name\":\"f\",\"hlnkc\":1}"), "1}"},
        {"an unknown fault", Document("[{\"name\":\"d\",\"qelm_fault\":9}]"), "9}"},
        {"metadata nested too deep", "[1,2," + deep + ",[{\"name\":\"/\"}]]",
         std::string(8, '[') + "]"},
        {"a comma too many", Document("{\"name\":\"f\",}"), "}]]"},
        {"an object not closed", Document("{\"name\":\"f\"]"), "]]]"},
    };
    for (const auto& c : cases) {
        const std::size_t expected = c.at.empty() ? c.text.size() : c.text.find(c.at);
        ASSERT_NE(expected, std::string::npos) << c.what;
        std::string reason;
        EXPECT_EQ(FailureOffset(c.text, &reason), static_cast<std::int64_t>(expected))
            << c.what << ": " << reason;
        EXPECT_EQ(reason.rfind(std::to_string(expected) + " バイト目: ", 0), 0U) << reason;
    }
}

TEST(ReadScanFile, AFileCutShortAnywhereFailsWhereItEnds) {
    // A saved scan with every kind of entry, cut after each of its bytes.
    MemoryFileSystem fs = testing::WorkedExampleDrive();
    fs.addFile("/WINDOWS", "\xff\"\\\x01 odd", 3);
    fs.setFault("/DOS", {ListingFault::CannotOpen, 13});
    MemoryFileSystem::Entry mountPoint;
    mountPoint.name = "mnt";
    mountPoint.attributes = Attribute::Directory;
    fs.addEntry("/", mountPoint);
    std::unique_ptr<ScanState> scanned =
        testing::ScanAndRollUp(fs, testing::DriveText, "/", {true, true, false, false, {}}, 1);
    SavedScanFacts facts;
    facts.origin.root = "/";
    facts.choices = scanned->Result.Choices;
    const std::string text = testing::SavedText(*scanned, facts, ZoneRules());
    ASSERT_EQ(FailureOffset(text), -1);
    const std::size_t lastBracket = text.rfind(']');
    for (std::size_t size = 0; size < lastBracket; ++size) {
        std::string reason;
        EXPECT_EQ(FailureOffset(text.substr(0, size), &reason), static_cast<std::int64_t>(size))
            << "cut at " << size << ": " << reason;
    }
    EXPECT_EQ(FailureOffset(text.substr(0, lastBracket + 1)), -1);
}

/// The name bytes of the first entry of the root of `text`.
std::string FirstName(const std::string& text) {
    const std::shared_ptr<const SavedScan> scan = ReadText(text);
    EXPECT_EQ(scan->entries.size(), 2U);
    return std::string(scan->nameOf(scan->entries[1]));
}

TEST(ReadScanFile, EscapesGiveTheBytesTheyStandFor) {
    const struct {
        std::string written;
        std::string bytes;
    } cases[] = {
        // A \u escape stands for a character, whose UTF-8 bytes the name holds.
        {"\\u00ff", "\xc3\xbf"},
        {"\\u00FF\\u0041",
         "\xc3\xbf"
         "A"},
        {"\\u65e5\\u672c", "日本"},
        {"\\ud83d\\ude00", "\xf0\x9f\x98\x80"},
        {"\\uD834\\uDD1E", "\xf0\x9d\x84\x9e"},
        // A raw byte is that byte, whether UTF-8 or not.
        {"\xff", "\xff"},
        {"\xc3", "\xc3"},
        {"\xed\xa0\x80", "\xed\xa0\x80"},
        {"\\\"\\\\\\b\\f\\n\\r\\t", "\"\\\b\f\n\r\t"},
        {"\\u0001\\u001f\\u007f", "\x01\x1f\x7f"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FirstName(Document("{\"name\":\"" + c.written + "\"}")), c.bytes) << c.written;
    }
    // "\/" is a slash, which only a text of the metadata can hold.
    EXPECT_EQ(ReadText("[1,2,{\"progname\":\"a\\/b\"},[{\"name\":\"/\"}]]")->facts.origin.program,
              "a/b");
}

TEST(ReadScanFile, PassesOverWhatItDoesNotKnow) {
    const std::string text =
        "[1,7,{\"progname\":\"x\",\"list\":[1,-2.5e3,true,null,{\"a\":{}}],\"n\":null},\n"
        "[{\"name\":\"/\",\"unknown\":{\"deep\":[[[{\"x\":\"]\"}]]]}},\n"
        "{\"name\":\"f\",\"uid\":0,\"gid\":0,\"extra\":[],\"flag\":false,\"asize\":3}\n"
        "],\n"
        "{\"a later element\":[1,2]}, [3]\n"
        "]\n\n";
    const std::shared_ptr<const SavedScan> scan = ReadText(text);
    ASSERT_EQ(scan->entries.size(), 2U);
    EXPECT_EQ(scan->entries[1].apparentSize, 3);
    EXPECT_EQ(scan->facts.origin.program, "x");
}

TEST(ReadScanFile, ReadsFoldersAndValuesNestedDeeperThanAnyStack) {
    constexpr int Depth = 200000;
    std::string folders;
    for (int i = 0; i < Depth; ++i) {
        folders += ",[{\"name\":\"a\"}";
    }
    folders += std::string(Depth, ']');
    const std::string unknown =
        "{\"name\":\"f\",\"x\":" + std::string(Depth, '[') + std::string(Depth, ']') + "}";
    const std::shared_ptr<const SavedScan> scan =
        ReadText(Header + "[{\"name\":\"/\"}," + unknown + folders + "]]");
    ASSERT_EQ(scan->entries.size(), std::size_t{Depth} + 2);
    // The deepest folder is the only child of the one above it.
    EXPECT_EQ(scan->entries[Depth].firstChild, std::uint32_t{Depth} + 1);
    EXPECT_EQ(scan->entries[Depth + 1].firstChild, SavedEntry::None);
}

// The shape of a file of ncdu 1.x with its extended fields (-e): the root's and the folders'
// own sizes, a folder it could not read, a FIFO and a link, two names of one file, a file
// without a time or a mode, and each kind of entry it did not look into.
const std::string NcduFile =
    "[1,2,{\"progname\":\"ncdu\",\"progver\":\"1.18\",\"timestamp\":1798877144},\n"
    "[{\"name\":\"/data\",\"asize\":4096,\"dsize\":4096,\"dev\":65024,\"uid\":0,\"gid\":0,"
    "\"mode\":16877,\"mtime\":1798877144},\n"
    "[{\"name\":\"closed\",\"asize\":4096,\"dsize\":4096,\"mode\":16384,\"mtime\":1798877144,"
    "\"read_error\":true}],\n"
    "[{\"name\":\"d\",\"asize\":4096,\"dsize\":4096,\"mode\":16877,\"mtime\":1798875171},\n"
    "{\"name\":\"fifo\",\"mode\":4516,\"mtime\":1798877144,\"notreg\":true},\n"
    "{\"name\":\"f\",\"asize\":4,\"dsize\":4096,\"mode\":33188,\"mtime\":1798877144,"
    "\"ino\":13038239,\"hlnkc\":true,\"nlink\":2},\n"
    "{\"name\":\"g\",\"asize\":4,\"dsize\":4096,\"mode\":33188,\"mtime\":1798877144,"
    "\"ino\":13038239,\"hlnkc\":true,\"nlink\":2},\n"
    "{\"name\":\"link\",\"asize\":1,\"mode\":41471,\"mtime\":1798877144,\"notreg\":true},\n"
    "{\"name\":\"ro\",\"asize\":10,\"dsize\":4096,\"mode\":33060,\"mtime\":5},\n"
    "{\"name\":\"bare\",\"asize\":7},\n"
    "{\"name\":\"unstated\",\"asize\":3,\"read_error\":true}],\n"
    "{\"name\":\"skipme\",\"dev\":0,\"excluded\":\"pattern\"},\n"
    "[{\"name\":\"proc\",\"dev\":24,\"mode\":16749,\"mtime\":1798875171,\"excluded\":\"othfs\"}],\n"
    "[{\"name\":\"sys\",\"dev\":25,\"mode\":16749,\"excluded\":\"kernfs\"}],\n"
    "[{\"name\":\"net\",\"dev\":26,\"excluded\":\"otherfs\"}],\n"
    "{\"name\":\"firm\",\"excluded\":\"frmlnk\"},\n"
    "{\"name\":\".hidden\",\"asize\":1,\"ino\":77,\"hlnkc\":true}]]\n";

// The shape of a file of gdu: folders with the sizes of their contents, no modes.
const std::string GduFile =
    "[1,2,{\"progname\":\"gdu\",\"progver\":\"5.22.0\",\"timestamp\":1798877144},\n"
    "[{\"name\":\"/data\",\"asize\":4127,\"dsize\":20480,\"mtime\":1798877144},\n"
    "[{\"name\":\"d\",\"asize\":4111,\"dsize\":12288,\"mtime\":1798877144},\n"
    "{\"name\":\"f\",\"asize\":4,\"dsize\":4096,\"mtime\":1798877144},\n"
    "{\"name\":\"fifo\",\"mtime\":1798877144},\n"
    "{\"name\":\"g\",\"asize\":4,\"dsize\":4096,\"mtime\":1798877144,\"ino\":13038239,"
    "\"hlnkc\":true},\n"
    "{\"name\":\"link\",\"asize\":1,\"mtime\":1798877144,\"notreg\":true}],\n"
    "[{\"name\":\"e\",\"asize\":0,\"mtime\":1798877144}\n"
    "],\n"
    "{\"name\":\"top\",\"asize\":16,\"dsize\":4096,\"mtime\":5}]]\n";

TEST(ReadScanFile, OpensTheFilesOfNcduAsTheScanOfADriveAtTheirRoot) {
    const testing::LocaleGuard locale({",", ":"});
    const std::shared_ptr<const SavedScan> saved = ReadText(NcduFile);
    const SavedScanFacts& facts = saved->facts;
    EXPECT_EQ(facts.origin.program, "ncdu");
    EXPECT_EQ(facts.origin.root, "/data");
    EXPECT_EQ(facts.origin.scannedAt, 1798877144);
    EXPECT_EQ(facts.choices, (ScanChoices{true, true, false, false, {}}));
    EXPECT_EQ(DriveTextOf(facts), "c: [/data]");

    std::unique_ptr<ScanState> state =
        testing::ScanOfSaved(saved, std::make_shared<const ZoneRules>(), 1);
    // The folders' own sizes are no files'; what is excluded by a pattern or a firm link is not
    // recorded; the folders of other file systems are mount points not crossed.
    EXPECT_EQ(testing::FolderRecordText(*state, 0), "A|A|0|c: [/data]|0|8|30|5|0|6|c: [/data]");
    EXPECT_EQ(testing::FolderRecordText(*state, 1), "0|0|0|c:\\CLOSED|1579303094|0|0|0|6|6|CLOSED");
    EXPECT_EQ(testing::FolderRecordText(*state, 2), "0|0|1|c:\\D|1579301913|7|29|0|6|48|D");
    EXPECT_EQ(testing::FolderRecordText(*state, 3), "0|0|4|c:\\NET|2162688|0|0|0|48|48|NET");
    EXPECT_EQ(testing::FolderRecordText(*state, 4), "0|0|2|c:\\PROC|1579301913|0|0|0|48|48|PROC");
    EXPECT_EQ(testing::FolderRecordText(*state, 5), "0|0|3|c:\\SYS|2162688|0|0|0|48|48|SYS");
    std::vector<std::string> files;
    for (std::size_t r = 0; r < state->Result.FileTable.recordCount(); ++r) {
        files.push_back(testing::FileRecordText(*state, r));
    }
    // A FIFO and a link are no regular files; a file without a mode is one; without a time it
    // has the earliest a listing shows; without write permission it is read-only.
    EXPECT_EQ(files, (std::vector<std::string>{
                         ".HIDDEN|80-01-01 00:00|011|34|c:|.HIDDEN",
                         "BARE|80-01-01 00:00|017|32|c:\\D|",
                         "F|27-01-02 08:05|014|32|c:\\D|",
                         "FIFO|27-01-02 08:05|010|4|c:\\D|",
                         "G|27-01-02 08:05|014|32|c:\\D|",
                         "LINK|27-01-02 08:05|011|4|c:\\D|",
                         "RO|80-01-01 00:00|0210|33|c:\\D|",
                         "UNSTATED|80-01-01 00:00|013|32|c:\\D|",
                     }));
    ASSERT_EQ(state->Result.UnreadableFolders.size(), 1U);
    EXPECT_EQ(state->Result.UnreadableFolders[0].record, 1U);
    EXPECT_EQ(state->Result.UnreadableFolders[0].outcome.fault, ListingFault::ReadFailed);
    EXPECT_EQ(state->Result.Gaps.mountPointsNotCrossed, 3);
    EXPECT_FALSE(state->Result.Gaps.deletedOpenKnown);

    // Two names of one file: the links it has, or two where it tells only that it has more.
    std::vector<std::uint32_t> links;
    for (std::size_t i = 0; i < saved->entries.size(); ++i) {
        if (!saved->entries[i].folder) {
            links.push_back(saved->entries[i].links);
        }
    }
    EXPECT_EQ(links, (std::vector<std::uint32_t>{1, 2, 2, 1, 1, 1, 1, 2}));
}

TEST(ReadScanFile, PassesOverTheFolderSizesOfGdu) {
    const testing::LocaleGuard locale({",", ":"});
    const std::shared_ptr<const SavedScan> saved = ReadText(GduFile);
    EXPECT_EQ(saved->facts.origin.program, "gdu");
    std::unique_ptr<ScanState> state =
        testing::ScanOfSaved(saved, std::make_shared<const ZoneRules>(), 2);
    EXPECT_EQ(testing::FolderRecordText(*state, 0), "A|A|0|c: [/data]|0|5|25|2|0|6|c: [/data]");
    EXPECT_EQ(testing::FolderRecordText(*state, 1), "0|0|0|c:\\D|1579303094|4|9|0|6|30|D");
    EXPECT_EQ(testing::FolderRecordText(*state, 2), "0|0|1|c:\\E|1579303094|0|0|0|30|30|E");
    EXPECT_EQ(testing::FileRecordText(*state, 0), "TOP|80-01-01 00:00|0216|32|c:|");
    EXPECT_TRUE(state->Result.UnreadableFolders.empty());

    // The same file from another program keeps the folders' sizes out as well: a folder's own
    // sizes are never a file's.
    std::string other = GduFile;
    other.replace(other.find("gdu"), 3, "other");
    std::unique_ptr<ScanState> otherState =
        testing::ScanOfSaved(ReadText(other), std::make_shared<const ZoneRules>(), 2);
    EXPECT_EQ(testing::FolderRecordText(*otherState, 0), testing::FolderRecordText(*state, 0));
}

}  // namespace
}  // namespace qelm
