#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileSystem.h"

namespace qelm {

/// A file system held in memory, which returns every folder's entries in the order they were
/// added. Locations are texts such as "/", "/WINDOWS" or "/WINDOWS/SYSTEM".
class MemoryFileSystem : public FileSystem {
  public:
    struct Entry {
        std::string name;
        std::uint32_t attributes = Attribute::Archive;
        std::int64_t size = 0;
        LocalTime lastWrite;
        std::string location;  // folders only
    };

    /// Adds a subfolder to `parent` and returns its location.
    std::string addFolder(std::string_view parent, std::string_view name,
                          std::uint32_t attributes = Attribute::Directory,
                          LocalTime lastWrite = {});

    /// Adds a file to `parent`.
    void addFile(std::string_view parent, std::string_view name, std::int64_t size,
                 std::uint32_t attributes = Attribute::Archive, LocalTime lastWrite = {});

    /// Adds any entry as it stands (a volume label, a folder with a chosen location).
    void addEntry(std::string_view parent, Entry entry);

    void listFolder(std::string_view location, const Visitor& visit) override;

    /// How many times each location was listed.
    int timesListed(std::string_view location) const;

  private:
    std::map<std::string, std::vector<Entry>, std::less<>> folders_;
    std::map<std::string, int, std::less<>> listed_;
};

}  // namespace qelm
