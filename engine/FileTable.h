#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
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

/// The bytes of a file with the size key `sizeKey` (two digits counting the digits that
/// follow). A negative size, the low 32 bits of a large file as older tables keep it, is read
/// as those 32 bits unsigned.
std::uint64_t FileBytes(std::string_view sizeKey);

/// The texts of file records built away from the table, in blocks that the table adopts
/// whole: for each record its name, date, size key and attribute texts one after the other.
struct StoredFileTexts {
    struct Record {
        std::uint32_t block = 0;
        std::uint32_t offset = 0;
        std::uint16_t nameSize = 0;
        std::uint16_t extSize = 0;  // the extension is the end of the name
        std::uint8_t dateSize = 0;
        std::uint8_t sizeKeySize = 0;
        std::uint8_t attrSize = 0;
    };

    std::vector<std::unique_ptr<char[]>> blocks;
    std::vector<std::size_t> blockSizes;
    std::vector<Record> records;
};

/// One record of 6 texts per file. A record's name, date, size key and attribute texts lie
/// together as one text, the extension is the end of the name, and a folder's path is stored
/// once for all its files, which keeps a record near 60 bytes.
class FileTable {
  public:
    static constexpr std::size_t RecordSize = 6;

    struct RecordTexts {
        std::string_view fileName;
        std::string_view fileDate;
        std::string_view sizeKey;
        std::string_view fileAttr;
        std::string_view fileFolder;
        std::string_view fileExt;  // the end of fileName
    };

    std::size_t recordCount() const { return layouts_.size(); }

    /// The number of entries of the table read as one list of texts: 6 per record.
    std::size_t entryCount() const { return recordCount() * RecordSize; }

    /// Entry `index` of that list: field index mod 6 of record index div 6.
    std::string_view entry(std::size_t index) const {
        return field(index / RecordSize, static_cast<FileField>(index % RecordSize));
    }

    std::string_view field(std::size_t record, FileField f) const;

    /// All six texts of record `record` at once, as field() gives them one by one.
    RecordTexts record(std::size_t record) const;

    /// Appends a record of copies of `record`'s texts. Raises std::invalid_argument when the
    /// extension is not the end of the name, std::length_error for a text too long to hold;
    /// after any failure the table is as it was.
    void appendRecord(const RecordTexts& record);

    /// Takes the blocks of `texts` into the table, all of them or, on a failure, none; returns
    /// the number the first of them has there, for appendStored.
    std::size_t adoptBlocks(StoredFileTexts& texts);

    /// Appends `record`, whose texts lie in the adopted blocks from `firstBlock` on, with the
    /// folder text `fileFolder`. `folderEntry` is the table's number of that folder text for
    /// the records of the same folder, or NoEntry; it is set for the next record. After a
    /// failure the table and `folderEntry` are as they were.
    void appendStored(const StoredFileTexts::Record& record, std::size_t firstBlock,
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
    // Packed: ten bytes a record instead of twelve, on every record of a drive.
    struct [[gnu::packed]] Layout {
        std::uint32_t folder = 0;  // entry of folders_
        std::uint16_t nameSize = 0;
        std::uint16_t extSize = 0;
        std::uint8_t dateSize = 0;
        std::uint8_t sizeKeySize = 0;
    };

    /// The texts of a record held in `joined`; its folder is left empty.
    static RecordTexts SplitJoined(const Layout& layout, std::string_view joined);

    /// Appends the record's joined texts by `appendTexts` and then its layout, all or nothing;
    /// `newFolder` tells that the record's folder text was appended for it, to be dropped too.
    template <typename AppendTexts>
    void appendWhole(AppendTexts appendTexts, const Layout& layout, bool newFolder);

    StringTable texts_;    // a record's name, date, size key and attribute texts joined
    StringTable folders_;  // each folder text once
    std::deque<Layout> layouts_;
    RecordSet uncounted_;
};

}  // namespace qelm
