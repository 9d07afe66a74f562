// The changes of the scan shown from its windows: files and folders moved to the trash or
// deleted, a folder read again (F5), the whole drive read again (Ctrl+F5), the drive's trash
// emptied, each followed by the scan a new display would make, with the user's place in the
// tree kept; and where they are not offered.

#include <gtest/gtest.h>

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTreeView>
#include <algorithm>
#include <filesystem>
#include <string>

#include "HostileNames.h"
#include "MainWindowFixture.h"
#include "ModalBoxCatcher.h"
#include "SavedScanFixture.h"
#include "TempFolder.h"
#include "app/CoverageReport.h"
#include "app/ScanChanges.h"
#include "platform/LinuxFileSystem.h"
#include "views/desktop/ConfirmBox.h"
#include "views/desktop/ScanActions.h"
#include "views/models/FolderTreeModel.h"
#include "views/tools/LargestFilesWindow.h"
#include "views/tools/RankedFilesTable.h"
#include "views/tools/SpaceTools.h"
#include "views/windows/TForm2.h"
#include "views/windows/TForm3.h"
#include "views/windows/TForm4.h"

namespace qelm {
namespace {

class ChangesOfTheScan : public testing::MainWindowFixture {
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

    /// Triggers the action `text` of `widget`, as its key does, and waits for what it started.
    void Act(QWidget* widget, const QString& text) const {
        for (QAction* action : widget->actions()) {
            if (action->text() == text) {
                action->trigger();
                // A change of the drive ends by showing the drive anew: a second command.
                WaitForTheCommand();
                QApplication::processEvents();
                WaitForTheCommand();
                return;
            }
        }
        ADD_FAILURE() << "no action " << text.toStdString();
    }
    void TreeAction(const QString& text) const { Act(tree(), text); }

    /// Shows the drive again with the home trash in its folder KEPT, which the scan lists, and
    /// moves DOS there.
    void DosInATrashOnTheDrive() {
        trash = std::make_shared<LinuxTrash>(testing::TrashIn(drive / "KEPT/Trash"));
        Folder("KEPT");
        form.reset();
        Start();
        Click("BtnStart");
        Select("c:\\DOS");
        testing::ModalBoxCatcher boxes;
        boxes.presses = {QStringLiteral("ゴミ箱へ移動")};
        TreeAction(ScanActions::TrashText);
    }

    /// Selects the file row of `name` in the file list.
    void SelectFile(const std::string& name) const {
        const FileListModel* grid = form->form3()->GridCells();
        for (int row = 1; row < grid->gridRowCount(); ++row) {
            if (grid->cell(0, row).toStdString() == name) {
                // As a click on its name selects it. Model row r is grid row r + 1.
                QTableView* view = form->form3()->StringGrid1();
                view->selectionModel()->setCurrentIndex(view->model()->index(row - 1, 0),
                                                        QItemSelectionModel::ClearAndSelect);
                return;
            }
        }
        ADD_FAILURE() << "no file row " << name;
    }

    /// The names in the home trash's files/.
    std::vector<std::string> Trashed() const {
        std::vector<std::string> names;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(home / "Trash/files", error)) {
            names.push_back(entry.path().filename().string());
        }
        std::ranges::sort(names);
        return names;
    }

    /// Expects the tables, gaps and listings to be those of a new scan of the drive.
    void ExpectANewScansTables() const {
        LinuxFileSystem real;
        const ScanResult& shown = form->state().Result;
        std::unique_ptr<ScanState> fresh =
            testing::ScanAndRollUp(real, shown.Origin.driveText, drive.path(), shown.Choices, 3);
        // Asked of the running processes after the scan, not by it.
        ScanGaps& gaps = fresh->Result.Gaps;
        gaps.deletedOpenKnown = shown.Gaps.deletedOpenKnown;
        gaps.deletedOpenFiles = shown.Gaps.deletedOpenFiles;
        gaps.deletedOpenBytes = shown.Gaps.deletedOpenBytes;
        testing::ExpectSameTexts(testing::TextsOf(form->state()), testing::TextsOf(*fresh),
                                 "after the change");
    }

    std::string SelectedPath() const {
        const int record = SelectedRecord();
        return record < 0 ? "" : std::string(form->state().Result.FolderTable.path(record));
    }
};

TEST_F(ChangesOfTheScan, AFolderReadAgainIsWhatANewScanGivesAndOnlyItIsRead) {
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

TEST_F(ChangesOfTheScan, TheDriveReadAgainSeesEveryChangeAndKeepsThePlace) {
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

// An order chosen by a click on a header comes back once the new scan's sizes have come.
TEST_F(ChangesOfTheScan, TheTreeKeepsTheOrderChosen) {
    FolderTreeModel& model = *form->form2()->TreeModel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.HasTotals(); }));
    emit tree()->header()->sectionClicked(FolderTreeModel::SizeColumn);
    ASSERT_EQ(model.SortColumn(), FolderTreeModel::SizeColumn);
    const std::string order = TreeText();

