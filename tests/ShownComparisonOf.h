#pragma once

// The comparison of ComparedScans as the window "スキャンの比較" is given it.

#include <memory>

#include "ComparedScans.h"
#include "views/models/ComparisonModel.h"

namespace qelm::testing {

/// A comparison of the scans of `scans` (which must outlive it), with its lists, the root named
/// "X:".
inline std::shared_ptr<const ShownComparison> ShownComparisonOf(const ComparedScans& scans) {
    auto shown = std::make_shared<ShownComparison>();
    shown->comparison =
        std::make_unique<ScanComparison>(scans.scanThen->Result, scans.scanNow->Result);
    shown->rootText = "X:";
    shown->largest = LargestChangeRows(*shown->comparison, 1000, shown->rootText);
    shown->types = TypeChanges(*shown->comparison, nullptr);
    shown->header = "header";
    return shown;
}

}  // namespace qelm::testing
