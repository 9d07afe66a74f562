#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/FileSystem.h"
#include "scanfile/SavedScanFacts.h"

namespace qelm {

/// Why an entry of a saved scan was not looked into, as the file tells.
enum class Excluded : std::uint8_t { None, OtherFileSystem, Pattern, KernelFileSystem, Link };

/// One entry of a saved scan, a folder or anything else.
struct SavedEntry {
    static constexpr std::uint32_t None = std::numeric_limits<std::uint32_t>::max();

    std::int64_t apparentSize = 0;
    std::int64_t diskSize = -1;  // -1: not given
    std::int64_t mtime = 0;
    FolderIdentity identity;  // a folder's own or, where the file gives none, one of its own
    std::uint32_t firstChild = None;
    std::uint32_t nextSibling = None;
    std::uint32_t nameBlock = 0;
    std::uint32_t nameOffset = 0;
    std::uint32_t links = 1;
    std::int32_t error = 0;  // the system's error number of a folder not read whole
    std::uint16_t nameSize = 0;
    std::uint8_t attributes = 0;  // the attribute bits it is listed with
    bool folder = false;
    bool hasMtime = false;
    // A folder some of whose entries the file tells were excluded: they are not recorded.
    bool namesExcluded = false;
    ListingFault fault = ListingFault::None;
    Excluded excluded = Excluded::None;
};

/// The entries of a saved scan, in blocks that are never moved: a drive's millions of entries
/// grow without a copy of them all.
class SavedEntries {
  public:
    std::size_t size() const { return size_; }

    SavedEntry& operator[](std::size_t i) { return blocks_[i >> BlockBits][i & BlockMask]; }
    const SavedEntry& operator[](std::size_t i) const {
        return blocks_[i >> BlockBits][i & BlockMask];
    }

    void push_back(const SavedEntry& entry) {
        if ((size_ & BlockMask) == 0) {
            blocks_.push_back(std::make_unique<SavedEntry[]>(std::size_t{1} << BlockBits));
        }
        (*this)[size_++] = entry;
    }

  private:
    static constexpr unsigned BlockBits = 16;
    static constexpr std::size_t BlockMask = (std::size_t{1} << BlockBits) - 1;

    std::vector<std::unique_ptr<SavedEntry[]>> blocks_;
    std::size_t size_ = 0;
};

/// A saved scan read into memory: its facts and its entries, each folder's children linked in
/// file order. Entry 0 is the drive's root folder. Read only once made, so any number of
/// threads may list it at once.
class SavedScan {
  public:
    SavedScanFacts facts;
    SavedEntries entries;

    /// The name bytes of `entry`; the whole path of the root folder.
    std::string_view nameOf(const SavedEntry& entry) const {
        return {blocks_[entry.nameBlock].get() + entry.nameOffset, entry.nameSize};
    }

    /// Stores `name` for an entry and sets where the entry finds it.
    void storeName(SavedEntry& entry, std::string_view name);

    /// The entry of the folder whose identity is `identity`; None when there is none.
    std::uint32_t folderOf(const FolderIdentity& identity) const;

    /// Makes the folders findable by identity, giving a folder without one of its own (or
    /// with one an earlier folder has) an identity that no folder of this machine has. Called
    /// once the entries are all read.
    void indexFolders();

  private:
    static constexpr std::size_t NameBlockSize = std::size_t{1} << 20;

    std::vector<std::unique_ptr<char[]>> blocks_;
    std::size_t blockUsed_ = NameBlockSize;
    std::vector<std::pair<FolderIdentity, std::uint32_t>> folders_;  // ordered by identity
};

}  // namespace qelm
