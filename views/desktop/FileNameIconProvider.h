#pragma once

#include <QAbstractFileIconProvider>
#include <QIcon>
#include <array>

namespace qelm {

/// The file dialogs' icons and type texts, told from a file's name and kind alone. The
/// toolkit's own provider reads a file to guess its type, which holds the window thread as long
/// as the read: for ever on a FIFO without a writer or on a device such as /proc/kmsg, and
/// while a network drive does not answer. This one never opens a file.
class FileNameIconProvider : public QAbstractFileIconProvider {
  public:
    /// Takes the icons from the application's style; made on the window thread, it may be
    /// asked from the dialog's own thread that reads the folders.
    FileNameIconProvider();

    /// The style's icon of the kind `type`.
    QIcon icon(IconType type) const override;

    /// The icon of `info`'s kind: a drive, a folder, a link or a file.
    QIcon icon(const QFileInfo& info) const override;

    /// The icon of a symbolic link.
    QIcon linkIcon() const { return icons_.back(); }

    /// "Drive", "Folder", "Shortcut" or "Unknown" as the toolkit says them, and for a regular
    /// file the type its name's extension gives.
    QString type(const QFileInfo& info) const override;

  private:
    std::array<QIcon, 8> icons_;  // by IconType, and a link's last
};

}  // namespace qelm
