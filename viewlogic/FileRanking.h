#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/FileTable.h"
#include "engine/FolderTable.h"
#include "engine/ListingPool.h"

// Where the bytes of a scan lie among its files: the largest files and the totals of each file
// type, a file of several names at its first name alone when the scan counts it once. The
// walks read the tables on the pool's threads; they look at `stop` often and end early when it
// is set, with a result that counts for nothing.

namespace qelm {

/// A file of the file table and its bytes.
struct RankedFile {
    std::uint64_t bytes = 0;
    std::size_t record = 0;  // file record number

    friend bool operator==(const RankedFile&, const RankedFile&) = default;
};

/// The last-write times after `after` and at or before `upTo`, in seconds of the wall clock
/// (as SecondsOfCivilTime).
struct ChangeSpan {
    std::int64_t after = 0;
    std::int64_t upTo = 0;
};

/// What a walk over the files takes in.
struct FileFilter {
    std::int32_t attributeMask = 0;           // files that share a bit with it
    std::optional<std::string_view> fileExt;  // only files of this `FileExt`, when given
    std::optional<ChangeSpan> changed;        // only files last changed in it, when given
};

/// The `count` largest files of `files` that pass `filter`, largest first; files of equal size
/// in table order.
std::vector<RankedFile> LargestFiles(const FileTable& files, const FileFilter& filter,
                                     std::size_t count, ListingPool* pool,
                                     const std::atomic<bool>* stop = nullptr);

/// The files of one `FileExt` and their bytes.
struct FileTypeTotal {
    std::string fileExt;
    std::uint64_t files = 0;
    std::uint64_t bytes = 0;

    friend bool operator==(const FileTypeTotal&, const FileTypeTotal&) = default;
};

/// One total per `FileExt` of the files that pass `attributeMask`: most bytes first, then most
/// files, then the extensions in byte order.
std::vector<FileTypeTotal> FileTypeTotals(const FileTable& files, std::int32_t attributeMask,
                                          ListingPool* pool,
                                          const std::atomic<bool>* stop = nullptr);

/// The folder record that holds each file record, from the folders' file ranges.
class FileFolderIndex {
  public:
    explicit FileFolderIndex(const FolderTable& folders);

    /// The folder record whose own files include file record `fileRecord`; the root when
    /// none does.
    std::size_t folderOf(std::size_t fileRecord) const;

  private:
    struct Range {
        std::size_t firstRecord;
        std::size_t endRecord;
        std::size_t folder;
    };
    std::vector<Range> ranges_;  // ascending, not overlapping
};

}  // namespace qelm
