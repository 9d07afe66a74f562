#pragma once

#include <QObject>
#include <cstddef>

#include "views/desktop/ScanActions.h"

namespace qelm {

class RealPlaceMenu;
class TForm1;

/// What changes the scan shown from its windows: the keys and menu entries of ScanActions on
/// the tree, the file list and the tools' file lists, offered only while the tables hold a
/// completed scan of a drive and no command runs, and the commands they start: a folder read
/// again (F5), the whole drive read again (Ctrl+F5), each shown with the user's place kept.
class ScanChanges : public QObject {
    Q_OBJECT

  public:
    /// The changes of `form`'s scan, on its windows; `treeMenu` and `fileMenu` are the context
    /// menus of the tree and the file list.
    ScanChanges(TForm1& form, RealPlaceMenu& treeMenu, RealPlaceMenu& fileMenu);

    /// Whether the scan shown may be changed now: a completed scan of a drive, not one opened
    /// from a file or stopped, and no command running.
    bool Offered() const;

  private:
    void Refresh(std::size_t folderRecord);

    TForm1& form_;
    ScanActions actions_;
};

}  // namespace qelm
