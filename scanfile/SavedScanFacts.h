#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/ScanOptions.h"
#include "engine/ScanState.h"

namespace qelm {

/// What a saved scan tells of itself beside its folders and files: the drive it came from, when
/// it was made, with which choices, how far it went and what it knows it did not count.
struct SavedScanFacts {
    char letter = 'c';
    std::string root;       // the drive's root folder, as the scan opened it
    std::string driveText;  // the drive selector's text, which names the root record
    std::int64_t scannedAt = 0;  // seconds since 1970 UTC
    ScanChoices choices;
    std::int32_t lastLevel = 0;
    // The drive's space when it was scanned; -1 where it was not known.
    std::int64_t totalBytes = -1;
    std::int64_t usedBytes = -1;
    std::int64_t freeBytes = -1;
    ScanGaps gaps;
    // Written by a program other than this one: its facts are guesses.
    std::string program;

    bool operator==(const SavedScanFacts&) const = default;
};

}  // namespace qelm
