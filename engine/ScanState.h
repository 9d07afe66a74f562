#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/ColourValues.h"
#include "engine/FileTable.h"
#include "engine/FolderTable.h"
#include "engine/ScanOptions.h"

namespace qelm {

/// What one folder listing found; cleared at the start of every listing.
struct ListingCounters {
    std::int32_t ListedFolders = 0;
    std::int32_t ListedFiles = 0;
    long double ListedBytes = 0;  // extended precision keeps sums of sizes exact
};

/// A folder of the last scan that could not be read whole, and why.
struct UnreadableFolder {
    std::size_t record = 0;
    ListingOutcome outcome;
};

/// What the last scan knows it did not count, each with its number, and what it counts beyond
/// the space its files take on the disk.
struct ScanGaps {
    std::int64_t foldersNotListed = 0;   // found by the last level it listed, or by a stop
    std::int64_t dotFoldersSkipped = 0;  // folders whose names begin with "." (when skipped)
    std::int64_t mountPointsNotCrossed = 0;
    std::int64_t excludedFolders = 0;  // left out by the patterns: recorded, not listed
    // Stopped before it had listed every folder it found: those from this depth below the root
    // on (1 for the folders in the root) were not all listed.
    bool stopped = false;
    std::int32_t firstDepthNotListed = 0;
    // The space the folders it found (but mount points) take themselves on the disk, which the
    // totals count with sizes on disk only; not known in whole when a folder did not tell it.
    long double folderBytes = 0;
    bool folderBytesKnown = true;
    // Whether the drive told the space any of its files take; where it tells none, a length
    // cannot be set against it.
    bool blocksReported = false;
    // Files whose lengths, their recorded sizes, pass the space they take (sparse files), each
    // file once, and by how much.
    std::int64_t longerFiles = 0;
    long double beyondBlocks = 0;
    // The names of files of several names counted besides each file's first (when each name
    // counts), and their bytes.
    std::int64_t repeatedNames = 0;
    long double repeatedBytes = 0;
    // Files deleted but still held open by a running process the user may see: their space is
    // still in use. Known once the drive has been asked, after the scan.
    bool deletedOpenKnown = false;
    std::int64_t deletedOpenFiles = 0;
    std::int64_t deletedOpenBytes = 0;

    bool operator==(const ScanGaps&) const = default;
};

/// What a listing's files take on the disk beside their sizes.
struct ListedBlocks {
    /// The space they take, each file's shared among its names (its length where the drive
    /// does not tell it): what a scan has found of the drive's used space.
    long double blocks = 0;
    /// The files of one name whose recorded sizes (their lengths) pass the space they take,
    /// such as sparse ones, and by how much. A file of several names is noted with its names.
    std::int64_t longerFiles = 0;
    long double beyondBlocks = 0;
};

/// What a folder's listing found beside its records, kept with the tables so that a later scan
/// can take the folder's listing from them instead of the disk (see KeptScan).
struct ListingFacts {
    /// The space the folder takes itself on the disk as its parent's listing saw it; -1 when
    /// not known.
    std::int64_t allocatedSeen = -1;
    /// Whether its listing was appended; a folder found but not listed holds nothing of its own.
    bool listed = false;
    std::int32_t dotFoldersSkipped = 0;
    std::int64_t ownAllocated = -1;  // as the listing took it (see ListedFolder)
    ListedBlocks blocks;
    /// Whether the folder holds entries its listing did not give (see OpenFolder::namesLeftOut).
    bool namesLeftOut = false;
    /// Whether the scan's patterns left the folder out: it is recorded, not listed.
    bool excluded = false;
};

/// Where the scan the tables hold came from: the drive, and when it was scanned.
struct ScanOrigin {
    char letter = 'c';
    std::string root;            // the drive's root folder, as the scan opened it
    std::string driveText;       // the drive selector's text, which names the root record
    std::int64_t scannedAt = 0;  // seconds since 1970 UTC
    // The drive's space when it was scanned; -1 where it was not known.
    std::int64_t totalBytes = -1;
    std::int64_t usedBytes = -1;
    std::int64_t freeBytes = -1;
    // The program that saved the scan where it was not this one (its figures are its own).
    std::string program;

    bool operator==(const ScanOrigin&) const = default;
};

/// Room the node store has at start; it grows when a level finds more folders.
inline constexpr std::size_t NodeIndexStoreSize = 16000;

/// One scan's result, what every window and tool reads: the tables of the folders and files
/// found, the node store the tree refers to, what the scan could not read or did not count, the
/// names that are one file's, the choices it was made with and the drive it came from. The scan
/// of a drive fills it, and so does the reading of a saved scan; the windows only read it.
struct ScanResult {
    qelm::FolderTable FolderTable;
    qelm::FileTable FileTable;

