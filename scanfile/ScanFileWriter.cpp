/*
 * Turns a finished scan's tables into JSON text, handed out in pieces through repeated calls of
 * `next`. The constructor indexes each folder's subfolders; `fill` then walks the tree depth first
 * with an explicit stack, so the walk can stop when a piece is full and go on at the next call.
 * Opening a folder writes its object and leaves its array open; its files follow, then its
 * subfolders, then the closing bracket. The result and the zone are held by reference and must
 * outlive the writer.
 */
#include "scanfile/ScanFileWriter.h"

#include <algorithm>
#include <numeric>

#include "engine/TextFormat.h"
#include "platform/Version.h"
#include "scanfile/ScanFileFormat.h"

namespace qelm {

namespace {

// A piece is handed on once it holds this many bytes.
constexpr std::size_t PieceSize = std::size_t{1} << 20;

// Record 0 is the root and so is nobody's subfolder; a count of 0 keeps this value from being
// followed.
constexpr std::uint32_t NoChild = 0;

}  // namespace

ScanFileWriter::ScanFileWriter(const ScanResult& result, SavedScanFacts facts,
                               const ZoneRules& zone)
    : result_(result),
      facts_(std::move(facts)),
      zone_(zone),
      rootLocation_(result.FolderTable.recordCount() > 0 ? result.FolderTable.location(0) : "") {
    const FolderTable& folders = result_.FolderTable;
    const std::size_t count = folders.recordCount();
    firstChild_.assign(count, NoChild);
    childCount_.assign(count, 0);
    // The subfolders of a folder stand together in the table, the groups in their parents' order.
    for (std::size_t r = 1; r < count; ++r) {
        const std::size_t parent = folders.parentOf(r);
        // With parents 0, 0, 1 for records 1, 2, 3, folder 0 gets first child 1 and count 2,
        // folder 1 gets first child 3 and count 1. This holds only while a folder's subfolders
        // have consecutive records.
        if (childCount_[parent]++ == 0) {
            firstChild_[parent] = static_cast<std::uint32_t>(r);
        }
    }
    // A group is in name order; it is written in the order the listing returned the folders,
    // which their ids follow, so that a scan of the file numbers them as the scan did.
    children_.resize(count);
    // Each slot starts as its own record number, so sorting a group in place only permutes that
    // group: if records 1 and 2 have ids 9 and 4, slots 1 and 2 become 2 and 1.
    std::iota(children_.begin(), children_.end(), std::uint32_t{0});
    for (std::size_t r = 0; r < count; ++r) {
        const auto group = children_.begin() + firstChild_[r];
        std::sort(group, group + childCount_[r], [&folders](std::uint32_t a, std::uint32_t b) {
            return folders.folderId(a) < folders.folderId(b);
        });
    }
    // Fullness is tested only between entries, so a piece can run past its size by the last one;
    // the slack spares most such pieces a reallocation.
    piece_.reserve(PieceSize + 4096);
}

// The search gives the first name at or after `file`, so the match must still be checked; null
// means there is none.
const LinkedName* ScanFileWriter::linkedFile(std::size_t file) const {
    // The scan notes the names as it appends their records: they stand in record order.
    const std::vector<LinkedName>& linked = result_.LinkedNames;
    const auto found =
        std::lower_bound(linked.begin(), linked.end(), file,
                         [](const LinkedName& name, std::size_t f) { return name.fileRecord < f; });
    return found != linked.end() && found->fileRecord == file ? &*found : nullptr;
}

std::uint64_t ScanFileWriter::ownBlocks(std::size_t record) const {
    const FolderTable& folders = result_.FolderTable;
    // A floating type lets the remainder drop below zero instead of wrapping. A total of 100 with
    // subfolders of 60 and counted files of 30 leaves 10.
    long double own = folders.counts(record).bytes;
    for (std::size_t c = 0; c < childCount_[record]; ++c) {
        own -= folders.counts(firstChild_[record] + c).bytes;
    }
    for (std::uint64_t f = folders.firstFile(record); f < folders.endFile(record); ++f) {
        if (result_.FileTable.counted(f)) {
            own -= static_cast<long double>(result_.FileTable.size(f));
        }
    }
    return own > 0 ? static_cast<std::uint64_t>(own) : 0;
}

// Until the end is reached, `fill` adds at least one bracket or entry, so an empty piece can only
// mean the end.
std::string_view ScanFileWriter::next() {
    piece_.clear();
    if (!ended_) {
        fill();
    }
    return piece_;
}

void ScanFileWriter::fill() {
    if (!started_) {
        started_ = true;
        writeHeader();
        if (result_.FolderTable.recordCount() == 0) {
            // An empty table still gives a complete document: a nameless root, its array and the
            // outer array closed at once.
            piece_ += "[{\"name\":\"\"}]]\n";
            ended_ = true;
            return;
        }
        openFolder(0);
    }
    while (!stack_.empty() && piece_.size() < PieceSize) {
        Frame& frame = stack_.back();
        if (frame.nextFile < frame.endFile) {
            writeFile(frame.nextFile++);
            continue;
        }
        if (frame.nextChild < childCount_[frame.record]) {
            // Opening a folder pushes onto the stack and may move its frames, so `frame` must not
            // be used after this call; the index is advanced before it.
            openFolder(children_[firstChild_[frame.record] + frame.nextChild++]);
            continue;
        }
        piece_ += ']';
        stack_.pop_back();
    }
    // Tested after the loop, since the root's bracket may be what fills the piece; the outer array
    // is then closed in the same piece.
    if (stack_.empty()) {
        piece_ += "]\n";
        ended_ = true;
    }
}

void ScanFileWriter::writeHeader() {
    // The outer array stays open here, and the trailing comma is why the root writes no separator
    // of its own.
    piece_ += "[1,2,{\"progname\":\"qelm\",\"progver\":";
    AppendJsonString(piece_, ProgramVersion);
    AppendJsonNumberMember(piece_, "timestamp", facts_.origin.scannedAt);
    piece_ += ",\"qelm\":";
    AppendFactsObject(piece_, facts_);
    piece_ += "},\n";
}

// Relies on the unreadable folders standing in ascending record order; gives null for a folder not
// among them.
const ListingOutcome* ScanFileWriter::outcomeOf(std::size_t record) const {
    const std::vector<UnreadableFolder>& unreadable = result_.UnreadableFolders;
    const auto found = std::lower_bound(
        unreadable.begin(), unreadable.end(), record,
        [](const UnreadableFolder& folder, std::size_t r) { return folder.record < r; });
    return found != unreadable.end() && found->record == record ? &found->outcome : nullptr;
}

std::string_view ScanFileWriter::folderName(std::size_t record) const {
    const FolderTable& folders = result_.FolderTable;
    if (record == 0) {
        return rootLocation_;
    }
    if (folders.unlisted(record)) {
        // A mount point is recorded without a look: its name is known upper-cased only.
        return folders.folderName(record);
    }
    return folders.nameOnDisk(record);
}

void ScanFileWriter::openFolder(std::size_t record) {
    const FolderTable& folders = result_.FolderTable;
    piece_ += record == 0 ? "[{\"name\":" : ",\n[{\"name\":";
    AppendJsonString(piece_, folderName(record));
    const FolderIdentity& identity = folders.identity(record);
    if (identity.known()) {
        const FolderIdentity& parent = folders.identity(folders.parentOf(record));
        // The device is written only where it changes: under a parent on device 5, a folder on 5
        // gets none and one on 7 gets its own.
        if (record == 0 || identity.device != parent.device) {
            AppendJsonUnsignedMember(piece_, "dev", identity.device);
        }
        AppendJsonUnsignedMember(piece_, "ino", identity.inode);
    }
    if (record != 0) {
        const std::int32_t packed = folders.folderTime(record);
        if (packed != 0 && !folders.unlisted(record)) {
            AppendJsonNumberMember(piece_, "mtime", zone_.secondsOf(UnpackDosDateTime(packed)));
        }
    }
    if (record != 0 && folders.unlisted(record)) {
        piece_ += ",\"excluded\":\"otherfs\"";
    } else {
        const std::vector<ListingFacts>& listings = result_.FolderListings;
        // The listings may be fewer than the folders, so the index is checked first.
        if (record < listings.size() && listings[record].excluded) {
            piece_ += ",\"excluded\":\"pattern\"";
        }
        if (facts_.choices.diskUsage) {
            // Only the folder's own share is written, not its total, which would count its
            // contents twice when the entries are added up.
            if (const std::uint64_t own = ownBlocks(record); own != 0) {
                AppendJsonUnsignedMember(piece_, "dsize", own);
            }
        }
    }
    if (const ListingOutcome* outcome = outcomeOf(record)) {
        AppendJsonFlagMember(piece_, "read_error", true);
        AppendJsonNumberMember(piece_, FaultKey, static_cast<std::int64_t>(outcome->fault));
        if (outcome->error != 0) {
            AppendJsonNumberMember(piece_, ErrorKey, outcome->error);
        }
    }
    piece_ += '}';
    // From here `fill` goes on with this folder's files, from the first up to but not including
    // the end, before any later sibling.
    stack_.push_back({record, folders.firstFile(record), folders.endFile(record), 0});
}

void ScanFileWriter::writeFile(std::size_t file) {
    const FileTable& files = result_.FileTable;
    const std::string_view name = files.rawName(file);
    piece_ += ",\n{\"name\":";
    AppendJsonString(piece_, name);
    if (const std::int64_t bytes = files.size(file); bytes > 0) {
        AppendJsonNumberMember(piece_, facts_.choices.diskUsage ? "dsize" : "asize", bytes);
    }
    AppendJsonNumberMember(piece_, "mtime", zone_.secondsOf(UnpackDosDateTime(files.time(file))));
    const std::uint32_t attributes = files.attributes(file);
    const bool regular = (attributes & Attribute::System) == 0;
    if (!regular) {
        AppendJsonFlagMember(piece_, "notreg", true);
    }
    // Attributes are written only when they differ from those derived from the name and the
    // regular flag.
    if (attributes != FileAttributesOf(name, regular)) {
        AppendJsonNumberMember(piece_, AttributesKey, attributes);
    }
    if (const LinkedName* linked = linkedFile(file)) {
        // One of the names of a file of several: which names are one file's is its identity,
        // given whole since the root folder has none to take the device from.
        AppendJsonUnsignedMember(piece_, "dev", linked->file.device);
        AppendJsonUnsignedMember(piece_, "ino", linked->file.inode);
        AppendJsonFlagMember(piece_, "hlnkc", true);
    }
    piece_ += '}';
}

}  // namespace qelm
