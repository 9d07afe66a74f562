/*
 * Checks the search for files of equal contents against real files in a temporary folder. A test
 * writes its files, scans the folder into a shared scan state, may then alter the files, and runs
 * the search over the candidates drawn from that scan. The order matters, since whatever happens
 * between scan and search is what the search must notice as a change. Results are compared as
 * short strings, along with counters and progress totals. A wrapping drive reader lets two tests
 * step in before each read, to fail it or to raise the stop flag.
 */
#include "engine/DuplicateFinder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "AsOrdinaryUser.h"
#include "ScanFixture.h"
#include "TempFolder.h"
#include "engine/ListingPool.h"
#include "platform/LinuxFileSystem.h"

namespace qelm {
namespace {

using testing::TempFolder;

// The generator's sequence is fixed by its seed, so a seed gives the same bytes on every run, and
// files meant to differ take different seeds. Each draw supplies one byte, its low eight bits.
std::string RandomBytes(std::size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(count, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(random());
    }
    return bytes;
}

/// A folder of files found by a scan, searched for files of equal contents.
class DuplicateFinderTest : public ::testing::Test {
  protected:
    // A fatal failure here keeps the test body from running without a folder of its own.
    void SetUp() override { ASSERT_FALSE(folder_.path().empty()); }

    std::string Put(const std::string& name, const std::string& bytes) {
        const std::string path = folder_ / name;
        // Creates missing parents and accepts existing ones, so a name such as "a/BIG1" needs no
        // preparation.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        testing::PutFile(path, bytes);
        return path;
    }

    // Call it after the files are put and before Find, which takes its candidates from the state
    // filled here.
    void Scan() {
        testing::RecordingTree tree;
        testing::LevelHook hook;
        testing::ScanDrive(state_, fileSystem_, folder_.path(), tree, hook, 2);
    }

    // Runs one search that is never stopped. The reader that `wrap` returns must live until the
    // search ends, and must not be used afterwards if it refers to the drive it was given, because
    // that drive is closed on return.
    DuplicateSearch Find(const std::function<DriveReader&(DriveReader&)>& wrap = {}) {
        const std::atomic<bool> stop = false;
        const DuplicateCandidates candidates = DuplicateCandidates::Of(state_.Result, stop);
        const std::unique_ptr<DriveReader> drive = fileSystem_.openDrive(folder_.path());
        // An empty std::function tests false, and calling it would throw, so without a wrapper the
        // drive is used directly.
        DriveReader& reader = wrap ? wrap(*drive) : *drive;
        return FindDuplicates(candidates, reader, pool_.poster(), stop, progress_);
    }

    // Looks the name up in the scan's tables, not on disk, so it needs the state the search was
    // made from.
    std::string NameOf(const DuplicateCandidate& file) const {
        return std::string(state_.Result.FileTable.rawName(file.fileRecord));
    }

    /// Each group as "size: name name ...", in the order found.
    std::vector<std::string> GroupsOf(const DuplicateSearch& found) const {
        std::vector<std::string> groups;
        for (const DuplicateGroup& group : found.groups) {
            std::string text = std::to_string(group.size) + ":";
            for (const DuplicateCandidate& file : group.files) {
                text += " " + NameOf(file);
            }
            groups.push_back(text);
        }
        return groups;
    }