    /// Entry r holds the record number r; each tree node refers to its entry.
    std::vector<std::int32_t> NodeIndexStore = std::vector<std::int32_t>(NodeIndexStoreSize);
    /// The entry the next node's record number goes into (scan only).
    std::size_t NodeIndexCursor = 0;

    /// Folders that could not be read whole, in record order.
    std::vector<UnreadableFolder> UnreadableFolders;

    /// What the scan did not count.
    ScanGaps Gaps;

    /// The drive the scan was made of, and when.
    ScanOrigin Origin;

    /// The names of files with several names that the scan found, in record order, for the
    /// roll-up (when hard links are counted once, each file counts at its first name) and for a
    /// saved scan, which tells which names are one file's.
    std::vector<LinkedName> LinkedNames;

    /// Entry r: what the listing of folder record r found beside its records.
    std::vector<ListingFacts> FolderListings;

    /// The choices of the options menu the tables were scanned with: a change of them makes
    /// the next display scan again.
    ScanChoices Choices;

    /// The index of the last level listed.
    std::int32_t LastLevel = 0;

    /// The tables hold a complete scan that was stopped, its totals rolled up over what it
    /// listed: shown as a completed one is, but not kept for the next display.
    bool StoppedScanRolledUp = false;
};

/// Notes in `result`'s gaps the deleted files still held open on its drive, `files` of them,
/// counted as the scan counted its files: by the space they take on the disk, `allocated`,
/// where sizes are on the disk and the drive tells that space, else by their `lengths`.
inline void NoteDeletedOpenFiles(ScanResult& result, std::int64_t files, std::int64_t lengths,
                                 std::int64_t allocated) {
    ScanGaps& gaps = result.Gaps;
    gaps.deletedOpenKnown = true;
    gaps.deletedOpenFiles = files;
    gaps.deletedOpenBytes = result.Choices.diskUsage && gaps.blocksReported ? allocated : lengths;
}

/// How the windows show a result: the options of the main window, read when a command starts.
struct ViewOptions {
    std::int32_t AttributeMask = 0;  // 32 normal, 4 system, 2 hidden, 1 read-only
    std::int32_t SortColumn = 0;     // 0 name, 1 date, 2 size, 5 extension
    std::int32_t Threshold = 0;      // percentage of the capacity pie, 1 to 20
    std::int32_t LastThreshold = 0;  // percentage the pie was last built with
    std::int32_t GridRow = 1;
};

/// What runs the commands: the stop of long work, which drive is scanned and which was, the
/// choices a display starts with, and the scan's own working lists.
struct RunControl {
    // 1 while long work may go on; 0 by the stop button. Work on other threads reads it.
    std::atomic<std::uint8_t> ContinueFlag = 0;
    std::uint8_t CapacityFirstFlag = 1;  // the next display raises the capacity window last
    std::uint8_t DriveValid = 0;         // the selected drive answered the size query

    std::string CurrentDrive;              // "c:"
    std::string LastScannedDrive = "777";  // equals no drive text, so the first display scans
    /// The tables hold a saved scan read whole, which is no drive's scan but as whole as one.
    bool SavedScanShown = false;

    /// The scan's choices of the options menu, read when a display command starts.
    ScanChoices Choices;

    /// Slot counts of the scan's walk; filled by the scan, emptied by the display command.
    std::vector<std::int32_t> ChildCountList;

    qelm::ListingCounters ListingCounters;
};

/// The values that live for the whole run and are shared between the commands, with the
/// values they have once start-up has run: one scan's result, the options it is shown with,
/// the run control and the layout of the windows. The working lists of one file-list fill or
/// one export (pairs, output lines, byte total, file row) belong to that fill or export alone.
struct ScanState {
    ScanResult Result;
    ViewOptions View;
    RunControl Run;

    std::int32_t ScaleX = 100;
    std::int32_t ScaleY = 100;
    std::int32_t TreeWidth = 0;
    std::int32_t CounterX = 0;
    std::int32_t CounterY = 0;

    /// Slice colours of the capacity pie as colour values (red in the low byte).
    std::array<std::uint32_t, 11> PieColors = {
        ColourValue::Red,   ColourValue::Blue,   ColourValue::Green,  ColourValue::Fuchsia,
        ColourValue::Aqua,  ColourValue::Lime,   ColourValue::Maroon, ColourValue::Navy,
        ColourValue::Olive, ColourValue::Purple, ColourValue::Yellow};

    std::string ExeFolder;
};

}  // namespace qelm
