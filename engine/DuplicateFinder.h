#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ListingPool.h"
#include "engine/ScanState.h"
#include "platform/FileSystem.h"

namespace qelm {

/// A file the search for duplicates looks at: a regular file of more than 0 bytes recorded in
/// the tables, whatever its attributes, by the first of its names in the tables' order. The
/// names of one file (the same device and inode) are one candidate, never duplicates of each
/// other.
struct DuplicateCandidate {
    std::uint64_t fileRecord = 0;
    std::uint32_t folder = 0;  // the record of the folder of that name
    std::uint32_t names = 1;   // how many names of the file the tables hold
    std::int64_t size = 0;     // as recorded
    std::int32_t time = 0;     // the recorded last-write time, a packed DOS date and time
};

/// The candidates that share their size with another, copied out of the tables with the places
/// of their folders and their names, so that reading them needs the tables no longer: a search
/// may go on on a drive that does not answer while a scan changes the tables.
class DuplicateCandidates {
  public:
    /// The candidates of `result`'s tables that share their size with another, largest size
    /// first, each size's in record order. Looks at `stop` often; stopped, it holds none.
    static DuplicateCandidates Of(const ScanResult& result, const std::atomic<bool>& stop);

    const std::vector<DuplicateCandidate>& files() const { return files_; }
    /// The drive's root, where every folder is opened beneath.
    const std::string& root() const { return root_; }
    /// Where candidate `i`'s folder is, as the scan recorded it.
    FolderPlace folderOf(std::size_t i) const;
    /// The raw name of candidate `i`.
    std::string_view nameOf(std::size_t i) const;
    /// Whether the recorded sizes are what the files take on the disk.
    bool sizesOnDisk() const { return sizesOnDisk_; }

  private:
    struct Folder {
        std::string location;
        FolderIdentity identity;
    };
    struct Place {
        std::uint32_t folder = 0;  // in folders_
        std::uint32_t nameLength = 0;
        std::uint64_t nameStart = 0;
    };

    std::string root_;
    bool sizesOnDisk_ = false;
    std::vector<DuplicateCandidate> files_;
    std::vector<Place> places_;  // beside files_
    std::vector<Folder> folders_;
    std::string names_;
};

/// How far a search is: the bytes and files of the candidates settled of all there are to read.
/// Written by the search's threads, read from any.
struct DuplicateProgress {
    std::atomic<std::uint64_t> bytesDone = 0;
    std::atomic<std::uint64_t> bytesTotal = 0;
    std::atomic<std::uint64_t> filesDone = 0;
    std::atomic<std::uint64_t> filesTotal = 0;
};

/// Files of equal contents: each at least one other's copy.
struct DuplicateGroup {
    std::int64_t size = 0;                  // of each copy, as recorded
    std::vector<DuplicateCandidate> files;  // in record order

    /// The bytes the copies beyond the first take: size × (copies − 1).
    std::int64_t wasted() const {
        return size * static_cast<std::int64_t>(files.empty() ? 0 : files.size() - 1);
    }
};

/// What a search found.
struct DuplicateSearch {
    /// Largest waste first; equal ones the larger files first, then by their first record.
    std::vector<DuplicateGroup> groups;
    std::int64_t wastedBytes = 0;
    /// Candidates left out: changed since the scan (size, time, no longer a regular file of
    /// their folder, a folder that is another now), or that could not be opened or read.
    std::int64_t changed = 0;
    std::int64_t unreadable = 0;
    bool stopped = false;
};

/// How many bytes of a file's start are compared before the whole file is.
inline constexpr std::int64_t DuplicateHeadBytes = 4096;

/// Finds the files of equal contents among `candidates`, reading them on `drive` (the drive
/// the scan was made of, opened at their root) on the threads of `poster`: grouped by size,
/// then by the XXH3 hash of their first 4 KiB, then by the XXH3-128 hash of the whole file,
/// a group of one dropped after each. A file whose size or time differs from the scan's record
/// is left out and counted, and so is one that cannot be opened or read. Looks at `stop`
/// between reads; stopped, it finds nothing. `progress` is told as files are settled.
DuplicateSearch FindDuplicates(const DuplicateCandidates& candidates, DriveReader& drive,
                               const ListingPool::Poster& poster, const std::atomic<bool>& stop,
                               DuplicateProgress& progress);

}  // namespace qelm
