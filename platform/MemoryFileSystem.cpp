/*
 * Keeps folders as lists of entries keyed by the parent's location, and counts the listings of
 * each location. Both ways of adding a file or folder end in addEntry, which appends, so
 * listFolder visits entries in that order. Nothing checks for duplicates: adding a name twice
 * lists it twice.
 */
#include "platform/MemoryFileSystem.h"

namespace qelm {

std::string MemoryFileSystem::addFolder(std::string_view parent, std::string_view name,
                                        std::uint32_t attributes, LocalTime lastWrite) {
    // Adds a slash only where the parent lacks one: "/" and "WINDOWS" give "/WINDOWS", not
    // "//WINDOWS".
    std::string location(parent);
    if (location.empty() || location.back() != '/') {
        location += '/';
    }
    location += name;
    addEntry(parent,
             Entry{std::string(name), attributes | Attribute::Directory, 0, lastWrite, location});
    return location;
}

void MemoryFileSystem::addFile(std::string_view parent, std::string_view name, std::int64_t size,
                               std::uint32_t attributes, LocalTime lastWrite) {
    addEntry(parent, Entry{std::string(name), attributes, size, lastWrite, {}});
}

void MemoryFileSystem::addEntry(std::string_view parent, Entry entry) {
    auto it = folders_.find(parent);
    if (it == folders_.end()) {
        it = folders_.emplace(std::string(parent), std::vector<Entry>{}).first;
    }
    it->second.push_back(std::move(entry));
}

void MemoryFileSystem::listFolder(std::string_view location, const Visitor& visit) {
    auto counted = listed_.find(location);
    if (counted == listed_.end()) {
        counted = listed_.emplace(std::string(location), 0).first;
    }
    // Counted before the lookup, so listing an unknown location counts too.
    ++counted->second;

    const auto it = folders_.find(location);
    if (it == folders_.end()) {
        return;
    }
    // The visitor must not add entries to this same folder, since growing the vector would
    // invalidate the loop.
    for (const Entry& e : it->second) {
        visit(FolderEntry{e.name, e.attributes, e.size, e.lastWrite, e.location});
    }
}

int MemoryFileSystem::timesListed(std::string_view location) const {
    const auto it = listed_.find(location);
    return it == listed_.end() ? 0 : it->second;
}

}  // namespace qelm
