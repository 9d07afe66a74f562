// The deleted files that running processes still hold open, found through /proc with a real
// child process that opens files, deletes some of them and waits.

#include "platform/DeletedOpenFiles.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

#include "AsOrdinaryUser.h"
#include "TempFolder.h"
#include "platform/Failure.h"

namespace qelm {
namespace {

constexpr std::int64_t HeldSize = 7654321;

// The inodes of what the child holds open.
struct HeldInodes {
    ino_t deleted = 0;        // deleted, held by three descriptors
    ino_t kept = 0;           // open, not deleted
    ino_t markedName = 0;     // open, not deleted, named as a deleted file's link reads
    ino_t otherLinkLeft = 0;  // deleted under the name it was opened by, another name left
    // The space the deleted file takes on the disk: it is sparse, its first bytes written.
    std::int64_t deletedAllocated = 0;
};

// A child process that holds files in `folder` open until it is told to end.
class HoldingChild {
  public:
    explicit HoldingChild(const testing::TempFolder& folder) {
        int toParent[2];
        int toChild[2];
        if (::pipe(toParent) != 0 || ::pipe(toChild) != 0) {
            ADD_FAILURE() << "pipe";
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(toParent[0]);
            ::close(toChild[1]);
            RunChild(folder, toParent[1], toChild[0]);
        }
        ::close(toParent[1]);
        ::close(toChild[0]);
        release_ = toChild[1];
        ready_ = ::read(toParent[0], &inodes_, sizeof inodes_) == sizeof inodes_;
        ::close(toParent[0]);
    }

    ~HoldingChild() { End(); }