    TreeAction(ScanActions::RefreshDriveText);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.HasTotals(); }));
    EXPECT_EQ(model.SortColumn(), FolderTreeModel::SizeColumn);
    EXPECT_EQ(tree()->header()->sortIndicatorSection(), FolderTreeModel::SizeColumn);
    EXPECT_EQ(TreeText(), order);
}

TEST_F(ChangesOfTheScan, NothingIsReadAgainOfAScanStopped) {
    form->state().Result.StoppedScanRolledUp = true;
    files.listed = 0;
    TreeAction(ScanActions::RefreshDriveText);
    EXPECT_EQ(files.listed, 0);
}

// A saved scan opened is not acted on: its folders need not be on this machine as they were.
TEST_F(ChangesOfTheScan, NothingOfASavedScanOpenedIsActedOn) {
    testing::TempFolder out;
    saveAs = out / "scan.json";
    Find<QAction>("MenuFS")->trigger();
    WaitForTheCommand();
    Find<QAction>("MenuFO")->trigger();
    WaitForTheCommand();
    Select("c:\\WINDOWS");
    testing::ModalBoxCatcher boxes;
    files.listed = 0;
    TreeAction(ScanActions::TrashText);
    TreeAction(ScanActions::RefreshText);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(files.listed, 0);
    EXPECT_TRUE(std::filesystem::exists(drive / "WINDOWS"));

    // A display of the drive makes it a scan to act on again.
    Click("BtnOption");
    Click("BtnStart");
    files.listed = 0;
    TreeAction(ScanActions::RefreshDriveText);
    EXPECT_GT(files.listed, 0);
}

TEST_F(ChangesOfTheScan, AFolderMovedToTheTrashLeavesTheScanAsANewScanWouldSeeTheDrive) {
    Select("c:\\WINDOWS");
    testing::ModalBoxCatcher boxes;
    boxes.presses = {QStringLiteral("ゴミ箱へ移動")};
    TreeAction(ScanActions::TrashText);

    ASSERT_EQ(boxes.boxes.size(), 1u);
    const testing::CaughtBox& asked = boxes.boxes[0];
    EXPECT_TRUE(asked.plainText);
    EXPECT_EQ(asked.defaultButton, QStringLiteral("ゴミ箱へ移動"));
    EXPECT_TRUE(asked.text.contains(QString::fromStdString(drive / "WINDOWS")))
        << asked.text.toStdString();
    EXPECT_TRUE(asked.text.contains(QStringLiteral("ファイル 2 個、フォルダ 2 個、70,886 バイト")))
        << asked.text.toStdString();
    EXPECT_EQ(Trashed(), std::vector<std::string>{"WINDOWS"});
    EXPECT_TRUE(std::filesystem::exists(home / "Trash/info/WINDOWS.trashinfo"));
    EXPECT_FALSE(std::filesystem::exists(drive / "WINDOWS"));
    ExpectANewScansTables();
    // The folder selected went, the last of its folders: the one before it is selected.
    EXPECT_EQ(SelectedPath(), "c:\\MANY");
}

TEST_F(ChangesOfTheScan, ATrashTheScanListsShowsWhatWentIntoIt) {
    DosInATrashOnTheDrive();
    EXPECT_TRUE(std::filesystem::exists(drive / "KEPT/Trash/files/DOS/EDIT.COM"));
    ExpectANewScansTables();
    EXPECT_NE(testing::FolderRecordOf(form->state(), "c:\\KEPT\\TRASH\\FILES\\DOS"), 0u);
}

TEST_F(ChangesOfTheScan, AFileDeletedFromTheFileListIsAskedForWithCancelFirst) {
    File("DOS/ZZZ.COM", 10);
    TreeAction(ScanActions::RefreshDriveText);
    Select("c:\\DOS");
    SelectFile("EDIT.COM");
    testing::ModalBoxCatcher boxes;
    boxes.presses = {CancelText};
    Act(form->form3()->StringGrid1(), ScanActions::DeleteText);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].defaultButton, CancelText);
    EXPECT_TRUE(std::filesystem::exists(drive / "DOS/EDIT.COM"));

    boxes.presses = {QStringLiteral("完全に削除")};
    SelectFile("EDIT.COM");
    Act(form->form3()->StringGrid1(), ScanActions::DeleteText);
    EXPECT_FALSE(std::filesystem::exists(drive / "DOS/EDIT.COM"));
    EXPECT_TRUE(Trashed().empty());
    ExpectANewScansTables();
    EXPECT_EQ(SelectedPath(), "c:\\DOS");
    // The file after it takes its row, selected.
    const std::vector<std::size_t> chosen = form->form3()->ChosenFiles();
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(form->state().Result.FileTable.rawName(chosen[0]), "ZZZ.COM");
}

