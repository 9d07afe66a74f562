#include "viewlogic/ChangeOrder.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "engine/TextFormat.h"

namespace qelm {

namespace {

std::uint64_t SizeOfChange(const ScanComparison& comparison, std::size_t entry) {
    const std::int64_t change = comparison.change(entry);
    return change < 0 ? -static_cast<std::uint64_t>(change) : static_cast<std::uint64_t>(change);
}

}  // namespace

ChangeOrder::ChangeOrder(const ScanComparison& comparison, ListingPool* pool)
    : comparison_(comparison), order_(comparison.entryCount()), rows_(comparison.entryCount()) {
    std::vector<std::uint32_t> folders;
    for (std::size_t e = 0; e < comparison.entryCount(); ++e) {
        if (comparison.isFolder(e)) {
            folders.push_back(static_cast<std::uint32_t>(e));
        }
    }
    constexpr std::size_t PieceFolders = 64;
    ParallelFor(pool, folders.size(), PieceFolders, [&](std::size_t begin, std::size_t end) {
        struct Key {
            std::uint64_t size;
            std::string_view name;
            bool changed;
            std::uint32_t entry;
        };
        std::vector<Key> keys;
        for (std::size_t f = begin; f < end; ++f) {
            const auto [first, last] = comparison.children(folders[f]);
            keys.clear();
            for (std::size_t c = first; c < last; ++c) {
                keys.push_back({SizeOfChange(comparison, c), comparison.name(c),
                                comparison.state(c) != ChangeState::Unchanged,
                                static_cast<std::uint32_t>(c)});
            }
            std::ranges::sort(keys, [&](const Key& a, const Key& b) {
                if (a.size != b.size) {
                    return a.size > b.size;
                }
                if (a.changed != b.changed) {
                    return a.changed;
                }
                return a.name < b.name;
            });
            for (std::size_t i = 0; i < keys.size(); ++i) {
                order_[first + i] = keys[i].entry;
                rows_[keys[i].entry] = static_cast<std::uint32_t>(i);
            }
        }
    });
}

std::size_t ChangeOrder::rowCount(std::size_t entry, bool hideUnchanged) const {
    const auto [first, end] = comparison_.children(entry);
    if (!hideUnchanged) {
        return end - first;
    }
    const auto shown = std::partition_point(
        order_.begin() + static_cast<std::ptrdiff_t>(first),
        order_.begin() + static_cast<std::ptrdiff_t>(end),
        [this](std::uint32_t child) { return comparison_.state(child) != ChangeState::Unchanged; });
    return static_cast<std::size_t>(shown - order_.begin()) - first;
}

ChangeRowTexts ChangeRowTextsOf(const ScanComparison& comparison, std::size_t entry) {
    ChangeRowTexts texts;
    texts.name = comparison.name(entry);
    const bool inThen = comparison.recordThen(entry) != ScanComparison::NoRecord;
    const bool inNow = comparison.recordNow(entry) != ScanComparison::NoRecord;
    const long double then = comparison.bytesThen(entry);
    if (inThen) {
        texts.then = FormatThousandsOrZero(then);
    }
    if (inNow) {
        texts.now = FormatThousandsOrZero(comparison.bytesNow(entry));
    }
    const ChangeState state = comparison.state(entry);
    texts.state = ChangeStateText(state);
    if (state == ChangeState::Unknown) {
        return texts;
    }
    const std::int64_t change = comparison.change(entry);
    texts.change =
        (change > 0 ? "+" : "") + FormatThousandsOrZero(static_cast<long double>(change));
    if (inThen && then > 0) {
        // In tenths of a percent, written without the C library's locale.
        const long long tenths =
            std::llround(static_cast<double>(static_cast<long double>(change) * 1000 / then));
        const long long size = tenths < 0 ? -tenths : tenths;
        texts.rate = std::string(tenths > 0   ? "+"
                                 : tenths < 0 ? "-"
                                              : "") +
                     FormatThousandsOrZero(static_cast<long double>(size / 10)) + "." +
                     std::to_string(size % 10) + " %";
    }
    return texts;
}

}  // namespace qelm
