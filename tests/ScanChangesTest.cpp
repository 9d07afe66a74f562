// The changes of the scan shown from its windows: a folder read again (F5) and the whole drive
// read again (Ctrl+F5), each the scan a new display would make, with the user's place in the
// tree kept; and where they are not offered.

#include <gtest/gtest.h>

#include <QAction>
#include <QScrollBar>
#include <QTest>
#include <QTreeView>
#include <algorithm>
#include <filesystem>
#include <string>

#include "MainWindowFixture.h"
#include "SavedScanFixture.h"
#include "platform/LinuxFileSystem.h"
#include "views/desktop/ScanActions.h"
#include "views/models/FolderTreeModel.h"
#include "views/windows/TForm2.h"

namespace qelm {
namespace {

class ScanChanges : public testing::MainWindowFixture {
  protected:
    void SetUp() override {
        MixedDrive();
        for (int i = 0; i < 200; ++i) {
            Folder("MANY/F" + std::to_string(100 + i));
        }
        Start();
        Click("BtnStart");
    }

    QTreeView* tree() const { return form->form2()->TreeView1(); }

    /// Triggers the tree's action `text`, as its key does.
    void TreeAction(const QString& text) const {
        for (QAction* action : tree()->actions()) {
            if (action->text() == text) {
                action->trigger();
                WaitForTheCommand();
                return;
            }
        }
        ADD_FAILURE() << "no action " << text.toStdString();
    }

    /// Expects the tables, gaps and listings to be those of a new scan of the drive.
    void ExpectANewScansTables() const {
        LinuxFileSystem real;
        const ScanResult& shown = form->state().Result;
        std::unique_ptr<ScanState> fresh =
            testing::ScanAndRollUp(real, shown.Origin.driveText, drive.path(), shown.Choices, 3);
        testing::ExpectSameTexts(testing::TextsOf(form->state()), testing::TextsOf(*fresh),
                                 "after the change");
    }

    std::string SelectedPath() const {
        const int record = SelectedRecord();
        return record < 0 ? "" : std::string(form->state().Result.FolderTable.path(record));
    }
};

TEST_F(ScanChanges, AFolderReadAgainIsWhatANewScanGivesAndOnlyItIsRead) {
    Select("c:\\WINDOWS\\SYSTEM");
    tree()->expand(tree()->currentIndex().parent());
    File("WINDOWS/SYSTEM/new.txt", 4096);
    Folder("WINDOWS/SYSTEM/NEWER");
    files.listed = 0;

    TreeAction(ScanActions::RefreshText);
    // SYSTEM and its new folder, and WINDOWS for SYSTEM's own entry.
    EXPECT_EQ(files.listed, 3);
    ExpectANewScansTables();
    EXPECT_EQ(SelectedPath(), "c:\\WINDOWS\\SYSTEM");
    EXPECT_TRUE(tree()->isExpanded(tree()->currentIndex().parent()));
    const std::vector<std::string> rows = GridRows();
    EXPECT_TRUE(std::ranges::any_of(
        rows, [](const std::string& row) { return row.starts_with("NEW.TXT|"); }));
}

TEST_F(ScanChanges, TheDriveReadAgainSeesEveryChangeAndKeepsThePlace) {
    Select("c:\\MANY\\F120");
    const QModelIndex many = tree()->currentIndex().parent();
    tree()->expand(many);
    tree()->scrollTo(tree()->currentIndex(), QAbstractItemView::PositionAtTop);
    ASSERT_TRUE(QTest::qWaitFor([this] { return tree()->verticalScrollBar()->value() > 0; }));
    const int scroll = tree()->verticalScrollBar()->value();
    std::filesystem::remove(drive / "AUTOEXEC.BAT");
    File("DOS/more.dat", 300000);
    std::filesystem::remove(drive / "MANY/F120");

    TreeAction(ScanActions::RefreshDriveText);
    ExpectANewScansTables();
    // The folder selected is gone: the one after it takes its place, the scroll stays.
    EXPECT_EQ(SelectedPath(), "c:\\MANY\\F121");
    EXPECT_TRUE(tree()->isExpanded(tree()->currentIndex().parent()));
    EXPECT_EQ(tree()->verticalScrollBar()->value(), scroll);
}

TEST_F(ScanChanges, NothingIsReadAgainOfAScanStoppedOrWhileACommandRuns) {
    form->state().Result.StoppedScanRolledUp = true;
    files.listed = 0;
    TreeAction(ScanActions::RefreshDriveText);
    EXPECT_EQ(files.listed, 0);
    form->state().Result.StoppedScanRolledUp = false;

    // Another drive's scan in the tables: the drive scanned last is not the one they hold.
    form->state().Run.LastScannedDrive = "777";
    TreeAction(ScanActions::RefreshDriveText);
    EXPECT_EQ(files.listed, 0);
}

}  // namespace
}  // namespace qelm
