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

}  // namespace qelm
