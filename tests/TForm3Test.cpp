/*
 * Checks the file list window built from a shared view state and a layout computed for a given
 * screen size. The first tests construct the window without showing it and read back its
 * placement, the grid's header texts, column widths and font, and the view state that construction
 * changes. The last one shows the window, because it measures the viewport after real resizes, and
 * follows how the name column takes up the changing width.
 */
#include "views/windows/TForm3.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFontInfo>
#include <QHeaderView>
#include <QTableView>

#include "views/models/FileListModel.h"

namespace qelm {
namespace {

TEST(TForm3, IsAHiddenFileListWindowPlacedByTheLayout) {
    QWidget owner;
    ScanState state;
    // Starts away from 1 so that the check at the end proves the constructor itself writes the row
    // back into the caller's state.
    state.View.GridRow = 7;
    TForm3 form3(state.View, ComputeWindowLayout({1024, 768}), &owner);
    EXPECT_EQ(form3.windowTitle(), QStringLiteral("ファイル"));
    EXPECT_FALSE(form3.isVisible());
    EXPECT_TRUE(form3.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(form3.frameGeometry(), QRect(340, 0, 440, 644));
    EXPECT_EQ(state.View.GridRow, 1);
}

TEST(TForm3, HasAGridWithItsHeaderRowAndColumns) {
    QWidget owner;
    ScanState state;
    TForm3 form3(state.View, ComputeWindowLayout({1024, 768}), &owner);
    QTableView* grid = form3.StringGrid1();
    FileListModel* cells = form3.GridCells();
    EXPECT_EQ(grid->objectName(), QStringLiteral("StringGrid1"));
    EXPECT_EQ(cells->columnCount(), 4);
    // The count includes the header in row 0, so the first file row is row 1, which is still blank
    // here.
    EXPECT_EQ(cells->gridRowCount(), 10000);
    const QStringList headers = {QStringLiteral("ファイル名"), QStringLiteral("日付け"),
                                 QStringLiteral("ｻｲｽﾞ(Byte)"), QStringLiteral("属性")};
    const int widths[] = {180, 100, 90, 40};
    for (int column = 0; column < 4; ++column) {
        EXPECT_EQ(cells->cell(column, 0), headers[column]);
        EXPECT_EQ(grid->model()->headerData(column, Qt::Horizontal).toString(), headers[column]);
        EXPECT_EQ(grid->columnWidth(column), widths[column]);
        EXPECT_EQ(cells->cell(column, 1), QString());
    }
    EXPECT_EQ(grid->rowHeight(0), 14);
    EXPECT_FALSE(grid->showGrid());
    EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(grid->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(grid->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_FALSE(grid->focusPolicy() & Qt::TabFocus);
    EXPECT_FALSE(grid->verticalHeader()->isVisible());
}

TEST(TForm3, AsksForAFixedPitchFontSmallerOnLargerScreens) {
    QWidget owner;
    ScanState state;
    TForm3 design(state.View, ComputeWindowLayout({640, 480}), &owner);
    TForm3 larger(state.View, ComputeWindowLayout({800, 600}), &owner);
    EXPECT_EQ(design.StringGrid1()->font().pointSize(), 9);
    EXPECT_EQ(larger.StringGrid1()->font().pointSize(), 8);
    EXPECT_TRUE(larger.StringGrid1()->font().fixedPitch());
    EXPECT_EQ(larger.StringGrid1()->font().family(), QStringLiteral("ＭＳ Ｐゴシック"));
    // QFontInfo reports the font actually matched, not the one requested, so this passes only
    // where the requested family resolves to IPAPGothic.
    EXPECT_EQ(QFontInfo(larger.StringGrid1()->font()).family(), QStringLiteral("IPAPGothic"));
}

// What is left of the grid's width beside its four columns.
int SpareWidth(const QTableView& grid) {
    int columns = 0;
    for (int column = 0; column < 4; ++column) {
        columns += grid.columnWidth(column);
    }
    // Goes negative once the columns no longer fit the viewport.
    return grid.viewport()->width() - columns;
}

TEST(TForm3, FillsAResizedOrMaximisedWindowWithItsGrid) {
    QWidget owner;
    ScanState state;
    TForm3 form3(state.View, ComputeWindowLayout({1024, 768}), &owner);
    form3.show();
    QTableView* grid = form3.StringGrid1();
    ASSERT_EQ(grid->columnWidth(0), 180);
    // Taken after show() as the baseline that every later size must reproduce.
    const int spare = SpareWidth(*grid);
    const auto showsWholeGrid = [&](const char* how) {
        // Lets pending resize and layout events arrive before the widths are read.
        QCoreApplication::processEvents();
        EXPECT_EQ(grid->geometry(), form3.rect()) << how;
        EXPECT_EQ(SpareWidth(*grid), spare) << how;  // the name column took the rest
        EXPECT_EQ(grid->columnWidth(1), 100) << how;
    };
    form3.resize(700, 500);
    showsWholeGrid("resized");
    form3.showMaximized();
    showsWholeGrid("maximised");
    // At 700 wide the name column has about 180 + (700 - 440) = 440, so maximising must exceed
    // that, which needs a screen wider than 700.
    EXPECT_GT(grid->columnWidth(0), 700 - 440 + 180);
    form3.showNormal();
    // The four columns need 180 + 100 + 90 + 40 = 410, more than 300, so the spare width cannot
    // hold here and only the minimum is checked.
    form3.resize(300, 200);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid->columnWidth(0), 180);  // never narrower than its design
}

}  // namespace
}  // namespace qelm
