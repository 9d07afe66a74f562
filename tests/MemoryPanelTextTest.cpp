/*
 * Pins the exact texts of the memory panel. KetaAdjust groups a number's digits and pads them on
 * the left, and MemoryLines puts such fields into five lines, with byte counts turned into
 * kilobytes. The MemoryLines tests start from WorkedStatus and change only the fields they are
 * about.
 */
#include "app/MemoryPanelText.h"

#include <gtest/gtest.h>

namespace qelm {
namespace {

// The pad is the width less the digits without commas, so the commas widen the result: 65536 has
// five digits, gets five dashes and comes to 11 characters.
TEST(KetaAdjust, PadsToTheWidthFromThePlainDigits) {
    EXPECT_EQ(KetaAdjust("0", PadString, 10), "---------0");
    EXPECT_EQ(KetaAdjust("37", PadString, 10), "--------37");
    EXPECT_EQ(KetaAdjust("100", PadString, 10), "-------100");
    EXPECT_EQ(KetaAdjust("65536", PadString, 10), "-----65,536");
    EXPECT_EQ(KetaAdjust("1048576", PadString, 10), "---1,048,576");
    EXPECT_EQ(KetaAdjust("1234567890", PadString, 10), "1,234,567,890");
}

// The sign counts as a character of the input: "-5" takes two of the ten places, which leaves
// eight dashes before the 0.
TEST(KetaAdjust, WritesNumbersNotAboveZeroAsZero) {
    EXPECT_EQ(KetaAdjust("-5", PadString, 10), "--------0");
    EXPECT_EQ(KetaAdjust("0", PadString, 1), "0");
}

// Nine dashes would be due here, but the pad text holds three.
TEST(KetaAdjust, UsesNoMoreThanThePad) {
    EXPECT_EQ(KetaAdjust("7", "---", 10), "---7");
}

TEST(KetaAdjust, TakesNumbersBeyond32Bits) {
    EXPECT_EQ(KetaAdjust("3221225472", PadString, 10), "3,221,225,472");
}

// 67108864 bytes are 65,536 kilobytes, while 512 bytes fall below one kilobyte and show as 0. The
// page file fields keep their defaults, which the last two lines show as 0.
MemoryStatus WorkedStatus() {
    MemoryStatus status;
    status.memoryLoad = 37;
    status.totalPhysical = 67108864;
    status.availablePhysical = 512;
    return status;
}

TEST(MemoryLines, GiveTheWorkedLines) {
    const std::array<std::string, 5> lines = MemoryLines(WorkedStatus());
    EXPECT_EQ(lines[0], "ﾒﾓﾘｰ使用ﾊﾟｰｾﾝﾄ --------37 %");
    EXPECT_EQ(lines[1], "物理ﾒﾓﾘｰのｻｲｽﾞ -----65,536 Kﾊﾞｲﾄ");
    EXPECT_EQ(lines[2], "未使用物理ﾒﾓﾘｰ --------- 0 Kﾊﾞｲﾄ");
    EXPECT_EQ(lines[3], "ﾍﾟｰｼﾞﾌｧｲﾙのｻｲｽﾞ---------0 Kﾊﾞｲﾄ");
    EXPECT_EQ(lines[4], "未使用ﾍﾟｰｼﾞﾌｧｲﾙ---------0 Kﾊﾞｲﾄ");
}

// The 100 for a load of zero is padded with spaces, unlike a real load of 100, which gets dashes.
TEST(MemoryLines, ShowALoadOfZeroAsAHundred) {
    MemoryStatus status = WorkedStatus();
    status.memoryLoad = 0;
    EXPECT_EQ(MemoryLines(status)[0], "ﾒﾓﾘｰ使用ﾊﾟｰｾﾝﾄ             100 %");
}

TEST(MemoryLines, ShowAFullLoad) {
    MemoryStatus status = WorkedStatus();
    status.memoryLoad = 100;
    EXPECT_EQ(MemoryLines(status)[0], "ﾒﾓﾘｰ使用ﾊﾟｰｾﾝﾄ -------100 %");
}

// Kilobytes are cut, not rounded: 4294967295 / 1024 is just under 4194304 and shows as 4,194,303.
TEST(MemoryLines, ShowSizesOf2GBAndMore) {
    MemoryStatus status = WorkedStatus();
    status.totalPhysical = 3221225472;
    status.availablePhysical = 1024;
    status.totalPageFile = 4294967295;
    EXPECT_EQ(MemoryLines(status)[1], "物理ﾒﾓﾘｰのｻｲｽﾞ ---3,145,728 Kﾊﾞｲﾄ");
    EXPECT_EQ(MemoryLines(status)[2], "未使用物理ﾒﾓﾘｰ ---------1 Kﾊﾞｲﾄ");
    EXPECT_EQ(MemoryLines(status)[3], "ﾍﾟｰｼﾞﾌｧｲﾙのｻｲｽﾞ---4,194,303 Kﾊﾞｲﾄ");
}

TEST(MemoryLines, ShowSwapOfTerabytes) {
    MemoryStatus status = WorkedStatus();
    status.totalPageFile = 3ULL << 40;  // 3 TiB: 3221225472 kilobytes, past 32 bits
    EXPECT_EQ(MemoryLines(status)[3], "ﾍﾟｰｼﾞﾌｧｲﾙのｻｲｽﾞ3,221,225,472 Kﾊﾞｲﾄ");
}

}  // namespace
}  // namespace qelm
