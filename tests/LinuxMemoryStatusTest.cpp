/*
 * Checks how the text of /proc/meminfo becomes a MemoryStatus: fixed texts pin the arithmetic, and
 * one query on the running machine checks only relations that hold on any Linux system.
 */
#include "platform/LinuxMemoryStatus.h"

#include <gtest/gtest.h>

namespace qelm {
namespace {

TEST(MemoryStatusFromMeminfo, TakesPhysicalMemoryAndSwapInBytes) {
    const MemoryStatus status = MemoryStatusFromMeminfo(
        "MemTotal:       16000000 kB\n"
        "MemFree:         1000000 kB\n"
        "MemAvailable:   10000000 kB\n"
        "Buffers:          200000 kB\n"
        "HugePages_Total:       0\n"
        "SwapCached:            0 kB\n"
        "SwapTotal:       2097148 kB\n"
        "SwapFree:        2000000 kB\n"
        "Hugepagesize:       2048 kB\n");
    // The load comes from MemAvailable, not MemFree: (16000000 - 10000000) of 16000000 kB is 37.5
    // percent, cut to 37. MemFree would give 93.
    EXPECT_EQ(status.memoryLoad, 37u);  // 6000000 * 100 / 16000000 = 37.5
    EXPECT_EQ(status.totalPhysical, 16000000ull * 1024);
    EXPECT_EQ(status.availablePhysical, 10000000ull * 1024);
    EXPECT_EQ(status.totalPageFile, 2097148ull * 1024);
    EXPECT_EQ(status.availablePageFile, 2000000ull * 1024);
}

TEST(MemoryStatusFromMeminfo, HoldsSizesBeyond32Bits) {
    // 4294967296 is 2^32 and 8589934592 is 2^33, so a value kept in 32 bits would become 0 even
    // before the multiplication by 1024.
    const MemoryStatus status =
        MemoryStatusFromMeminfo("MemTotal: 8589934592 kB\nMemAvailable: 4294967296 kB\n");
    EXPECT_EQ(status.totalPhysical, 8589934592ull * 1024);
    EXPECT_EQ(status.memoryLoad, 50u);
}

TEST(MemoryStatusFromMeminfo, CountsMissingLinesAsZero) {
    const MemoryStatus status = MemoryStatusFromMeminfo("");
    EXPECT_EQ(status.memoryLoad, 0u);
    EXPECT_EQ(status.totalPhysical, 0u);
    EXPECT_EQ(status.totalPageFile, 0u);
}

TEST(LinuxMemoryStatus, ReadsTheRunningSystem) {
    const MemoryStatus status = LinuxMemoryStatus().query();
    EXPECT_GT(status.totalPhysical, 0u);
    EXPECT_LE(status.availablePhysical, status.totalPhysical);
    EXPECT_LE(status.memoryLoad, 100u);
}

}  // namespace
}  // namespace qelm
