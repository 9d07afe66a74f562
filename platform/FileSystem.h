#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/LocalTime.h"

namespace qelm {

/// Attribute bits of a folder entry.
namespace Attribute {
inline constexpr std::uint32_t ReadOnly = 1;
inline constexpr std::uint32_t Hidden = 2;
inline constexpr std::uint32_t System = 4;
inline constexpr std::uint32_t VolumeLabel = 8;
inline constexpr std::uint32_t Directory = 16;
inline constexpr std::uint32_t Archive = 32;
}  // namespace Attribute

/// One entry of a folder as the file system returns it. The views live only during the call
/// that hands the entry over.
struct FolderEntry {
    std::string_view name;  // the file system's own bytes
    std::uint32_t attributes = 0;
    std::int64_t size = 0;
    LocalTime lastWrite;
    /// For a folder: where its own entries are listed from; empty when it must not be listed
    /// (another file system is mounted on it).
    std::string_view location;
};

/// Read-only access to folder listings.
class FileSystem {
  public:
    using Visitor = std::function<void(const FolderEntry&)>;

    virtual ~FileSystem() = default;

    /// Calls `visit` for each entry of the folder at `location`, in the order the file system
    /// returns them, without "." and "..". A folder that cannot be opened or read has no
    /// entries; an entry that vanishes before its details are read is left out.
    virtual void listFolder(std::string_view location, const Visitor& visit) = 0;
};

}  // namespace qelm
