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
        state.CurrentDrive = "c:";
        state.FolderTable.appendRecord(
            {"A", "A", "0", "c: [/]", "0", "0", "0", "0", "0", "0", "c: [/]"}, "/");
    }

    /// Appends the record of folder `name` (as the tables hold it) below folder record
    /// `parent` (0 for the root) and returns its record number.
    std::size_t folder(std::size_t parent, const std::string& name) {
        const FolderTable& folders = state.FolderTable;
        const bool inRoot = parent == 0;
        const std::string level =
            inRoot ? "0" : IntToStr(StrToInt(folders.field(parent, FolderField::Level)) + 1);
        const std::string parentId =
            inRoot ? "0" : std::string(folders.field(parent, FolderField::FolderId));
        const std::string path =
            (inRoot ? state.CurrentDrive : std::string(folders.field(parent, FolderField::Path))) +
            "\\" + name;
        state.FolderTable.appendRecord(
            {level, parentId, IntToStr(nextId_++), path, "0", "0", "0", "0", "0", "0", name}, "",
            {}, parent);
        return folders.recordCount() - 1;
    }

    /// Appends the records of files `names` of folder record `folder`, in this order, each of
    /// `size` bytes, and encloses them in the folder's FirstFile and EndFile.
    void files(std::size_t folder, const std::vector<std::string>& names, std::int64_t size = 1) {
        FileTable& table = state.FileTable;
        const std::string folderPath =
            folder == 0 ? state.CurrentDrive
                        : std::string(state.FolderTable.field(folder, FolderField::Path));
        state.FolderTable.setField(folder, FolderField::FirstFile, IntToStr(table.entryCount()));
        const std::string sizeKey = SizeKeyOf(size);
        for (const std::string& name : names) {
            table.appendRecord(
                {name, "80-01-01 00:00", sizeKey, "32", folderPath, FileExtension(name)});
        }
        state.FolderTable.setField(folder, FolderField::EndFile, IntToStr(table.entryCount()));
    }

    ScanState state;

  private:
    std::int32_t nextId_ = 0;
};

}  // namespace qelm::testing
