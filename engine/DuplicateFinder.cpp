/*
 * Finds files with equal contents in a finished scan while reading as little as it can. Candidates
 * are gathered from the records first, keeping only sizes that two or more files share, with names
 * and folders copied so that the search does not go back to the records. The search hashes the
 * head of each candidate, then reads whole only the longer files whose size and head agree with
 * another's. Reading runs on the pool's threads with one result slot per file; grouping runs
 * between those rounds on the calling thread. A stop flag is looked at throughout, and a stopped
 * run gives no usable groups.
 */
#include "engine/DuplicateFinder.h"

#include <xxhash.h>

#include <algorithm>
#include <compare>
#include <memory>
#include <mutex>
#include <new>
#include <span>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "engine/TextFormat.h"

namespace qelm {

namespace {

// Records looked at between two looks at the stop.
constexpr std::size_t StopLookEvery = 65536;

// The bytes read at once: large, so that a big file is read in few calls.
constexpr std::size_t BufferBytes = std::size_t{1} << 20;

// Multiplying by an odd number maps different 64-bit inodes to different values, so neighbouring
// inodes are spread out without being merged. The device is mixed in after that, because the same
// inode number can occur on two devices.
struct IdentityHash {
    std::size_t operator()(const FolderIdentity& identity) const {
        return std::hash<std::uint64_t>()(identity.inode * 0x9E3779B97F4A7C15ULL ^ identity.device);
    }
};

/// A hash of what a file holds, with its length: equal ones are taken for equal contents.
struct ContentKey {
    // Stays 0 for the head of a longer file, whose hash has only 64 bits; a hash of the whole
    // contents fills both halves.
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    // The length in bytes, which can differ from the candidate's size when sizes are space on
    // disk. Files of 5000 and 6000 bytes that both take 8192 on disk have the same size there, and
    // this field keeps them apart.
    std::int64_t length = 0;

    auto operator<=>(const ContentKey&) const = default;
};

// Hashed means that only the head was read and the rest is still open, while Whole means that the
// key covers all the contents. Changed and Unreadable files are counted in the result. Stopped is
// no verdict on the file, so it counts neither there nor in the progress.
enum class ReadState : std::uint8_t { Hashed, Whole, Changed, Unreadable, Stopped };

/// How reading one candidate went: hashed (its head, or Whole: all of it), or left out.
struct CandidateRead {
    ReadState state = ReadState::Unreadable;
    // Has a meaning only when the state is Hashed or Whole.
    ContentKey key;
};

/// The read buffers of a search, each lent to one reading at a time.
class Buffers {
  public:
    // Takes a buffer when made and gives it back when destroyed, so the buffer returns on every
    // way out of a reading, an exception included. It cannot be copied, as two leases would then
    // give back the same buffer. The Buffers object must outlive it.
    class Lease {
      public:
        explicit Lease(Buffers& buffers) : buffers_(buffers), buffer_(buffers.take()) {}
        ~Lease() { buffers_.give(std::move(buffer_)); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        std::span<std::byte> span() const { return {buffer_.get(), BufferBytes}; }

      private:
        Buffers& buffers_;
        std::unique_ptr<std::byte[]> buffer_;
    };

  private:
    // Lends the buffer given back last, or makes a new one when none is free, so there are never
    // more buffers than were lent at one time. A buffer is not cleared: it may hold bytes of an
    // earlier file, and a reader must use only what it has read itself.
    std::unique_ptr<std::byte[]> take() {
        const std::lock_guard lock(mutex_);
        if (free_.empty()) {
            return std::make_unique_for_overwrite<std::byte[]>(BufferBytes);
        }
        std::unique_ptr<std::byte[]> buffer = std::move(free_.back());
        free_.pop_back();
        return buffer;
    }
    void give(std::unique_ptr<std::byte[]> buffer) {
        const std::lock_guard lock(mutex_);
        free_.push_back(std::move(buffer));
    }

