#include "engine/TotalsRollup.h"

#include <algorithm>
#include <limits>
#include <tuple>
#include <utility>

namespace qelm {

namespace {

RollupInput InputOf(const FolderTable& table, std::vector<LinkedName> linked, bool linksOnce) {
    RollupInput input;
    input.linked = std::move(linked);
    input.linksOnce = linksOnce;
    const std::size_t records = table.recordCount();
    input.counts.reserve(records);
    input.parents.reserve(records);
    for (std::size_t r = 0; r < records; ++r) {
        input.counts.push_back(table.counts(r));
        input.parents.push_back(static_cast<std::uint32_t>(table.parentOf(r)));
    }
    return input;
}

/// Puts the names of each file next to each other, in no order otherwise: the names are dealt
/// into small buckets by a hash of their file, and each bucket is sorted on its own, which
/// stays within the processor's caches where one sort of all of them would not.
void GroupByFile(std::vector<LinkedName>& linked) {
    if (linked.size() < 2) {
        return;
    }
    int bits = 0;
    while ((std::size_t{1} << bits) * 64 < linked.size() && bits < 20) {
        ++bits;
    }
    const auto bucketOf = [bits](const LinkedName& name) -> std::size_t {
        const std::uint64_t mixed =
            (name.file.inode ^ (name.file.device * 0xC2B2AE3D27D4EB4FULL)) * 0x9E3779B97F4A7C15ULL;
        return bits == 0 ? 0 : static_cast<std::size_t>(mixed >> (64 - bits));
    };
    std::vector<std::size_t> starts((std::size_t{1} << bits) + 1, 0);
    for (const LinkedName& name : linked) {
        ++starts[bucketOf(name) + 1];
    }
    for (std::size_t b = 1; b < starts.size(); ++b) {
        starts[b] += starts[b - 1];
    }
    std::vector<LinkedName> dealt(linked.size());
    std::vector<std::size_t> next(starts.begin(), starts.end() - 1);
    for (const LinkedName& name : linked) {
        dealt[next[bucketOf(name)]++] = name;
    }
    for (std::size_t b = 0; b + 1 < starts.size(); ++b) {
        std::sort(dealt.begin() + static_cast<std::ptrdiff_t>(starts[b]),
                  dealt.begin() + static_cast<std::ptrdiff_t>(starts[b + 1]),
                  [](const LinkedName& x, const LinkedName& y) {
                      return std::tie(x.file.device, x.file.inode) <
                             std::tie(y.file.device, y.file.inode);
                  });
    }
    linked = std::move(dealt);
}

}  // namespace

RollupInput RollupInputOf(ScanState& state) {
    return InputOf(state.FolderTable, std::exchange(state.LinkedNames, {}),
                   state.Choices.linksOnce);
}

RolledUp SumSubtrees(RollupInput input) {
    RolledUp sums;
    std::vector<FolderCounts>& totals = input.counts;
    std::vector<LinkedName>& linked = input.linked;
    GroupByFile(linked);
    // A file whose names all lie in one folder counts once there and so in every folder above:
    // its other names are taken out of that folder's bytes. The names of a file spread over
    // several folders are all taken out, and the file is added back once to every folder that
    // holds one of them below it, once the sums are made.
    struct Group {
        std::size_t first;
        std::size_t end;
    };
    std::vector<Group> spread;
    for (std::size_t first = 0; first < linked.size();) {
        std::size_t end = first + 1;
        bool oneFolder = true;
        while (end < linked.size() && linked[end].file == linked[first].file) {
            oneFolder = oneFolder && linked[end].folder == linked[first].folder;
            ++end;
        }
        const auto bytes = static_cast<long double>(linked[first].bytes);
        if (linked[first].beyondBlocks > 0) {
            ++sums.longerFiles;
            sums.beyondBlocks += static_cast<long double>(linked[first].beyondBlocks);
        }
        if (!input.linksOnce) {
            sums.repeatedNames += static_cast<std::int64_t>(end - first - 1);
            sums.repeatedBytes += bytes * static_cast<long double>(end - first - 1);
        } else if (oneFolder) {
            totals[linked[first].folder].bytes -= bytes * static_cast<long double>(end - first - 1);
        } else {
            for (std::size_t n = first; n < end; ++n) {
                totals[linked[n].folder].bytes -= bytes;
            }
            spread.push_back({first, end});
        }
        first = end;
    }
    // The records stand breadth first, each after its parent: walked from the last, every
    // folder holds its subtree's counts before they are added into its parent.
    for (std::size_t r = totals.size(); r-- > 1;) {
        FolderCounts& parent = totals[input.parents[r]];
        parent.files += totals[r].files;
        parent.folders += totals[r].folders;
        parent.bytes += totals[r].bytes;
    }
    sums.totals = std::move(totals);
    if (spread.empty()) {
        return sums;
    }
    // A folder marked with a file's group holds it already, and so do the folders above it.
    constexpr std::size_t Unmarked = std::numeric_limits<std::size_t>::max();
    std::vector<std::size_t> markedWith(sums.totals.size(), Unmarked);
    for (std::size_t g = 0; g < spread.size(); ++g) {
        const auto bytes = static_cast<long double>(linked[spread[g].first].bytes);
        for (std::size_t n = spread[g].first; n < spread[g].end; ++n) {
            for (std::size_t f = linked[n].folder; markedWith[f] != g; f = input.parents[f]) {
                markedWith[f] = g;
                sums.totals[f].bytes += bytes;
                if (f == 0) {
                    break;
                }
            }
        }
    }
    return sums;
}

void WriteTotals(FolderTable& table, const std::vector<FolderCounts>& totals, std::size_t begin,
                 std::size_t end) {
    for (std::size_t r = begin; r < end; ++r) {
        if (!(table.counts(r) == totals[r])) {
            table.setCounts(r, totals[r]);
        }
    }
}

void NoteLinkedFiles(ScanState& state, const RolledUp& sums) {
    ScanGaps& gaps = state.Gaps;
    gaps.repeatedNames = sums.repeatedNames;
    gaps.repeatedBytes = sums.repeatedBytes;
    gaps.longerFiles += sums.longerFiles;
    gaps.beyondBlocks += sums.beyondBlocks;
}

void SubDirSum(FolderTable& table, const std::vector<LinkedName>& linked) {
    const RolledUp sums = SumSubtrees(InputOf(table, linked, true));
    WriteTotals(table, sums.totals, 0, sums.totals.size());
}

void RollUpScan(ScanState& state) {
    const RolledUp sums = SumSubtrees(RollupInputOf(state));
    WriteTotals(state.FolderTable, sums.totals, 0, sums.totals.size());
    NoteLinkedFiles(state, sums);
}

}  // namespace qelm
