#include "views/desktop/FileNameIconProvider.h"

#include <QApplication>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStyle>

namespace qelm {

namespace {

// The toolkit's own text, in the user's language where its translation is loaded.
QString ToolkitText(const char* text, const char* disambiguation = nullptr) {
    return QCoreApplication::translate("QAbstractFileIconProvider", text, disambiguation);
}

}  // namespace

FileNameIconProvider::FileNameIconProvider() {
    const QStyle* style = QApplication::style();
    const QStyle::StandardPixmap pixmaps[] = {QStyle::SP_ComputerIcon, QStyle::SP_DesktopIcon,
                                              QStyle::SP_TrashIcon,    QStyle::SP_DriveNetIcon,
                                              QStyle::SP_DriveHDIcon,  QStyle::SP_DirIcon,
                                              QStyle::SP_FileIcon,     QStyle::SP_FileLinkIcon};
    for (std::size_t i = 0; i < icons_.size(); ++i) {
        icons_[i] = style->standardIcon(pixmaps[i]);
    }
}

QIcon FileNameIconProvider::icon(IconType type) const {
    return icons_[static_cast<std::size_t>(type)];
}

QIcon FileNameIconProvider::icon(const QFileInfo& info) const {
    if (info.isRoot()) {
        return icon(Drive);
    }
    if (info.isDir()) {
        return icon(Folder);
    }
    return info.isSymLink() ? linkIcon() : icon(File);
}

QString FileNameIconProvider::type(const QFileInfo& info) const {
    if (info.isRoot()) {
        return ToolkitText("Drive");
    }
    if (info.isFile()) {
        const QMimeType mimeType =
            QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
        return mimeType.comment().isEmpty() ? mimeType.name() : mimeType.comment();
    }
    if (info.isDir()) {
        return ToolkitText("Folder", "All other platforms");
    }
    return info.isSymLink() ? ToolkitText("Shortcut", "All other platforms")
                            : ToolkitText("Unknown");
}

}  // namespace qelm
