/*
 * Writes a memory status as the panel's lines of text. MemoryLines joins labels and numbers;
 * Kilobytes scales the sizes down and KetaAdjust pads and groups the digits. No state is kept
 * between calls.
 */
#include "app/MemoryPanelText.h"

#include <algorithm>

#include "engine/TextFormat.h"

namespace qelm {

namespace {

std::string Kilobytes(std::uint64_t bytes) {
    // The remainder is dropped, so 1023 bytes give 0. Dividing first also makes every 64-bit byte
    // count fit the signed type.
    return KetaAdjust(IntToStr(static_cast<std::int64_t>(bytes / 1024)), PadString, KetaWidth);
}

}  // namespace

std::string KetaAdjust(std::string_view numberText, std::string_view pad, std::int32_t width) {
    const auto length = static_cast<std::int32_t>(numberText.size());
    // 2048 has four digits, so six hyphens go before 2,048. The test keeps a negative count from
    // reaching substr, where it would become a huge length.
    const std::string prefix(width > length ? pad.substr(0, width - length) : std::string_view());
    // Read wider than 32 bits: memory and swap sizes in kilobytes can pass 2^31. A number not
    // above zero is written as zero.
    const long double value = StrToFloat(numberText);
    return prefix + FormatThousandsOrZero(std::max(value, 0.0L));
}

std::array<std::string, 5> MemoryLines(const MemoryStatus& status) {
    const std::string unit = " Kﾊﾞｲﾄ";
    std::array<std::string, 5> lines;
    lines[0] = status.memoryLoad == 0
                   ? "ﾒﾓﾘｰ使用ﾊﾟｰｾﾝﾄ             100 %"
                   : "ﾒﾓﾘｰ使用ﾊﾟｰｾﾝﾄ " +
                         KetaAdjust(IntToStr(status.memoryLoad), PadString, KetaWidth) + " %";
    lines[1] = "物理ﾒﾓﾘｰのｻｲｽﾞ " + Kilobytes(status.totalPhysical) + unit;
    // Tests kilobytes, not bytes: 1023 unused bytes also take the fixed zero line.
    lines[2] = status.availablePhysical / 1024 == 0
                   ? "未使用物理ﾒﾓﾘｰ --------- 0" + unit
                   : "未使用物理ﾒﾓﾘｰ " + Kilobytes(status.availablePhysical) + unit;
    lines[3] = "ﾍﾟｰｼﾞﾌｧｲﾙのｻｲｽﾞ" + Kilobytes(status.totalPageFile) + unit;
    lines[4] = "未使用ﾍﾟｰｼﾞﾌｧｲﾙ" + Kilobytes(status.availablePageFile) + unit;
    return lines;
}

}  // namespace qelm
