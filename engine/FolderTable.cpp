/*
 * Holds the scan's folders as three parallel stores: numbers in `records_`, path and name texts in
 * `texts_`, disk locations in `locations_`, all addressed by record number. Both appends go
 * through one all-or-nothing helper that keeps the stores in step. A joined record holds only its
 * own names, so reading its path or location climbs the parent links to the nearest record with
 * whole texts and then writes the names back down. Going the other way, a location is resolved
 * from the root by searching each folder's children, which works only while records are appended
 * with their parents in ascending order.
 */
#include "engine/FolderTable.h"

#include <algorithm>
#include <stdexcept>

#include "engine/FileTable.h"
#include "engine/TextFormat.h"

namespace qelm {

namespace {

std::string NumberText(std::int64_t value) {
    return value == FolderTable::RootMark ? "A" : IntToStr(value);
}

// File record 7 with a record size of 6 gives "42", the index of that record's first entry.
std::string EntryText(std::uint64_t fileRecord) {
    return IntToStr(static_cast<std::int64_t>(fileRecord * FileTable::RecordSize));
}

}  // namespace

std::string FolderTable::field(std::size_t record, FolderField f) const {
    const Record& r = records_.at(record);
    switch (f) {
        case FolderField::Level:
            return NumberText(r.level);
        case FolderField::ParentId:
            return NumberText(r.parentId);
        case FolderField::FolderId:
            return IntToStr(r.folderId);
        case FolderField::Path:
            return path(record);
        case FolderField::FolderTime:
            return IntToStr(r.folderTime);
        case FolderField::FileCount:
            return IntToStr(r.counts.files);
        case FolderField::ByteCount:
            return FloatToStr(r.counts.bytes);
        case FolderField::FolderCount:
            return IntToStr(r.counts.folders);
        case FolderField::FirstFile:
            return EntryText(r.firstFile);
        case FolderField::EndFile:
            return EntryText(r.endFile);
        case FolderField::FolderName:
            return std::string(folderName(record));
    }
    // Reached only by a value outside the enumeration, since each field returns above.
    throw std::out_of_range("no such folder field");
}

// The record goes in last, so `recordCount()` grows only once its texts are held. `appendTexts` is
// handed the count from before the append, which is the new record's number.
template <typename AppendTexts>
void FolderTable::appendWhole(const AppendTexts& appendTexts, const Record& record) {
    const std::size_t records = recordCount();
    try {
        appendTexts(records);
        records_.push_back(record);
    } catch (...) {
        // A record is all its texts and numbers or none: every later record keeps its place.
        texts_.truncate(records * 2);
        // Texts take two entries a record and locations one. A path left behind by a failed name
        // would shift each later record's texts by one entry.
        locations_.truncate(records);
        throw;
    }
}

void FolderTable::appendRecord(const NewRecord& record, std::string_view location,
                               const FolderIdentity& identity, std::size_t parent,
                               const FolderStamp& stamp) {
    appendWhole(
        [&](std::size_t records) {
            texts_.append(record.path);
            // The name is the end of the path (all of it, for the root): it shares its bytes.
            if (record.path.ends_with(record.folderName)) {
                // For the path "C:\AB\CD" and the name "CD", the part starts at 8 - 2 = 6 and is 2
                // long.
                texts_.appendPart(records * 2, record.path.size() - record.folderName.size(),
                                  record.folderName.size());
            } else {
                texts_.append(record.folderName);
            }
            locations_.append(location);
        },
        {{},
         record.level,
         record.parentId,
         record.folderId,
         0,
         0,
         identity,
         stamp,
         static_cast<std::uint32_t>(parent),
         record.folderTime,
         false});
}

void FolderTable::appendChild(const NewChild& record, std::size_t parent,
                              const FolderIdentity& identity, const FolderStamp& stamp) {
    // Checked before anything is appended, so a refusal changes nothing. As the parent must
    // already exist, its number is below the child's, which is what lets `chainUp` come to an end.
    if (parent == 0 || parent >= recordCount() || unlisted(parent)) {
        throw std::out_of_range("no folder to append a child to");
    }
    appendWhole(
        [&](std::size_t) {
            // The empty entry holds the place of the `Path`, so that the name still falls on entry
            // 2r + 1.
            texts_.append({});
            texts_.append(record.folderName);
            locations_.append(record.nameOnDisk);
        },
        {{},
         record.level,
         record.parentId,
         record.folderId,
         0,
         0,
         identity,
         stamp,
         static_cast<std::uint32_t>(parent),
         record.folderTime,
         true});
}

void FolderTable::chainUp(std::size_t record, std::vector<std::size_t>& chain) const {
    chain.clear();
    chain.push_back(record);
    while (records_.at(record).joined) {
        record = records_[record].parent;
        chain.push_back(record);
    }
}

void FolderTable::appendPath(std::string& out, std::size_t record) const {
    std::vector<std::size_t> chain;
    chainUp(record, chain);
    out += texts_.read(chain.back() * 2);
    // The chain runs from the record upwards, so it is read backwards, skipping its last entry,
    // whose whole path is already written. A chain of 9, 4, 2 gives the path of 2, then the names
    // of 4 and 9.
    for (std::size_t i = chain.size() - 1; i-- > 0;) {
        out += '\\';
        out += folderName(chain[i]);
    }
}

std::string FolderTable::path(std::size_t record) const {
    std::string text;
    appendPath(text, record);
    return text;
}

std::string FolderTable::location(std::size_t record) const {
    std::vector<std::size_t> chain;
    chainUp(record, chain);
    std::string text(locations_.read(chain.back()));
    for (std::size_t i = chain.size() - 1; i-- > 0;) {
        text += '/';
        text += locations_.read(chain[i]);
    }
    return text;
}

std::string_view FolderTable::nameOnDisk(std::size_t record) const {
    const std::string_view stored = locations_.read(record);
    if (records_.at(record).joined) {
        return stored;
    }
    // "/mnt/c" gives "c"; a location of "/" alone gives an empty name.
    const std::size_t slash = stored.rfind('/');
    return slash == std::string_view::npos ? stored : stored.substr(slash + 1);
}

void FolderTable::clear() {
    texts_.clear();
    locations_.clear();
    records_.clear();
    records_.shrink_to_fit();
}

std::pair<std::size_t, std::size_t> FolderTable::childRange(std::size_t record) const {
    const auto parentBelow = [](const Record& r, std::size_t parent) { return r.parent < parent; };
    const auto parentAbove = [](std::size_t parent, const Record& r) { return parent < r.parent; };
    // The root's parent is stored as 0, its own number, so the search starts at record 1 or the
    // root would count as its own child. With parents 0, 0, 0, 1, 1, 2 for records 0 to 5, record
    // 0 gives [1, 3) and record 1 gives [3, 5). A folder without subfolders gives an empty range.
    const auto begin = records_.begin() + (records_.empty() ? 0 : 1);
    const auto first = std::lower_bound(begin, records_.end(), record, parentBelow);
    const auto end = std::upper_bound(first, records_.end(), record, parentAbove);
    return {static_cast<std::size_t>(first - records_.begin()),
            static_cast<std::size_t>(end - records_.begin())};
}

std::optional<std::size_t> FolderTable::recordAt(std::string_view location) const {
    if (records_.empty()) {
        return std::nullopt;
    }
    const std::string root = this->location(0);
    if (!location.starts_with(root)) {
        return std::nullopt;
    }
    std::string_view rest = location.substr(root.size());
    // With the root at "/mnt/c", "/mnt/cd" leaves "d" and is refused, while "/mnt/c/d" leaves "/d"
    // and goes on. A root ending in "/" has already taken the separator.
    if (!rest.empty() && !root.ends_with('/') && rest.front() != '/') {
        return std::nullopt;  // another folder whose name begins with the root's
    }
    std::size_t record = 0;
    while (!rest.empty()) {
        // Slashes are dropped one at a time, so doubled and trailing ones make no difference, and
        // the name taken below is never empty.
        if (rest.front() == '/') {
            rest.remove_prefix(1);
            continue;
        }
        const std::string_view name = rest.substr(0, rest.find('/'));
        rest.remove_prefix(name.size());
        const auto [first, end] = childRange(record);
        std::optional<std::size_t> next;
        for (std::size_t child = first; child < end && !next; ++child) {
            // The child on the way: the one of that name on disk, which is listed.
            if (!unlisted(child) && nameOnDisk(child) == name) {
                next = child;
            }
        }
        if (!next) {
            return std::nullopt;
        }
        record = *next;
    }
    return record;
}

}  // namespace qelm
