#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ScanState.h"
#include "platform/ZoneRules.h"
#include "scanfile/SavedScanFacts.h"
#include "scanfile/ScanFileFormat.h"

namespace qelm {

/// The scan held in a state's tables as a saved scan: the JSON export format 1.2 that ncdu,
/// gdu and others read and write (`[1,2,{metadata},root]`, each folder an array whose first
/// element is its own object), with the scan's facts in the metadata under "qelm". Folders are
/// written in the tables' order, each with its files, then its subfolders, so that reading the
/// file gives the same tables again. The file is made piece by piece while it is written: no
/// more than one piece of it is held at a time.
class ScanFileWriter {
  public:
    /// Writes the completed scan `result` with `facts`; local times are turned into
    /// seconds since 1970 in `zone`. The tables must stay unchanged until the last piece.
    ScanFileWriter(const ScanResult& result, SavedScanFacts facts, const ZoneRules& zone);

    /// The next piece of the file, valid until the next call; empty once all is given.
    std::string_view next();

  private:
    /// A folder being written: its record, the next of its files and of its subfolders to write.
    struct Frame {
        std::size_t record = 0;
        std::size_t nextFile = 0;
        std::size_t endFile = 0;
        std::size_t nextChild = 0;
    };

    void writeHeader();
    void openFolder(std::size_t record);
    void writeFile(std::size_t file);
    /// Writes on until the piece is full or the file ends.
    void fill();
    const ListingOutcome* outcomeOf(std::size_t record) const;
    std::string_view folderName(std::size_t record) const;
    /// The space folder `record` takes itself on the disk, which its total counts with sizes on
    /// disk: what its total has beyond its files' and its subfolders'.
    std::uint64_t ownBlocks(std::size_t record) const;
    /// The file of several names that file record `file` names; none for a file of one name.
    const LinkedName* linkedFile(std::size_t file) const;

    const ScanResult& result_;
    const SavedScanFacts facts_;
    const ZoneRules& zone_;
    const std::string rootLocation_;         // the root's name in the file
    std::vector<std::uint32_t> firstChild_;  // each folder's first subfolder record
    std::vector<std::uint32_t> childCount_;
    // The folder records, each group of subfolders in the order their listing returned them.
    std::vector<std::uint32_t> children_;
    std::vector<Frame> stack_;
    std::string piece_;
    bool started_ = false;
    bool ended_ = false;
};

}  // namespace qelm
