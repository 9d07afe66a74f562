/*
 * Turns the text fields of the scan's tables into unsigned numbers, and numbers into shares and
 * grouped text. A folder's counts and byte total come out as 0 when they are not positive.
 */
#include "views/SpaceTotals.h"

#include <charconv>

#include "engine/TextFormat.h"

namespace qelm {

namespace {

std::uint64_t CountOf(std::string_view text) {
    const std::int32_t count = StrToInt(text);
    return count > 0 ? static_cast<std::uint64_t>(count) : 0;
}

}  // namespace

std::uint64_t FileBytes(std::string_view sizeKey) {
    // The number starts after the first two characters. A key with nothing after them gives
    // `from_chars` no digits, and `size` stays 0.
    const std::string_view digits = sizeKey.size() > 2 ? sizeKey.substr(2) : std::string_view{};
    std::int64_t size = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), size);
    if (size < 0) {
        // Keeps the low 32 bits, so a negative size is read as an unsigned 32-bit one: -1 becomes
        // 4294967295.
        return static_cast<std::uint32_t>(size);
    }
    return static_cast<std::uint64_t>(size);
}

SubtreeTotals SubtreeTotalsOf(const ScanState& state, std::size_t record) {
    const FolderTable& folders = state.FolderTable;
    const long double bytes = StrToFloat(folders.field(record, FolderField::ByteCount));
    return {bytes > 0 ? static_cast<std::uint64_t>(bytes) : 0,
            CountOf(folders.field(record, FolderField::FileCount)),
            CountOf(folders.field(record, FolderField::FolderCount))};
}

}  // namespace qelm

namespace qelm {

double ShareOf(std::uint64_t part, std::uint64_t whole) {
    return whole == 0 ? 0.0 : static_cast<double>(part) / static_cast<double>(whole);
}

// For 1 of 3 `tenths` is 333, shown as "33.3%"; a `whole` of 0 gives "0.0%".
std::string ShareText(std::uint64_t part, std::uint64_t whole) {
    // Tenths of a percent, halves rounded up.
    const auto tenths = static_cast<std::uint64_t>(ShareOf(part, whole) * 1000 + 0.5);
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + "%";
}

std::string GroupedText(std::uint64_t number) {
    const std::string grouped = FormatThousands(static_cast<long double>(number));
    return grouped.empty() ? "0" : grouped;
}

}  // namespace qelm
