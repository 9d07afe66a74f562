/*
 * Puts into Japanese text how much of a drive's used space the last scan saw and what it left out.
 * The bytes seen are the byte count of folder record 0, set against the used bytes that the caller
 * gives. One line states the share, and a longer tip lists the gaps line by line.
 */
#include "views/ScanCoverage.h"

#include <cmath>

#include "engine/TextFormat.h"

namespace qelm {

namespace {

// `part` of `whole` in percent with one decimal, halves rounded away from zero.
std::string PercentText(long double part, long double whole) {
    // Counts in tenths of a percent: 1 of 3 gives 333, so `units` is 33 and `decimal` is 3, which
    // makes "33.3". `whole` must not be zero.
    const long double tenths = std::round(part * 1000 / whole);
    const long double units = std::trunc(tenths / 10);
    const auto decimal = static_cast<int>(std::fabs(tenths - units * 10));
    return FormatThousandsOrZero(units) + "." + std::to_string(decimal);
}

std::string CountLine(const char* what, std::int64_t count) {
    return std::string(what) + ": " + FormatThousandsOrZero(static_cast<long double>(count)) +
           " 個";
}

}  // namespace

// Without a positive number of used bytes there is nothing to divide by, so the bytes seen are
// shown instead of a share.
std::string CoverageLine(long double seenBytes, std::int64_t usedBytes) {
    const std::string share =
        usedBytes > 0 ? PercentText(seenBytes, static_cast<long double>(usedBytes)) + " %"
                      : FormatThousandsOrZero(seenBytes) + " バイト";
    return "調べたファイル: " + share + " (ドライブの使用領域 " +
           FormatThousandsOrZero(static_cast<long double>(usedBytes)) + " バイトのうち)";
}

std::string GapsTip(const ScanGaps& gaps, const ScanChoices& choices,
                    std::size_t unreadableFolders) {
    std::string tip = "数えていないもの:";
    const auto add = [&tip](const std::string& line) { tip += "\n" + line; };
    // This line and the next appear only if the last scan was told to leave such folders out.
    if (!choices.allLevels) {
        add(CountLine("階層の制限で調べなかったフォルダ", gaps.foldersNotListed));
    }
    if (!choices.dotFolders) {
        add(CountLine("ドットで始まる名前のため飛ばしたフォルダ", gaps.dotFoldersSkipped));
    }
    add(CountLine("読めなかったフォルダ", static_cast<std::int64_t>(unreadableFolders)));
    add(CountLine("越えなかったマウントポイント", gaps.mountPointsNotCrossed));
    if (gaps.deletedOpenKnown) {
        add(CountLine("削除されたが開かれたままのファイル", gaps.deletedOpenFiles) + " (" +
            FormatThousandsOrZero(static_cast<long double>(gaps.deletedOpenBytes)) + " バイト)");
    }
    return tip;
}

ScanCoverage ScanCoverageOf(const ScanState& state, std::int64_t usedBytes) {
    // An empty table has no record 0 to read, so nothing counts as seen.
    const long double seen = state.FolderTable.recordCount() > 0
                                 ? StrToFloat(state.FolderTable.field(0, FolderField::ByteCount))
                                 : 0;
    return {CoverageLine(seen, usedBytes),
            GapsTip(state.Gaps, state.LastScannedChoices, state.UnreadableFolders.size())};
}

}  // namespace qelm
