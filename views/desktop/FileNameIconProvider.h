#pragma once

#include <QAbstractFileIconProvider>
#include <QIcon>
#include <array>

namespace qelm {

/// The file dialogs' icons, taken once from the application's style: the dialogs show each
/// entry by the kind its folder's listing gives, never by a look at the file.
class FileNameIconProvider {
  public:
    using IconType = QAbstractFileIconProvider::IconType;
    static constexpr IconType Folder = QAbstractFileIconProvider::Folder;
    static constexpr IconType File = QAbstractFileIconProvider::File;

    /// Takes the icons from the application's style, on the window thread.
    FileNameIconProvider();

    /// The style's icon of the kind `type`.
    QIcon icon(IconType type) const { return icons_[static_cast<std::size_t>(type)]; }

    /// The icon of a symbolic link.
    QIcon linkIcon() const { return icons_.back(); }

  private:
    std::array<QIcon, 8> icons_;  // by IconType, and a link's last
};

}  // namespace qelm
