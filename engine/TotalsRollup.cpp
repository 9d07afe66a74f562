#include "engine/TotalsRollup.h"

#include <algorithm>
#include <limits>
#include <tuple>

namespace qelm {

RollupInput RollupInputOf(const FolderTable& table, const std::vector<LinkedName>& linked) {
    RollupInput input;
    input.linked = linked;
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
    // The names of files with several names are taken out of their folders' bytes and each
    // such file is added back once to every folder that holds one of its names below it.
    for (const LinkedName& name : input.linked) {
        totals[name.folder].bytes -= static_cast<long double>(name.bytes);
    }
    // The records stand breadth first, each after its parent: walked from the last, every
    // folder holds its subtree's counts before they are added into its parent.
    for (std::size_t r = totals.size(); r-- > 1;) {
        FolderCounts& parent = totals[input.parents[r]];
        parent.files += totals[r].files;
        parent.folders += totals[r].folders;
        parent.bytes += totals[r].bytes;
    }
    if (input.linked.empty()) {
        return std::move(totals);
    }
    std::vector<LinkedName>& linked = input.linked;
    std::stable_sort(linked.begin(), linked.end(), [](const LinkedName& a, const LinkedName& b) {
        return std::tie(a.file.device, a.file.inode) < std::tie(b.file.device, b.file.inode);
    });
    // A folder marked with a file's number holds it already, and so do the folders above it.
    constexpr std::size_t Unmarked = std::numeric_limits<std::size_t>::max();
    std::vector<std::size_t> markedWith(totals.size(), Unmarked);
    for (std::size_t first = 0; first < linked.size();) {
        std::size_t end = first + 1;
        while (end < linked.size() && linked[end].file == linked[first].file) {
            ++end;
        }
        const auto bytes = static_cast<long double>(linked[first].bytes);
        for (std::size_t n = first; n < end; ++n) {
            for (std::size_t f = linked[n].folder; markedWith[f] != first; f = input.parents[f]) {
                markedWith[f] = first;
                totals[f].bytes += bytes;
                if (f == 0) {
                    break;
                }
            }
        }
        first = end;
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

void SubDirSum(FolderTable& table, const std::vector<LinkedName>& linked) {
    const std::vector<FolderCounts> totals = SumSubtrees(RollupInputOf(table, linked));
    WriteTotals(table, totals, 0, totals.size());
}

}  // namespace qelm
