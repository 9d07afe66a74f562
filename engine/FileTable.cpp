#include "engine/FileTable.h"

#include <stdexcept>
#include <string>

namespace qelm {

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
    // The files of one folder follow each other, so the last folder text is usually theirs.
    if (folders_.count() > 0 && folders_.read(folders_.count() - 1) == r.fileFolder) {
        layout.folder = static_cast<std::uint32_t>(folders_.count() - 1);
    } else {
        layout.folder = static_cast<std::uint32_t>(folders_.count());
        folders_.append(r.fileFolder);
    }
    std::string joined;
    joined.reserve(r.fileName.size() + r.fileDate.size() + r.sizeKey.size() + r.fileAttr.size());
    joined.append(r.fileName).append(r.fileDate).append(r.sizeKey).append(r.fileAttr);
    texts_.append(joined);
    layouts_.push_back(layout);
}

std::size_t FileTable::adoptBlocks(StoredFileTexts& texts) {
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
    if (folderEntry == NoEntry) {
        folderEntry = folders_.count();
        folders_.append(fileFolder);
    }
    texts_.appendStored(firstBlock + r.block, r.offset,
                        std::size_t{r.nameSize} + r.dateSize + r.sizeKeySize + r.attrSize);
    layouts_.push_back({static_cast<std::uint32_t>(folderEntry), r.nameSize, r.extSize, r.dateSize,
                        r.sizeKeySize});
}

void FileTable::clear() {
    texts_.clear();
    folders_.clear();
    layouts_.clear();
    layouts_.shrink_to_fit();
}

}  // namespace qelm
