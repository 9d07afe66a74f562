#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ListingPool.h"
#include "engine/ScanState.h"

// Files and folders of a scan found by their names: which records a matcher takes, their count
// and bytes, and the records found ordered by a column. Both read the tables on the pool's
// threads and look at `stop` often; stopped, they end early with a result that counts for
// nothing.

namespace qelm {

/// Whether a name is one of those looked for. A search makes a matcher for each piece of the
/// tables it reads, so that a matcher is used by one thread at a time.
class NameMatcher {
  public:
    virtual ~NameMatcher() = default;

    /// Whether `name`, a name's bytes as the tables hold them (a file's as the file system gave
    /// it, a folder's upper-cased), is one looked for.
    virtual bool Matches(std::string_view name) = 0;
};

/// Makes a matcher; called on several threads at once.
using NameMatcherMaker = std::function<std::unique_ptr<NameMatcher>()>;

/// What a search looks at.
enum class NameKinds { FilesAndFolders, Files, Folders };

/// A file or folder that was found.
struct FoundName {
    std::uint64_t record : 63;  // its file or folder record
    std::uint64_t folder : 1;   // whether it is a folder

    friend bool operator==(const FoundName&, const FoundName&) = default;
};

/// What a search found.
struct NameSearchResult {
    /// The folders in record order, then the files in record order, until ordered otherwise.
    std::vector<FoundName> found;
    std::uint64_t files = 0;
    /// The bytes of the files found; a file of several names counts once, at its first name,
    /// where the scan counts it so.
    std::uint64_t fileBytes = 0;
    std::uint64_t folders = 0;
    std::uint64_t folderBytes = 0;  // the folders' totals, each of its whole subtree
};

/// The files that pass `attributeMask` and the folders (the drive root is none) of `scan` that
/// `kinds` asks for and a matcher of `maker` takes.
NameSearchResult SearchNames(const ScanResult& scan, NameKinds kinds, std::int32_t attributeMask,
                             const NameMatcherMaker& maker, ListingPool* pool,
                             const std::atomic<bool>* stop = nullptr);

/// The line under the list of what a search for `kinds` found: the files' count and bytes, the
/// folders' count and bytes, and, where the list shows only the first `shown`, how many it
/// shows.
std::string FindingsLine(const NameSearchResult& result, NameKinds kinds, std::size_t shown);

/// The columns a search's findings are ordered by.
enum class FoundColumn { Name, Size, Date, Folder };

/// Orders `found` by `column`, the largest or last first where `descending`: names and folders
/// by the bytes of their texts as the windows show them, sizes by their bytes, dates by their
/// moments. Those equal by it stay as a search gives them, folders first, in record order. Only
/// the first `shown` are put in order, those a list shows: the rest follow them in no set order.
void OrderFound(const ScanResult& scan, std::vector<FoundName>& found, FoundColumn column,
                bool descending, std::size_t shown, ListingPool* pool,
                const std::atomic<bool>* stop = nullptr);

/// The bytes of `found`: a file's size, a folder's total.
std::uint64_t FoundBytes(const ScanResult& scan, FoundName found);

/// The last-write time of `found` as a packed DOS date and time.
std::int32_t FoundTime(const ScanResult& scan, FoundName found);

/// The `Path` of the folder that holds `found`.
std::string FoundFolderPath(const ScanResult& scan, FoundName found);

}  // namespace qelm
