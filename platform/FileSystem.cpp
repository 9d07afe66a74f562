#include "platform/FileSystem.h"

namespace qelm {

ListingOutcome FileSystem::listFolder(const FolderPlace& place, const Visitor& visit) {
    const std::unique_ptr<OpenFolder> folder = openFolder(place);
    std::string location;
    for (std::size_t i = 0; i < folder->entryCount(); ++i) {
        if (const std::optional<FolderEntry> entry = folder->entry(i, location)) {
            visit(*entry);
        }
    }
    return folder->outcome();
}

}  // namespace qelm
