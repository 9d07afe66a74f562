#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ColourValues.h"
#include "engine/FolderTable.h"

namespace qelm {

/// One slice of the capacity pie: whole kilobytes, the label shown and its colour value (red
/// in the low byte).
struct CapacitySlice {
    std::int64_t kilobytes = 0;
    std::string label;
    std::uint32_t colour = 0;
};

/// The colour of the "その他" slice (silver), which is none of the pie colours.
inline constexpr std::uint32_t OtherSliceColour = ColourValue::Silver;

/// The whole kilobytes of a `ByteCount` text, read as a floating-point number so that totals
/// beyond 32 bits and the exponent form count as well.
std::int64_t WholeKilobytes(std::string_view byteCount);

/// The slices of the capacity pie after a completed scan: every top-level folder whose
/// kilobytes reach `threshold` percent of the drive's (the percent taken of the drive's
/// kilobytes divided by 100 first), labelled with the first 8 bytes of its name's Shift-JIS
/// form, coloured from `colours` in turn; then "その他" with whatever the drive has besides,
/// when that is more than 0.
std::vector<CapacitySlice> CapacitySlices(const FolderTable& folders, std::int32_t threshold,
                                          const std::array<std::uint32_t, 11>& colours);

}  // namespace qelm
