// The temporary files of saves: their names, the lock a running save holds on its own, and the
// removal of those that ended saves left, in a folder of leftovers, look-alikes and traps.

#include "platform/SaveTemporaries.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "AsOrdinaryUser.h"
#include "TempFolder.h"
#include "platform/Descriptor.h"

namespace qelm {
namespace {

namespace fs = std::filesystem;
using testing::FileBytes;
using testing::FolderNames;
using testing::PutFile;
using testing::TempFolder;

TEST(SaveTemporaries, KnowsExactlyTheNamesItGives) {
    for (const std::uint32_t number : {0U, 7U, 123456U, 4294967295U}) {
        EXPECT_TRUE(IsSaveTemporaryName(SaveTemporaryName(number))) << number;
    }
    EXPECT_EQ(SaveTemporaryName(42), ".qelm-42.tmp");
    const char* const others[] = {
        ".qelm-.tmp",           ".qelm-012.tmp",
        ".qelm-4294967296.tmp", ".qelm--1.tmp",
        ".qelm-+1.tmp",         ".qelm- 1.tmp",
        ".qelm-1a.tmp",         ".qelm-1.tmp.bak",
        ".qelm-1.tmpx",         "x.qelm-1.tmp",
        "qelm-1.tmp",           ".QELM-1.TMP",
        ".qelm-1.tmp/",         ".qelm-99999999999999999999.tmp",
        ".qelm-1.tm",
    };
    for (const char* name : others) {
        EXPECT_FALSE(IsSaveTemporaryName(name)) << name;
    }
}

Descriptor OpenFolder(const std::string& path) {
    return Descriptor(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

// A file left under `name` in `folder`, locked as a running save locks its own while `lock`
// lives.
Descriptor RunningSavesFile(const TempFolder& folder, const std::string& name) {
    PutFile(folder / name, "running");
    const Descriptor fd(::open((folder / name).c_str(), O_RDONLY | O_CLOEXEC));
    Descriptor lock;
    EXPECT_TRUE(LockAsRunningSave(fd.get(), lock));
    EXPECT_TRUE(lock.valid());
    return lock;
}

TEST(SaveTemporaries, RemovesOnlyTheUsersOwnFilesThatNoRunningSaveHolds) {
    const TempFolder folder;
    PutFile(folder / ".qelm-11.tmp", "left");
    PutFile(folder / ".qelm-0.tmp", "left");
    Descriptor running = RunningSavesFile(folder, ".qelm-12.tmp");
    // A link under the name, to a file elsewhere and to a folder: the link is no file of a
    // save, and nothing is followed.
    PutFile(folder / "victim", "kept");
    fs::create_symlink(folder / "victim", folder / ".qelm-13.tmp");
    fs::create_directory(folder / "dir");
    fs::create_directory_symlink(folder / "dir", folder / ".qelm-131.tmp");
    fs::create_directory(folder / ".qelm-14.tmp");
    ASSERT_EQ(::mkfifo((folder / ".qelm-15.tmp").c_str(), 0600), 0);
    PutFile(folder / ".qelm-16.tmp", "two names");
    fs::create_hard_link(folder / ".qelm-16.tmp", folder / "second-name");
    std::vector<std::string> kept = {".qelm-12.tmp", ".qelm-13.tmp", ".qelm-131.tmp",
                                     ".qelm-14.tmp", ".qelm-15.tmp", ".qelm-16.tmp",
                                     "dir",          "second-name",  "victim"};
    if (::geteuid() == 0) {
        PutFile(folder / ".qelm-17.tmp", "another user's");
        ASSERT_EQ(::chown((folder / ".qelm-17.tmp").c_str(), testing::Nobody, testing::Nobody), 0);
        kept.push_back(".qelm-17.tmp");
    }
    for (const char* lookAlike :
         {".qelm-012.tmp", ".qelm-18.tmp.bak", "qelm-19.tmp", ".qelm-20.tmpx", ".qelm-.tmp"}) {
        PutFile(folder / lookAlike, "not a save's");
        kept.push_back(lookAlike);
    }
    // Only the folder saved into: a leftover in a folder below it stays.
    PutFile(folder / "dir/.qelm-21.tmp", "left below");
    std::sort(kept.begin(), kept.end());

    RemoveLeftoverTemporaries(OpenFolder(folder.path()).get());
    EXPECT_EQ(FolderNames(folder.path()), kept);
    EXPECT_EQ(FolderNames(folder / "dir"), std::vector<std::string>{".qelm-21.tmp"});
    EXPECT_EQ(FileBytes(folder / "victim"), "kept");
    EXPECT_EQ(FileBytes(folder / ".qelm-12.tmp"), "running");

    // Once the save that held it has ended, its file is a leftover too.
    running.reset();
    RemoveLeftoverTemporaries(OpenFolder(folder.path()).get());
    std::erase(kept, ".qelm-12.tmp");
    EXPECT_EQ(FolderNames(folder.path()), kept);
}

TEST(SaveTemporaries, ARunningSavesLockHoldsAfterItsFileIsClosedAndTellsOfAnotherHolder) {
    const TempFolder folder;
    PutFile(folder / ".qelm-5.tmp", "x");
    Descriptor lock;
    {
        const Descriptor fd(::open((folder / ".qelm-5.tmp").c_str(), O_WRONLY | O_CLOEXEC));
        ASSERT_TRUE(LockAsRunningSave(fd.get(), lock));
    }
    const Descriptor other(::open((folder / ".qelm-5.tmp").c_str(), O_RDONLY | O_CLOEXEC));
    Descriptor otherLock;
    EXPECT_FALSE(LockAsRunningSave(other.get(), otherLock));
    EXPECT_FALSE(otherLock.valid());
    lock.reset();
    EXPECT_TRUE(LockAsRunningSave(other.get(), otherLock));
}

TEST(SaveTemporaries, LeavesEverythingWhereTheFolderCannotBeRead) {
    const TempFolder folder;
    PutFile(folder / ".qelm-1.tmp", "left");
    // A descriptor that is no folder's.
    const Descriptor file(::open((folder / ".qelm-1.tmp").c_str(), O_RDONLY | O_CLOEXEC));
    RemoveLeftoverTemporaries(file.get());
    RemoveLeftoverTemporaries(-1);
    EXPECT_EQ(FolderNames(folder.path()), std::vector<std::string>{".qelm-1.tmp"});
}

}  // namespace
}  // namespace qelm
