/*
 * Writes the lines that tell how much of a drive's used space a scan counted and what makes the
 * two differ. ScanCoverageOf takes the seen bytes from folder record 0 and builds a short line and
 * a longer tip. CoverageLine and ShareBeyondLine use the same test for a share too large to show,
 * so the tip gains the exact figure just when the short line gives a lower bound. TrashLine and
 * HistoryChangeLine stand apart and format what they are handed.
 */
#include "viewlogic/ScanCoverage.h"

#include <cmath>
#include <utility>

#include "engine/TextFormat.h"

namespace qelm {

namespace {

// `part` of `whole` in percent with one decimal, halves rounded away from zero.
std::string PercentText(long double part, long double whole) {
    // Rounding to whole tenths before splitting lets a carry reach the units: 1999 of 2000 makes
    // 999.5 tenths, rounded to 1000, and the text is 100.0. `whole` must not be zero, which the
    // callers see to.
    const long double tenths = std::round(part * 1000 / whole);
    const long double units = std::trunc(tenths / 10);
    const auto decimal = static_cast<int>(std::fabs(tenths - units * 10));
    return FormatThousandsOrZero(units) + "." + std::to_string(decimal);
}

// Shares above this many tenths of a percent are too large to read as a figure in the line.
constexpr long double MostTenthsShown = 9999;

// Rounds as PercentText does, so that the limit fits the text: 999.94 percent still shows as
// 999.9, while 999.95 becomes 10000 tenths and is too large. Without used bytes there is no share,
// and the answer is false.
bool ShareTooLargeToShow(long double seenBytes, std::int64_t usedBytes) {
    return usedBytes > 0 &&
           std::round(seenBytes * 1000 / static_cast<long double>(usedBytes)) > MostTenthsShown;
}

std::string CountLine(const char* what, std::int64_t count) {
    return std::string(what) + ": " + FormatThousandsOrZero(static_cast<long double>(count)) +
           " 個";
}

}  // namespace

std::string CoverageLine(long double seenBytes, std::int64_t usedBytes) {
    // With no used bytes there is nothing to divide by, so the seen bytes themselves take the
    // place of the percentage.
    const std::string share =
        ShareTooLargeToShow(seenBytes, usedBytes) ? std::string("1000 % 以上")
        : usedBytes > 0 ? PercentText(seenBytes, static_cast<long double>(usedBytes)) + " %"
                        : FormatThousandsOrZero(seenBytes) + " バイト";
    return "調べたファイル: " + share + " (ドライブの使用領域 " +
           FormatThousandsOrZero(static_cast<long double>(usedBytes)) + " バイトのうち)";
}

std::string GapsTip(const ScanGaps& gaps, const ScanChoices& choices,
                    std::size_t unreadableFolders) {
    std::string tip = "数えていないもの:";
    const auto add = [&tip](const std::string& line) { tip += "\n" + line; };
    // A stop and a limit on levels share the count `foldersNotListed`, so just one of the two
    // lines is written, and the stop goes first.
    if (gaps.stopped) {
        std::string line = CountLine("中止したため調べなかったフォルダ", gaps.foldersNotListed);
        if (gaps.foldersNotListed > 0) {
            line += " (" + std::to_string(gaps.firstDepthNotListed) + " 階層目から下)";
        }
        add(line);
    } else if (!choices.allLevels) {
        add(CountLine("階層の制限で調べなかったフォルダ", gaps.foldersNotListed));
    }
    // Where dot folders were left out, the line appears even with a count of zero.
    if (!choices.dotFolders) {
        add(CountLine("ドットで始まる名前のため飛ばしたフォルダ", gaps.dotFoldersSkipped));
    }
    add(CountLine("読めなかったフォルダ", static_cast<std::int64_t>(unreadableFolders)));
    add(CountLine("越えなかったマウントポイント", gaps.mountPointsNotCrossed));
    // A saved scan of another program may hold folders its patterns left out.
    if (!choices.exclusions.empty() || gaps.excludedFolders > 0) {
        add(CountLine("除外したフォルダ", gaps.excludedFolders));
    }
    // With sizes on disk the folders' own blocks are in the totals (on a drive that tells no
    // blocks they are none).
    if (!choices.diskUsage && (gaps.folderBytes > 0 || !gaps.folderBytesKnown)) {
        const char* what = "フォルダ自身がディスク上で使う領域";
        // A complete amount is given as it is, a partial one as a lower bound, and an unknown one
        // without a number. The condition above has already kept out a known amount of zero.
        if (gaps.folderBytesKnown) {
            add(std::string(what) + ": " + FormatThousandsOrZero(gaps.folderBytes) + " バイト");
        } else if (gaps.folderBytes > 0) {
            add(std::string(what) + ": " + FormatThousandsOrZero(gaps.folderBytes) + " バイト以上");
        } else {
            add(std::string(what) + " (大きさは分かりません)");
        }
    }
    // An unknown count gets no line, so that it is not taken for zero.
    if (gaps.deletedOpenKnown) {
        add(CountLine("削除されたが開かれたままのファイル", gaps.deletedOpenFiles) + " (" +
            FormatThousandsOrZero(static_cast<long double>(gaps.deletedOpenBytes)) + " バイト)");
    }
    // What makes the files found add up to more than the drive uses.
    const bool longer = gaps.blocksReported && gaps.longerFiles > 0;
    // The heading needs the conditions of the two lines under it, or it would stand alone.
    if (longer || gaps.repeatedNames > 0) {
        add("使用領域より多く数えたもの:");
    }
    if (longer) {
        add(CountLine("長さで数えたスパースファイル", gaps.longerFiles) +
            " (ディスク上の領域より " + FormatThousandsOrZero(gaps.beyondBlocks) + " バイト多い)");
    }
    if (gaps.repeatedNames > 0) {
        add(CountLine("名前ごとに数えたハードリンク", gaps.repeatedNames) +
            " (二つ目からの名前で " + FormatThousandsOrZero(gaps.repeatedBytes) + " バイト)");
    }
    return tip;
}

std::string ShareBeyondLine(long double seenBytes, std::int64_t usedBytes) {
    if (!ShareTooLargeToShow(seenBytes, usedBytes)) {
        return {};
    }
    // The test above has made sure that `usedBytes` is above zero, so PercentText can divide by
    // it.
    return "調べたファイルは使用領域の " +
           PercentText(seenBytes, static_cast<long double>(usedBytes)) +
           " % (ファイルの大きさがディスク上で使う領域より大きいため)";
}

std::string TrashLine(std::uint64_t trashBytes) {
    return "ゴミ箱: " + FormatThousandsOrZero(static_cast<long double>(trashBytes)) +
           " バイト。空にするまで空き領域は増えません";
}

std::string HistoryChangeLine(std::string_view date, long double change) {
    // Just growth gets a sign here; an unchanged total is written without one.
    return "前回 (" + std::string(date) + ") から " + (change > 0 ? "+" : "") +
           FormatThousandsOrZero(change) + " バイト";
}

ScanCoverage ScanCoverageOf(const ScanResult& result, std::int64_t usedBytes) {
    // Record 0 is the drive's root, whose count covers the whole tree. A table without records
    // gives zero, as there is no field to read.
    const long double seen = result.FolderTable.recordCount() > 0
                                 ? StrToFloat(result.FolderTable.field(0, FolderField::ByteCount))
                                 : 0;
    std::string tip = GapsTip(result.Gaps, result.Choices, result.UnreadableFolders.size());
    if (const std::string beyond = ShareBeyondLine(seen, usedBytes); !beyond.empty()) {
        tip += "\n" + beyond;
    }
    return {CoverageLine(seen, usedBytes), std::move(tip)};
}

}  // namespace qelm
