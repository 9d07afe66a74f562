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
    const std::string_view digits = sizeKey.size() > 2 ? sizeKey.substr(2) : std::string_view{};
    std::int64_t size = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), size);
    if (size < 0) {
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
