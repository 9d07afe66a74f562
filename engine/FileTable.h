#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/RecordSet.h"
#include "engine/StringTable.h"

namespace qelm {

/// The fields of a file record, in record order.
enum class FileField : std::size_t {
    FileName = 0,
    FileDate,
    SizeKey,
    FileAttr,
    FileFolder,
    FileExt,
};

/// Appends `name` as the tables show and compare it: ASCII a to z upper-cased, every other byte
/// as it is, so that names stay valid UTF-8 and the same length.
void AppendUpperCased(std::string& out, std::string_view name);

/// `name` as the tables show and compare it (see AppendUpperCased).
std::string UpperCased(std::string_view name);

/// Whether `a` and `b` are the same name once upper-cased.
bool SameUpperCased(std::string_view a, std::string_view b);

/// From the last "." to the end, the dot included; empty when there is no ".".
std::string_view FileExtension(std::string_view name);

/// Appends the size's decimal text after its two-digit character count: 010, 03512,
/// 101234567890.
void AppendSizeKey(std::string& out, std::int64_t size);

/// The size key of `size` (see AppendSizeKey).
std::string SizeKeyOf(std::int64_t size);

/// File records built away from the table: their names in blocks that the table adopts whole,
/// and the rest of each record beside its name's place.
struct StoredFiles {
    struct Record {
        std::uint32_t block = 0;
        std::uint32_t offset = 0;
        std::uint16_t nameSize = 0;
        std::uint16_t extSize = 0;  // the extension is the end of the name
        std::int32_t time = 0;
        std::int64_t size = 0;
        std::uint32_t attributes = 0;
    };

    std::vector<std::unique_ptr<char[]>> blocks;
    std::vector<std::size_t> blockSizes;
    std::vector<Record> records;
};

/// One record of 6 fields per file, held as the numbers and the name the listing found: the
/// name as the file system's own bytes, once; the texts of the fields (the upper-cased name and
/// extension, the date, the size key and the attributes) are made where a record is shown,
/// compared or written. A folder's path is stored once for all its files.
class FileTable {
  public:
    static constexpr std::size_t RecordSize = 6;

    /// Longest name a record holds.
    static constexpr std::size_t MaxNameSize = std::numeric_limits<std::uint16_t>::max();

    /// What a new record holds: the name as the file system gave it, its last-write time as a
    /// packed DOS date and time, its size, its attribute bits (32, the archive bit, for none)
    /// and the listing path of its folder.
    struct NewRecord {
        std::string_view rawName;
        std::int32_t time = 0;
        std::int64_t size = 0;
        std::uint32_t attributes = 0;
        std::string_view fileFolder;
    };

    std::size_t recordCount() const { return records_.size(); }

    /// The number of entries of the table read as one list of texts: 6 per record.
    std::size_t entryCount() const { return recordCount() * RecordSize; }

    /// The text of field `f` of record `record` as it is shown and written.
    std::string field(std::size_t record, FileField f) const;

    /// Appends field(record, f) to `out`.
    void appendField(std::string& out, std::size_t record, FileField f) const;

    /// The name as the file system gave it; the view stays valid until the table is cleared.
    std::string_view rawName(std::size_t record) const;

    /// The end of the raw name that is its extension (see FileExtension).
    std::string_view rawExtension(std::size_t record) const;

    /// The listing path of the file's folder; the view stays valid until the table is cleared.
    std::string_view fileFolder(std::size_t record) const;

    /// The number of the file's folder text; records of one number share their fileFolder.
    std::size_t folderEntry(std::size_t record) const { return records_.at(record).folder; }

    /// The folder texts the records number (folderEntry), each held once for a run of records.
    std::size_t folderEntries() const { return folders_.count(); }
    std::string_view folderText(std::size_t entry) const { return folders_.read(entry); }

    std::int64_t size(std::size_t record) const { return records_.at(record).size; }

    /// The last-write time as a packed DOS date and time.
    std::int32_t time(std::size_t record) const { return records_.at(record).time; }

    std::uint32_t attributes(std::size_t record) const { return records_.at(record).attributes; }

    /// Appends `record`. Raises std::length_error for a name or folder text too long to hold,
    /// std::out_of_range for attribute bits beyond the eighth; after any failure the table is as
    /// it was.
    void appendRecord(const NewRecord& record);

    /// Takes the blocks of `files` into the table, all of them or, on a failure, none; returns
    /// the number the first of them has there, for appendStored.
    std::size_t adoptBlocks(StoredFiles& files);

    /// Appends `record`, whose name lies in the adopted blocks from `firstBlock` on, with the
    /// folder text `fileFolder`. `folderEntry` is the table's number of that folder text for
    /// the records of the same folder, or NoEntry; it is set for the next record. After a
    /// failure the table and `folderEntry` are as they were.
    void appendStored(const StoredFiles::Record& record, std::size_t firstBlock,
                      std::string_view fileFolder, std::size_t& folderEntry);

    static constexpr std::size_t NoEntry = std::numeric_limits<std::size_t>::max();

    /// Whether record `record` counts in the figures: every record but the further names of a
    /// file of several names that counts at its first, when hard links are counted once. The
    /// names not counted are listed all the same.
    bool counted(std::size_t record) const { return !uncounted_.contains(record); }

    /// The records that do not count, as the roll-up finds them.
    void setUncounted(RecordSet records) { uncounted_ = std::move(records); }

    void clear();

  private:
    // Packed: the name's place, block and offset as the string table numbers them, and the
    // facts in 27 bytes a record, on every record of a drive.
    struct [[gnu::packed]] Record {
        std::uint64_t block : 24;
        std::uint64_t offset : 20;
        std::uint64_t nameSize : 16;
        std::int64_t size;
        std::int32_t time;
        std::uint32_t folder;  // entry of folders_
        std::uint16_t extSize;
        std::uint8_t attributes;
    };
    static_assert(sizeof(Record) == 27);

    /// The record of these facts, its name and folder not yet placed; raises for what it cannot
    /// hold.
    static Record RecordOf(std::size_t nameSize, std::size_t extSize, std::int32_t time,
                           std::int64_t size, std::uint32_t attributes);

    /// Appends the record's name by `appendName` and then the record, all or nothing;
    /// `newFolder` tells that the record's folder text was appended for it, to be dropped too.
    template <typename AppendName>
    void appendWhole(AppendName appendName, Record record, bool newFolder);

    StringTable names_;    // each record's raw name, entry r of record r
    StringTable folders_;  // each folder text once
    std::deque<Record> records_;
    RecordSet uncounted_;
};

}  // namespace qelm
