#include "engine/KeptScan.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "HookedFileSystem.h"
#include "SavedScanFixture.h"
#include "ScanFixture.h"
#include "TempFolder.h"
#include "engine/ListingPool.h"
#include "engine/TotalsRollup.h"
#include "engine/TreeScan.h"

namespace qelm {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

/// A tree that changes at random, always inside the folder the test made: files made, grown,
/// made sparse, linked, renamed and removed, folders made (some with a dot), renamed and
/// removed. Paths are the test's own and no link is ever made to a folder, so nothing it does
/// leaves the folder.
class ChangingTree {
  public:
    explicit ChangingTree(const std::string& root, unsigned seed) : root_(root), random_(seed) {
        // A chain deeper than a limited scan lists, beside a few wide folders.
        std::string chain = root_;
        for (int depth = 0; depth < 13; ++depth) {
            chain += "/deep" + std::to_string(depth);
            fs::create_directory(chain);
            makeFile(chain);
        }
        for (int i = 0; i < 6; ++i) {
            const std::string folder = root_ + "/" + name("dir");
            fs::create_directory(folder);
            for (int j = 0; j < 3; ++j) {
                fs::create_directory(folder + "/" + name(j == 0 ? ".dot" : "sub"));
            }
        }
        for (int i = 0; i < 60; ++i) {
            makeFile(randomFolder(root_));
        }
    }

    /// Changes the tree below `folder` (itself included) a few times.
    void changeBelow(const std::string& folder) {
        const int changes = pick(1, 5);
        for (int i = 0; i < changes && fs::is_directory(folder); ++i) {
            changeOnce(folder);
        }
    }

    /// Changes only the entries of `folder` itself: files made, grown, removed.
    void changeIn(const std::string& folder) {
        const std::vector<std::string> files = filesIn(folder);
        switch (pick(0, 2)) {
            case 0:
                makeFile(folder);
                break;
            case 1:
                if (!files.empty()) {
                    fs::remove(files[pick(0, static_cast<int>(files.size()) - 1)]);
                }
                break;
            default:
                if (!files.empty()) {
                    grow(files[pick(0, static_cast<int>(files.size()) - 1)]);
                }
        }
    }

  private:
    void changeOnce(const std::string& below) {
        const std::string folder = randomFolder(below);
        const std::vector<std::string> files = filesIn(folder);
        const auto someFile = [&] { return files[pick(0, static_cast<int>(files.size()) - 1)]; };
        switch (pick(0, 8)) {
            case 0:
            case 1:
                makeFile(folder);
                break;
            case 2:
                if (!files.empty()) {
                    grow(someFile());
                }
                break;
            case 3:
                if (!files.empty()) {
                    fs::remove(someFile());
                }
                break;
            case 4:
                if (!files.empty()) {
                    fs::rename(someFile(), folder + "/" + name("moved"));
                }
                break;
            case 5:
                if (!files.empty()) {
                    fs::create_hard_link(someFile(), folder + "/" + name("link"));
                }
                break;
            case 6:
                fs::create_directory(folder + "/" + name(pick(0, 3) == 0 ? ".new" : "new"));
                break;
            case 7:
                if (folder != below) {
                    fs::rename(folder, fs::path(folder).parent_path() / name("renamed"));
                }
                break;
            default:
                if (folder != below) {
                    fs::remove_all(folder);
                }
        }
    }

    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    /// A new name: mixed case, now and then one that is not UTF-8.
    std::string name(const std::string& stem) {
        std::string text = stem + (pick(0, 1) == 0 ? "_A" : "_b") + std::to_string(serial_++);
        if (pick(0, 9) == 0) {
            text += "\xff\xfe";
        }
        return text;
    }

    void makeFile(const std::string& folder) {
        const std::string path = folder + "/" + name(pick(0, 1) == 0 ? "file.txt" : "Data.bin");
        std::ofstream(path) << std::string(static_cast<std::size_t>(pick(0, 5000)), 'x');
        if (pick(0, 7) == 0) {
            fs::resize_file(path, 1 << 20);  // sparse: longer than the space it takes
        }
    }

    void grow(const std::string& file) {
        std::ofstream(file, std::ios::app)
            << std::string(static_cast<std::size_t>(pick(1, 9000)), 'y');
    }

    std::vector<std::string> filesIn(const std::string& folder) const {
        std::vector<std::string> files;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            if (entry.is_regular_file() && !entry.is_symlink()) {
                files.push_back(entry.path().string());
            }
        }
        return files;
    }

    /// `below` or a folder anywhere beneath it.
    std::string randomFolder(const std::string& below) {
        std::vector<std::string> folders{below};
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(below)) {
            if (entry.is_directory() && !entry.is_symlink()) {
                folders.push_back(entry.path().string());
            }
        }
        return folders[pick(0, static_cast<int>(folders.size()) - 1)];
    }

    std::string root_;
    std::mt19937 random_;
    int serial_ = 0;
};

