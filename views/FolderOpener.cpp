/*
 * Works out which folder to show for a place on disk on a thread of its own, then has the desktop
 * open it from the window thread.
 */
#include "views/FolderOpener.h"

#include <QDesktopServices>
#include <QWidget>
#include <exception>
#include <string>

#include "views/FolderToOpen.h"
#include "views/GuardedHandler.h"
#include "views/RealPlaceMenu.h"

namespace qelm {

FolderOpener::FolderOpener(QWidget& owner, FileSystem& fileSystem)
    : QObject(&owner), owner_(owner), fileSystem_(fileSystem), queries_(this) {}

void FolderOpener::Open(const PlaceOnDisk& place) {
    FileSystem& fileSystem = fileSystem_;
    queries_.ask<std::string>(
        {"folder to open", place.folder.root},
        [&fileSystem, place] { return FolderToOpen(fileSystem, place); },
        [this](const std::string& address, std::exception_ptr failure) {
            // A failure of the query is raised again inside the guard, so it is handled like one
            // raised while opening.
            RunGuarded(&owner_, [&] {
                if (failure) {
                    std::rethrow_exception(failure);
                }
                QDesktopServices::openUrl(LocalFileUrl(address));
            });
        });
}

}  // namespace qelm
