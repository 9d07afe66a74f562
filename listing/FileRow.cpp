#include "listing/FileRow.h"

#include <charconv>
#include <cstdint>
#include <iterator>

#include "platform/FileSystem.h"

namespace qelm {

namespace {

constexpr std::size_t SizeWidth = 12;

}  // namespace

void DirFileDisp(const FileTable& files, std::size_t index, std::string_view fill,
                 RecFileInfo& info, long double& byteTotal) {
    const std::size_t record = index / FileTable::RecordSize;

    // clear() keeps the capacity of the caller's row, so a run of calls allocates nothing.
    info.InfoName.clear();
    files.appendField(info.InfoName, record, FileField::FileName);
    info.InfoDate.clear();
    files.appendField(info.InfoDate, record, FileField::FileDate);

    const std::int64_t size = files.size(record);
    if (files.counted(record)) {
        byteTotal += static_cast<long double>(size);
    }
    char digits[24];
    const auto [end, error] = std::to_chars(std::begin(digits), std::end(digits), size);
    const auto digitCount = static_cast<std::size_t>(end - digits);
    info.InfoSize.assign(digitCount < SizeWidth ? fill.substr(0, SizeWidth - digitCount)
                                                : std::string_view{});
    info.InfoSize.append(digits, digitCount);

    const std::uint32_t attr = files.attributes(record);
    const auto letter = [attr](std::uint32_t bit, char c) { return (attr & bit) != 0 ? c : ' '; };
    info.InfoAttr.assign({letter(Attribute::System, 'S'), letter(Attribute::Hidden, 'H'),
                          letter(Attribute::ReadOnly, 'R')});
}

}  // namespace qelm