    // Guards the list of free buffers only. A lent buffer is out of the list and belongs to one
    // lease, so reading into it needs no lock.
    std::mutex mutex_;
    std::vector<std::unique_ptr<std::byte[]>> free_;
};

// The reading side of the search, shared by all the threads, which call it for different
// candidates at the same time. It keeps references to the candidates, drive, stop flag and
// progress, so they must outlive it.
class Search {
  public:
    Search(const DuplicateCandidates& candidates, DriveReader& drive, const std::atomic<bool>& stop,
           DuplicateProgress& progress)
        : candidates_(candidates), drive_(drive), stop_(stop), progress_(progress) {}

    /// Reads the first bytes of candidate `i`: all of a file no longer than them.
    CandidateRead ReadHead(std::size_t i) {
        CandidateRead read;
        std::unique_ptr<ContentFile> file = Open(i, read.state);
        if (!file) {
            return read;
        }
        const std::int64_t length = file->facts().length;
        const auto head = static_cast<std::size_t>(std::min(length, DuplicateHeadBytes));
        const Buffers::Lease lease(buffers_);
        // The buffer must have room for the head and the one extra byte asked for below, so
        // DuplicateHeadBytes has to stay smaller than BufferBytes.
        const std::span<std::byte> buffer = lease.span();
        std::size_t got = 0;
        // One byte more than a short file's length tells that it grew.
        const std::size_t wanted = length <= DuplicateHeadBytes ? head + 1 : head;
        // A read may bring fewer bytes than asked for, so it is repeated until enough are there or
        // the file ends. For a file of 100 bytes 101 are wanted: reads of 100 and then 0 leave
        // 100, as expected, while a file that has grown gives 101.
        while (got < wanted) {
            int error = 0;
            const std::int64_t n = file->read(buffer.subspan(got, wanted - got), error);
            if (n < 0) {
                read.state = ReadState::Unreadable;
                return read;
            }
            if (n == 0) {
                break;
            }
            got += static_cast<std::size_t>(n);
        }
        // Fewer bytes than the head mean that the file shrank after it was opened, and one more
        // that it grew.
        if (got != head) {
            read.state = ReadState::Changed;
            return read;
        }
        read.key.length = length;
        if (length <= DuplicateHeadBytes) {
            // For a short file this hash decides whether it is a duplicate, so it has the full 128
            // bits.
            const XXH128_hash_t hash = XXH3_128bits(buffer.data(), got);
            read.key.high = hash.high64;
            read.key.low = hash.low64;
            read.state = ReadState::Whole;
        } else {
            // Here 64 bits are enough, because the hash only chooses which files are read whole.
            // Two different heads with the same hash cost an extra reading but cannot form a
            // group.
            read.key.low = XXH3_64bits(buffer.data(), got);
            read.state = ReadState::Hashed;
        }
        return read;
    }

    /// Reads the whole of candidate `i`, telling the progress of the bytes past its head.
    CandidateRead ReadWhole(std::size_t i) {
        CandidateRead read;
        std::unique_ptr<ContentFile> file = Open(i, read.state);
        const std::int64_t size = candidates_.files()[i].size;
        const std::int64_t rest = size - std::min(size, DuplicateHeadBytes);
        // The bytes already added to the progress for this file. Only the growth beyond it is
        // added, so nothing counts twice.
        std::int64_t told = 0;
        const auto tell = [&](std::int64_t upTo) {
            // Counts only bytes past the head, and at most `rest`, since the length read can
            // exceed the recorded size when that is space on disk. With 10 bytes past the head,
            // reaching 4 of them adds 4, and the settling call below adds the other 6.
            const std::int64_t now = std::clamp(upTo - DuplicateHeadBytes, std::int64_t{0}, rest);
            if (now > told) {
                progress_.bytesDone += static_cast<std::uint64_t>(now - told);
                told = now;
            }
        };
        if (file) {
            read = HashWhole(*file, tell);
        }
        if (read.state != ReadState::Stopped) {
            tell(size + DuplicateHeadBytes);  // whatever came of it, the file is settled
        }
        return read;
    }

    /// Notes that candidate `i` is settled after its head: its bytes past the head count as
    /// done.
    void SettledAfterHead(std::size_t i) {
        const std::int64_t size = candidates_.files()[i].size;
        // The head's share was added after the first reading, so both together make up exactly the
        // file's size and the bytes done can reach the total.
        progress_.bytesDone +=
            static_cast<std::uint64_t>(size - std::min(size, DuplicateHeadBytes));
        ++progress_.filesDone;
    }

