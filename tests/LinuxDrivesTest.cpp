#include "platform/LinuxDrives.h"

#include <gtest/gtest.h>

#include <string>

namespace qelm {
namespace {

bool AnyFolder(std::string_view) {
    return true;
}

std::string Texts(const std::vector<Drive>& drives) {
    std::string text;
    for (const Drive& drive : drives) {
        text += drive.itemText + " @" + drive.location + "\n";
    }
    return text;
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

TEST(DrivesFromMountTable, ListsRealFileSystemsInMountPointOrderAfterTheRoot) {
    EXPECT_EQ(Texts(DrivesFromMountTable(Desktop, AnyFolder)),
              "c: [/] @/\n"
              "d: [/boot/efi] @/boot/efi\n"
              "e: [/home] @/home\n"
              "f: [/media/user/usb stick] @/media/user/USB STICK\n"
              "g: //nas/public @/mnt/NAS\n");
}

TEST(DrivesFromMountTable, GivesEachDriveItsLetter) {
    const std::vector<Drive> drives = DrivesFromMountTable(Desktop, AnyFolder);
    std::string letters;
    for (const Drive& drive : drives) {
        letters += drive.letter;
    }
    EXPECT_EQ(letters, "cdefg");
}

TEST(DrivesFromMountTable, MakesTheRootCWhateverItsType) {
    EXPECT_EQ(Texts(DrivesFromMountTable("overlay / overlay rw,lowerdir=/a 0 0\n"
                                         "proc /proc proc rw 0 0\n",
                                         AnyFolder)),
              "c: [/] @/\n");
    EXPECT_EQ(Texts(DrivesFromMountTable("/dev/vdb /data ext4 rw 0 0\n", AnyFolder)),
              "c: [/] @/\nd: [/data] @/data\n");
}

TEST(DrivesFromMountTable, ShowsANetworkRootsSource) {
    EXPECT_EQ(Texts(DrivesFromMountTable("Server:/Export / nfs4 rw 0 0\n", AnyFolder)),
              "c: server:/export @/\n");
}

TEST(DrivesFromMountTable, ListsAFileSystemOnceAlsoWhenTheRootsDeviceIsMountedAgain) {
    EXPECT_EQ(Texts(DrivesFromMountTable("/dev/sda1 / ext4 rw 0 0\n"
                                         "/dev/sda1 /var/snap ext4 rw 0 0\n"
                                         "/dev/sda2 /b ext4 rw 0 0\n"
                                         "/dev/sda2 /a ext4 rw 0 0\n",
                                         AnyFolder)),
              "c: [/] @/\nd: [/a] @/a\n");
}

TEST(DrivesFromMountTable, TakesSubvolumesAsFileSystemsOfTheirOwn) {
    EXPECT_EQ(Texts(DrivesFromMountTable("/dev/sda2 / btrfs rw,subvol=/@ 0 0\n"
                                         "/dev/sda2 /home btrfs rw,subvol=/@home 0 0\n",
                                         AnyFolder)),
              "c: [/] @/\nd: [/home] @/home\n");
}

TEST(DrivesFromMountTable, TakesTheLastMountOnAMountPoint) {
    EXPECT_EQ(Texts(DrivesFromMountTable("/dev/sdc1 /mnt ext4 rw 0 0\n"
                                         "tmpfs /mnt tmpfs rw 0 0\n"
                                         "/dev/sdd1 /opt ext4 rw 0 0\n"
                                         "/dev/sde1 /opt xfs rw 0 0\n",
                                         AnyFolder)),
              "c: [/] @/\nd: [/opt] @/opt\n");
}

TEST(DrivesFromMountTable, LeavesOutMountPointsThatAreNoFolders) {
    // Containers mount single files such as /etc/hosts from the host's disk.
    const auto folders = [](std::string_view path) { return path != "/etc/hosts"; };
    EXPECT_EQ(Texts(DrivesFromMountTable("/dev/vda1 /etc/hosts ext4 rw 0 0\n"
                                         "/dev/vda1 /workspace ext4 rw 0 0\n",
                                         folders)),
              "c: [/] @/\nd: [/workspace] @/workspace\n");
}

TEST(DrivesFromMountTable, StopsAtZ) {
    std::string table = "/dev/sda1 / ext4 rw 0 0\n";
    for (int i = 0; i < 30; ++i) {
        const std::string name = std::string(1, static_cast<char>('a' + i / 10)) +
                                 std::string(1, static_cast<char>('0' + i % 10));
        table += "/dev/sdb" + name + " /m/" + name + " ext4 rw 0 0\n";
    }
    const std::vector<Drive> drives = DrivesFromMountTable(table, AnyFolder);
    ASSERT_EQ(drives.size(), 24u);
    EXPECT_EQ(drives.back().letter, 'z');
    EXPECT_EQ(drives.back().itemText, "z: [/m/c2]");
}

TEST(DrivesFromMountTable, OfAnEmptyTableIsTheRootAlone) {
    EXPECT_EQ(Texts(DrivesFromMountTable("", AnyFolder)), "c: [/] @/\n");
}

TEST(LinuxDrives, ListsTheRootAsCWithItsSizes) {
    LinuxDrives drives;
    const std::vector<Drive> list = drives.list();
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list[0].itemText, "c: [/]");
    const std::int64_t total = drives.totalSize(3);
    const std::int64_t free = drives.freeSpace(3);
    EXPECT_GT(total, 0);
    EXPECT_GE(free, 0);
    EXPECT_LE(free, total);
}

TEST(LinuxDrives, CannotQueryADriveThatIsNotThere) {
    LinuxDrives drives;
    EXPECT_EQ(drives.totalSize(0), -1);
    EXPECT_EQ(drives.freeSpace(0), -1);
    EXPECT_EQ(drives.totalSize(1), -1);  // a: is never a mounted file system
}

}  // namespace
}  // namespace qelm
