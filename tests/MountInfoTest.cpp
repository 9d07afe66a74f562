/*
 * Pins how the text of the kernel's mount table becomes a map from a folder to the names mounted
 * directly in it, and how that map tells which mount point holds a path. The tests before the last
 * use fixed input, so the machine's own mounts do not affect them. The last one reads the running
 * system and needs proc mounted at /proc.
 */
#include "platform/MountInfo.h"

#include <gtest/gtest.h>

#include <string>

namespace qelm {
namespace {

// A backslash and three octal digits become one character: \040 is 4 * 8 = 32, a space.
TEST(UnescapedMountField, UndoesTheKernelsOctalEscapes) {
    const struct {
        const char* field;
        const char* text;
    } cases[] = {
        {"/media/My\\040Disk", "/media/My Disk"},
        {"/a\\011tab\\012line", "/a\ttab\nline"},
        {"/back\\134slash", "/back\\slash"},
        {"/not\\08escape", "/not\\08escape"},  // 8 is no octal digit
        {"/cut\\04", "/cut\\04"},              // too short to be one
        {"/plain", "/plain"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UnescapedMountField(c.field), c.text) << c.field;
    }
}

TEST(MountPointsOfMountInfo, GroupsTheMountPointsByTheFolderThatHoldsThem) {
    const std::string mountInfo =
        "22 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n"
        "23 22 0:21 / /proc rw,nosuid - proc proc rw\n"
        "40 22 8:3 / /home rw,relatime shared:2 - ext4 /dev/sda3 rw\n"
        "41 40 0:45 / /home/u/My\\040Server rw - fuse.sshfs u@host:/ rw\n"
        "42 40 0:46 / /home/u/data rw - nfs4 nas:/data rw\n"
        "43 42 0:47 /sub /home/u/data/inner rw - tmpfs none rw\n"
        "44 22 0:48 / /home/u/data rw - nfs4 nas:/data rw\n"  // mounted twice: listed once
        "bad line\n"
        "\n";
    const MountPoints points = MountPointsOfMountInfo(mountInfo);
    // The root mount adds no name, having no folder above it. The keys are parent folders, so
    // /home/u appears without being a mount point itself.
    const MountPoints expected = {
        {"/", {"home", "proc"}},
        {"/home/u", {"My Server", "data"}},
        {"/home/u/data", {"inner"}},
    };
    EXPECT_EQ(points, expected);
}

TEST(MountPointHolding, IsThePathOrTheNearestMountPointAboveIt) {
    const MountPoints points = {
        {"/", {"home", "mnt"}},
        {"/home/u", {"My Server"}},
        {"/mnt", {"usb"}},
    };
    // Being a key is not enough: /home/u/photos skips /home/u and gives /home, which "/" lists.
    const struct {
        const char* path;
        const char* point;
    } cases[] = {
        {"/", "/"},
        {"/etc/fstab", "/"},
        {"/home", "/home"},
        {"/home/u/photos", "/home"},
        {"/home/u/My Server/a/b", "/home/u/My Server"},
        {"/home/u/My Server2", "/home"},  // a longer name is no mount point
        {"/mnt/usb", "/mnt/usb"},
        {"/mnt/usbx/a", "/mnt"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MountPointHolding(points, c.path), c.point) << c.path;
    }
}

TEST(CurrentMountPoints, HoldsTheProcFileSystem) {
    const MountPoints points = CurrentMountPoints();
    const auto root = points.find("/");
    // Stops the test here when the key is absent, since the next line dereferences the iterator.
    ASSERT_NE(root, points.end());
    EXPECT_TRUE(root->second.contains("proc"));
}

}  // namespace
}  // namespace qelm