  private:
    /// Opens candidate `i` and checks it against its record; none, with `state` telling why,
    /// when it cannot be opened or has changed.
    std::unique_ptr<ContentFile> Open(std::size_t i, ReadState& state) {
        // Asked before anything is opened, so that after a stop the files still waiting pass
        // through without touching the drive.
        if (stop_) {
            state = ReadState::Stopped;
            return nullptr;
        }
        ContentOpening found = ContentOpening::Failed;
        int error = 0;
        const std::unique_ptr<ContentFolder> folder =
            drive_.openContents(candidates_.folderOf(i), found, error);
        std::unique_ptr<ContentFile> file;
        if (folder) {
            // The folder is closed when this method returns while the file is still to be read, so
            // an opened file must not depend on its folder object.
            file = folder->openFile(candidates_.nameOf(i), found, error);
        }
        if (!file) {
            state = found == ContentOpening::Changed ? ReadState::Changed : ReadState::Unreadable;
            return nullptr;
        }
        const ContentFacts& facts = file->facts();
        const DuplicateCandidate& candidate = candidates_.files()[i];
        // Measured in the same way as the scan did, since comparing a length with a space on disk
        // would make unchanged files look changed. A negative allocation means that it is not
        // known, and the length stands in for it.
        const std::int64_t size =
            candidates_.sizesOnDisk() && facts.allocated >= 0 ? facts.allocated : facts.length;
        // The time is compared in the packed form that the record holds, so a difference lost in
        // packing goes unnoticed.
        if (size != candidate.size || PackDosDateTime(facts.lastWrite) != candidate.time) {
            state = ReadState::Changed;
            return nullptr;
        }
        return file;
    }

    // Hashes the file piece by piece, so a file of any length needs just one buffer. After each
    // piece `tell` gets the number of bytes read so far, counted from the start of the file.
    template <typename Tell>
    CandidateRead HashWhole(ContentFile& file, const Tell& tell) {
        CandidateRead read;
        const std::unique_ptr<XXH3_state_t, decltype(&XXH3_freeState)> state(XXH3_createState(),
                                                                             &XXH3_freeState);
        // xxHash reports a failed allocation by returning null.
        if (!state) {
            throw std::bad_alloc();
        }
        XXH3_128bits_reset(state.get());
        const Buffers::Lease lease(buffers_);
        const std::span<std::byte> buffer = lease.span();
        std::int64_t total = 0;
        for (;;) {
            // Looked at once per buffer, so at most one more buffer is read after a stop.
            if (stop_) {
                read.state = ReadState::Stopped;
                return read;
            }
            int error = 0;
            const std::int64_t n = file.read(buffer, error);
            if (n < 0) {
                read.state = ReadState::Unreadable;
                return read;
            }
            if (n == 0) {
                break;
            }
            XXH3_128bits_update(state.get(), buffer.data(), static_cast<std::size_t>(n));
            total += n;
            tell(total);
        }
        // Compared with the length found at opening. A file that grew or shrank while it was read
        // would otherwise be grouped by contents that it never had at one time.
        if (total != file.facts().length) {
            read.state = ReadState::Changed;
            return read;
        }
        const XXH128_hash_t hash = XXH3_128bits_digest(state.get());
        read.key = {hash.high64, hash.low64, total};
        read.state = ReadState::Whole;
        return read;
    }

