#include "engine/FileTable.h"

#include <charconv>
#include <stdexcept>
#include <string>

namespace qelm {

std::uint64_t FileBytes(std::string_view sizeKey) {
    const std::string_view digits = sizeKey.size() > 2 ? sizeKey.substr(2) : std::string_view{};
    std::int64_t size = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), size);
    if (size < 0) {
        return static_cast<std::uint32_t>(size);
    }
    return static_cast<std::uint64_t>(size);
}

namespace {

template <typename Size>
Size Fitting(std::size_t size) {
    if (size > std::numeric_limits<Size>::max()) {
        throw std::length_error("file record text too long");
    }
    return static_cast<Size>(size);
}

}  // namespace

FileTable::RecordTexts FileTable::SplitJoined(const Layout& layout, std::string_view joined) {
    const std::size_t key = layout.nameSize + std::size_t{layout.dateSize};
    return {joined.substr(0, layout.nameSize),
            joined.substr(layout.nameSize, layout.dateSize),
            joined.substr(key, layout.sizeKeySize),
            joined.substr(key + layout.sizeKeySize),
            {},
            joined.substr(layout.nameSize - layout.extSize, layout.extSize)};
}

FileTable::RecordTexts FileTable::record(std::size_t record) const {
    const Layout& layout = layouts_.at(record);
    RecordTexts texts = SplitJoined(layout, texts_.read(record));
    texts.fileFolder = folders_.read(layout.folder);
    return texts;
}

std::string_view FileTable::field(std::size_t record, FileField f) const {
    const Layout& layout = layouts_.at(record);
    if (f == FileField::FileFolder) {
        return folders_.read(layout.folder);
    }
    const RecordTexts texts = SplitJoined(layout, texts_.read(record));
    switch (f) {
        case FileField::FileName:
            return texts.fileName;
        case FileField::FileDate:
            return texts.fileDate;
        case FileField::SizeKey:
            return texts.sizeKey;
        case FileField::FileAttr:
            return texts.fileAttr;
        case FileField::FileExt:
            return texts.fileExt;
        case FileField::FileFolder:
            break;
    }
    throw std::out_of_range("no such file field");
}

void FileTable::appendRecord(const RecordTexts& r) {
    if (!r.fileName.ends_with(r.fileExt)) {
        throw std::invalid_argument("the extension is not the end of the name");
    }
    Layout layout{
        0, Fitting<std::uint16_t>(r.fileName.size()), Fitting<std::uint16_t>(r.fileExt.size()),
        Fitting<std::uint8_t>(r.fileDate.size()), Fitting<std::uint8_t>(r.sizeKey.size())};
    std::string joined;
    joined.reserve(r.fileName.size() + r.fileDate.size() + r.sizeKey.size() + r.fileAttr.size());
    joined.append(r.fileName).append(r.fileDate).append(r.sizeKey).append(r.fileAttr);
    // The files of one folder follow each other, so the last folder text is usually theirs.
    const bool newFolder =
        folders_.count() == 0 || folders_.read(folders_.count() - 1) != r.fileFolder;
    if (newFolder) {
        folders_.append(r.fileFolder);
    }
    layout.folder = static_cast<std::uint32_t>(folders_.count() - 1);
    appendWhole([&] { texts_.append(joined); }, layout, newFolder);
}

template <typename AppendTexts>
void FileTable::appendWhole(AppendTexts appendTexts, const Layout& layout, bool newFolder) {
    const std::size_t records = recordCount();
    try {
        appendTexts();
        layouts_.push_back(layout);
    } catch (...) {
        texts_.truncate(records);
        if (newFolder) {
            folders_.truncate(layout.folder);
        }
        throw;
    }
}

std::size_t FileTable::adoptBlocks(StoredFileTexts& texts) {
    for (std::size_t size : texts.blockSizes) {
        if (size > StringTable::BlockSize) {
            throw std::length_error("block too large for a table");
        }
    }
    texts_.reserveBlocks(texts.blocks.size());
    std::size_t first = 0;
    for (std::size_t i = 0; i < texts.blocks.size(); ++i) {
        const std::size_t number =
            texts_.adoptBlock(std::move(texts.blocks[i]), texts.blockSizes[i]);
        if (i == 0) {
            first = number;
        }
    }
    texts.blocks.clear();
    return first;
}

void FileTable::appendStored(const StoredFileTexts::Record& r, std::size_t firstBlock,
                             std::string_view fileFolder, std::size_t& folderEntry) {
    const bool newFolder = folderEntry == NoEntry;
    if (newFolder) {
        folders_.append(fileFolder);
    }
    const std::size_t folder = newFolder ? folders_.count() - 1 : folderEntry;
    appendWhole(
        [&] {
            texts_.appendStored(firstBlock + r.block, r.offset,
                                std::size_t{r.nameSize} + r.dateSize + r.sizeKeySize + r.attrSize);
        },
        {static_cast<std::uint32_t>(folder), r.nameSize, r.extSize, r.dateSize, r.sizeKeySize},
        newFolder);
    folderEntry = folder;
}

void FileTable::clear() {
    texts_.clear();
    folders_.clear();
    layouts_.clear();
    layouts_.shrink_to_fit();
    uncounted_ = {};
}

}  // namespace qelm
