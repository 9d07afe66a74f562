#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/FileTable.h"
#include "engine/FolderTable.h"

// The listing export writes names so that each of its lines stays one record that a CSV
// reader splits into the right fields, while the tables keep the real names: inside a name
// every control character (below 0x20, and 0x7F), every backslash and every "¥" (which code
// page 932 writes as a backslash) becomes "?", and every double quote becomes two; a name that
// code page 932 would write as nothing (one made only of tag characters) is written as "?".
// The backslashes between the names of a path stay as they are. Names without such characters
// are written as the tables hold them.

namespace qelm {

/// Appends `name`, one folder or file name, to `out` as the export writes it (see above).
void AppendExportName(std::string& out, std::string_view name);

/// The paths the export writes for the folders and for the files' folders. A Linux name may
/// hold a backslash, so a `Path` alone cannot tell its separators from the backslashes inside
/// its names; the folder records can: each `Path` is its parent's, a backslash and its own
/// `FolderName`, and the files of a folder are the records its `FirstFile` and `EndFile`
/// enclose. The tables must stay unchanged while this is in use.
class ExportPaths {
  public:
    ExportPaths(const FolderTable& folders, const FileTable& files);

    /// The path of folder record `record` (not the root) as the export writes it.
    std::string_view folderPath(std::size_t record) const { return folderPaths_[record]; }

    /// The `Path` of folder record `record` (not the root) as the table makes it: the one text
    /// with the path the export writes where the two are the same.
    std::string_view tablePath(std::size_t record) const { return tablePaths_[record]; }

    /// The `FileFolder` of file record `record` as the export writes it. A file that no folder
    /// record encloses, like a file of the root, has its `FileFolder` as it stands (the drive
    /// text holds no name).
    std::string_view fileFolder(std::size_t record) const;

  private:
    std::string_view pathOf(std::size_t record);
    void known(std::size_t record, std::string_view written);
    /// The record of the folder's parent by its ParentId; none (the largest 32-bit number)
    /// for a folder of the root and where the table has no such parent.
    std::uint32_t parentById(std::size_t record);

    const FolderTable& folders_;
    const FileTable& files_;
    std::vector<std::string_view> folderPaths_;
    std::vector<std::string_view> tablePaths_;
    std::vector<bool> known_;
    std::vector<std::uint32_t> folderOfFile_;  // 0 where the FileFolder is written as it stands
    std::vector<std::uint32_t> recordOfId_;    // by FolderId, where a path needs it
    std::deque<std::string> written_;          // the paths as written
    // The `FileFolder` texts of the files no folder record encloses, by their folder text.
    std::unordered_map<std::size_t, std::string_view> looseFolders_;
};

}  // namespace qelm