class KeptScanTest : public ::testing::Test {
  protected:
    std::unique_ptr<ScanState> freshScan(const ScanChoices& choices) {
        return testing::ScanAndRollUp(files_, testing::DriveText, folder_.path(), choices, 3);
    }

    /// The scan `previous` made again, with `kept` taken where it may be.
    std::unique_ptr<ScanState> scanAgain(std::unique_ptr<ScanState> previous,
                                         const std::vector<std::size_t>& changed,
                                         const std::vector<std::size_t>& touched,
                                         const std::string& drive = "c:") {
        const ScanChoices choices = previous->Result.Choices;
        ReadAgain again = ReadAgainAround(previous->Result.FolderTable, changed, touched);
        auto kept = std::make_shared<const KeptScan>(
            std::make_shared<const ScanResult>(std::move(previous->Result)), std::move(again));
        auto state = std::make_unique<ScanState>();
        state->Run.CurrentDrive = drive;
        state->Run.ContinueFlag = 1;
        state->Run.Choices = choices;
        testing::RecordingTree tree;
        NoLevelPause pause;
        files_.opened = 0;
        TreeMake(*state, files_, ScanRoot{testing::DriveText, folder_.path()}, tree, pause, &pool_,
                 kept);
        RollUpScan(*state);
        state->Result.Choices = choices;
        return state;
    }

    /// A folder of the scan that was listed, at random; now and then the root.
    static std::size_t ListedFolder(const ScanState& state, std::mt19937& random) {
        std::vector<std::size_t> listed;
        for (std::size_t r = 0; r < state.Result.FolderListings.size(); ++r) {
            if (state.Result.FolderListings[r].listed) {
                listed.push_back(r);
            }
        }
        return listed[std::uniform_int_distribution<std::size_t>(0, listed.size() - 1)(random)];
    }

    struct CountingFileSystem : testing::HookedFileSystem {
        CountingFileSystem() {
            beforeOpen = [this](std::string_view) { ++opened; };
        }
        std::atomic<int> opened = 0;
    };

    TempFolder folder_;
    CountingFileSystem files_;
    ListingPool pool_{4};
};

// After any run of changes on disk, each followed by a scan that reads again only the folder
// changed (and its parent), or only the folder whose entries changed, the tables, gaps and
// listings are those of a new scan of the whole drive.
TEST_F(KeptScanTest, AScanThatReadsAgainWhatChangedEqualsANewScan) {
    const std::vector<ScanChoices> choiceSets = {
        {},
        {true, false, false, false, {}},
        {true, true, true, true, {}},
        {false, true, true, false, {}},
        {true, true, false, false,
         ExclusionPatterns(
             {"sub_A*", "Data.bin_b*", "/deep0/deep1/deep2", "**/new_*", "*\xff\xfe"})}};
    unsigned seed = 7;
    for (const ScanChoices& choices : choiceSets) {
        fs::remove_all(folder_.path());
        fs::create_directory(folder_.path());
        ChangingTree tree(folder_.path(), seed);
        std::mt19937 random(seed++);
        std::unique_ptr<ScanState> state = freshScan(choices);
        for (int step = 0; step < 25; ++step) {
            const std::size_t record = ListedFolder(*state, random);
            const std::string location(state->Result.FolderTable.location(record));
            const bool wholeFolder = std::uniform_int_distribution<int>(0, 2)(random) != 0;
            if (wholeFolder) {
                tree.changeBelow(location);
                state = scanAgain(std::move(state), {record}, {});
            } else {
                tree.changeIn(location);
                state = scanAgain(std::move(state), {}, {record});
            }
            const std::string what =
                testing::ChoicesText(choices) + " step " + std::to_string(step) + " at " + location;
            std::unique_ptr<ScanState> fresh = freshScan(choices);
            testing::ExpectSameTexts(testing::TextsOf(*state), testing::TextsOf(*fresh), what);
            // A folder taken from the scan before keeps the stamp its parent's listing saw,
            // which is the one the disk gives where that is a birth time.
            const FolderTable& kept = state->Result.FolderTable;
            const FolderTable& anew = fresh->Result.FolderTable;
            for (std::size_t r = 0; r < std::min(kept.recordCount(), anew.recordCount()); ++r) {
                if (anew.stamp(r).kind == FolderStamp::Kind::Birth) {
                    EXPECT_EQ(kept.stamp(r), anew.stamp(r)) << what << ": " << anew.location(r);
                }
            }
            if (HasFailure()) {
                return;
            }
        }
    }
}

