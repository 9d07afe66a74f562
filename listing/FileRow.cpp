#include "listing/FileRow.h"

#include <charconv>
#include <cstdint>

#include "engine/TextFormat.h"
#include "platform/FileSystem.h"

namespace qelm {

namespace {

constexpr std::size_t SizeWidth = 12;

/// The size that the digit text stands for. The listing writes whole numbers, and reading
/// them as such is exact and far quicker than a floating-point read; any other text takes the
/// floating-point way, which also raises the failure for a malformed one.
long double SizeOf(std::string_view digits) {
    std::int64_t value = 0;
    const char* end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, value);
    return error == std::errc() && stop == end ? static_cast<long double>(value)
                                               : StrToFloat(digits);
}

}  // namespace

void DirFileDisp(const FileTable& files, std::size_t index, std::string_view fill,
                 RecFileInfo& info, long double& byteTotal) {
    const FileTable::RecordTexts record = files.record(index / FileTable::RecordSize);

    // assign() keeps the capacity of the caller's row, so a run of calls allocates nothing.
    info.InfoName.assign(record.fileName);
    info.InfoDate.assign(record.fileDate);

    const std::string_view digits = record.sizeKey.substr(2);
    if (files.counted(index / FileTable::RecordSize)) {
        byteTotal += SizeOf(digits);
    }
    info.InfoSize.assign(digits.size() < SizeWidth ? fill.substr(0, SizeWidth - digits.size())
                                                   : std::string_view{});
    info.InfoSize.append(digits);

    const std::int32_t attr = StrToInt(record.fileAttr);
    const auto letter = [attr](std::uint32_t bit, char c) { return (attr & bit) != 0 ? c : ' '; };
    info.InfoAttr.assign({letter(Attribute::System, 'S'), letter(Attribute::Hidden, 'H'),
                          letter(Attribute::ReadOnly, 'R')});
}

}  // namespace qelm
