#pragma once

#include <QObject>

#include "platform/FileSystem.h"
#include "views/desktop/DetachedQueries.h"
#include "viewlogic/RealPlace.h"

class QWidget;

namespace qelm {

/// Opens the folder of a place in the desktop's file manager once FolderToOpen has found it
/// still the folder the scan listed, which it asks on a thread of its own, so that a drive
/// that does not answer never holds the windows. Where it is not, or where the desktop has no
/// program to open it with, the reason is shown in the program's error box over the owner. An
/// answer that comes after the owner is gone is dropped.
class FolderOpener : public QObject {
    Q_OBJECT

  public:
    /// Opens folders of `fileSystem` (which outlives every query) for the widget `owner`, whose
    /// child it becomes.
    FolderOpener(QWidget& owner, FileSystem& fileSystem);

    /// Checks the folder of `place` and opens it, or tells why not, once the drive has answered.
    void Open(const PlaceOnDisk& place);

  private:
    QWidget& owner_;
    FileSystem& fileSystem_;
    DetachedQueries queries_;
};

}  // namespace qelm
