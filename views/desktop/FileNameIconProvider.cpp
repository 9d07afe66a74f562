/*
 * Fetches the icons from the application's style once, at construction, and keeps them in an array
 * for later use.
 */
#include "views/desktop/FileNameIconProvider.h"

#include <QApplication>
#include <QStyle>

namespace qelm {

FileNameIconProvider::FileNameIconProvider() {
    const QStyle* style = QApplication::style();
    // The order must match the positions by which icons_ is read: at i = 5, SP_DirIcon fills
    // icons_[5].
    const QStyle::StandardPixmap pixmaps[] = {QStyle::SP_ComputerIcon, QStyle::SP_DesktopIcon,
                                              QStyle::SP_TrashIcon,    QStyle::SP_DriveNetIcon,
                                              QStyle::SP_DriveHDIcon,  QStyle::SP_DirIcon,
                                              QStyle::SP_FileIcon,     QStyle::SP_FileLinkIcon};
    for (std::size_t i = 0; i < icons_.size(); ++i) {
        icons_[i] = style->standardIcon(pixmaps[i]);
    }
}

}  // namespace qelm