    /// Lets the child end and waits for it.
    void End() {
        if (release_ >= 0) {
            ::close(release_);
            release_ = -1;
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }

    bool ready() const { return ready_; }
    const HeldInodes& inodes() const { return inodes_; }

  private:
    [[noreturn]] static void RunChild(const testing::TempFolder& folder, int report, int wait) {
        HeldInodes inodes;
        const auto openNew = [](const std::string& path, std::int64_t size, ino_t& inode) {
            const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
            struct stat st {};
            if (fd < 0 || ::ftruncate(fd, size) != 0 || ::fstat(fd, &st) != 0) {
                std::_Exit(2);
            }
            inode = st.st_ino;
            return fd;
        };
        const int deleted = openNew(folder / "held", HeldSize, inodes.deleted);
        const std::string written(65536, 'w');
        struct stat held {};
        if (::pwrite(deleted, written.data(), written.size(), 0) !=
                static_cast<ssize_t>(written.size()) ||
            ::fstat(deleted, &held) != 0) {
            std::_Exit(2);
        }
        inodes.deletedAllocated = static_cast<std::int64_t>(held.st_blocks) * 512;
        const int again = ::open((folder / "held").c_str(), O_RDONLY);
        const int copy = ::dup(deleted);
        ::unlink((folder / "held").c_str());
        openNew(folder / "kept", 10, inodes.kept);
        openNew(folder / "name (deleted)", 20, inodes.markedName);
        openNew(folder / "linked", 30, inodes.otherLinkLeft);
        if (again < 0 || copy < 0 ||
            ::link((folder / "linked").c_str(), (folder / "second name").c_str()) != 0 ||
            ::unlink((folder / "linked").c_str()) != 0) {
            std::_Exit(2);
        }
        // Deleted too, but on a file system of its own.
        const int memory = ::memfd_create("qelm-test", 0);
        if (memory < 0 || ::ftruncate(memory, 4096) != 0) {
            std::_Exit(2);
        }
        if (::write(report, &inodes, sizeof inodes) != sizeof inodes) {
            std::_Exit(2);
        }
        char byte = 0;
        while (::read(wait, &byte, 1) > 0) {
        }
        std::_Exit(0);
    }

    pid_t pid_ = -1;
    int release_ = -1;
    bool ready_ = false;
    HeldInodes inodes_;
};

std::uint64_t DeviceOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_dev;
}

// How often `inode` on `device` is among `files`, and its size there.
std::pair<int, std::int64_t> Found(const std::vector<DeletedOpenFile>& files, std::uint64_t device,
                                   ino_t inode) {
    int times = 0;
    std::int64_t size = -1;
    for (const DeletedOpenFile& file : files) {
        if (file.device == device && file.inode == inode) {
            ++times;
            size = file.size;
        }
    }
    return {times, size};
}

TEST(DeletedOpenFiles, FindsEachDeletedFileHeldOpenOnceWithItsSizeOnTheDriveAlone) {
    testing::TempFolder folder;
    HoldingChild child(folder);
    ASSERT_TRUE(child.ready());
    const std::uint64_t device = DeviceOf(folder.path());
    const std::vector<DeletedOpenFile> files = FindDeletedOpenFiles("/proc", device);
    EXPECT_EQ(Found(files, device, child.inodes().deleted), std::make_pair(1, HeldSize));
    // Its blocks too, which are fewer than its length.
    const auto held = std::find_if(files.begin(), files.end(), [&](const DeletedOpenFile& file) {
        return file.inode == child.inodes().deleted;
    });
    ASSERT_NE(held, files.end());
    EXPECT_EQ(held->allocated, child.inodes().deletedAllocated);
    EXPECT_GE(held->allocated, 65536);
    EXPECT_LT(held->allocated, HeldSize);
    for (const ino_t notDeleted :
         {child.inodes().kept, child.inodes().markedName, child.inodes().otherLinkLeft}) {
        EXPECT_EQ(Found(files, device, notDeleted).first, 0) << notDeleted;
    }
    for (const DeletedOpenFile& file : files) {
        EXPECT_EQ(file.device, device);
    }
    // Another drive's query does not see it.
    EXPECT_EQ(
        Found(FindDeletedOpenFiles("/proc", DeviceOf("/proc")), device, child.inodes().deleted)
            .first,
        0);

    // Other processes may hold deleted files on the same drive.
    const DeletedOpenCount count = LinuxDeletedOpenFiles().count(folder.path());
    EXPECT_GE(count.files, 1);
    EXPECT_GE(count.bytes, HeldSize);
    EXPECT_GE(count.allocated, child.inodes().deletedAllocated);

    child.End();
    EXPECT_EQ(Found(FindDeletedOpenFiles("/proc", device), device, child.inodes().deleted).first,
              0);
}

TEST(DeletedOpenFiles, SeesOnlyTheProcessesTheUserMayLookInto) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to hold the files as another user than nobody";
    }
    testing::TempFolder folder;
    HoldingChild child(folder);
    ASSERT_TRUE(child.ready());
    const std::uint64_t device = DeviceOf(folder.path());
    const ino_t held = child.inodes().deleted;
    ASSERT_EQ(Found(FindDeletedOpenFiles("/proc", device), device, held).first, 1);
    EXPECT_TRUE(testing::AsOrdinaryUser(
        [&] { return Found(FindDeletedOpenFiles("/proc", device), device, held).first == 0; }));
}

TEST(DeletedOpenFiles, CountsNothingWhereThereIsNoProcessFolderAndFailsForAMissingDrive) {
    testing::TempFolder folder;
    EXPECT_TRUE(FindDeletedOpenFiles(folder / "missing", DeviceOf(folder.path())).empty());
    EXPECT_EQ(CountOf({{1, 2, 30}, {1, 3, 12}}).bytes, 42);
    const DeletedOpenCount count = CountOf({{1, 2, 30, 4096}, {1, 3, 12, 8192}, {1, 4, 5, 0}});
    EXPECT_EQ(count.files, 3);
    EXPECT_EQ(count.bytes, 47);
    EXPECT_EQ(count.allocated, 12288);
    EXPECT_THROW(LinuxDeletedOpenFiles().count(folder / "missing"), Failure);
}

}  // namespace
}  // namespace qelm
