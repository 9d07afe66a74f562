#include "engine/TotalsRollup.h"

namespace qelm {

RollupInput RollupInputOf(const FolderTable& table) {
    RollupInput input;
    const std::size_t records = table.recordCount();
    input.counts.reserve(records);
    input.parents.reserve(records);
    for (std::size_t r = 0; r < records; ++r) {
        input.counts.push_back(table.counts(r));
        input.parents.push_back(static_cast<std::uint32_t>(table.parentOf(r)));
    }
    return input;
}

std::vector<FolderCounts> SumSubtrees(RollupInput input) {
    std::vector<FolderCounts>& totals = input.counts;
    // The records stand breadth first, each after its parent: walked from the last, every
    // folder holds its subtree's counts before they are added into its parent.
    for (std::size_t r = totals.size(); r-- > 1;) {
        FolderCounts& parent = totals[input.parents[r]];
        parent.files += totals[r].files;
        parent.folders += totals[r].folders;
        parent.bytes += totals[r].bytes;
    }
    return std::move(totals);
}

void WriteTotals(FolderTable& table, const std::vector<FolderCounts>& totals, std::size_t begin,
                 std::size_t end) {
    for (std::size_t r = begin; r < end; ++r) {
        if (!(table.counts(r) == totals[r])) {
            table.setCounts(r, totals[r]);
        }
    }
}

void SubDirSum(FolderTable& table) {
    const std::vector<FolderCounts> totals = SumSubtrees(RollupInputOf(table));
    WriteTotals(table, totals, 0, totals.size());
}

}  // namespace qelm
