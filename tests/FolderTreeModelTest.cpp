/*
 * Runs the folder scan over in-memory drives and checks the Qt item model that receives its tree.
 * A model is built on the scan state's result while that is still empty, then handed to the scan
 * as its sink, so the rows appear as the scan goes. The tests then walk down from the root index
 * and compare names, record numbers, tooltips and icons. State and model outlive a single scan in
 * several tests, which is how leftovers of an earlier scan would show.
 */
#include "views/models/FolderTreeModel.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QTreeView>
#include <cerrno>

#include "engine/TreeScan.h"
#include "platform/SystemError.h"
#include "testsupport/MemoryFileSystem.h"

namespace qelm {
namespace {

// Puts back the run fields that an earlier scan on the same state may have changed, then scans
// from "/" under the label "c: [/]". The choices, such as exclusion patterns, are left alone, so a
// test sets them before the call and they last until it resets them.
void Scan(ScanState& state, FileSystem& fileSystem, FolderTreeSink& tree) {
    state.Run.CurrentDrive = "c:";
    state.Run.ContinueFlag = 1;
    state.Run.ChildCountList.clear();
    NoLevelPause pause;
    TreeMake(state, fileSystem, ScanRoot{"c: [/]", "/"}, tree, pause);
}

QString Text(const QModelIndex& index) {
    return index.data().toString();
}

TEST(FolderTreeModel, HoldsTheTreeTheScanBuilds) {
    MemoryFileSystem drive;
    const std::string windows = drive.addFolder("/", "windows");
    drive.addFolder("/", "dos");
    drive.addFolder(windows, "system");
    ScanState state;
    FolderTreeModel model(state.Result);
    // Checks the model's signals and structure at each change while the scan inserts rows; in
    // Fatal mode the first inconsistency ends the test program. It has to be attached before the
    // scan to see the insertions.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    Scan(state, drive, model);

    ASSERT_EQ(model.rowCount(), 1);
    const QModelIndex root = model.index(0, 0);
    EXPECT_EQ(Text(root), QStringLiteral("c: [/]"));
    EXPECT_EQ(model.recordOf(root), 0);
    ASSERT_EQ(model.rowCount(root), 2);
    // DOS takes row 0 although "windows" was added first: siblings come in name order, and the
    // names show in capitals.
    const QModelIndex dos = model.index(0, 0, root);
    const QModelIndex windowsNode = model.index(1, 0, root);
    EXPECT_EQ(Text(dos), QStringLiteral("DOS"));
    EXPECT_EQ(Text(windowsNode), QStringLiteral("WINDOWS"));
    EXPECT_EQ(model.recordOf(dos), 1);
    EXPECT_EQ(model.recordOf(windowsNode), 2);
    // A node leads to its folder record in two ways: recordOf gives the number directly, while
    // storeEntryOf gives a position in NodeIndexStore, where the same number is held.
    EXPECT_EQ(state.Result.NodeIndexStore[model.storeEntryOf(windowsNode)], 2);
    ASSERT_EQ(model.rowCount(windowsNode), 1);
    const QModelIndex system = model.index(0, 0, windowsNode);
    EXPECT_EQ(Text(system), QStringLiteral("SYSTEM"));
    EXPECT_EQ(model.parent(system), windowsNode);
    EXPECT_EQ(model.parent(root), QModelIndex());
}

// Two causes are covered: a listing that fails with EACCES, whose tooltip must carry the system's
// error text, and a folder replaced by another, whose tooltip has its own wording. The readable
// sibling and the root stay without a mark.
TEST(FolderTreeModel, MarksTheFoldersThatCouldNotBeReadWithTheirReason) {
    MemoryFileSystem drive;
    const std::string closed = drive.addFolder("/", "closed");
    drive.addFolder("/", "open");
    const std::string replaced = drive.addFolder("/", "replaced");
    drive.setFault(closed, {ListingFault::CannotOpen, EACCES});
    drive.replaceFolder(replaced);
    ScanState state;
    FolderTreeModel model(state.Result);
    Scan(state, drive, model);

    const QModelIndex root = model.index(0, 0);
    ASSERT_EQ(model.rowCount(root), 3);
    const QModelIndex closedNode = model.index(0, 0, root);
    const QModelIndex openNode = model.index(1, 0, root);
    const QModelIndex replacedNode = model.index(2, 0, root);
    EXPECT_TRUE(closedNode.data(Qt::ToolTipRole)
                    .toString()
                    .contains(QString::fromStdString(SystemErrorText(EACCES))));
    EXPECT_TRUE(replacedNode.data(Qt::ToolTipRole).toString().contains(QStringLiteral("替わり")));
    EXPECT_FALSE(closedNode.data(Qt::DecorationRole).isNull());
    EXPECT_TRUE(openNode.data(Qt::ToolTipRole).isNull());
    EXPECT_TRUE(openNode.data(Qt::DecorationRole).isNull());
    EXPECT_TRUE(root.data(Qt::DecorationRole).isNull());
}

TEST(FolderTreeModel, MarksTheFoldersThePatternsLeftOutApartFromTheUnreadable) {
    MemoryFileSystem drive;
    // The inner call returns the new folder's location, which becomes the parent of "tmp", giving
    // /build/tmp.
    drive.addFolder(drive.addFolder("/", "build"), "tmp");
    drive.setFault(drive.addFolder("/", "closed"), {ListingFault::CannotOpen, EACCES});
    drive.addFolder("/", "node_modules");
    ScanState state;
    // One pattern is a bare name and the other a path from the root. The second must hit tmp and
    // leave its parent build unmarked, as checked further down.
    state.Run.Choices.exclusions = ExclusionPatterns({"node_modules", "/build/tmp"});
    FolderTreeModel model(state.Result);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    Scan(state, drive, model);

    const QModelIndex root = model.index(0, 0);
    ASSERT_EQ(model.rowCount(root), 3);
    const QModelIndex build = model.index(0, 0, root);
    const QModelIndex closed = model.index(1, 0, root);
    const QModelIndex modules = model.index(2, 0, root);
    const QModelIndex tmp = model.index(0, 0, build);
    const QString tip =
        QStringLiteral("このフォルダーは除外するパターンに合うため、中身を調べていません");
    for (const QModelIndex& excluded : {modules, tmp}) {
        EXPECT_EQ(excluded.data(Qt::ToolTipRole).toString(), tip) << Text(excluded).toStdString();
        EXPECT_FALSE(excluded.data(Qt::DecorationRole).isNull());
    }
    // A sign of its own, not the warning of a folder that could not be read.
    const auto icon = [](const QModelIndex& index) {
        // QIcon has no equality comparison, so both icons are drawn at 16 pixels and their images
        // compared.
        return index.data(Qt::DecorationRole).value<QIcon>().pixmap(16).toImage();
    };
    EXPECT_NE(icon(modules), icon(closed));
    EXPECT_NE(closed.data(Qt::ToolTipRole).toString(), tip);
    EXPECT_TRUE(build.data(Qt::ToolTipRole).isNull());
    EXPECT_TRUE(build.data(Qt::DecorationRole).isNull());

    // The next scan, without patterns, keeps no mark.
    state.Run.Choices.exclusions = {};
    Scan(state, drive, model);
    // Row 2 is node_modules again. The index is fetched anew because the indexes taken before
    // belong to the rows of the earlier scan.
    EXPECT_TRUE(model.index(2, 0, model.index(0, 0)).data(Qt::ToolTipRole).isNull());
}

// Both folders sit in row 0 below the root, so a mark kept by position would pass from "closed" to
// "open". The assertion between the scans proves that there was a mark to lose.
TEST(FolderTreeModel, KeepsNoMarkOfTheScanBefore) {
    MemoryFileSystem first;
    first.setFault(first.addFolder("/", "closed"), {ListingFault::CannotOpen, EACCES});
    MemoryFileSystem second;
    second.addFolder("/", "open");
    ScanState state;
    FolderTreeModel model(state.Result);
    Scan(state, first, model);
    ASSERT_FALSE(model.index(0, 0, model.index(0, 0)).data(Qt::ToolTipRole).isNull());
    Scan(state, second, model);

    const QModelIndex openNode = model.index(0, 0, model.index(0, 0));
    ASSERT_EQ(Text(openNode), QStringLiteral("OPEN"));
    EXPECT_TRUE(openNode.data(Qt::ToolTipRole).isNull());
    EXPECT_TRUE(openNode.data(Qt::DecorationRole).isNull());
}

// The first scan leaves two folders and the second finds one, so rows that were appended instead
// of replaced would show up as a second root or as extra children.
TEST(FolderTreeModel, StartsAfreshWithEveryScan) {
    MemoryFileSystem first;
    first.addFolder("/", "a");
    first.addFolder("/", "b");
    MemoryFileSystem second;
    second.addFolder("/", "c");
    ScanState state;
    FolderTreeModel model(state.Result);
    Scan(state, first, model);
    Scan(state, second, model);
    ASSERT_EQ(model.rowCount(), 1);
    const QModelIndex root = model.index(0, 0);
    ASSERT_EQ(model.rowCount(root), 1);
    EXPECT_EQ(Text(model.index(0, 0, root)), QStringLiteral("C"));
}

TEST(FolderTreeModel, CannotBeEdited) {
    MemoryFileSystem drive;
    ScanState state;
    FolderTreeModel model(state.Result);
    // Even an empty drive yields the root row, which is enough to read the flags from.
    Scan(state, drive, model);
    const Qt::ItemFlags flags = model.flags(model.index(0, 0));
    EXPECT_FALSE(flags.testFlag(Qt::ItemIsEditable));
    EXPECT_TRUE(flags.testFlag(Qt::ItemIsSelectable));
}

// The view is attached and shown before the scan, so it has to follow the insertions as they
// happen instead of loading a finished tree.
TEST(FolderTreeModel, Builds16000FoldersUnderAView) {
    MemoryFileSystem drive;
    for (int top = 0; top < 160; ++top) {
        const std::string folder = drive.addFolder("/", "top" + std::to_string(top));
        for (int sub = 0; sub < 100; ++sub) {
            drive.addFolder(folder, "sub" + std::to_string(sub));
        }
    }
    ScanState state;
    FolderTreeModel model(state.Result);
    QTreeView view;
    view.setModel(&model);
    // Lets the view take one row's height for all rows instead of measuring thousands of them.
    view.setUniformRowHeights(true);
    view.show();
    Scan(state, drive, model);
    view.expandAll();
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 160);
    // One root, 160 top folders and 160 * 100 subfolders make 16,161 records.
    EXPECT_EQ(state.Result.FolderTable.recordCount(), 16161u);
}

}  // namespace
}  // namespace qelm
