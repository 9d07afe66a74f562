#pragma once

#include <QWidget>

#include "engine/ScanState.h"
#include "views/WindowLayout.h"

class QTableView;

namespace qelm {

class StringGridModel;

/// The file list window "ファイル": the files of the folder selected in the tree.
class TForm3 : public QWidget {
    Q_OBJECT

  public:
    /// The grid's size: 4 columns and 10000 rows, row 0 the header row.
    static constexpr int GridColumns = 4;
    static constexpr int GridRows = 10000;

    /// The hidden file list window of `owner`, placed by `layout`; sets `state`'s `GridRow`
    /// to the first row below the header.
    TForm3(ScanState& state, const WindowLayout& layout, QWidget* owner);

    /// The grid view that fills the window.
    QTableView* StringGrid1() const { return stringGrid1_; }

    /// The grid's cells; row 0 holds the header texts.
    StringGridModel* GridCells() const { return gridCells_; }

  private:
    StringGridModel* gridCells_;
    QTableView* stringGrid1_;
};

}  // namespace qelm
