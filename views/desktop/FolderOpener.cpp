#include "views/desktop/FolderOpener.h"

#include <QDesktopServices>
#include <QWidget>
#include <exception>
#include <string>
#include <string_view>

#include "platform/Failure.h"
#include "viewlogic/FolderToOpen.h"
#include "views/desktop/GuardedHandler.h"
#include "views/desktop/RealPlaceMenu.h"
#include "viewlogic/VisiblePath.h"

namespace qelm {

namespace {

// What the error box says when the desktop opened nothing at `address`, a folder's path with
// a trailing "/".
std::string NoProgramToOpen(std::string_view address) {
    const std::string_view folder = address.size() > 1 && address.back() == '/'
                                        ? address.substr(0, address.size() - 1)
                                        : address;
    return "フォルダー " + VisiblePath(folder) +
           " を開けません: フォルダーを開くプログラムが見つかりません";
}

}  // namespace

FolderOpener::FolderOpener(QWidget& owner, FileSystem& fileSystem)
    : QObject(&owner), owner_(owner), fileSystem_(fileSystem), queries_(this) {}

void FolderOpener::Open(const PlaceOnDisk& place) {
    FileSystem& fileSystem = fileSystem_;
    queries_.ask<std::string>(
        {"folder to open", place.folder.root},
        [&fileSystem, place] { return FolderToOpen(fileSystem, place); },
        [this](const std::string& address, std::exception_ptr failure) {
            RunGuarded(&owner_, [&] {
                if (failure) {
                    std::rethrow_exception(failure);
                }
                // Where no program is set to open folders, the desktop only says so on
                // standard error.
                if (!QDesktopServices::openUrl(LocalFileUrl(address))) {
                    throw Failure(NoProgramToOpen(address));
                }
            });
        });
}

}  // namespace qelm
