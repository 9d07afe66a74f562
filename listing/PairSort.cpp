#include "listing/PairSort.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <numeric>
#include <span>
#include <string>

#include "engine/TextFormat.h"
#include "listing/UntouchedArray.h"
#include "platform/ShiftJis.h"

namespace qelm {

namespace {

constexpr std::size_t PrefixSize = sizeof(std::uint64_t);

/// The bytes of a key from an offset on: the rest of the part the offset lies in, and the part
/// after it.
struct KeyRest {
    KeyRest(const SortKey& key, std::size_t offset) {
        if (offset < key.head.size()) {
            part = key.head.substr(offset);
            after = key.tail;
        } else {
            part = key.tail.substr(offset - key.head.size());
        }
    }

    /// Moves on to the next part when this one is used up; false when the key has ended.
    bool more() {
        if (part.empty()) {
            part = after;
            after = {};
        }
        return !part.empty();
    }

    std::string_view part;
    std::string_view after;
};

/// CompareKeys for two keys whose first `offset` bytes are known to be equal; both keys are at
/// least that long. Bytes that need not be compared are never read.
int CompareKeysFrom(const SortKey& a, const SortKey& b, std::size_t offset) {
    KeyRest restA(a, offset);
    KeyRest restB(b, offset);
    for (;;) {
        const bool moreA = restA.more();
        const bool moreB = restB.more();
        if (!moreA || !moreB) {
            return moreA ? 1 : (moreB ? -1 : 0);
        }
        const std::size_t n = std::min(restA.part.size(), restB.part.size());
        // The files of one folder share the bytes of its path, so equal keys often are the
        // same bytes.
        if (restA.part.data() != restB.part.data()) {
            if (const int c = std::memcmp(restA.part.data(), restB.part.data(), n); c != 0) {
                return c;
            }
        }
        restA.part.remove_prefix(n);
        restB.part.remove_prefix(n);
    }
}

/// The first 8 bytes of the joined key as a big-endian number, padded with zero bytes. Two
/// keys whose prefixes differ are in the order of their prefixes, so most comparisons of a
/// sort need not follow the views into the tables.
std::uint64_t KeyPrefix(const SortKey& key) {
    std::uint64_t prefix = 0;
    std::size_t taken = 0;
    for (const std::string_view part : {key.head, key.tail}) {
        for (std::size_t i = 0; i < part.size() && taken < PrefixSize; ++i, ++taken) {
            prefix |= std::uint64_t{static_cast<unsigned char>(part[i])} << (56 - 8 * taken);
        }
    }
    return prefix;
}

std::size_t KeySize(const SortKey& key) {
    return key.head.size() + key.tail.size();
}

/// The joined texts of two keys in unsigned byte order.
int CompareBytes(const SortKey& a, const SortKey& b) {
    return CompareKeysFrom(a, b, 0);
}

/// The code page 932 forms of the keys of one list, each text converted once. The files of one
/// folder share the bytes of its path and follow each other, so a part whose bytes are those
/// of the same part of the key before takes that key's form.
class SortForms {
  public:
    /// The form of `key`, its parts converted each on its own; a view of the key itself when
    /// both parts are ASCII. The forms stay valid as long as this object.
    SortKey formOf(const SortKey& key) {
        return {formOf(head_, key.head), formOf(tail_, key.tail)};
    }

  private:
    /// The last text of one part of the keys, and its form.
    struct Last {
        std::string_view text;
        std::string_view form;
    };

    std::string_view formOf(Last& last, std::string_view text) {
        if (text.data() != last.text.data() || text.size() != last.text.size()) {
            last.text = text;
            last.form = ShiftJisSortForm(text, converted_);
            // Only a form that is not the text itself needs keeping.
            if (last.form.data() != text.data()) {
                last.form = store_.emplace_back(std::move(converted_));
            }
        }
        return last.form;
    }

    std::string converted_;
    std::deque<std::string> store_;  // never moves its strings, so the forms' views hold
    Last head_;
    Last tail_;
};

bool IsOwnForm(const SortKey& form, const SortKey& key) {
    return form.head.data() == key.head.data() && form.tail.data() == key.tail.data();
}

// Neighbours with equal keys are sorted as one run: in name order every file of a folder has
// the folder's path as its key, and the files of a folder lie together. A run's form is its
// first key's, kept apart only where it is not the key itself.
constexpr std::uint32_t OwnForm = UINT32_MAX;

struct Run {
    std::uint64_t prefix;
    std::uint32_t first;
    std::uint32_t end;
    std::uint32_t form;  // index into the list's forms, or OwnForm
};

/// The order of runs by their keys (CompareKeys), and runs of equal keys by their place in the
/// list: a total order, in which any sort is the stable sort of the runs.
class RunLess {
  public:
    RunLess(const PairList& pairs, const UntouchedArray<SortKey>& forms)
        : pairs_(pairs), forms_(forms) {}