// What did not change is not read again: a scan after a change in one deep folder opens only
// that folder and its parent, and a change elsewhere that nobody asked to read stays unseen.
TEST_F(KeptScanTest, ReadsFromTheDiskOnlyWhatIsToBeReadAgain) {
    std::string chain = folder_.path();
    for (int depth = 0; depth < 6; ++depth) {
        chain += "/deep" + std::to_string(depth);
        fs::create_directory(chain);
        std::ofstream(chain + "/file.txt") << depth;
    }
    std::unique_ptr<ScanState> state = freshScan({});
    const std::size_t deep = testing::FolderRecordOf(*state, "c:\\DEEP0\\DEEP1\\DEEP2");
    std::ofstream(folder_ / "unseen.txt") << "not read again";
    std::ofstream(folder_.path() + "/deep0/deep1/deep2/seen.txt") << "read again";

    state = scanAgain(std::move(state), {deep}, {});
    // deep2 and the three folders below it, and deep1 for deep2's own entry.
    EXPECT_EQ(files_.opened, 5);
    EXPECT_EQ(state->Result.FolderTable.counts(0).files, 7);
    const std::size_t again = testing::FolderRecordOf(*state, "c:\\DEEP0\\DEEP1\\DEEP2");
    EXPECT_EQ(state->Result.FolderTable.counts(again).files, 5);
}

// A folder deep in a chain is found in the kept scan by its location, made from its parents'
// names: a change at the bottom reads only the changed folder and its parent again.
TEST_F(KeptScanTest, AChangeDeepInAChainReadsOnlyThatFolderAgain) {
    std::string chain = folder_.path();
    for (int depth = 0; depth < 300; ++depth) {
        chain += "/Level" + std::to_string(depth);
        fs::create_directory(chain);
    }
    std::ofstream(chain + "/deep.txt") << "x";
    std::unique_ptr<ScanState> state = freshScan({true, false, false, false, {}});
    ASSERT_EQ(state->Result.FolderTable.recordCount(), 301U);
    std::ofstream(chain + "/deeper.txt") << "y";
    state = scanAgain(std::move(state), {300}, {});
    EXPECT_EQ(files_.opened, 2);
    EXPECT_EQ(state->Result.FolderTable.counts(0).files, 2);
    EXPECT_EQ(state->Result.FolderTable.counts(300).files, 2);
    EXPECT_EQ(state->Result.FolderTable.location(300), chain);
}

// The kept scan's paths begin with its drive: scanned as another drive, the folders are all read
// from the disk again, and every path begins with the new drive.
TEST_F(KeptScanTest, ADriveScannedUnderAnotherLetterIsReadAgainWhole) {
    fs::create_directories(folder_.path() + "/a/b/c");
    std::ofstream(folder_.path() + "/a/b/c/file.txt") << "x";
    std::unique_ptr<ScanState> state = freshScan({});
    state = scanAgain(std::move(state), {}, {}, "d:");
    EXPECT_EQ(files_.opened, 4);
    EXPECT_NE(testing::FolderRecordOf(*state, "d:\\A\\B\\C"), 0U);
    EXPECT_EQ(state->Result.FileTable.field(0, FileField::FileFolder), "d:\\A\\B\\C");
    state = scanAgain(std::move(state), {}, {}, "d:");
    EXPECT_EQ(files_.opened, 0);
    EXPECT_EQ(state->Result.FileTable.field(0, FileField::FileFolder), "d:\\A\\B\\C");
}

// A folder that is no longer the one the kept scan listed (replaced by another of the same name)
// is read from the disk even where its parent was not asked to be read again.
TEST_F(KeptScanTest, AFolderReplacedSinceIsReadAgain) {
    fs::create_directories(folder_.path() + "/outer/inner");
    std::ofstream(folder_.path() + "/outer/inner/old.txt") << "old";
    std::unique_ptr<ScanState> state = freshScan({});
    const std::size_t outer = testing::FolderRecordOf(*state, "c:\\OUTER");
    fs::rename(folder_.path() + "/outer/inner", folder_.path() + "/gone");
    fs::create_directory(folder_.path() + "/outer/inner");
    std::ofstream(folder_.path() + "/outer/inner/new.txt") << "new";

    // Only outer's own entries are to be read: inner is another folder now.
    state = scanAgain(std::move(state), {}, {outer});
    const std::size_t inner = testing::FolderRecordOf(*state, "c:\\OUTER\\INNER");
    const FolderTable& folders = state->Result.FolderTable;
    ASSERT_EQ(folders.endFile(inner) - folders.firstFile(inner), 1u);
    EXPECT_EQ(state->Result.FileTable.rawName(folders.firstFile(inner)), "new.txt");
}

}  // namespace
}  // namespace qelm
