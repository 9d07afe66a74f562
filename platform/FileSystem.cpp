/*
 * Supplies the default behaviour a file system gets when it implements only openFolder. Every
 * listing here runs through listFolder, which opens the folder, visits its entries in order and
 * returns the outcome; names and kinds are filtered from those details.
 */
#include "platform/FileSystem.h"

#include <string>

namespace qelm {

namespace {

// Keeps only a reference, so the file system must outlive the reader.
class EachFolderOnItsOwn : public DriveReader {
  public:
    explicit EachFolderOnItsOwn(FileSystem& fileSystem) : fileSystem_(fileSystem) {}
    std::unique_ptr<OpenFolder> openFolder(const FolderPlace& place) override {
        return fileSystem_.openFolder(place);
    }

  private:
    FileSystem& fileSystem_;
};

}  // namespace

std::unique_ptr<ContentFolder> DriveReader::openContents(const FolderPlace&, ContentOpening& found,
                                                         int& error) {
    found = ContentOpening::Failed;
    error = ENOTSUP;
    return nullptr;
}

std::unique_ptr<DriveReader> FileSystem::openDrive(std::string_view) {
    return std::make_unique<EachFolderOnItsOwn>(*this);
}

ListingOutcome FileSystem::listFolder(const FolderPlace& place, const Visitor& visit) {
    const std::unique_ptr<OpenFolder> folder = openFolder(place);
    // Reused for each entry, so a visitor must copy any view it wants to keep.
    std::string location;
    for (std::size_t i = 0; i < folder->entryCount(); ++i) {
        if (const std::optional<FolderEntry> entry = folder->entry(i, location)) {
            visit(*entry);
        }
    }
    // Asked after the loop, because entry() may still meet unreadable details that the outcome has
    // to report.
    return folder->outcome();
}

ListingOutcome FileSystem::listNames(const FolderPlace& place, const NameVisitor& visit) {
    return listFolder(place, [&](const FolderEntry& entry) {
        if ((entry.attributes & Attribute::VolumeLabel) == 0) {
            visit(entry.name, (entry.attributes & Attribute::Directory) != 0);
        }
    });
}

ListingOutcome FileSystem::listKinds(const ChosenFolder& chosen, const KindVisitor& visit) {
    std::string location(chosen.folder);
    // Avoids a doubled slash: "/" with "home" gives "/home", and "/srv" with "a" gives "/srv/a".
    if (!chosen.entry.empty()) {
        if (!location.ends_with('/')) {
            location += '/';
        }
        location += chosen.entry;
    }
    return listFolder({location, location, {}}, [&](const FolderEntry& entry) {
        if ((entry.attributes & Attribute::VolumeLabel) != 0) {
            return;
        }
        // Directory is tested first, so an entry with both bits is a Folder; one with neither is
        // Other.
        visit(entry.name, (entry.attributes & Attribute::Directory) != 0 ? EntryKind::Folder
                          : (entry.attributes & Attribute::Archive) != 0 ? EntryKind::File
                                                                         : EntryKind::Other);
    });
}

}  // namespace qelm
