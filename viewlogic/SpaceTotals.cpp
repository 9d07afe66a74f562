/*
 * Turns the signed numbers of the scan's tables into unsigned totals, and pairs of such totals
 * into shares.
 */
#include "viewlogic/SpaceTotals.h"

#include "engine/TextFormat.h"

namespace qelm {

std::uint64_t FileBytes(std::int64_t size) {
    if (size < 0) {
        // The narrowing keeps the low 32 bits and the return widens them with zeros, so -1 reads
        // as 4,294,967,295.
        return static_cast<std::uint32_t>(size);
    }
    return static_cast<std::uint64_t>(size);
}

SubtreeTotals SubtreeTotalsOf(const ScanResult& result, std::size_t record) {
    const FolderCounts& counts = result.FolderTable.counts(record);
    // A plain cast would wrap a negative count to a huge one, so it reads as 0.
    const auto count = [](std::int64_t n) { return n > 0 ? static_cast<std::uint64_t>(n) : 0; };
    return {counts.bytes > 0 ? static_cast<std::uint64_t>(counts.bytes) : 0, count(counts.files),
            count(counts.folders)};
}

}  // namespace qelm

namespace qelm {

double ShareOf(std::uint64_t part, std::uint64_t whole) {
    return whole == 0 ? 0.0 : static_cast<double>(part) / static_cast<double>(whole);
}

// 2 of 3 gives 666.67 + 0.5, cut to 667 tenths: "66.7%".
std::string ShareText(std::uint64_t part, std::uint64_t whole) {
    // Tenths of a percent, halves rounded up.
    const auto tenths = static_cast<std::uint64_t>(ShareOf(part, whole) * 1000 + 0.5);
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + "%";
}

}  // namespace qelm
