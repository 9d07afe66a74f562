/*
 * Frames a single RankedFilesTable, which fills the window to its edges through a layout without
 * margins; the window puts no rows in it, and Table() gives access to it.
 */
#include "views/tools/LargestFilesWindow.h"

#include <QVBoxLayout>

#include "views/tools/RankedFilesTable.h"
#include "views/desktop/WindowPlacement.h"

namespace qelm {

LargestFilesWindow::LargestFilesWindow(const QRect& place, QWidget* owner)
    : QWidget(owner, ResultWindowFlags()), table_(new RankedFilesTable(this)) {
    setObjectName(QStringLiteral("LargestFilesWindow"));
    setWindowTitle(QStringLiteral("最大ファイル"));
    PlaceWindow(*this, place);
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(table_);
}

}  // namespace qelm
