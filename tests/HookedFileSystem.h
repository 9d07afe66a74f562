#pragma once

// The real folder listing with a hook just before each folder is opened: the moment between
// the parent's listing and the child's opening, where tests swap, replace or hold a folder (or
// hold a look at its names).

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/FileSystem.h"
#include "platform/LinuxFileSystem.h"

namespace qelm::testing {

/// Counts one in `count` for as long as it lives.
class Counted {
  public:
    explicit Counted(std::atomic<int>& count) : count_(count) { ++count_; }
    ~Counted() { --count_; }
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;

  private:
    std::atomic<int>& count_;
};

class HookedFileSystem : public FileSystem {
  public:
    /// Lists folders as the real listing does with `method`.
    explicit HookedFileSystem(
        LinuxFileSystem::OpenMethod method = LinuxFileSystem::OpenMethod::Resolve)
        : real_(method) {}

    /// Calls `beforeOpen` with the folder's location, then opens it as the real listing does,
    /// then calls `afterOpen`.
    std::unique_ptr<OpenFolder> openFolder(const FolderPlace& place) override {
        const Counted opened(opening);
        if (beforeOpen) {
            beforeOpen(place.location);
        }
        std::unique_ptr<OpenFolder> folder = real_.openFolder(place);
        if (afterOpen) {
            afterOpen(place.location);
        }
        return folder;
    }

    /// Calls `beforeOpenDrive` with the drive's root, then opens the drive as the base does:
    /// each folder through openFolder; or, with `realDrive`, as the real listing does, each
    /// folder with the hooks around it.
    std::unique_ptr<DriveReader> openDrive(std::string_view root) override {
        ++drivesOpened;
        if (beforeOpenDrive) {
            beforeOpenDrive(root);
        }
        if (realDrive) {
            return std::make_unique<HookedDrive>(*this, real_.openDrive(root));
        }
        return FileSystem::openDrive(root);
    }

    /// Calls `beforeOpen` with the folder's location, then reads its names as the real
    /// listing does.
    ListingOutcome listNames(const FolderPlace& place, const NameVisitor& visit) override {
        if (beforeOpen) {
            beforeOpen(place.location);
        }
        return real_.listNames(place, visit);
    }

    /// Calls `beforeOpen` with the chosen folder's path, then lists its kinds as the real
    /// listing does; counted among the folders being opened.
    ListingOutcome listKinds(const ChosenFolder& chosen, const KindVisitor& visit) override {
        const Counted opened(opening);
        if (beforeOpen) {
            std::string path(chosen.folder);
            if (!chosen.entry.empty()) {
                path.append(path.ends_with('/') ? "" : "/").append(chosen.entry);
            }
            beforeOpen(path);
        }
        return real_.listKinds(chosen, visit);
    }

    // Whether a drive opened is the real listing's drive reader, which holds folders open.
    bool realDrive = false;

    // Set while no scan runs; it is called on the listing threads.
    std::function<void(std::string_view location)> beforeOpen;
    // As beforeOpen, once the folder is open and its names are read, before any of its entries
    // is looked at: where a test mounts something on an entry while the scan runs.
    std::function<void(std::string_view location)> afterOpen;
    // Called with the root of each drive opened, on the thread that opens it.
    std::function<void(std::string_view root)> beforeOpenDrive;

    /// The drives opened (or being opened) so far.
    std::atomic<int> drivesOpened = 0;

    /// The folders being opened now: a test whose scan was given up with a listing held waits
    /// for none before the file system goes.
    std::atomic<int> opening = 0;

  private:
    /// The real listing's drive reader with the hooks around each folder it opens.
    class HookedDrive : public DriveReader {
      public:
        HookedDrive(HookedFileSystem& hooks, std::unique_ptr<DriveReader> real)
            : hooks_(hooks), real_(std::move(real)) {}

        std::unique_ptr<OpenFolder> openFolder(const FolderPlace& place) override {
            const Counted opened(hooks_.opening);
            if (hooks_.beforeOpen) {
                hooks_.beforeOpen(place.location);
            }
            std::unique_ptr<OpenFolder> folder = real_->openFolder(place);
            if (hooks_.afterOpen) {
                hooks_.afterOpen(place.location);
            }
            return folder;
        }

      private:
        HookedFileSystem& hooks_;
        std::unique_ptr<DriveReader> real_;
    };

    LinuxFileSystem real_;
};

}  // namespace qelm::testing
