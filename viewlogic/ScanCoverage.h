#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/ScanState.h"

namespace qelm {

/// What the capacity window says under its labels for the drive root after a completed scan:
/// the share of the drive's used space that the scan found, and a tip with what it knows it
/// did not count.
struct ScanCoverage {
    std::string line;
    std::string tip;
};

/// "調べたファイル: 34.9 % (ドライブの使用領域 186,032,455,680 バイトのうち)": `seenBytes` as a
/// share of `usedBytes` with one decimal (more than 100 % where the files' sizes exceed the
/// blocks they take), the amounts grouped as every amount; with nothing in use the bytes seen
/// stand in for the share. A share above 999.9 % reads "1000 % 以上": its figure and reason go
/// to the tip (ShareBeyondLine).
std::string CoverageLine(long double seenBytes, std::int64_t usedBytes);

/// The tip's lines, each with its number: the folders a limited or a stopped scan did not
/// list, the dot folders skipped (when they were), the folders that could not be read, the
/// mount points not crossed, the folders the patterns left out (where there are patterns, or
/// such folders), the space the folders take themselves (when sizes are lengths),
/// and, once they are known, the deleted files still held open; then what the scan counted
/// beyond the space its files take: sparse files by their lengths, and the further names of
/// files of several names (when each name counts).
std::string GapsTip(const ScanGaps& gaps, const ScanChoices& choices,
                    std::size_t unreadableFolders);

/// "調べたファイルは使用領域の 307,200.1 % (ファイルの大きさがディスク上で使う領域より大きいため)":
/// the tip's line for a share that the line shows as "1000 % 以上"; empty for any other share.
std::string ShareBeyondLine(long double seenBytes, std::int64_t usedBytes);

/// "ゴミ箱: 1,234 バイト。空にするまで空き領域は増えません": what the trash of the drive scanned
/// holds, which the drive's free space gets back only once the trash is emptied.
std::string TrashLine(std::uint64_t trashBytes);

/// "前回 (2027-01-01) から +1,234,567,890 バイト": how many bytes the scan's total gained (less
/// than 0: lost) since the scan of the same folder made on `date` ("2027-01-01").
std::string HistoryChangeLine(std::string_view date, long double change);

/// The coverage of the scan the tables hold, whose drive had `usedBytes` in use: the line, and
/// the gaps' tip with the share beyond what the line shows last.
ScanCoverage ScanCoverageOf(const ScanResult& result, std::int64_t usedBytes);

}  // namespace qelm
