#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/ScanState.h"
#include "platform/FileSystem.h"

namespace qelm {

/// The name as the tables hold it: ASCII a to z upper-cased, every other byte as it is, so
/// that names stay valid UTF-8 and valid path components.
std::string UpperCased(std::string_view name);

/// From the last "." to the end, the dot included; empty when there is no ".".
std::string_view FileExtension(std::string_view name);

/// The size's decimal text after its two-digit character count: 010, 03512, 101234567890.
std::string SizeKeyOf(std::int64_t size);

/// Lists one folder: appends a folder record for each subfolder (skipping those whose name
/// begins with ".") and a file record for each file, counts them in `ListingCounters`, then
/// orders the new folder records by `Level` and `Path` and the new file records by
/// `FileName`, both stable in byte order. `folderPath` is the listing path of the folder
/// (`CurrentDrive` for the root), `location` where the file system finds it. Returns the
/// number of folder records appended.
std::int32_t SubDirFind(ScanState& state, FileSystem& fileSystem, std::int32_t level,
                        std::int32_t firstId, std::string_view parentId,
                        std::string_view folderPath, std::string_view location);

}  // namespace qelm