    // GoogleTest builds a new fixture for each test, so folder, scan state and progress start
    // afresh every time.
    TempFolder folder_;
    LinuxFileSystem fileSystem_;
    ScanState state_;
    ListingPool pool_{4};
    DuplicateProgress progress_;
};

TEST_F(DuplicateFinderTest, GroupsFilesOfEqualContentsByTheBytesTheyWaste) {
    const std::string big = RandomBytes(3 * 1024 * 1024 + 17, 1);
    Put("a/BIG1", big);
    Put("b/BIG2", big);
    Put("b/BIG3", big);
    // Equal in their first 4 KiB only, and of the same size but different at once.
    const std::string head = RandomBytes(10000, 2);
    Put("c/HEAD1", head);
    // Shares the first 9000 bytes with HEAD1 and differs in the last 1000, so the two can be told
    // apart only by reading further.
    Put("c/HEAD2", head.substr(0, 9000) + RandomBytes(1000, 3));
    Put("c/OTHER1", RandomBytes(10000, 4));
    // Short files, read whole with their first bytes.
    Put("SMALL1", "same few bytes");
    Put("c/SMALL2", "same few bytes");
    Put("c/SMALL3", "some few bytes");
    // Empty files are never duplicates.
    Put("EMPTY1", "");
    Put("c/EMPTY2", "");
    // Two names of one file are one file: its copy elsewhere makes a group of two, not three.
    const std::string linked = RandomBytes(50000, 5);
    Put("LINK1", linked);
    ASSERT_EQ(::link((folder_ / "LINK1").c_str(), (folder_ / "c/LINK2").c_str()), 0);
    Put("b/COPY", linked);
    // Names of one file alone are no group.
    Put("ALONE1", RandomBytes(60000, 6));
    ASSERT_EQ(::link((folder_ / "ALONE1").c_str(), (folder_ / "b/ALONE2").c_str()), 0);
    Scan();

    const DuplicateSearch found = Find();

    EXPECT_FALSE(found.stopped);
    EXPECT_EQ(GroupsOf(found), (std::vector<std::string>{"3145745: BIG1 BIG2 BIG3",
                                                         "50000: LINK1 COPY", "14: SMALL1 SMALL2"}))
        << "largest waste first, each group's files in the tables' order";
    // One file of each group is not waste: three BIG files waste two sizes, 6291490 bytes, which
    // with 50000 and 14 makes 6341504.
    EXPECT_EQ(found.wastedBytes, 3145745 * 2 + 50000 + 14);
    ASSERT_EQ(found.groups.size(), 3u);
    EXPECT_EQ(found.groups[1].files[0].names, 2u);
    EXPECT_EQ(found.groups[1].files[1].names, 1u);
    EXPECT_EQ(found.changed, 0);
    EXPECT_EQ(found.unreadable, 0);
    // Every candidate is settled: BIG1..3, HEAD1, HEAD2, OTHER1, SMALL1..3 (SMALL3 shares
    // their size), LINK1, COPY.
    EXPECT_EQ(progress_.filesTotal, 11u);
    EXPECT_EQ(progress_.filesDone, progress_.filesTotal);
    // The linked pair counts once beside COPY, hence two times 50000. The 60000 bytes of ALONE1
    // are absent, as no other file has that size.
    EXPECT_EQ(progress_.bytesTotal, 3u * 3145745 + 3 * 10000 + 3 * 14 + 2 * 50000);
    EXPECT_EQ(progress_.bytesDone, progress_.bytesTotal);
}

TEST_F(DuplicateFinderTest, LeavesOutAndCountsFilesChangedSinceTheScan) {
    const std::string contents = RandomBytes(9000, 7);
    // All seven start with equal contents, so a changed file that slipped through would show up in
    // the group.
    for (const char* name : {"KEPT1", "KEPT2", "LONGER", "NEWER", "LINKED", "FIFO", "GONE"}) {
        Put(name, contents);
    }
    const std::string small = RandomBytes(300, 8);
    Put("SMALL1", small);
    Put("SMALL2", small);
    Put("SMALL3", small);
    Scan();
    Put("LONGER", contents + "x");
    struct stat st {};
    ASSERT_EQ(::stat((folder_ / "NEWER").c_str(), &st), 0);
    // The time moves back an hour while size and bytes stay the same, so a time that merely
    // differs must count as a change, not just a later one.
    ASSERT_TRUE(testing::SetLastWrite(folder_ / "NEWER", st.st_mtime - 3600));
    // A name swapped for a link is not followed, nor one swapped for a FIFO waited on.
    ASSERT_EQ(::unlink((folder_ / "LINKED").c_str()), 0);
    // The link leads to a file of the same contents, so following it would add a false duplicate.
    ASSERT_EQ(::symlink((folder_ / "KEPT1").c_str(), (folder_ / "LINKED").c_str()), 0);
    ASSERT_EQ(::unlink((folder_ / "FIFO").c_str()), 0);
    // Opening a FIFO for reading normally blocks until a writer comes, which would hang the
    // search.
    ASSERT_EQ(::mkfifo((folder_ / "FIFO").c_str(), 0644), 0);
    ASSERT_EQ(::unlink((folder_ / "GONE").c_str()), 0);
    // A short file that grew.
    Put("SMALL3", small + "more");

    const DuplicateSearch found = Find();

    EXPECT_EQ(GroupsOf(found),
              (std::vector<std::string>{"9000: KEPT1 KEPT2", "300: SMALL1 SMALL2"}));
    // These are LONGER, NEWER, LINKED, FIFO, GONE and SMALL3. A file that has vanished counts as
    // changed, not as unreadable.
    EXPECT_EQ(found.changed, 6);
    EXPECT_EQ(found.unreadable, 0);
    // Files left out still count as settled, so progress reaches its total.
    EXPECT_EQ(progress_.filesDone, progress_.filesTotal);
    EXPECT_EQ(progress_.bytesDone, progress_.bytesTotal);
}

TEST_F(DuplicateFinderTest, LeavesOutAndCountsFilesItMayNotRead) {
    const std::string contents = RandomBytes(20000, 9);
    Put("SHUT", contents);
    Put("OPEN1", contents);
    Put("OPEN2", contents);
    Scan();
    ASSERT_EQ(::chmod((folder_ / "SHUT").c_str(), 0), 0);
    testing::LetEveryoneIn(folder_.path());

    // Root is not held back by permission bits, so the search has to run as an ordinary user for
    // mode 0 to shut the file.
    EXPECT_TRUE(testing::AsOrdinaryUser([&] {
        const DuplicateSearch found = Find();
        return GroupsOf(found) == std::vector<std::string>{"20000: OPEN1 OPEN2"} &&
               found.unreadable == 1 && found.changed == 0;
    }));
}

/// A drive whose files are read through `hook`, which may fail a read or stop the search.
class HookedDrive : public DriveReader {
  public:
    using Hook = std::function<bool(std::string_view name, int& error)>;  // false: the read fails

