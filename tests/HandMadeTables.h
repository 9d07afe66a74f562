#pragma once

// Folder and file tables of drive c: made record by record as the scan makes them, for tests
// that need an order or names the scan of a test drive would not give.

#include <cstddef>
#include <string>
#include <vector>

#include "engine/FolderListing.h"
#include "engine/ScanState.h"
#include "engine/TextFormat.h"

namespace qelm::testing {

class HandMadeTables {
  public:
    HandMadeTables() {
        state.Run.CurrentDrive = "c:";
        state.Result.FolderTable.appendRecord(
            {FolderTable::RootMark, FolderTable::RootMark, 0, "c: [/]", 0, "c: [/]"}, "/");
    }

    /// Appends the record of folder `name` (as the tables hold it) below folder record
    /// `parent` (0 for the root) and returns its record number.
    std::size_t folder(std::size_t parent, const std::string& name) {
        const FolderTable& folders = state.Result.FolderTable;
        const bool inRoot = parent == 0;
        const std::string path =
            (inRoot ? state.Run.CurrentDrive : std::string(folders.path(parent))) + "\\" + name;
        state.Result.FolderTable.appendRecord(
            {inRoot ? 0 : folders.level(parent) + 1, inRoot ? 0 : folders.folderId(parent),
             nextId_++, path, 0, name},
            "", {}, parent);
        return folders.recordCount() - 1;
    }

    /// Appends the records of files `names` of folder record `folder`, in this order, each of
    /// `size` bytes, and encloses them in the folder's FirstFile and EndFile.
    void files(std::size_t folder, const std::vector<std::string>& names, std::int64_t size = 1) {
        FileTable& table = state.Result.FileTable;
        const std::string folderPath = folder == 0
                                           ? state.Run.CurrentDrive
                                           : std::string(state.Result.FolderTable.path(folder));
        state.Result.FolderTable.setFirstFile(folder, table.recordCount());
        const std::int32_t time = PackDosDateTime({1980, 1, 1, 0, 0, 0});
        for (const std::string& name : names) {
            table.appendRecord({name, time, size, 32, folderPath});
        }
        state.Result.FolderTable.setEndFile(folder, table.recordCount());
    }

    ScanState state;

  private:
    std::int64_t nextId_ = 0;
};

}  // namespace qelm::testing
