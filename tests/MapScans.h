#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "ComparedScans.h"

namespace qelm::testing {

/// Two small scans of drive c: and their comparison, for the map of the change. Then: a 100, b 50,
/// c 10, d/e 1000, g/h 5. Now: a 400, b 50, d/e 700, f 300, and g, which now cannot be read (so h
/// is not known).
struct MapScans {
    MapScans() {
        MemoryFileSystem before;
        before.addFile("/", "a", 100);
        before.addFile("/", "b", 50);
        before.addFile("/", "c", 10);
        before.addFile(before.addFolder("/", "d"), "e", 1000);
        before.addFile(before.addFolder("/", "g"), "h", 5);
        MemoryFileSystem after;
        after.addFile("/", "a", 400);
        after.addFile("/", "b", 50);
        after.addFile(after.addFolder("/", "d"), "e", 700);
        after.addFile("/", "f", 300);
        const std::string g = after.addFolder("/", "g");
        after.addFile(g, "h", 9);
        after.setFault(g, {ListingFault::CannotOpen, 13});
        then = ScanOf(before);
        now = ScanOf(after);
        comparison = std::make_unique<ScanComparison>(then->Result, now->Result);
    }

    /// The entry of `path` below the root, its names joined by "/" ("d/e").
    std::size_t entry(std::string_view path) const {
        std::size_t at = ScanComparison::Root;
        while (!path.empty()) {
            const std::size_t slash = path.find('/');
            const std::string_view name = path.substr(0, slash);
            const auto [first, end] = comparison->children(at);
            std::size_t found = end;
            for (std::size_t child = first; child < end; ++child) {
                if (comparison->name(child) == name) {
                    found = child;
                }
            }
            if (found == end) {
                ADD_FAILURE() << "no entry " << path;
                return ScanComparison::Root;
            }
            at = found;
            path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        }
        return at;
    }

    std::unique_ptr<ScanState> then;
    std::unique_ptr<ScanState> now;
    std::unique_ptr<ScanComparison> comparison;
};

}  // namespace qelm::testing