    const DuplicateCandidates& candidates_;
    DriveReader& drive_;
    const std::atomic<bool>& stop_;
    DuplicateProgress& progress_;
    Buffers buffers_;
};

/// The runs of `indices` (candidates in size order) whose sizes and keys are equal, more than
/// one in each; `each(run)` is called for every run and `alone(i)` for every other index.
template <typename Each, typename Alone>
void EqualRuns(std::vector<std::size_t>& indices, const DuplicateCandidates& candidates,
               const std::vector<CandidateRead>& reads, const Each& each, const Alone& alone) {
    // The size is negated so that an ascending sort puts the largest files first.
    const auto key = [&](std::size_t i) {
        return std::make_tuple(-candidates.files()[i].size, reads[i].key);
    };
    // Equal keys must become neighbours for the runs below. The index as last part settles ties,
    // so the result does not depend on the order in which equal elements leave the sort.
    std::sort(indices.begin(), indices.end(), [&](std::size_t a, std::size_t b) {
        return std::make_tuple(key(a), a) < std::make_tuple(key(b), b);
    });
    for (std::size_t begin = 0; begin < indices.size();) {
        std::size_t end = begin + 1;
        while (end < indices.size() && key(indices[end]) == key(indices[begin])) {
            ++end;
        }
        if (end - begin > 1) {
            // The span points into `indices`, so `each` must copy what it wants to keep. For the
            // keys A, A, B this is called once with both A's, and `alone` once with B.
            each(std::span<const std::size_t>(indices.data() + begin, end - begin));
        } else {
            alone(indices[begin]);
        }
        begin = end;
    }
}

/// The bytes a round of reading takes at most, unless it needs more to give every thread a few
/// files: the threads are handed back to the pool between rounds, so that other jobs waiting
/// there need not wait for the whole search.
constexpr std::int64_t RoundBytes = std::int64_t{2} << 30;
constexpr std::size_t RoundFilesPerThread = 4;

/// Runs `read(i)` for every item of [0, count) on the threads of `poster`, `pieceSize` items to
/// a piece, in rounds of RoundBytes of `bytes(i)`, or of RoundFilesPerThread items for each
/// thread where those are more.
template <typename Bytes, typename Read>
void InRounds(const ListingPool::Poster& poster, std::size_t count, const Bytes& bytes,
              std::size_t pieceSize, const Read& read) {
    // With 8 threads a round takes at least 32 items. A poster that reports no threads counts as
    // one.
    const std::size_t fewest = RoundFilesPerThread * std::max(poster.threads(), 1u);
    for (std::size_t begin = 0; begin < count;) {
        // A round starts with one item whatever its size, so the loop moves on even when a single
        // file is larger than RoundBytes.
        std::size_t end = begin + 1;
        // With one thread, files of 256 MiB are taken up to eight, which make exactly 2 GiB, and a
        // ninth waits for the next round. Files of 3 GiB are still taken four at a time, because
        // the fewest items go before the byte limit.
        for (std::int64_t taken = bytes(begin);
             end < count && (end - begin < fewest || taken + bytes(end) <= RoundBytes); ++end) {
            taken += bytes(end);
        }
        // The pieces read `begin` by reference and it is moved on right after, so this call must
        // not return before all of them are done.
        ParallelFor(poster, end - begin, pieceSize, [&](std::size_t first, std::size_t last) {
            for (std::size_t i = begin + first; i < begin + last; ++i) {
                read(i);
            }
        });
        begin = end;
    }
}

}  // namespace

// Gathers the files worth comparing, largest first. An empty result can mean that nothing shares a
// size or that the search was stopped, so the caller has to look at the stop flag to tell them
// apart.
DuplicateCandidates DuplicateCandidates::Of(const ScanResult& result,
                                            const std::atomic<bool>& stop) {
    DuplicateCandidates candidates;
    const FolderTable& folders = result.FolderTable;
    const FileTable& table = result.FileTable;
    candidates.root_ = std::string(folders.recordCount() > 0 ? folders.location(0) : "");
    // Kept with the candidates because the check at opening must measure a file as the scan did.
    candidates.sizesOnDisk_ = result.Choices.diskUsage;

    // The names of one file count at its first name; the others are no candidates.
    std::unordered_map<std::uint64_t, std::uint32_t> namesOfFirst;
    std::unordered_set<std::uint64_t> furtherNames;
    {
        std::unordered_map<FolderIdentity, std::uint64_t, IdentityHash> firstOf;
        for (const LinkedName& name : result.LinkedNames) {
            // try_emplace leaves an existing entry alone, so `first` points to the first name met
            // for this file. Records 5, 9 and 12 naming one file give a count of 3 at record 5,
            // and 9 and 12 go into the further names.
            const auto [first, isNew] = firstOf.try_emplace(name.file, name.fileRecord);
            ++namesOfFirst[first->second];
            if (!isNew) {
                furtherNames.insert(name.fileRecord);
            }
        }
    }

    std::vector<DuplicateCandidate> all;
    std::size_t looked = 0;
    for (std::size_t folder = 0; folder < folders.recordCount(); ++folder) {
        for (std::uint64_t f = folders.firstFile(folder); f < folders.endFile(folder); ++f) {
            if (++looked % StopLookEvery == 0 && stop) {
                return {};
            }
            const std::uint32_t attributes = table.attributes(f);
            // Besides the attribute tests, files of size 0 are dropped, as copies of them take no
            // space that could be won back, and so are further names of a file already counted,
            // which would otherwise match itself.
            if ((attributes & Attribute::Archive) == 0 || (attributes & Attribute::System) != 0 ||
                table.size(f) <= 0 || furtherNames.contains(f)) {
                continue;
            }
            const auto names = namesOfFirst.find(f);
            all.push_back({f, static_cast<std::uint32_t>(folder),
                           names != namesOfFirst.end() ? names->second : 1, table.size(f),
                           table.time(f)});
        }
    }
    // Brings equal sizes together for the runs below. The record number settles ties, so the order
    // is the same every time.
    std::sort(all.begin(), all.end(), [](const DuplicateCandidate& a, const DuplicateCandidate& b) {
        return a.size != b.size ? a.size > b.size : a.fileRecord < b.fileRecord;
    });

    // Maps a folder's record to its place in folders_, so that a folder with many candidates is
    // stored once.
    std::unordered_map<std::uint32_t, std::uint32_t> folderIndex;
    for (std::size_t begin = 0; begin < all.size();) {
        std::size_t end = begin + 1;
        while (end < all.size() && all[end].size == all[begin].size) {
            ++end;
        }
        // A size that only one file has is skipped by the first part of the condition: of the
        // sizes 900, 700, 700 and 300 only the two files of 700 are kept.
        for (std::size_t i = begin; end - begin > 1 && i < end; ++i) {
            const DuplicateCandidate& candidate = all[i];
            // The next free place is offered as the index, so the folder must be added straight
            // after a new entry or the later indices would point to the wrong folder.
            const auto [index, isNew] = folderIndex.try_emplace(
                candidate.folder, static_cast<std::uint32_t>(candidates.folders_.size()));
            if (isNew) {
                candidates.folders_.push_back({std::string(folders.location(candidate.folder)),
                                               folders.identity(candidate.folder)});
            }
            const std::string_view name = table.rawName(candidate.fileRecord);
            // The start of the name is the length of names_ before the name is added, so this must
            // come before the append. places_ and files_ grow together, and one index serves both.
            candidates.places_.push_back(
                {index->second, static_cast<std::uint32_t>(name.size()), candidates.names_.size()});
            candidates.names_.append(name);
            candidates.files_.push_back(candidate);
        }
        begin = end;
    }
    // The sort and the loop above do not look at the flag, so a stop during them is caught here.
    if (stop) {
        return {};
    }
    return candidates;
}

FolderPlace DuplicateCandidates::folderOf(std::size_t i) const {
    const Folder& folder = folders_[places_[i].folder];
    return {root_, folder.location, folder.identity};
}

// The view points into names_, so it is valid only while the candidates exist.
std::string_view DuplicateCandidates::nameOf(std::size_t i) const {
    const Place& place = places_[i];
    return std::string_view(names_).substr(place.nameStart, place.nameLength);
}

DuplicateSearch FindDuplicates(const DuplicateCandidates& candidates, DriveReader& drive,
                               const ListingPool::Poster& poster, const std::atomic<bool>& stop,
                               DuplicateProgress& progress) {
    const std::vector<DuplicateCandidate>& files = candidates.files();
    std::uint64_t total = 0;
    for (const DuplicateCandidate& file : files) {
        total += static_cast<std::uint64_t>(file.size);
    }
    // Set before the first reading, so that whoever shows the progress has the totals to measure
    // it against.
    progress.bytesTotal = total;
    progress.filesTotal = files.size();

    DuplicateSearch found;
    Search search(candidates, drive, stop, progress);
    // One slot per file: the threads write to different elements, so no lock is needed.
    std::vector<CandidateRead> reads(files.size());
    // Many small reads: a few files to a piece.
    InRounds(
        poster, files.size(), [](std::size_t) { return DuplicateHeadBytes; }, 16,
        [&](std::size_t i) {
            reads[i] = search.ReadHead(i);
            if (reads[i].state != ReadState::Stopped) {
                progress.bytesDone +=
                    static_cast<std::uint64_t>(std::min(files[i].size, DuplicateHeadBytes));
            }
        });
    if (stop) {
        found.stopped = true;
        return found;
    }

    const auto leftOut = [&](std::size_t i) {
        if (reads[i].state == ReadState::Changed) {
            ++found.changed;
        } else if (reads[i].state == ReadState::Unreadable) {
            ++found.unreadable;
        }
    };
    const auto group = [&](std::span<const std::size_t> run) {
        DuplicateGroup copies;
        copies.size = files[run.front()].size;
        for (const std::size_t i : run) {
            copies.files.push_back(files[i]);
        }
        found.groups.push_back(std::move(copies));
    };

    std::vector<std::size_t> hashed;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (reads[i].state == ReadState::Hashed || reads[i].state == ReadState::Whole) {
            hashed.push_back(i);
        } else {
            leftOut(i);
            search.SettledAfterHead(i);
        }
    }
    std::vector<std::size_t> whole;  // to be read whole, largest first
    EqualRuns(
        hashed, candidates, reads,
        [&](std::span<const std::size_t> run) {
            // The first of a run speaks for all. Equal keys have equal lengths, and the length
            // alone decides whether a head covers the whole file, so a run never mixes the two
            // states.
            if (reads[run.front()].state == ReadState::Whole) {
                group(run);
                for (const std::size_t i : run) {
                    search.SettledAfterHead(i);
                }
            } else {
                // The runs come in size order, so the files to be read whole are queued largest
                // first.
                whole.insert(whole.end(), run.begin(), run.end());
            }
        },
        [&](std::size_t i) { search.SettledAfterHead(i); });

