/*
 * Checks the text rules behind choosing a file, with names, paths and entry listings written out
 * in the tests, so no case needs a real folder. A path is cleaned, typed text is split into a
 * folder and a name, and a filter's text becomes patterns that decide which entries are shown. The
 * last test joins these steps: a name is looked up in a listing, with its default suffix where
 * needed, and the result says whether to enter, try to enter, choose or report it missing.
 */
#include "viewlogic/FileChoice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qelm {
namespace {

TEST(FileChoice, WritesPathsPlainly) {
    struct Case {
        const char* path;
        const char* clean;
        const char* parent;
    };
    for (const Case& c : {
             // The root is its own parent, and going up from it stays there: "/../../etc" becomes
             // "/etc". Only a whole ".." part goes up, so "..x" stays an ordinary name, and a byte
             // that is not valid UTF-8 is kept as it is.
             Case{"/", "/", "/"},
             Case{"//home///user/", "/home/user", "/home"},
             Case{"/home/./user/.", "/home/user", "/home"},
             Case{"/home/user/../other", "/home/other", "/home"},
             Case{"/../../etc", "/etc", "/"},
             Case{"/a/b/c/../../..", "/", "/"},
             Case{"/odd \xff name/..x", "/odd \xff name/..x", "/odd \xff name"},
         }) {
        EXPECT_EQ(CleanPath(c.path), c.clean) << c.path;
        // The parent is taken from the cleaned path, so these cases settle nothing about doubled
        // slashes or dots given to ParentFolder directly.
        EXPECT_EQ(ParentFolder(CleanPath(c.path)), c.parent) << c.path;
    }
}

TEST(FileChoice, ReadsWhatATypedTextNames) {
    struct Case {
        const char* text;
        // An empty name means that the text names the folder itself.
        TypedPlace place;
    };
    for (const Case& c : {
             // Without a closing slash the last part is left as a name, even if it may be a
             // folder: "/mnt/stalled" gives "/mnt" and "stalled". A closing slash, "." or ".."
             // leaves no name. "~" stands for the home folder only alone or before a slash, and
             // spaces and line breaks stay in the name.
             Case{"list.txt", {"/home/user/work", "list.txt"}},
             Case{"sub/list", {"/home/user/work/sub", "list"}},
             Case{"sub/", {"/home/user/work/sub", ""}},
             Case{"..", {"/home/user", ""}},
             Case{"../..", {"/home", ""}},
             Case{".", {"/home/user/work", ""}},
             Case{"/", {"/", ""}},
             Case{"/mnt/stalled", {"/mnt", "stalled"}},
             Case{"/mnt//stalled/", {"/mnt/stalled", ""}},
             Case{"/tmp/../etc/passwd", {"/etc", "passwd"}},
             Case{"~", {"/root", ""}},
             Case{"~/scan.json", {"/root", "scan.json"}},
             Case{"~other", {"/home/user/work", "~other"}},
             Case{" spaced name ", {"/home/user/work", " spaced name "}},
             Case{"a\nb", {"/home/user/work", "a\nb"}},
         }) {
        EXPECT_EQ(ReadTypedText("/home/user/work", c.text, "/root"), c.place) << c.text;
    }
}

TEST(FileChoice, TakesThePatternsOfAFilterAndMatchesNamesByThem) {
    EXPECT_EQ(FilterPatterns("txt (*.txt)"), std::vector<std::string>{"*.txt"});
    EXPECT_EQ(FilterPatterns("スキャン (*.json *.json.zst)"),
              (std::vector<std::string>{"*.json", "*.json.zst"}));
    EXPECT_EQ(FilterPatterns("すべてのファイル (*)"), std::vector<std::string>{"*"});
    // Without parentheses the whole text is the pattern list, and the doubled space yields no
    // empty pattern.
    EXPECT_EQ(FilterPatterns("*.a  *.b"), (std::vector<std::string>{"*.a", "*.b"}));

    const std::vector<std::string> scans = FilterPatterns("スキャン (*.json *.json.zst)");
    struct Case {
        const char* name;
        bool matches;
    };
    for (const Case& c : {
             // A pattern must cover the whole name, ignoring ASCII case: "scan.json.gz" goes on
             // after ".json", and "json" lacks the dot.
             Case{"scan.json", true},
             Case{"SCAN.JSON", true},
             Case{"scan.json.zst", true},
             Case{"scan.json.gz", false},
             Case{"json", false},
             Case{"スキャン.json", true},
             Case{"\xff.json", true},
         }) {
        EXPECT_EQ(MatchesPatterns(c.name, scans), c.matches) << c.name;
    }
    EXPECT_TRUE(MatchesPatterns("anything", {"*"}));
    // No patterns match nothing, unlike "*".
    EXPECT_FALSE(MatchesPatterns("anything", {}));
}

TEST(FileChoice, AddsTheDefaultSuffixToANameWithoutOne) {
    struct Case {
        const char* name;
        const char* suffix;
        const char* named;
    };
    for (const Case& c : {
             // Any suffix already there is kept, so "list.csv" does not become "list.csv.txt", and
             // an empty default adds no dot.
             Case{"list", "txt", "list.txt"},
             Case{"list.txt", "txt", "list.txt"},
             Case{"list.csv", "txt", "list.csv"},
             Case{"scan", "json", "scan.json"},
             Case{"scan.json.zst", "json", "scan.json.zst"},
             Case{"list", "", "list"},
         }) {
        EXPECT_EQ(WithDefaultSuffix(c.name, c.suffix), c.named) << c.name;
    }
}

TEST(FileChoice, ShowsFoldersFirstAndTheFilesTheFilterMatches) {
    const std::vector<ChooserEntry> listing = {
        {"zeta.txt", EntryKind::File},   {"Alpha.TXT", EntryKind::File},
        {"notes.md", EntryKind::File},   {"work", EntryKind::Folder},
        {"Backup", EntryKind::Folder},   {".hidden", EntryKind::Folder},
        {".old.txt", EntryKind::File},   {"to work", EntryKind::Link},
        {"mystery", EntryKind::Unknown}, {"pipe.txt", EntryKind::Other},
        {"alpha.txt", EntryKind::File},
    };
    // Dot names are left out even when they are folders or match. Links and entries of unknown
    // kind skip the filter, since they may lead to folders, but are sorted among the files.
    EXPECT_EQ(ShownEntries(listing, {"*.txt"}), (std::vector<ChooserEntry>{
                                                    {"Backup", EntryKind::Folder},
                                                    {"work", EntryKind::Folder},
                                                    {"Alpha.TXT", EntryKind::File},
                                                    {"alpha.txt", EntryKind::File},
                                                    {"mystery", EntryKind::Unknown},
                                                    {"pipe.txt", EntryKind::Other},
                                                    {"to work", EntryKind::Link},
                                                    {"zeta.txt", EntryKind::File},
                                                }));
    // These are "Backup", "work", "mystery" and "to work".
    EXPECT_EQ(ShownEntries(listing, {}).size(), 4U);  // the folders and what may be one
}

TEST(FileChoice, ChoosingANameGoesIntoAFolderOrChoosesTheFileWithItsSuffix) {
    const std::vector<ChooserEntry> listing = {
        {"work", EntryKind::Folder},   {"list.txt", EntryKind::File},
        {"to work", EntryKind::Link},  {"mystery", EntryKind::Unknown},
        {"pipe", EntryKind::Other},    {"scan.json", EntryKind::File},
        {"work.txt", EntryKind::File},
    };
    struct Case {
        const char* name;
        const char* suffix;
        ChooserMode mode;
        Choice choice;
    };
    constexpr ChooserMode Save = ChooserMode::Save;
    constexpr ChooserMode Open = ChooserMode::Open;
    for (const Case& c : {
             // The name as typed is looked up first, so "work" enters the folder although
             // "work.txt" exists. "list" is not found, so "list.txt" is tried and found. The last
             // field tells whether the listing holds the resulting name; this lookup heeds case,
             // so "LIST.TXT" counts as new. An absent name is Missing only when opening.
             Case{"work", "txt", Save, {ChoiceStep::Enter, "work", true}},
             Case{"work", "txt", Open, {ChoiceStep::Enter, "work", true}},
             Case{"to work", "txt", Save, {ChoiceStep::TryEnter, "to work", true}},
             Case{"mystery", "txt", Open, {ChoiceStep::TryEnter, "mystery", true}},
             Case{"list", "txt", Save, {ChoiceStep::Choose, "list.txt", true}},
             Case{"list.txt", "txt", Save, {ChoiceStep::Choose, "list.txt", true}},
             Case{"new", "txt", Save, {ChoiceStep::Choose, "new.txt", false}},
             Case{"new.csv", "txt", Save, {ChoiceStep::Choose, "new.csv", false}},
             Case{"pipe", "", Save, {ChoiceStep::Choose, "pipe", true}},
             Case{"scan", "json", Open, {ChoiceStep::Choose, "scan.json", true}},
             Case{"scan.json", "", Open, {ChoiceStep::Choose, "scan.json", true}},
             Case{"gone.json", "", Open, {ChoiceStep::Missing, "gone.json", false}},
             Case{"LIST.TXT", "txt", Save, {ChoiceStep::Choose, "LIST.TXT", false}},
         }) {
        EXPECT_EQ(ChoiceOf(listing, c.name, c.suffix, c.mode), c.choice)
            << c.name << (c.mode == Save ? " saved" : " opened");
    }
}

}  // namespace
}  // namespace qelm
