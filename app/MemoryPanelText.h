#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/MemoryStatusQuery.h"

namespace qelm {

/// The hyphens that KetaAdjust puts in front of the memory panel's numbers.
inline constexpr std::string_view PadString = "----------------------------------------------";

/// The column width KetaAdjust fills on the memory panel.
inline constexpr std::int32_t KetaWidth = 10;

/// The number `numberText` (the decimal text of an integer) after the first
/// `width` - (its length) characters of `pad`, with thousands separators; 0 for a number that
/// is not above 0. The pad's length comes from the plain digits, so each separator makes the
/// result one character wider than `width`: "--------37", "-----65,536".
std::string KetaAdjust(std::string_view numberText, std::string_view pad, std::int32_t width);

/// The memory panel's five lines for `status`: memory load, physical memory, unused physical
/// memory, page file size and unused page file, the sizes in kilobytes of 1024 bytes.
std::array<std::string, 5> MemoryLines(const MemoryStatus& status);

}  // namespace qelm
