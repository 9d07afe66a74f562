/*
 * Holds file records as numbers plus a place in shared name blocks, and builds the text of a field
 * only when it is asked for. Records come in singly through appendRecord, which stores the name
 * itself, or from a listing: adoptBlocks must run first, and appendStored then points each record
 * into the blocks it took. Both paths check the facts in RecordOf and finish in appendWhole, which
 * drops a newly added folder text if the record cannot be added. A folder text may hold only the
 * tail that follows another entry's text, so folders_ and folderBases_ must keep the same length.
 */
#include "engine/FileTable.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "engine/TextFormat.h"
#include "platform/FileSystem.h"

namespace qelm {

void AppendUpperCased(std::string& out, std::string_view name) {
    // Only the appended part is changed; text already in `out` keeps its case.
    const std::size_t start = out.size();
    out.append(name);
    for (std::size_t i = start; i < out.size(); ++i) {
        if (out[i] >= 'a' && out[i] <= 'z') {
            out[i] = static_cast<char>(out[i] - 'a' + 'A');
        }
    }
}

std::string UpperCased(std::string_view name) {
    std::string upper;
    AppendUpperCased(upper, name);
    return upper;
}

bool SameUpperCased(std::string_view a, std::string_view b) {
    const auto upper = [](char c) {
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    };
    // The sizes must be compared first, since std::equal reads as many characters of `b` as `a`
    // has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return upper(x) == upper(y); });
}

std::string_view FileExtension(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    // "a.tar.gz" gives ".gz", "a." gives ".", and ".profile" is all extension.
    return dot == std::string_view::npos ? std::string_view{} : name.substr(dot);
}

// The count in front makes keys of non-negative sizes sort as text in numeric order: 99 gives 0299
// and 100 gives 03100.
void AppendSizeKey(std::string& out, std::int64_t size) {
    char digits[24];
    // A 64-bit number takes at most 20 characters, sign included, so the conversion always fits.
    const auto [end, error] = std::to_chars(std::begin(digits), std::end(digits), size);
    const auto n = static_cast<std::size_t>(end - digits);
    if (n < 10) {
        out += '0';
    }
    AppendInt(out, static_cast<std::int64_t>(n));
    out.append(digits, n);
}

std::string SizeKeyOf(std::int64_t size) {
    std::string key;
    AppendSizeKey(key, size);
    return key;
}

FileTable::Record FileTable::RecordOf(std::size_t nameSize, std::size_t extSize, std::int32_t time,
                                      std::int64_t size, std::uint32_t attributes) {
    // Checked before the narrowing below, which would otherwise cut the value silently; the
    // attributes are checked for the same reason.
    if (nameSize > MaxNameSize) {
        throw std::length_error("file name too long for a file record");
    }
    if (attributes > std::numeric_limits<std::uint8_t>::max()) {
        throw std::out_of_range("attribute bits beyond those a file record holds");
    }
    Record record{};
    record.nameSize = nameSize;
    record.size = size;
    record.time = time;
    record.extSize = static_cast<std::uint16_t>(extSize);
    record.attributes = static_cast<std::uint8_t>(attributes);
    return record;
}

std::string_view FileTable::rawName(std::size_t record) const {
    const Record& r = records_.at(record);
    return names_.textAt({r.block, r.offset}, r.nameSize);
}

std::string_view FileTable::rawExtension(std::size_t record) const {
    const std::string_view name = rawName(record);
    // rawName has already checked the record number. For "photo.jpg" with extSize 4 the view
    // starts at 9 - 4 = 5.
    return name.substr(name.size() - records_[record].extSize);
}

// Follows the bases from the entry up to a text that stands alone, then appends them in reverse.
// If entry 5 holds "\b" and follows entry 2, "C:\a", the chain is {5, 2} and the result "C:\a\b".
// The walk ends because a base always has a lower number than the entries that follow it.
void FileTable::appendFolderText(std::string& out, std::size_t entry) const {
    std::vector<std::size_t> chain = {entry};
    while (folderBases_.at(chain.back()) != NoBase) {
        chain.push_back(folderBases_[chain.back()]);
    }
    for (std::size_t i = chain.size(); i-- > 0;) {
        out += folders_.read(chain[i]);
    }
}

void FileTable::appendFileFolder(std::string& out, std::size_t record) const {
    appendFolderText(out, records_.at(record).folder);
}

std::string FileTable::fileFolder(std::size_t record) const {
    std::string text;
    appendFileFolder(text, record);
    return text;
}

void FileTable::appendField(std::string& out, std::size_t record, FileField f) const {
    const Record& r = records_.at(record);
    switch (f) {
        case FileField::FileName:
            AppendUpperCased(out, rawName(record));
            return;
        case FileField::FileDate:
            AppendFileDate(out, UnpackDosDateTime(r.time));
            return;
        case FileField::SizeKey:
            AppendSizeKey(out, r.size);
            return;
        case FileField::FileAttr:
            AppendInt(out, r.attributes);
            return;
        case FileField::FileFolder:
            appendFileFolder(out, record);
            return;
        case FileField::FileExt:
            AppendUpperCased(out, rawExtension(record));
            return;
    }
    // Reached only by a value outside the enumeration, as each case returns.
    throw std::out_of_range("no such file field");
}

std::string FileTable::field(std::size_t record, FileField f) const {
    std::string text;
    appendField(text, record, f);
    return text;
}

void FileTable::appendRecord(const NewRecord& added) {
    Record record = RecordOf(added.rawName.size(), FileExtension(added.rawName).size(), added.time,
                             added.size, added.attributes);
    // The files of one folder follow each other, so the last folder text is usually theirs.
    const bool newFolder = folders_.count() == 0 || folderBases_.back() != NoBase ||
                           folders_.read(folders_.count() - 1) != added.fileFolder;
    // Only the last entry is compared, so folders arriving as A, B, A take three entries. An entry
    // with a base is never reused here, because its stored text is only a tail.
    if (newFolder) {
        folders_.append(added.fileFolder);
        try {
            folderBases_.push_back(NoBase);
        } catch (...) {
            // Without this, folders_ would have one entry more than folderBases_ and later entries
            // would find the wrong base.
            folders_.truncate(folders_.count() - 1);
            throw;
        }
    }
    record.folder = static_cast<std::uint32_t>(folders_.count() - 1);
    appendWhole([&] { return names_.storeApart(added.rawName); }, record, newFolder);
}

// When `newFolder` is set, record.folder must be the last folder entry: cutting both lists to that
// length removes just that entry.
template <typename AppendName>
void FileTable::appendWhole(AppendName appendName, Record record, bool newFolder) {
    try {
        const StringTable::TextPlace place = appendName();
        record.block = place.block;
        record.offset = place.offset;
        records_.push_back(record);
    } catch (...) {
        if (newFolder) {
            folders_.truncate(record.folder);
            folderBases_.resize(record.folder);
        }
        throw;
    }
}

std::size_t FileTable::adoptBlocks(StoredFiles& files) {
    // All sizes are checked before a block is moved, so an oversized one leaves `files` untouched.
    for (std::size_t size : files.blockSizes) {
        if (size > StringTable::BlockSize) {
            throw std::length_error("block too large for a table");
        }
    }
    names_.reserveBlocks(files.blocks.size());
    std::size_t first = 0;
    for (std::size_t i = 0; i < files.blocks.size(); ++i) {
        const std::size_t number =
            names_.adoptBlock(std::move(files.blocks[i]), files.blockSizes[i]);
        if (i == 0) {
            first = number;
        }
    }
    // Only the emptied pointers go; the records stay for the appendStored calls that follow.
    files.blocks.clear();
    return first;
}

// With a known `folderEntry`, `fileFolder` and `baseEntry` are not used. Otherwise `fileFolder` is
// the whole path, or with a `baseEntry` just the part after that entry's text.
void FileTable::appendStored(const StoredFiles::Record& r, std::size_t firstBlock,
                             std::string_view fileFolder, std::size_t& folderEntry,
                             std::size_t baseEntry) {
    Record record = RecordOf(r.nameSize, r.extSize, r.time, r.size, r.attributes);
    // Stored block numbers count from the listing's own first block: block 2 with `firstBlock` 7
    // is the table's block 9.
    const StringTable::TextPlace place{firstBlock + r.block, r.offset};
    names_.textAt(place, r.nameSize);  // raises for a name outside its block
    const bool newFolder = folderEntry == NoEntry;
    if (newFolder) {
        // A base must already be in the table, which keeps chains free of loops.
        if (baseEntry != NoEntry && baseEntry >= folders_.count()) {
            throw std::out_of_range("no folder text to follow");
        }
        folders_.append(fileFolder);
        try {
            folderBases_.push_back(baseEntry == NoEntry ? NoBase
                                                        : static_cast<std::uint32_t>(baseEntry));
        } catch (...) {
            folders_.truncate(folders_.count() - 1);
            throw;
        }
    }
    record.folder = static_cast<std::uint32_t>(newFolder ? folders_.count() - 1 : folderEntry);
    appendWhole([&] { return place; }, record, newFolder);
    // Set last, so a failure leaves the caller's number as it was and the next record tries the
    // folder again.
    folderEntry = record.folder;
}

void FileTable::clear() {
    names_.clear();
    folders_.clear();
    folderBases_.clear();
    records_.clear();
    records_.shrink_to_fit();
    // Record numbers start again at 0, so old marks would fall on new files.
    uncounted_ = {};
}

}  // namespace qelm