    bool operator()(const Run& a, const Run& b) const {
        if (a.prefix != b.prefix) {
            return a.prefix < b.prefix;
        }
        // Equal prefixes: the bytes both forms have of the first 8 are equal.
        const SortKey& formA = formOf(a);
        const SortKey& formB = formOf(b);
        const std::size_t known = std::min({PrefixSize, KeySize(formA), KeySize(formB)});
        if (const int c = CompareKeysFrom(formA, formB, known); c != 0) {
            return c < 0;
        }
        // Equal forms that are the keys themselves are equal keys.
        if (a.form != OwnForm || b.form != OwnForm) {
            if (const int c = CompareBytes(pairs_[a.first].key, pairs_[b.first].key); c != 0) {
                return c < 0;
            }
        }
        return a.first < b.first;
    }

  private:
    const SortKey& formOf(const Run& run) const {
        return run.form == OwnForm ? pairs_[run.first].key : forms_[run.form];
    }

    const PairList& pairs_;
    const UntouchedArray<SortKey>& forms_;
};

/// A range [begin, end) of runs.
struct RunRange {
    std::size_t begin;
    std::size_t end;
    std::size_t size() const { return end - begin; }
};

/// How many of the first `at` runs of the merge of `a` and `b` come from `a`.
std::size_t TakenFromFirst(std::span<const Run> a, std::span<const Run> b, std::size_t at,
                           const RunLess& less) {
    std::size_t low = at > b.size() ? at - b.size() : 0;
    std::size_t high = std::min(at, a.size());
    while (low < high) {
        const std::size_t fromA = low + (high - low) / 2;
        // Too few from `a` while its next run goes before the last one taken from `b`.
        if (!less(b[at - fromA - 1], a[fromA])) {
            low = fromA + 1;
        } else {
            high = fromA;
        }
    }
    return low;
}

/// The runs of a list in stable ascending order of their keys. The list is cut into pieces,
/// one per thread (none smaller than MinPiecePairs); each piece finds its runs and sorts them
/// on its own, and the sorted pieces are merged two by two.
class SortedRuns {
  public:
    SortedRuns(const PairList& pairs, ListingPool* pool)
        : pairs_(pairs),
          pool_(pool),
          pieces_(std::clamp<std::size_t>(pairs.size() / MinPiecePairs, 1, ParallelThreads(pool))),
          runs_(pairs.size()),
          forms_(pairs.size()),
          converters_(pieces_),
          less_(pairs, forms_) {
        const std::size_t pieceSize = (pairs.size() + pieces_ - 1) / pieces_;
        std::vector<RunRange> ranges(pieces_);
        ParallelFor(pool, pieces_, 1, [&](std::size_t piece, std::size_t) {
            const std::size_t begin = std::min(pairs.size(), piece * pieceSize);
            ranges[piece] = {begin, findRuns(begin, std::min(pairs.size(), begin + pieceSize),
                                             converters_[piece])};
            const auto found = runs_.all().subspan(begin, ranges[piece].size());
            std::sort(found.begin(), found.end(), less_);
        });
        merge(std::move(ranges));
    }

    /// The runs in order.
    std::span<const Run> runs() const { return runs_.all().first(count_); }

  private:
    // Smaller pieces gain less than it costs to wake a thread.
    static constexpr std::size_t MinPiecePairs = 1 << 12;
    static constexpr std::size_t PartsPerThread = 4;

    /// Writes the runs of the pairs [begin, end) from runs_[begin] on, each form that is not
    /// its key at the place of the run's first pair; returns the end of the runs written.
    std::size_t findRuns(std::size_t begin, std::size_t end, SortForms& converter) {
        std::size_t next = begin;
        for (std::size_t i = begin; i < end; ++i) {
            const SortKey& key = pairs_[i].key;
            if (i > begin && CompareBytes(pairs_[i - 1].key, key) == 0) {
                runs_[next - 1].end = static_cast<std::uint32_t>(i + 1);
                continue;
            }
            const SortKey form = converter.formOf(key);
            std::uint32_t formIndex = OwnForm;
            if (!IsOwnForm(form, key)) {
                formIndex = static_cast<std::uint32_t>(i);
                forms_[i] = form;
            }
            runs_[next++] = {KeyPrefix(form), static_cast<std::uint32_t>(i),
                             static_cast<std::uint32_t>(i + 1), formIndex};
        }
        return next;
    }

