#include "engine/FileTable.h"

namespace qelm {

void FileTable::appendRecord(const RecordTexts& r) {
    const std::size_t nameEntry = texts_.count();
    texts_.append(r.fileName);
    texts_.append(r.fileDate);
    texts_.append(r.sizeKey);
    texts_.append(r.fileAttr);

    // The files of one folder follow each other, so the previous record usually holds the
    // same folder text already.
    const std::size_t folderField = static_cast<std::size_t>(FileField::FileFolder);
    if (nameEntry >= RecordSize &&
        texts_.read(nameEntry - RecordSize + folderField) == r.fileFolder) {
        texts_.appendPart(nameEntry - RecordSize + folderField, 0, r.fileFolder.size());
    } else {
        texts_.append(r.fileFolder);
    }

    if (r.fileName.ends_with(r.fileExt)) {
        texts_.appendPart(nameEntry, r.fileName.size() - r.fileExt.size(), r.fileExt.size());
    } else {
        texts_.append(r.fileExt);
    }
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
    const std::size_t block = firstBlock + r.block;
    const std::size_t nameEntry = texts_.count();
    std::size_t offset = r.offset;
    for (const std::size_t size : {std::size_t{r.nameSize}, std::size_t{r.dateSize},
                                   std::size_t{r.sizeKeySize}, std::size_t{r.attrSize}}) {
        texts_.appendStored(block, offset, size);
        offset += size;
    }
    if (folderEntry == NoEntry) {
        folderEntry = texts_.count();
        texts_.append(fileFolder);
    } else {
        texts_.appendPart(folderEntry, 0, fileFolder.size());
    }
    texts_.appendPart(nameEntry, r.nameSize - r.extSize, r.extSize);
}

}  // namespace qelm
