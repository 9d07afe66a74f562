#pragma once

#include <cstdint>

#include "engine/ScanOptions.h"
#include "engine/ScanState.h"

namespace qelm {

/// What a saved scan tells of itself beside its folders and files: the drive it came from and
/// when, the choices it was made with, how far it went and what it knows it did not count.
struct SavedScanFacts {
    ScanOrigin origin;
    ScanChoices choices;
    std::int32_t lastLevel = 0;
    ScanGaps gaps;

    bool operator==(const SavedScanFacts&) const = default;
};

/// The facts of the completed scan `result`.
inline SavedScanFacts FactsOfScan(const ScanResult& result) {
    return {result.Origin, result.Choices, result.LastLevel, result.Gaps};
}

}  // namespace qelm
