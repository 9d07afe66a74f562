/*
 * Checks how the scans of one root are kept as files under a data folder. The root's path is
 * turned into a folder name and the scan's local time into a file name, so the names alone tell
 * which files are scans, how old they are and which root they belong to. The tests build real
 * folders and files in a temporary folder, then look at what is listed, removed or refused there.
 * Each test has its own temporary folder, but within a test the steps build on one another and
 * their order matters.
 */
#include "scanfile/ScanHistory.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "platform/Failure.h"

namespace qelm {
namespace {

namespace fs = std::filesystem;
using testing::FolderNames;
using testing::PutFile;
using testing::TempFolder;

TEST(ScanHistory, NamesItsFoldersAndFilesSoThatNoTwoRootsOrTimesShareOne) {
    const struct {
        const char* root;
        const char* folder;
    } roots[] = {
        {"/", "%2F"},
        {"/home/me", "%2Fhome%2Fme"},
        {"/home/me%2Fx", "%2Fhome%2Fme%252Fx"},  // not the folder of /home/me/x
        {"/data/\xff odd name", "%2Fdata%2F\xff odd name"},
    };
    // A slash becomes %2F and a percent sign %25, which keeps the names apart: "/home/me%2Fx"
    // gives "%2Fhome%2Fme%252Fx", while "/home/me/x" would give "%2Fhome%2Fme%2Fx". The byte \xff,
    // which is not valid UTF-8, passes through unchanged.
    for (const auto& r : roots) {
        EXPECT_EQ(HistoryFolderName(r.root), r.folder) << r.root;
    }
    EXPECT_EQ(HistoryFileName({2027, 1, 2, 14, 5, 9}), "2027-01-02T140509.json.zst");
    const struct {
        const char* name;
        bool scan;
    } names[] = {
        {"2027-01-02T140509.json.zst", true},   {"2027-01-02T140509.json", false},
        {"2027-01-02 140509.json.zst", false},  {"2027-1-02T140509.json.zst", false},
        {"x2027-01-02T140509.json.zst", false}, {"notes.txt", false},
    };
    for (const auto& n : names) {
        EXPECT_EQ(IsHistoryFileName(n.name), n.scan) << n.name;
    }
    EXPECT_EQ(DataHomeOf("/x/data", "/home/me"), "/x/data");
    // A relative data path counts as if none were set, so the folder under the home is used; with
    // no home either, the result is empty.
    EXPECT_EQ(DataHomeOf("relative", "/home/me"), "/home/me/.local/share");
    EXPECT_EQ(DataHomeOf(nullptr, "/home/me"), "/home/me/.local/share");
    EXPECT_EQ(DataHomeOf(nullptr, nullptr), "");
    EXPECT_EQ(HistoryScanTime("/data/qelm/history/%2F/2027-01-02T140509.json.zst"),
              "2027-01-02 14:05:09");
    EXPECT_EQ(HistoryScanTime("/data/qelm/history/%2F/notes.txt"), "");
}

TEST(ScanHistory, KeepsTheNewestScansAndLeavesEverythingElse) {
    TempFolder data;
    const ScanHistory history(data.path(), "/home/me");
    const std::string folder = data.path() + "/qelm/history/%2Fhome%2Fme";
    EXPECT_EQ(history.folder(), folder);
    for (const char* name : {"2027-01-03T000000.json.zst", "2025-06-01T120000.json.zst",
                             "2026-12-31T235959.json.zst", "notes.txt"}) {
        PutFile(folder + "/" + name, "x");
    }
    // Its name would make it the oldest scan, so it would come first in the list and be the first
    // to go if names alone decided.
    fs::create_directory(folder + "/2020-01-01T000000.json.zst");  // a folder of such a name
    EXPECT_EQ(history.scans(), (std::vector<std::string>{folder + "/2025-06-01T120000.json.zst",
                                                         folder + "/2026-12-31T235959.json.zst",
                                                         folder + "/2027-01-03T000000.json.zst"}));
    // Of the three scan files only the one of 2025-06-01 goes. The files were made in another
    // order than their names, so age has to come from the name.
    history.keepNewest(2);
    EXPECT_EQ(FolderNames(folder),
              (std::vector<std::string>{"2020-01-01T000000.json.zst", "2026-12-31T235959.json.zst",
                                        "2027-01-03T000000.json.zst", "notes.txt"}));
}

TEST(ScanHistory, RefusesAPlaceWhereSomethingElseStands) {
    TempFolder data;
    const ScanHistory history(data.path(), "/srv");
    const std::string folder = history.folder();
    const LocalTime when{2027, 1, 2, 3, 4, 5};
    const std::string name = HistoryFileName(when);
    EXPECT_EQ(history.placeFor(when), folder + "/" + name);
    PutFile(folder + "/" + name, "an earlier scan of the same second");
    // An ordinary file with a single name may stand there already: the same place is given again,
    // so a second scan within one second gets the same path.
    EXPECT_EQ(history.placeFor(when), folder + "/" + name);
    // A second name of the file, or a link, may lead a write elsewhere.
    fs::create_hard_link(folder + "/" + name, data.path() + "/elsewhere");
    EXPECT_THROW(history.placeFor(when), Failure);
    // Removes only this name; the bytes live on under "elsewhere", which the link made next points
    // to.
    fs::remove(folder + "/" + name);
    fs::create_symlink(data.path() + "/elsewhere", folder + "/" + name);
    EXPECT_THROW(history.placeFor(when), Failure);
    EXPECT_EQ(testing::FileBytes(data.path() + "/elsewhere"), "an earlier scan of the same second");
    // Another user's file, where one could stand (made by root here).
    fs::remove(folder + "/" + name);
    PutFile(folder + "/" + name, "planted");
    // Only root can give a file to another user, so for other users the checks inside are skipped.
    if (::geteuid() == 0 && ::chown((folder + "/" + name).c_str(), 65534, 65534) == 0) {
        EXPECT_THROW(history.placeFor(when), Failure);
        // Keeping none would remove each scan that counts as this history's own, so the file that
        // remains shows that another user's file is left alone.
        history.keepNewest(0);
        EXPECT_EQ(FolderNames(folder), std::vector<std::string>{name});
    }
}

TEST(ScanHistory, ListsAnExistingHistoryAloneAndMakesNothingWhereThereIsNone) {
    TempFolder data;
    const std::string base = data.path() + "/share";
    EXPECT_TRUE(ScanHistory::ExistingScans(base, "/home/me").empty());
    EXPECT_FALSE(fs::exists(base));  // nothing made to look
    EXPECT_TRUE(ScanHistory::ExistingScans("", "/home/me").empty());

    const ScanHistory history(base, "/home/me");
    PutFile(history.folder() + "/2027-01-03T000000.json.zst", "x");
    PutFile(history.folder() + "/notes.txt", "x");
    EXPECT_EQ(ScanHistory::ExistingScans(base, "/home/me"),
              std::vector<std::string>{history.folder() + "/2027-01-03T000000.json.zst"});
    // "/home" is the parent of "/home/me" but has a history of its own, so the scan stored above
    // does not show up here.
    EXPECT_TRUE(ScanHistory::ExistingScans(base, "/home").empty());
    EXPECT_FALSE(fs::exists(base + "/qelm/history/%2Fhome"));

    // A history folder that is a link, or that others may write into, is none.
    fs::create_directory_symlink(history.folder(), base + "/qelm/history/%2Fsrv");
    EXPECT_TRUE(ScanHistory::ExistingScans(base, "/srv").empty());
    // Must follow the check of the link, whose target is this same folder: until now the target
    // was listable, so the link alone explained the empty list. Here the added permission alone
    // does, since the same call gave one scan before.
    fs::permissions(history.folder(), fs::perms::group_write, fs::perm_options::add);
    EXPECT_TRUE(ScanHistory::ExistingScans(base, "/home/me").empty());
}

}  // namespace
}  // namespace qelm
