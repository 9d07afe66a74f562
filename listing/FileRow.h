#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/FileTable.h"

namespace qelm {

/// The display row of one file.
struct RecFileInfo {
    std::string InfoName;  // FileName
    std::string InfoDate;  // FileDate, "yy-mm-dd hh:nn"
    std::string InfoSize;  // the size's digits right-aligned to 12 characters with the fill
    std::string InfoAttr;  // "S" or space, "H" or space, "R" or space
};

/// The fill in front of the size digits in the file list view's grid (46 hyphens).
inline constexpr std::string_view GridFill = "----------------------------------------------";

/// The fill in front of the size digits in the listing export (46 spaces).
inline constexpr std::string_view ExportFill = "                                              ";

/// Fills `info` from the file record whose first field is entry `index` of `files` (6 × its
/// record number) and adds the file's size to `byteTotal` when the record counts (a further
/// name of a file counted at its first adds nothing). The first (12 − digit count)
/// characters of `fill` go in front of the size digits; a digit text of 12 characters or more
/// stands alone.
void DirFileDisp(const FileTable& files, std::size_t index, std::string_view fill,
                 RecFileInfo& info, long double& byteTotal);

}  // namespace qelm
