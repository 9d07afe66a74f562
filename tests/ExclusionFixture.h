#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/ExclusionPatterns.h"
#include "engine/ScanOptions.h"
#include "testsupport/MemoryFileSystem.h"

// A drive with folders and files that patterns of every kind leave out, and what a scan with
// those patterns counts of it, found by a walk of the drive's own description.

namespace qelm::testing {

/// The patterns the drive is made for: names, a set of digits, an anchored path, `**`, and a
/// name that is not UTF-8.
inline ExclusionPatterns DrivePatterns() {
    return ExclusionPatterns({"node_modules", "*.iso", "/var/cache", "**/build/tmp", "[0-9]*.log",
                              "\xff"
                              "d*"});
}

struct ExclusionEntry {
    std::string parent;  // the location of its folder
    std::string name;
    bool folder = false;
    std::int64_t size = 0;
    bool excluded = false;    // what the patterns match itself
    std::uint64_t file = 0;   // the inode of a file of three names; 0 for a file of one
    bool mountPoint = false;  // a folder another file system is mounted on
};

/// The drive, parents before their entries.
inline std::vector<ExclusionEntry> ExclusionDriveEntries() {
    return {
        {"/", "debian.iso", false, 100000, true},
        {"/", "DEBIAN.ISO", false, 17, false},  // case as written
        {"/", "keep.txt", false, 10, false},
        {"/", "node_modules", true, 0, true},
        {"/node_modules", "index.js", false, 300, false},
        {"/node_modules", "link3", false, 5000, false, 77},
        {"/", "Node_Modules", true, 0, false},
        {"/Node_Modules", "a.js", false, 15, false},
        {"/", "src", true, 0, false},
        {"/src", "a.c", false, 5, false},
        {"/src", "2027.log", false, 21, true},
        {"/src", "x2027.log", false, 22, false},
        {"/src", "link1", false, 5000, false, 77},
        {"/src", "node_modules", true, 0, true},
        {"/src/node_modules", "b.js", false, 400, false},
        {"/src/node_modules", "deep", true, 0, false},
        {"/src/node_modules/deep", "c.js", false, 50, false},
        {"/src", "build", true, 0, false},
        {"/src/build", "tmp", true, 0, true},
        {"/src/build/tmp", "t.o", false, 500, false},
        {"/src/build", "out", true, 0, false},
        {"/src/build/out", "out.bin", false, 70, false},
        {"/", "var", true, 0, false},
        {"/var", "cache", true, 0, true},
        {"/var/cache", "apt.bin", false, 600, false},
        {"/var", "lib", true, 0, false},
        {"/var/lib", "cache", true, 0, false},  // not the anchored /var/cache
        {"/var/lib/cache", "x.bin", false, 31, false},
        {"/", "srv", true, 0, false},
        {"/srv", "link2", false, 5000, false, 77},
        // A mount point stays one, whatever its name.
        {"/srv", "node_modules", true, 0, false, 0, true},
        {"/", ".cache", true, 0, false},
        {"/.cache", "dot.bin", false, 90, false},
        {"/.cache", "node_modules", true, 0, true},
        {"/.cache/node_modules", "d.js", false, 11, false},
        {"/", "\xff\xfe", true, 0, false},
        {"/\xff\xfe",
         "\xff"
         "data",
         false, 13, true},
        {"/\xff\xfe", "ok", false, 14, false},
    };
}

inline MemoryFileSystem ExclusionDrive() {
    MemoryFileSystem fs;
    for (const ExclusionEntry& e : ExclusionDriveEntries()) {
        if (e.mountPoint) {
            fs.addEntry(e.parent, {e.name, Attribute::Directory, 0, {}, {}});
        } else if (e.folder) {
            fs.addFolder(e.parent, e.name);
        } else if (e.file != 0) {
            MemoryFileSystem::Entry entry{e.name, Attribute::Archive, e.size, {}, {}};
            entry.links = 3;
            entry.fileId = {9, e.file};
            fs.addEntry(e.parent, entry);
        } else {
            fs.addFile(e.parent, e.name, e.size);
        }
    }
    return fs;
}

/// What a scan of the drive with its patterns and `choices` finds, by a walk of the entries.
struct ExclusionWalk {
    std::int64_t files = 0;    // as the totals count them
    std::int64_t folders = 0;  // below the root
    long double bytes = 0;
    std::int64_t mountPoints = 0;
    std::set<std::string> excludedFolders;  // their locations
    std::set<std::string> filesSeen;        // their locations and names
};

inline ExclusionWalk WalkExclusionDrive(const ScanChoices& choices) {
    ExclusionWalk walk;
    std::set<std::string> unseen;  // folders whose entries the scan never sees
    std::set<std::uint64_t> counted;
    for (const ExclusionEntry& e : ExclusionDriveEntries()) {
        const std::string location = (e.parent == "/" ? "/" : e.parent + "/") + e.name;
        if (unseen.contains(e.parent)) {
            unseen.insert(location);
            continue;
        }
        if (e.folder) {
            if (e.name.starts_with('.') && !choices.dotFolders) {
                unseen.insert(location);
                continue;
            }
            ++walk.folders;
            walk.mountPoints += e.mountPoint ? 1 : 0;
            if (e.excluded) {
                walk.excludedFolders.insert(location);
                unseen.insert(location);
            }
            continue;
        }
        if (e.excluded) {
            continue;
        }
        walk.filesSeen.insert(location);
        // Each name is listed; with links once, only the first counts.
        if (e.file != 0 && choices.linksOnce && !counted.insert(e.file).second) {
            continue;
        }
        ++walk.files;
        const std::int64_t block = 4096;
        walk.bytes += static_cast<long double>(
            choices.diskUsage ? (e.size + block - 1) / block * block : e.size);
    }
    return walk;
}

/// Every combination of the four choices of the options menu, with the drive's patterns.
inline std::vector<ScanChoices> EveryChoiceExcluding() {
    std::vector<ScanChoices> every;
    for (int bits = 0; bits < 16; ++bits) {
        every.push_back(
            {(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0, DrivePatterns()});
    }
    return every;
}

}  // namespace qelm::testing
