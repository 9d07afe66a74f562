/*
 * Checks how the text of a mount table becomes a list of drives, how file system figures become
 * space in bytes, and how both work on the running machine. Most tests hand DrivesFromMountTable a
 * table written out in the code, a test for folders and a DriveLetters object, then compare the
 * drives as lines of text, so they need no real mounts. The DriveLetters object is what one
 * listing passes on to the next: a fresh one begins a run, a reused one continues it. The last
 * tests ask the real system, one of them about a mount that does not answer.
 */
#include "platform/LinuxDrives.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>

#include "StalledMount.h"
#include "TempFolder.h"

namespace qelm {
namespace {

// Takes every mount point for a folder, so the made-up paths in the tables need not exist.
bool AnyFolder(std::string_view) {
    return true;
}

// Gives one line for each drive, its shown text and then its location. With both in one string a
// test sees that the shown text is lower-cased while the location keeps its case, which opening it
// depends on.
std::string Texts(const std::vector<Drive>& drives) {
    std::string text;
    for (const Drive& drive : drives) {
        text += drive.itemText + " @" + drive.location + "\n";
    }
    return text;
}

// The drives of a mount table listed first in a run.
std::vector<Drive> FirstListing(std::string_view mountTable,
                                const std::function<bool(std::string_view)>& isFolder = AnyFolder) {
    // New letters for each call, so tests that use this helper cannot affect one another. A test
    // of letters kept between listings has to call DrivesFromMountTable itself.
    DriveLetters letters;
    return DrivesFromMountTable(mountTable, isFolder, letters);
}

// A desktop's mount table: pseudo file systems around a root disk, a home partition, a USB
// stick, a network share and the same partition mounted a second time.
constexpr std::string_view Desktop =
    "sysfs /sys sysfs rw,nosuid,nodev,noexec,relatime 0 0\n"
    "proc /proc proc rw,nosuid,nodev,noexec,relatime 0 0\n"
    "udev /dev devtmpfs rw,nosuid,relatime,size=8000000k 0 0\n"
    "devpts /dev/pts devpts rw,nosuid,noexec,relatime 0 0\n"
    "tmpfs /run tmpfs rw,nosuid,nodev,noexec,relatime 0 0\n"
    "/dev/nvme0n1p2 / ext4 rw,relatime,errors=remount-ro 0 0\n"
    "cgroup2 /sys/fs/cgroup cgroup2 rw,nosuid,nodev,noexec,relatime 0 0\n"
    "tmpfs /tmp tmpfs rw,nosuid,nodev 0 0\n"
    "/dev/nvme0n1p3 /home ext4 rw,relatime 0 0\n"
    "/dev/nvme0n1p1 /boot/efi vfat rw,relatime,fmask=0077 0 0\n"
    "//nas/Public /mnt/NAS cifs rw,relatime,vers=3.1.1 0 0\n"
    "/dev/sdb1 /media/user/USB\\040STICK vfat rw,nosuid,nodev 0 0\n"
    "/dev/nvme0n1p3 /srv/home-again ext4 rw,relatime 0 0\n"
    "binfmt_misc /proc/sys/fs/binfmt_misc binfmt_misc rw,relatime 0 0\n";

// The table's order does not matter: /boot/efi is listed after /home there but comes out before
// it. The partition nvme0n1p3 is mounted at /home and /srv/home-again and appears once, under the
// first of the two in mount-point order. The \040 in the table is an octal escape for a space, and
// the share shows its source, not its mount point.
TEST(DrivesFromMountTable, ListsRealFileSystemsInMountPointOrderAfterTheRoot) {
    EXPECT_EQ(Texts(FirstListing(Desktop)),
              "c: [/] @/\n"
              "d: [/boot/efi] @/boot/efi\n"
              "e: [/home] @/home\n"
              "f: [/media/user/usb stick] @/media/user/USB STICK\n"
              "g: //nas/public @/mnt/NAS\n");
}

TEST(DrivesFromMountTable, GivesEachDriveItsLetter) {
    const std::vector<Drive> drives = FirstListing(Desktop);
    std::string letters;
    for (const Drive& drive : drives) {
        letters += drive.letter;
    }
    EXPECT_EQ(letters, "cdefg");
}

// The second table has no line for "/" at all, and the root is still there as c:.
TEST(DrivesFromMountTable, MakesTheRootCWhateverItsType) {
    EXPECT_EQ(Texts(FirstListing("overlay / overlay rw,lowerdir=/a 0 0\n"
                                 "proc /proc proc rw 0 0\n")),
              "c: [/] @/\n");
    EXPECT_EQ(Texts(FirstListing("/dev/vdb /data ext4 rw 0 0\n")),
              "c: [/] @/\nd: [/data] @/data\n");
}

TEST(DrivesFromMountTable, ShowsANetworkRootsSource) {
    EXPECT_EQ(Texts(FirstListing("Server:/Export / nfs4 rw 0 0\n")), "c: server:/export @/\n");
}

// Which mount of a device is kept goes by mount point, not by line: /a wins over /b although its
// line comes later. The root's device counts as listed already, so /var/snap is dropped.
TEST(DrivesFromMountTable, ListsAFileSystemOnceAlsoWhenTheRootsDeviceIsMountedAgain) {
    EXPECT_EQ(Texts(FirstListing("/dev/sda1 / ext4 rw 0 0\n"
                                 "/dev/sda1 /var/snap ext4 rw 0 0\n"
                                 "/dev/sda2 /b ext4 rw 0 0\n"
                                 "/dev/sda2 /a ext4 rw 0 0\n")),
              "c: [/] @/\nd: [/a] @/a\n");
}

// Both lines name /dev/sda2, so the device alone cannot be what tells file systems apart; the
// subvol option differs.
TEST(DrivesFromMountTable, TakesSubvolumesAsFileSystemsOfTheirOwn) {
    EXPECT_EQ(Texts(FirstListing("/dev/sda2 / btrfs rw,subvol=/@ 0 0\n"
                                 "/dev/sda2 /home btrfs rw,subvol=/@home 0 0\n")),
              "c: [/] @/\nd: [/home] @/home\n");
}

// A later mount hides the one beneath it. The tmpfs covers sdc1 on /mnt, and being a pseudo file
// system it leaves no drive there; /opt, mounted twice, gives one drive.
TEST(DrivesFromMountTable, TakesTheLastMountOnAMountPoint) {
    EXPECT_EQ(Texts(FirstListing("/dev/sdc1 /mnt ext4 rw 0 0\n"
                                 "tmpfs /mnt tmpfs rw 0 0\n"
                                 "/dev/sdd1 /opt ext4 rw 0 0\n"
                                 "/dev/sde1 /opt xfs rw 0 0\n")),
              "c: [/] @/\nd: [/opt] @/opt\n");
}

TEST(DrivesFromMountTable, LeavesOutMountPointsThatAreNoFolders) {
    // Containers mount single files such as /etc/hosts from the host's disk.
    const auto folders = [](std::string_view path) {
        // A look at a network mount can hang when its server is away, so this fails the test if
        // the listing asks about one. Refusing /etc/hosts must not use up /dev/vda1 either:
        // /workspace is on the same device and still has to appear.
        EXPECT_NE(path, "/mnt/NAS") << "a network mount point is never looked at";
        return path != "/etc/hosts";
    };
    EXPECT_EQ(Texts(FirstListing("/dev/vda1 /etc/hosts ext4 rw 0 0\n"
                                 "/dev/vda1 /workspace ext4 rw 0 0\n"
                                 "//nas/Public /mnt/NAS cifs rw 0 0\n",
                                 folders)),
              "c: [/] @/\nd: //nas/public @/mnt/NAS\ne: [/workspace] @/workspace\n");
}

TEST(DrivesFromMountTable, StopsAtZ) {
    std::string table = "/dev/sda1 / ext4 rw 0 0\n";
    // Names run a0 to a9, b0 to b9, c0 to c9, so their text order is also the order they are made
    // in.
    for (int i = 0; i < 30; ++i) {
        const std::string name = std::string(1, static_cast<char>('a' + i / 10)) +
                                 std::string(1, static_cast<char>('0' + i % 10));
        table += "/dev/sdb" + name + " /m/" + name + " ext4 rw 0 0\n";
    }
    const std::vector<Drive> drives = FirstListing(table);
    // The letters c to z make 24 drives. The root takes c, leaving 23 for i = 0 to 22, and i = 22
    // is named c2; the seven mounts after it are left out.
    ASSERT_EQ(drives.size(), 24u);
    EXPECT_EQ(drives.back().letter, 'z');
    EXPECT_EQ(drives.back().itemText, "z: [/m/c2]");
}

// The image on /dev/loop7 is kept, so being on a loop device is not enough to leave a file system
// out.
TEST(DrivesFromMountTable, LeavesOutPackageImages) {
    EXPECT_EQ(Texts(FirstListing("/dev/sda1 / ext4 rw 0 0\n"
                                 "/dev/loop0 /snap/core22/1380 squashfs ro,nodev 0 0\n"
                                 "/dev/loop1 /snap/firefox/4173 squashfs ro,nodev 0 0\n"
                                 "/dev/loop7 /media/cd iso9660 ro 0 0\n"
                                 "/dev/sda2 /home ext4 rw 0 0\n")),
              "c: [/] @/\nd: [/home] @/home\ne: [/media/cd] @/media/cd\n");
}

// Mount tables of one run, one after the other, and the drives listed from each.
TEST(DrivesFromMountTable, KeepsEachDrivesLetterForTheRunAndNeverGivesALetterTwice) {
    const std::string root = "/dev/sda1 / ext4 rw 0 0\n";
    const std::string home = "/dev/sda2 /home ext4 rw 0 0\n";
    const std::string stick = "/dev/sdb1 /media/STICK vfat rw 0 0\n";
    const std::string other = "/dev/sdb1 /media/OTHER vfat rw 0 0\n";
    const std::string early = "/dev/sdc1 /a ext4 rw 0 0\n";
    // Each step builds on the letters given in those before it, so their order matters. The drives
    // come out in letter order: /a, first seen in the second step, follows /home as e.
    const struct {
        std::string table;
        std::string drives;
    } steps[] = {
        {root + home, "c: [/] @/\nd: [/home] @/home\n"},
        // Mounted later, before /home in mount-point order: the next letter all the same.
        {root + early + home + stick,
         "c: [/] @/\nd: [/home] @/home\ne: [/a] @/a\nf: [/media/stick] @/media/STICK\n"},
        // The stick goes; another file system on its device gets a letter of its own.
        {root + early + home + other,
         "c: [/] @/\nd: [/home] @/home\ne: [/a] @/a\ng: [/media/other] @/media/OTHER\n"},
        {root + other, "c: [/] @/\ng: [/media/other] @/media/OTHER\n"},
        // What comes back has its letter again.
        {root + home + stick, "c: [/] @/\nd: [/home] @/home\nf: [/media/stick] @/media/STICK\n"},
    };
    // One object for all steps, as in a run. It has to remember drives that are gone: f stays with
    // the stick while it is away, so the other file system on sdb1 gets g.
    DriveLetters letters;
    for (const auto& step : steps) {
        EXPECT_EQ(Texts(DrivesFromMountTable(step.table, AnyFolder, letters)), step.drives)
            << step.table;
    }
}

TEST(DrivesFromMountTable, OfAnEmptyTableIsTheRootAlone) {
    EXPECT_EQ(Texts(FirstListing("")), "c: [/] @/\n");
}

// Used is (blocks - bfree) * frsize and free is bavail * frsize. In the first row that is 900 *
// 4096 = 3686400 and 50 * 4096 = 204800. When bfree exceeds blocks, used is 0 and not negative.
// The last row's total, 2^32 * 2^12 = 2^44, needs 64-bit arithmetic throughout.
TEST(DriveSpaceOf, CountsUsedAsDfAndFreeAsTheUsersShare) {
    struct Row {
        const char* name;
        fsblkcnt_t blocks, bfree, bavail;
        unsigned long frsize;
        DriveSpace space;
    };
    const Row rows[] = {
        {"reserved blocks are neither used nor free",
         1000,
         100,
         50,
         4096,
         {4096000, 3686400, 204800}},
        {"nothing reserved", 1000, 400, 400, 1024, {1024000, 614400, 409600}},
        {"more free than there are blocks", 10, 12, 12, 512, {5120, 0, 6144}},
        {"beyond 32 bits",
         fsblkcnt_t{1} << 32,
         fsblkcnt_t{1} << 31,
         0,
         4096,
         {std::int64_t{1} << 44, std::int64_t{1} << 43, 0}},
    };
    for (const Row& row : rows) {
        struct statvfs figures {};
        figures.f_blocks = row.blocks;
        figures.f_bfree = row.bfree;
        figures.f_bavail = row.bavail;
        figures.f_frsize = row.frsize;
        EXPECT_EQ(DriveSpaceOf(figures), row.space) << row.name;
    }
    // What is left of the total after used and free: 4096000 - 3686400 - 204800, the 50 blocks
    // that are free but not for ordinary users.
    EXPECT_EQ((DriveSpace{4096000, 3686400, 204800}.reserved()), 204800);
}

TEST(LinuxDrives, ListsTheRootAsCWithItsSpace) {
    LinuxDrives drives;
    const std::vector<Drive> list = drives.list();
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list[0].itemText, "c: [/]");
    // The query is an object made first and run by the second pair of parentheses, so asking for
    // the space can happen apart from the listing.
    const std::optional<DriveSpace> space = drives.spaceQuery(list[0])();
    ASSERT_TRUE(space);
    EXPECT_GT(space->total, 0);
    EXPECT_GE(space->free, 0);
    EXPECT_GE(space->reserved(), 0);
}

// A failed query gives no value, which keeps it distinct from a drive with 0 bytes free.
TEST(LinuxDrives, CannotQueryADriveThatIsNotThere) {
    LinuxDrives drives;
    const DriveSpaceQuery query = drives.spaceQuery({'x', "x: [/gone]", "/no/such/mount/point"});
    drives.list();  // the query holds its own copy of where the drive was
    EXPECT_EQ(query(), std::nullopt);
}

TEST(IsMountedFolder, TellsAFolderFromAFileWithoutAskingAMountThatDoesNotAnswer) {
    testing::TempFolder folder;
    testing::PutFile(folder / "file", "x");
    EXPECT_TRUE(IsMountedFolder(folder.path()));
    EXPECT_FALSE(IsMountedFolder(folder / "file"));
    EXPECT_FALSE(IsMountedFolder(folder / "missing"));

    std::filesystem::create_directory(folder / "stalled");
    testing::StalledMount stalled(folder / "stalled");
    if (!stalled.mounted()) {
        GTEST_SKIP() << stalled.why();
    }
    auto looked =
        std::async(std::launch::async, [&] { return IsMountedFolder(folder / "stalled"); });
    // The look runs on another thread, so a hang shows as a timeout. The mount must be given up
    // before waiting: a future from std::async also waits in its destructor, and the test would
    // otherwise never end.
    if (looked.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        stalled.giveUp();
        looked.wait();
        FAIL() << "the look entered the stalled mount";
    }
    // A mount that does not answer still counts as a folder, so its drive is not lost from the
    // list.
    EXPECT_TRUE(looked.get());
}

}  // namespace
}  // namespace qelm