    /// Merges the sorted `ranges` of runs_ into one that begins at 0. Each round merges
    /// neighbouring ranges two by two, each merge split into parts that ParallelFor spreads
    /// over the threads.
    void merge(std::vector<RunRange> ranges) {
        struct Part {
            RunRange first;
            RunRange second;
            std::size_t from;  // the part holds the merged runs [from, to) of the two ranges
            std::size_t to;
            std::size_t at;  // where the part's runs go
        };
        std::size_t total = 0;
        for (const RunRange& range : ranges) {
            total += range.size();
        }
        count_ = total;
        if (ranges.size() == 1) {
            return;  // the piece's runs begin at 0
        }
        UntouchedArray<Run> merged(total);
        const std::size_t threads = ParallelThreads(pool_);
        while (ranges.size() > 1) {
            // A few parts a thread, so that a thread that is held up holds up little.
            const std::size_t partsEach =
                std::max<std::size_t>(1, PartsPerThread * threads / (ranges.size() / 2));
            std::vector<Part> parts;
            std::vector<RunRange> next;
            std::size_t at = 0;
            for (std::size_t i = 0; i < ranges.size(); i += 2) {
                const RunRange second =
                    i + 1 < ranges.size() ? ranges[i + 1] : RunRange{ranges[i].end, ranges[i].end};
                const std::size_t size = ranges[i].size() + second.size();
                const std::size_t count = second.size() > 0 ? partsEach : 1;
                for (std::size_t p = 0; p < count; ++p) {
                    parts.push_back({ranges[i], second, size * p / count, size * (p + 1) / count,
                                     at + size * p / count});
                }
                next.push_back({at, at + size});
                at += size;
            }
            ParallelFor(pool_, parts.size(), 1, [&](std::size_t p, std::size_t) {
                const Part& part = parts[p];
                const auto a = runs_.all().subspan(part.first.begin, part.first.size());
                const auto b = runs_.all().subspan(part.second.begin, part.second.size());
                const std::size_t fromA = TakenFromFirst(a, b, part.from, less_);
                const std::size_t toA = TakenFromFirst(a, b, part.to, less_);
                std::merge(a.begin() + fromA, a.begin() + toA, b.begin() + (part.from - fromA),
                           b.begin() + (part.to - toA), merged.all().begin() + part.at, less_);
            });
            runs_.swap(merged);
            ranges = std::move(next);
        }
    }