    HookedDrive(DriveReader& drive, Hook hook) : drive_(drive), hook_(std::move(hook)) {}

    std::unique_ptr<OpenFolder> openFolder(const FolderPlace& place) override {
        return drive_.openFolder(place);
    }
    std::unique_ptr<ContentFolder> openContents(const FolderPlace& place, ContentOpening& found,
                                                int& error) override {
        // A folder that fails to open stays null, with `found` and `error` as the wrapped drive
        // set them.
        std::unique_ptr<ContentFolder> folder = drive_.openContents(place, found, error);
        return folder ? std::make_unique<Folder>(std::move(folder), hook_) : nullptr;
    }

    std::atomic<int> opened = 0;

  private:
    class File : public ContentFile {
      public:
        File(std::unique_ptr<ContentFile> file, std::string name, const Hook& hook)
            : file_(std::move(file)), name_(std::move(name)), hook_(hook) {}
        const ContentFacts& facts() const override { return file_->facts(); }
        std::int64_t read(std::span<std::byte> buffer, int& error) override {
            // The hook runs before the read. If it returns false the wrapped file is not touched,
            // and the caller gets -1 with the error the hook stored.
            return hook_(name_, error) ? file_->read(buffer, error) : -1;
        }

      private:
        std::unique_ptr<ContentFile> file_;
        // Copied, because the view passed to openFile need not outlive that call.
        std::string name_;
        // Refers to the hook held by the HookedDrive, which must therefore outlive its folders and
        // files.
        const Hook& hook_;
    };
    class Folder : public ContentFolder {
      public:
        Folder(std::unique_ptr<ContentFolder> folder, const Hook& hook)
            : folder_(std::move(folder)), hook_(hook) {}
        std::unique_ptr<ContentFile> openFile(std::string_view name, ContentOpening& found,
                                              int& error) override {
            std::unique_ptr<ContentFile> file = folder_->openFile(name, found, error);
            return file ? std::make_unique<File>(std::move(file), std::string(name), hook_)
                        : nullptr;
        }

      private:
        std::unique_ptr<ContentFolder> folder_;
        const Hook& hook_;
    };

    DriveReader& drive_;
    Hook hook_;
};

TEST_F(DuplicateFinderTest, CountsAFileWhoseReadingFailsAsUnreadable) {
    // Past its first 4 KiB, where only the whole file is read.
    const std::string contents = RandomBytes(3 * 1024 * 1024, 10);
    Put("GOOD1", contents);
    Put("GOOD2", contents);
    Put("FAILS", contents);
    Scan();
    // Declared outside the lambda so that the wrapper survives until Find has finished with it.
    std::unique_ptr<HookedDrive> hooked;
    const DuplicateSearch found = Find([&](DriveReader& drive) -> DriveReader& {
        hooked = std::make_unique<HookedDrive>(
            drive,
            [reads = std::make_shared<std::atomic<int>>()](std::string_view name, int& error) {
                // Only reads of FAILS are counted: the first succeeds and the second fails, after
                // its opening bytes have already matched the others.
                if (name == "FAILS" && ++*reads > 1) {
                    error = EIO;
                    return false;
                }
                return true;
            });
        return *hooked;
    });
    EXPECT_EQ(GroupsOf(found), std::vector<std::string>{"3145728: GOOD1 GOOD2"});
    EXPECT_EQ(found.unreadable, 1);
}

TEST_F(DuplicateFinderTest, AStopEndsTheSearchWithNothingFound) {
    const std::string contents = RandomBytes(2 * 1024 * 1024 + 5, 11);
    for (int i = 0; i < 40; ++i) {
        Put("COPY" + std::to_string(i), contents);
    }
    Scan();
    // Find keeps its stop flag to itself, so this test calls FindDuplicates directly with a flag
    // the hook can set.
    std::atomic<bool> stop = false;
    std::atomic<int> reads = 0;
    const DuplicateCandidates candidates = DuplicateCandidates::Of(state_.Result, stop);
    ASSERT_EQ(candidates.files().size(), 40u);
    const std::unique_ptr<DriveReader> drive = fileSystem_.openDrive(folder_.path());
    // The stop comes while the whole files are read, after the first buffer of each.
    HookedDrive hooked(*drive, [&](std::string_view, int&) {
        // The 45th read raises the flag, yet the hook goes on allowing reads, so only the flag can
        // end the search.
        if (++reads > 40 + 4) {
            stop = true;
        }
        return true;
    });
    const DuplicateSearch found =
        FindDuplicates(candidates, hooked, pool_.poster(), stop, progress_);
    EXPECT_TRUE(found.stopped);
    EXPECT_TRUE(found.groups.empty());
    // Each thread ends after the buffer it is reading: far from every file's three.
    EXPECT_LT(reads, 40 + 4 + 2 * 5);
    EXPECT_LT(progress_.filesDone, progress_.filesTotal);
}

}  // namespace
}  // namespace qelm
