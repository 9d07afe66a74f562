#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/ScanState.h"
#include "platform/ZoneRules.h"
#include "scanfile/SavedScan.h"

namespace qelm {

/// Reads the saved scan in the file `fileName`, uncompressed on the way where its name ends in
/// ".zst". A file that cannot be opened or read raises its message; one that is not a saved
/// scan raises "ﾌｧｲﾙ %s はスキャンのファイルではありません" with the name, a line break, the
/// offset and what is wrong there. `between` is called before each part of the file is read:
/// what it raises ends the reading.
std::shared_ptr<SavedScan> LoadScanFile(
    std::string_view fileName, const std::function<void()>& between = [] {});

/// Writes the completed scan of `state`'s tables with `facts` into the file `fileName` as the
/// listing file is written (see WriteTextFileBytes), compressed with zstd on up to `threads`
/// threads where its name ends in ".zst"; local times are read in `zone`. `between` is called
/// before each piece: what it raises ends the save, leaving what stood at the name before.
void SaveScanFile(
    std::string_view fileName, const ScanResult& result, const SavedScanFacts& facts,
    const ZoneRules& zone, unsigned threads, const std::function<void()>& between = [] {});

/// The drive text a saved scan's root record is named with: the one it was saved with, or for
/// a scan of another program the text of a drive c: at its root folder.
std::string DriveTextOf(const SavedScanFacts& facts);

/// The local time of `seconds` since 1970 UTC in `zone` as "2027-01-02 14:05", for the time a
/// scan was made.
std::string ScanTimeText(std::int64_t seconds, const ZoneRules& zone);

/// After a scan of a saved scan's folders into `state`: what the saved scan knew it did not
/// count, where this program saved it, since such a scan cannot find all of it again (the
/// folders skipped for their dot, the blocks of what was counted by length, the files deleted
/// but held open).
void TakeSavedGaps(ScanResult& result, const SavedScanFacts& facts);

/// The tables of the saved scan `scan`, as the scan of its folders that it was saved from shows
/// them: listed as its drive with the choices it was made with, on `threads` threads, the
/// totals rolled up and what it did not count taken from it; its local times read in `zone`.
/// None where `stop` was set before the end, which is looked at after each level.
std::unique_ptr<ScanResult> TablesOfSavedScan(const std::shared_ptr<const SavedScan>& scan,
                                              const std::shared_ptr<const ZoneRules>& zone,
                                              unsigned threads,
                                              const std::atomic<bool>* stop = nullptr);

}  // namespace qelm