// The confirmation names what it moves as text that cannot deceive, each name on its line.
TEST_F(ChangesOfTheScan, TheConfirmationShowsEachNameAsText) {
    for (const testing::HostileName& name : testing::HostileNames) {
        Folder("HOSTILE/" + name.onDisk);
    }
    TreeAction(ScanActions::RefreshDriveText);
    testing::ModalBoxCatcher boxes;
    for (const testing::HostileName& name : testing::HostileNames) {
        SCOPED_TRACE(name.inPath);
        Select("c:\\HOSTILE\\" + UpperCased(name.onDisk));
        boxes.presses = {CancelText};
        const std::size_t before = boxes.boxes.size();
        TreeAction(ScanActions::TrashText);
        ASSERT_EQ(boxes.boxes.size(), before + 1);
        const testing::CaughtBox& box = boxes.boxes.back();
        const QStringList lines = box.text.split(QLatin1Char('\n'));
        ASSERT_GE(lines.size(), 3);
        EXPECT_EQ(lines[2].toStdString(), drive.path() + "/HOSTILE/" + name.inPath);
        EXPECT_TRUE(box.plainText);
        EXPECT_FALSE(box.opensLinks);
        EXPECT_TRUE(std::filesystem::exists(drive / ("HOSTILE/" + name.onDisk)));
    }
}

// A trash that cannot take what is chosen: a delete is offered instead, Cancel by default.
TEST_F(ChangesOfTheScan, WhatNoTrashTakesIsOfferedForADelete) {
    struct NoTrash : Trash {
        TrashResult moveToTrash(int, std::string_view, std::string_view) const override {
            TrashResult result;
            result.error = EROFS;
            result.reason = "読み取り専用";
            result.noTrash = true;
            return result;
        }
        std::vector<TrashPlace> trashesOn(std::string_view) const override { return {}; }
        TrashSize sizeOf(const TrashPlace&) const override { return {}; }
        std::vector<TrashFailure> empty(const TrashPlace&) const override { return {}; }
    };
    trash = std::make_shared<NoTrash>();
    form.reset();
    Start();
    Click("BtnStart");
    Select("c:\\WINDOWS\\SYSTEM");
    testing::ModalBoxCatcher boxes;
    boxes.presses = {QStringLiteral("ゴミ箱へ移動"), QStringLiteral("完全に削除")};
    TreeAction(ScanActions::TrashText);
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.boxes.size() == 2; }));
    EXPECT_TRUE(boxes.boxes[1].text.startsWith(QStringLiteral("ゴミ箱を使えないドライブです。")))
        << boxes.boxes[1].text.toStdString();
    EXPECT_EQ(boxes.boxes[1].defaultButton, CancelText);
    // The delete pressed in the second box.
    WaitForTheCommand();
    QApplication::processEvents();
    WaitForTheCommand();
    EXPECT_FALSE(std::filesystem::exists(drive / "WINDOWS/SYSTEM"));
    ExpectANewScansTables();
}

TEST_F(ChangesOfTheScan, TheDrivesTrashIsNamedInTheTipAndEmptiedFromTheCapacityWindow) {
    DosInATrashOnTheDrive();
    // The tip of the drive root's line names what the trash holds.
    ASSERT_TRUE(QTest::qWaitFor([this] { return form->Coverage().TrashBytes().value_or(0) > 0; }));
    Select(form->state().Result.Origin.driveText);
    const auto labels = form->form4()->findChildren<QLabel*>();
    EXPECT_TRUE(std::ranges::any_of(labels, [](const QLabel* label) {
        return label->toolTip().contains(QStringLiteral("。空にするまで空き領域は増えません"));
    }));
    testing::ModalBoxCatcher boxes;
    boxes.presses = {QStringLiteral("空にする")};
    Act(form->form4(), ScanChanges::EmptyTrashText);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].defaultButton, CancelText);
    EXPECT_FALSE(std::filesystem::exists(drive / "KEPT/Trash/files/DOS"));
    ExpectANewScansTables();
}

TEST_F(ChangesOfTheScan, TheDriveRootAndWhatIsNotAScanOfTheDriveOfferNothing) {
    Select(form->state().Result.Origin.driveText);
    testing::ModalBoxCatcher boxes;
    TreeAction(ScanActions::TrashText);
    TreeAction(ScanActions::DeleteText);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_TRUE(std::filesystem::exists(drive / "AUTOEXEC.BAT"));
}

}  // namespace
}  // namespace qelm
