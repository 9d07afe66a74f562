#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/ListingPool.h"
#include "engine/ScanOptions.h"
#include "engine/ScanState.h"

namespace qelm {

/// How an entry changed from the scan made then to the scan made now.
enum class ChangeState : std::uint8_t {
    New,          // only now, where the scan then listed its folder whole
    Deleted,      // only then, where the scan now listed its folder whole
    Grown,        // in both, more bytes now
    Shrunk,       // in both, fewer bytes now
    Unchanged,    // in both, as many bytes
    KindChanged,  // a file then and a folder now, or the other way
    Unknown,      // one of the two scans did not list what would tell
};

/// The state as the windows show it: 新規, 削除, 増加, 減少, 変化なし, 種類が変化, 不明.
std::string_view ChangeStateText(ChangeState state);

/// The choices of the options menu that differ between `then` and `now`, in the menu's order and
/// in its wording (without the accelerator), the patterns of what to leave out last.
std::vector<std::string> DifferingChoices(const ScanChoices& then, const ScanChoices& now);

/// "比べる2つのスキャンは選択が違います: " and the differing choices, joined by "、"; empty when
/// the two scans were made with the same choices.
std::string DifferingChoicesNote(const ScanChoices& then, const ScanChoices& now);

/// The number of files (entries that are a file in both scans, or in the one that has them) in
/// each state.
struct FileChangeCounts {
    std::int64_t grown = 0;
    std::int64_t shrunk = 0;
    std::int64_t added = 0;
    std::int64_t deleted = 0;
    std::int64_t unchanged = 0;
    std::int64_t unknown = 0;

    bool operator==(const FileChangeCounts&) const = default;
};

/// Two completed scans matched by path, name for name as the file system's bytes: every file and
/// folder of either scan is one entry, with its record in each scan that has it, its bytes then
/// and now and how it changed. What one scan did not list (a folder beyond a limited scan's last
/// level, one it could not read whole, a mount point it did not cross, folders whose names begin
/// with "." that it skipped, names the program of a saved scan excluded) is never taken for gone
/// or new: what lies there is Unknown, and what both scans listed is compared.
///
/// The entries form a tree, entry 0 the root: the children of a folder entry lie side by side,
/// ordered by name bytes (mount points last), and the folders come in breadth-first order, so
/// that an entry's parent always comes before it. The comparison keeps references to the two
/// scans' tables, which must stay unchanged while it is in use.
class ScanComparison {
  public:
    static constexpr std::uint32_t NoRecord = std::numeric_limits<std::uint32_t>::max();
    static constexpr std::size_t Root = 0;

    /// Compares the scan `then` with the scan `now`, on the threads of `pool` where one is given.
    ScanComparison(const ScanResult& then, const ScanResult& now, ListingPool* pool = nullptr);

    std::size_t entryCount() const { return entries_.size(); }

    /// The entry's record in the scan made then and in the scan made now: a record of that scan's
    /// folder table where the entry is a folder there, of its file table otherwise; NoRecord where
    /// the scan does not have the entry.
    std::uint32_t recordThen(std::size_t entry) const { return entries_[entry].then; }
    std::uint32_t recordNow(std::size_t entry) const { return entries_[entry].now; }

    bool folderThen(std::size_t entry) const { return (flags_[entry] & FolderThenBit) != 0; }
    bool folderNow(std::size_t entry) const { return (flags_[entry] & FolderNowBit) != 0; }
    /// Whether the entry is a folder in either scan, and so has children here.
    bool isFolder(std::size_t entry) const {
        return (flags_[entry] & (FolderThenBit | FolderNowBit)) != 0;
    }

    ChangeState state(std::size_t entry) const {
        return static_cast<ChangeState>(flags_[entry] & StateMask);
    }

    /// The entry's bytes in each scan: a file's size, a folder's total; 0 where the scan does not
    /// have it.
    long double bytesThen(std::size_t entry) const;
    long double bytesNow(std::size_t entry) const;

    /// How many bytes the entry gained (less than 0: lost) in what both scans listed: for a file
    /// or a folder that only one scan has, or that changed its kind, its bytes now less its bytes
    /// then; for a folder in both, the same less what lies in it that is Unknown; 0 for what is
    /// Unknown.
    std::int64_t change(std::size_t entry) const;

    /// The entry's children [first, end); empty for a file.
    std::pair<std::size_t, std::size_t> children(std::size_t entry) const;

    /// The folder entry the entry lies in; none (Root itself) for the root.
    std::size_t parent(std::size_t entry) const;

    /// The entry's name as the file system's bytes; for a mount point as its folder record holds
    /// it. Empty for the root.
    std::string_view name(std::size_t entry) const;

    /// The number of files in each state.
    FileChangeCounts fileCounts() const;

    const ScanResult& then() const { return then_; }
    const ScanResult& now() const { return now_; }

  private:
    static constexpr std::uint8_t StateMask = 0x07;
    static constexpr std::uint8_t FolderThenBit = 0x08;
    static constexpr std::uint8_t FolderNowBit = 0x10;

    struct Entry {
        std::uint32_t then = NoRecord;
        std::uint32_t now = NoRecord;
    };

    /// A folder entry: where its children lie, its first subfolder's folder entry, and the part
    /// of its bytes' difference that lies in what is Unknown below it.
    struct Folder {
        std::uint32_t entry = 0;
        std::uint32_t firstChild = 0;
        std::uint32_t endChild = 0;
        std::uint32_t firstSubfolder = 0;
        std::int64_t unknownShift = 0;
    };

    class LevelMerge;

    void compareLevels(ListingPool* pool);
    void settleFolders();
    std::size_t folderOfEntry(std::size_t entry) const;
    long double contribution(std::size_t entry, bool nowSide) const;

    const ScanResult& then_;
    const ScanResult& now_;
    // Whether each scan tells which of its folders skipped folders whose names begin with ".".
    bool dotsByFolderThen_;
    bool dotsByFolderNow_;
    std::vector<Entry> entries_;
    std::vector<std::uint8_t> flags_;
    std::vector<Folder> folders_;
};

/// Up to `count` entries of the largest changes, by the absolute value of change(), largest
/// first; equal ones in the order `before` gives. Entries that did not change are left out.
std::vector<std::size_t> LargestChanges(
    const ScanComparison& comparison, std::size_t count,
    const std::function<bool(std::size_t, std::size_t)>& before);

}  // namespace qelm
