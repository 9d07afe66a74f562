/*
 * Checks by counting the process's open descriptors that a bounded cache closes the ones it drops.
 * Each test takes a count first and compares later ones with it, so descriptors open for other
 * reasons cancel out while their number stays the same.
 */
#include "platform/FolderDescriptorCache.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <vector>

namespace qelm {
namespace {

// The descriptors this process has open now.
std::size_t OpenDescriptors() {
    std::size_t count = 0;
    // The iterator has a descriptor of its own open on this directory, which is counted too. It
    // adds the same one to every count, so the differences stay right.
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

Descriptor OpenRoot() {
    return Descriptor(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

FolderIdentity Folder(std::uint64_t inode) {
    return {7, inode};
}

TEST(FolderDescriptorCache, KeepsTheLastFoldersAndClosesEachOneItLetsGo) {
    const std::size_t before = OpenDescriptors();
    {
        FolderDescriptorCache cache(4);
        for (std::uint64_t i = 1; i <= 10; ++i) {
            cache.keep(Folder(i), OpenRoot());
            EXPECT_LE(cache.size(), 4U);
        }
        EXPECT_EQ(cache.size(), 4U);
        EXPECT_EQ(OpenDescriptors(), before + 4);
        for (std::uint64_t i = 1; i <= 10; ++i) {
            // Ten folders went into room for four, so 7 to 10 are left and 1 to 6 give null.
            EXPECT_EQ(cache.find(Folder(i)) != nullptr, i > 6) << i;
        }
        // A folder kept already keeps its descriptor; the new one is closed.
        const int kept = cache.find(Folder(9))->get();
        cache.keep(Folder(9), OpenRoot());
        EXPECT_EQ(cache.find(Folder(9))->get(), kept);
        EXPECT_EQ(OpenDescriptors(), before + 4);
    }
    EXPECT_EQ(OpenDescriptors(), before);
}

TEST(FolderDescriptorCache, ADescriptorInUseStaysOpenUntilItsUserLetsGoOfIt) {
    const std::size_t before = OpenDescriptors();
    FolderDescriptorCache cache(1);
    cache.keep(Folder(1), OpenRoot());
    std::shared_ptr<const Descriptor> inUse = cache.find(Folder(1));
    cache.keep(Folder(2), OpenRoot());
    EXPECT_EQ(cache.find(Folder(1)), nullptr);
    ASSERT_NE(inUse, nullptr);
    EXPECT_GE(::fcntl(inUse->get(), F_GETFD), 0);
    // Two are open: folder 2's in the cache, and folder 1's, which inUse alone keeps.
    EXPECT_EQ(OpenDescriptors(), before + 2);
    inUse.reset();
    EXPECT_EQ(OpenDescriptors(), before + 1);
}

}  // namespace
}  // namespace qelm
