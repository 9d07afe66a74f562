#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ListingPool.h"

namespace qelm {

/// A sort key made of two texts that count as one, `head` followed directly by `tail`, so that
/// a key such as `SizeKey` + `FileFolder` needs no joined copy. The views point into the tables
/// or into texts made for the list, which must stay unchanged while it is in use.
struct SortKey {
    std::string_view head;
    std::string_view tail;
};

/// A (key, number) pair; the number means something only to whoever built the list.
struct Pair {
    SortKey key;
    std::size_t number = 0;
};

/// The pairs of one file-list fill or one export.
using PairList = std::vector<Pair>;

/// Compares two keys in the program's order of texts (see CompareShiftJisOrder): the code page
/// 932 forms of their joined texts, and where those are equal the joined texts' own bytes.
/// Head and tail are converted each on its own, which is the form of the joined text as long as
/// no character is split between them (a tail begins with a drive letter). Negative, zero or
/// positive. It converts both keys; the sorts below convert each key once instead.
int CompareKeys(const SortKey& a, const SortKey& b);

/// Orders `pairs` ascending by key (CompareKeys), stable. The silent sort of the file list view: it
/// lets no messages through and needs no continue flag, so it can never undo a stop pressed while
/// the view ran in a pause of other work.
void SortPairs(PairList& pairs);

/// What a sort that can be stopped reports after each pass.
enum class PassMode : std::int32_t {
    Progress = 1,  // one progress step per pass
    Counter = 2,   // as Progress, and a running pass counter on the main window
};

/// Receives the pause points of a sort that can be stopped. The main window lets pending
/// messages through in PassEnded, so the stop button may clear the continue flag there.
class SortObserver {
  public:
    virtual ~SortObserver() = default;

    /// At the start of every Counter-mode sort, before anything else: show CounterStartText().
    virtual void CounterStarted() = 0;

    /// After pass `pass` (1, 2, ...): let messages through, step the progress bar once and, in
    /// Counter mode, show CounterText(pass).
    virtual void PassEnded(PassMode mode, std::int32_t pass) = 0;
};

/// Orders `pairs` ascending by key (CompareKeys), stable, in one pass per pair, reporting each pass
/// to `observer`. `continueFlag` is read before every pass and the sort ends as soon as it is 0;
/// with 0 on entry nothing is sorted. A list of fewer than two pairs makes no pass. After a
/// stop after k passes the first k pairs are the k smallest in their final order and the rest
/// keep their earlier relative order. Returns whether `continueFlag` is 1 at the end. The
/// order is found on the threads of `pool` as well when one is given (ParallelFor), with the
/// same result; the passes and the observer's calls stay on the calling thread.
bool SortFileSort(PairList& pairs, PassMode mode, const std::atomic<std::uint8_t>& continueFlag,
                  SortObserver& observer, ListingPool* pool = nullptr);

/// As SortFileSort, for pairs that each stand for a run of items, `items` in all, which the
/// sort orders run by run: one pass per item (none for fewer than two items), so that the
/// passes and the stops are those of a sort of the items themselves. After a stop the pairs
/// keep their order.
bool SortFileSortOfRuns(PairList& pairs, std::size_t items, PassMode mode,
                        const std::atomic<std::uint8_t>& continueFlag, SortObserver& observer,
                        ListingPool* pool = nullptr);

/// The passes, pauses and stops of SortFileSort for a list of `items` items whose order is
/// found apart: returns whether `continueFlag` is 1 at the end.
bool SortFilePasses(std::size_t items, PassMode mode, const std::atomic<std::uint8_t>& continueFlag,
                    SortObserver& observer);

/// The text shown at the start of a Counter-mode sort, as wide as a seven-digit counter text.
std::string CounterStartText();

/// The running counter text after pass `pass`: "終了行.....  " and the count.
std::string CounterText(std::int32_t pass);

}  // namespace qelm