    std::vector<CandidateRead> wholeReads(whole.size());
    // One file to a piece, as a single one can be very long. The rounds are measured by the files'
    // full sizes.
    InRounds(
        poster, whole.size(), [&](std::size_t w) { return files[whole[w]].size; }, 1,
        [&](std::size_t w) {
            wholeReads[w] = search.ReadWhole(whole[w]);
            if (wholeReads[w].state != ReadState::Stopped) {
                ++progress.filesDone;
            }
        });
    // Groups of short files may be in the result already, but they are not sorted and their wasted
    // bytes not added up. A caller must look at `stopped` before using them.
    if (stop) {
        found.stopped = true;
        return found;
    }
    std::vector<std::size_t> equal;
    for (std::size_t w = 0; w < whole.size(); ++w) {
        const std::size_t i = whole[w];
        // Replaces the result for the head with that for the whole file. Without this the last
        // grouping would compare only the heads.
        reads[i] = wholeReads[w];
        if (reads[i].state == ReadState::Whole) {
            equal.push_back(i);
        } else {
            leftOut(i);
        }
    }
    // Files left alone here had equal heads but different contents. They were settled when they
    // were read, so nothing is left to do for them.
    EqualRuns(equal, candidates, reads, group, [](std::size_t) {});

    for (DuplicateGroup& copies : found.groups) {
        // Puts the lowest record first in each group, which the tie-break of the sort below relies
        // on.
        std::sort(copies.files.begin(), copies.files.end(),
                  [](const DuplicateCandidate& a, const DuplicateCandidate& b) {
                      return a.fileRecord < b.fileRecord;
                  });
        found.wastedBytes += copies.wasted();
    }
    std::sort(found.groups.begin(), found.groups.end(),
              [](const DuplicateGroup& a, const DuplicateGroup& b) {
                  // Negated values put the most wasted bytes first, and the larger files first
                  // among equals. The first record settles the rest: a file is in one group only,
                  // so no two groups compare equal.
                  return std::make_tuple(-a.wasted(), -a.size, a.files.front().fileRecord) <
                         std::make_tuple(-b.wasted(), -b.size, b.files.front().fileRecord);
              });
    return found;
}

}  // namespace qelm
