#include "engine/TotalsRollup.h"

#include <algorithm>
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

/// Puts the names of each file next to each other, each file's in table order: the names are
/// dealt into small buckets by a hash of their file, and each bucket is sorted on its own,
/// which stays within the processor's caches where one sort of all of them would not.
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
                      return std::tie(x.file.device, x.file.inode, x.fileRecord) <
                             std::tie(y.file.device, y.file.inode, y.fileRecord);
                  });
    }
    linked = std::move(dealt);
}

}  // namespace

RollupInput RollupInputOf(ScanState& state) {
    return InputOf(state.Result.FolderTable, state.Result.LinkedNames, state.Run.Choices.linksOnce);
}

RolledUp SumSubtrees(RollupInput input) {
    RolledUp sums;
    std::vector<FolderCounts>& totals = input.counts;
    std::vector<LinkedName>& linked = input.linked;
    GroupByFile(linked);
    for (std::size_t first = 0; first < linked.size();) {
        std::size_t end = first + 1;
        while (end < linked.size() && linked[end].file == linked[first].file) {
            ++end;
        }
        if (linked[first].beyondBlocks > 0) {
            ++sums.longerFiles;
            sums.beyondBlocks += static_cast<long double>(linked[first].beyondBlocks);
        }
        // The file stands at its first name in table order; its other names count again only
        // when each name counts.
        for (std::size_t n = first + 1; n < end; ++n) {
            const auto bytes = static_cast<long double>(linked[n].bytes);
            if (input.linksOnce) {
                FolderCounts& folder = totals[linked[n].folder];
                --folder.files;
                folder.bytes -= bytes;
                sums.uncounted.insert(linked[n].fileRecord);
            } else {
                ++sums.repeatedNames;
                sums.repeatedBytes += bytes;
            }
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

void NoteLinkedFiles(ScanState& state, RolledUp& sums) {
    state.Result.FileTable.setUncounted(std::move(sums.uncounted));
    ScanGaps& gaps = state.Result.Gaps;
    gaps.repeatedNames = sums.repeatedNames;
    gaps.repeatedBytes = sums.repeatedBytes;
    gaps.longerFiles += sums.longerFiles;
    gaps.beyondBlocks += sums.beyondBlocks;
}

void SubDirSum(FolderTable& table) {
    const RolledUp sums = SumSubtrees(InputOf(table, {}, false));
    WriteTotals(table, sums.totals, 0, sums.totals.size());
}

void RollUpScan(ScanState& state) {
    RolledUp sums = SumSubtrees(RollupInputOf(state));
    WriteTotals(state.Result.FolderTable, sums.totals, 0, sums.totals.size());
    NoteLinkedFiles(state, sums);
}

}  // namespace qelm
