#pragma once

// Two small scans made from drives in memory and compared, as the window "スキャンの比較" gets
// them.

#include <memory>
#include <string>

#include "ScanFixture.h"
#include "engine/ScanComparison.h"
#include "engine/TotalsRollup.h"
#include "testsupport/MemoryFileSystem.h"
#include "viewlogic/ChangeLists.h"

namespace qelm::testing {

inline std::unique_ptr<ScanState> ScanOf(MemoryFileSystem& drive) {
    auto state = std::make_unique<ScanState>();
    RecordingTree tree;
    LevelHook hook;
    ScanDrive(*state, drive, "/", tree, hook, 1);
    RollUpScan(*state);
    return state;
}

/// Then: a.txt 100 (2001), b.dat 50, c.txt 10, d/e.txt 1000, d/k.log 7, g/h.dat 5, n 3, x.bin
/// 40. Now: a.txt 400 (2026), b.dat 50, d/e.txt 700, d/k.log 7, f.log 300, g unreadable (its
/// h.dat 9), n 3, x.bin a folder with y.bin 60.
struct ComparedScans {
    ComparedScans() {
        MemoryFileSystem then;
        then.addFile("/", "a.txt", 100, Attribute::Archive, {2001, 2, 3, 4, 5, 6});
        then.addFile("/", "b.dat", 50);
        then.addFile("/", "c.txt", 10);
        const std::string dThen = then.addFolder("/", "d");
        then.addFile(dThen, "e.txt", 1000);
        then.addFile(dThen, "k.log", 7);
        then.addFile(then.addFolder("/", "g"), "h.dat", 5);
        then.addFile("/", "n", 3);
        then.addFile("/", "x.bin", 40);
        MemoryFileSystem now;
        now.addFile("/", "a.txt", 400, Attribute::Archive, {2026, 7, 8, 9, 10, 12});
        now.addFile("/", "b.dat", 50);
        const std::string dNow = now.addFolder("/", "d");
        now.addFile(dNow, "e.txt", 700);
        now.addFile(dNow, "k.log", 7);
        now.addFile("/", "f.log", 300);
        const std::string g = now.addFolder("/", "g");
        now.addFile(g, "h.dat", 9);
        now.setFault(g, {ListingFault::CannotOpen, 13});
        now.addFile("/", "n", 3);
        now.addFile(now.addFolder("/", "x.bin"), "y.bin", 60);
        scanThen = ScanOf(then);
        scanNow = ScanOf(now);
        comparison = std::make_unique<ScanComparison>(scanThen->Result, scanNow->Result);
    }

    /// The entry of the root's child `name`.
    std::size_t entryNamed(std::string_view name) const {
        const auto [first, end] = comparison->children(ScanComparison::Root);
        for (std::size_t entry = first; entry < end; ++entry) {
            if (comparison->name(entry) == name) {
                return entry;
            }
        }
        ADD_FAILURE() << "no entry " << name;
        return 0;
    }

    std::unique_ptr<ScanState> scanThen;
    std::unique_ptr<ScanState> scanNow;
    std::unique_ptr<ScanComparison> comparison;
};

}  // namespace qelm::testing