    const PairList& pairs_;
    ListingPool* pool_;
    const std::size_t pieces_;
    UntouchedArray<Run> runs_;
    UntouchedArray<SortKey> forms_;      // by the position of a run's first pair
    std::vector<SortForms> converters_;  // the texts of the forms, one converter a piece
    RunLess less_;
    std::size_t count_ = 0;
};

/// Puts the pairs of the first `placed` positions of `runs`, which hold every pair once, in
/// front, in that order, followed by all other pairs in the order they had.
void Arrange(PairList& pairs, std::span<const Run> runs, std::size_t placed, ListingPool* pool) {
    constexpr std::size_t PieceSize = 1 << 12;
    UntouchedArray<Pair> arranged(pairs.size());
    if (placed == pairs.size()) {
        // Where each run's pairs begin (counted within its piece of runs, and where each piece
        // of runs begins), then the pairs, piece by piece of the arranged list: a run may be
        // long (in name order a folder's files are one).
        UntouchedArray<std::size_t> runAt(runs.size());
        std::vector<std::size_t> pieceAt((runs.size() + PieceSize - 1) / PieceSize + 1);
        ParallelFor(pool, runs.size(), PieceSize, [&](std::size_t begin, std::size_t end) {
            std::size_t at = 0;
            for (std::size_t r = begin; r < end; ++r) {
                runAt[r] = at;
                at += runs[r].end - runs[r].first;
            }
            pieceAt[begin / PieceSize + 1] = at;
        });
        std::partial_sum(pieceAt.begin(), pieceAt.end(), pieceAt.begin());
        const auto startOf = [&](std::size_t r) { return runAt[r] + pieceAt[r / PieceSize]; };
        ParallelFor(pool, pairs.size(), PieceSize, [&](std::size_t begin, std::size_t end) {
            // The run that holds position `begin`: the last that starts at or before it.
            std::size_t low = 0;
            std::size_t high = runs.size();
            while (high - low > 1) {
                const std::size_t middle = low + (high - low) / 2;
                (startOf(middle) <= begin ? low : high) = middle;
            }
            for (std::size_t at = begin, r = low; at < end; ++r) {
                const std::size_t first = runs[r].first + (at - startOf(r));
                const std::size_t count = std::min<std::size_t>(runs[r].end - first, end - at);
                std::copy_n(pairs.begin() + static_cast<std::ptrdiff_t>(first), count,
                            arranged.all().begin() + static_cast<std::ptrdiff_t>(at));
                at += count;
            }
        });
    } else {
        // After a stop: rare, and on this thread alone.
        std::vector<bool> taken(pairs.size());
        std::size_t next = 0;
        for (std::size_t r = 0; r < runs.size() && next < placed; ++r) {
            for (std::size_t i = runs[r].first; i < runs[r].end && next < placed; ++i) {
                arranged[next++] = pairs[i];
                taken[i] = true;
            }
        }
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            if (!taken[i]) {
                arranged[next++] = pairs[i];
            }
        }
    }
    ParallelFor(pool, pairs.size(), PieceSize, [&](std::size_t begin, std::size_t end) {
        const auto piece = arranged.all().subspan(begin, end - begin);
        std::copy(piece.begin(), piece.end(), pairs.begin() + static_cast<std::ptrdiff_t>(begin));
    });
}

/// One pass for each of `items` items while `continueFlag` is 1, reported to `observer`; the
/// passes made.
std::size_t PassesUntilStopped(std::size_t items, PassMode mode,
                               const std::atomic<std::uint8_t>& continueFlag,
                               SortObserver& observer) {
    std::size_t placed = 0;
    while (placed < items && continueFlag != 0) {
        ++placed;
        observer.PassEnded(mode, static_cast<std::int32_t>(placed));
    }
    return placed;
}

}  // namespace

int CompareKeys(const SortKey& a, const SortKey& b) {
    SortForms forms;
    const SortKey formA = forms.formOf(a);
    if (const int c = CompareBytes(formA, forms.formOf(b)); c != 0) {
        return c;
    }
    return CompareBytes(a, b);
}

void SortPairs(PairList& pairs) {
    if (pairs.size() > 1) {
        const SortedRuns sorted(pairs, nullptr);
        Arrange(pairs, sorted.runs(), pairs.size(), nullptr);
    }
}

bool SortFileSort(PairList& pairs, PassMode mode, const std::atomic<std::uint8_t>& continueFlag,
                  SortObserver& observer, ListingPool* pool) {
    if (mode == PassMode::Counter) {
        observer.CounterStarted();
    }
    if (pairs.size() < 2 || continueFlag == 0) {
        return continueFlag != 0;
    }
    // The order is known after one sort; the passes only mark its pairs as placed, keeping one
    // pause point per pair.
    const SortedRuns sorted(pairs, pool);
    const std::size_t placed = PassesUntilStopped(pairs.size(), mode, continueFlag, observer);
    Arrange(pairs, sorted.runs(), placed, pool);
    return continueFlag != 0;
}

bool SortFileSortOfRuns(PairList& pairs, std::size_t items, PassMode mode,
                        const std::atomic<std::uint8_t>& continueFlag, SortObserver& observer,
                        ListingPool* pool) {
    if (mode == PassMode::Counter) {
        observer.CounterStarted();
    }
    if (items < 2 || continueFlag == 0) {
        return continueFlag != 0;
    }
    const SortedRuns sorted(pairs, pool);
    if (PassesUntilStopped(items, mode, continueFlag, observer) == items) {
        Arrange(pairs, sorted.runs(), pairs.size(), pool);
    }
    return continueFlag != 0;
}

bool SortFilePasses(std::size_t items, PassMode mode, const std::atomic<std::uint8_t>& continueFlag,
                    SortObserver& observer) {
    if (mode == PassMode::Counter) {
        observer.CounterStarted();
    }
    if (items >= 2) {
        PassesUntilStopped(items, mode, continueFlag, observer);
    }
    return continueFlag != 0;
}

std::string CounterStartText() {
    return "終了行.....         ";
}

std::string CounterText(std::int32_t pass) {
    return "終了行.....  " + IntToStr(pass);
}

}  // namespace qelm
