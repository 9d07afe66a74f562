// The command スキャンと比べる of the file menu: a saved scan compared with the scan shown, on the
// pool, the changes shown in the window "スキャンの比較"; the comparison let go of before the
// next scan changes the tables.

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>
#include <filesystem>
#include <string>
#include <vector>

#include "MainWindowFixture.h"
#include "ModalBoxCatcher.h"
#include "StalledMount.h"
#include "platform/LocalClock.h"
#include "scanfile/ScanFiles.h"
#include "scanfile/ScanHistory.h"
#include "views/models/FileListModel.h"
#include "views/models/LargestChangesModel.h"
#include "views/models/TypeChangesModel.h"
#include "views/tools/ChangeMapView.h"
#include "views/tools/ComparisonWindow.h"
#include "views/widgets/TreemapView.h"
#include "views/windows/TForm2.h"
#include "views/windows/TForm3.h"

namespace qelm {
namespace {

namespace fs = std::filesystem;

// A drive scanned and saved, then changed and scanned again.
class CompareScanCommand : public testing::MainWindowFixture {
  protected:
    // The first scan is saved to scanFile before the drive changes, so the file holds the drive
    // then and the window's tables hold the drive now. Each test starts with the second scan shown
    // and one file dialog, the save's, already counted in dialogsShown.
    void SetUp() override {
        Folder("DOS");
        Folder("OLD");
        File("README.TXT", 100);
        File("DOS/EDIT.COM", 4000);
        File("OLD/x.dat", 50);
        File("same.txt", 7);
        Start();
        // With no scan shown yet there is nothing to compare with, so the command starts disabled.
        EXPECT_FALSE(Find<QAction>("MenuFC")->isEnabled());
        Click("BtnStart");
        scanFile = out / "then.json";
        // The path answers the next file dialog, whether it saves or opens; CompareWith sets the
        // same field for the dialog that opens.
        saveAs = scanFile;
        Find<QAction>("MenuFS")->trigger();
        // The save must have ended before the files change below, so that the saved scan and the
        // changed drive stay two distinct states.
        WaitForTheCommand();
        File("README.TXT", 300);
        fs::remove_all(drive / "OLD");
        File("NEW.TXT", 20);
        ScanAgain();
    }

    /// Scans the drive again: the display command shows the drive it holds without a scan, so
    /// the other drive is shown first.
    void ScanAgain() {
        // Index 0 comes last, so the drive of this fixture is the one shown at the end. Both
        // rounds press the start button, which makes two scans for each call.
        for (const int index : {1, 0}) {
            auto* selector = Find<QComboBox>("DriveComboBox1");
            selector->setCurrentIndex(index);
            // Qt sends activated for a user's choice and not for setCurrentIndex, so the test
            // sends it itself.
            emit selector->activated(index);
            AwaitDrive();
            Click("BtnStart");
        }
    }

    // The window exists before the first comparison, so tests may ask whether it is visible, or
    // add a page to it, without having compared anything.
    ComparisonWindow& window() const { return *form->comparisonWindow(); }

    /// The rows below `parent` of the window's tree, each as its cells joined by "|".
    std::vector<std::string> Rows(const QModelIndex& parent) const {
        // Cells are read through the model's display text, so the strings include the grouping,
        // signs and units a user sees. An empty cell leaves two bars side by side, as in
        // "OLD|50||-50|-100.0 %|削除".
        const QAbstractItemModel& model = window().Model();
        std::vector<std::string> rows;
        for (int row = 0; row < model.rowCount(parent); ++row) {
            std::string text;
            for (int column = 0; column < model.columnCount(); ++column) {
                text += (column > 0 ? "|" : "") +
                        model.data(model.index(row, column, parent)).toString().toStdString();
            }
            rows.push_back(text);
        }
        return rows;
    }

    /// Compares with `file` and waits for the command; it runs on beyond the menu's trigger.
    void CompareWith(const std::string& file) {
        // The dialog's answer has to be in place before the trigger, which may open the dialog at
        // once. The function returns void because ASSERT_TRUE needs that; when it fails, it leaves
        // this helper and not the calling test.
        saveAs = file;
        ASSERT_TRUE(Find<QAction>("MenuFC")->isEnabled());
        Find<QAction>("MenuFC")->trigger();
        EXPECT_TRUE(form->commands().Running());
        WaitForTheCommand();
    }

    // A folder apart from the scanned drive: a scan saved on the drive itself would turn up in the
    // second scan as a new file and alter the totals.
    testing::TempFolder out;
    std::string scanFile;
};

// Follows the figures from the files of SetUp to the cells of the tree, first with every entry
// shown, then with the unchanged ones hidden.
TEST_F(CompareScanCommand, ShowsTheTreeOfChangesLargestFirst) {
    CompareWith(scanFile);
    ASSERT_TRUE(window().isVisible());
    EXPECT_EQ(window().windowTitle(), QStringLiteral("スキャンの比較"));
    EXPECT_TRUE(window().Header()->text().startsWith(QStringLiteral("前: ") +
                                                     QString::fromStdString(scanFile)))
        << window().Header()->text().toStdString();
    const QAbstractItemModel& model = window().Model();
    const std::vector<std::string> headers = {"名前", "前", "今", "増減", "増減率", "状態"};
    for (int column = 0; column < model.columnCount(); ++column) {
        EXPECT_EQ(model.headerData(column, Qt::Horizontal).toString().toStdString(),
                  headers[static_cast<std::size_t>(column)]);
    }
    const QModelIndex root = model.index(0, 0);
    // Then 100 + 4,000 + 50 + 7 = 4,157, now 300 + 4,000 + 20 + 7 = 4,327. The change is +170, and
    // 170 / 4,157 gives 4.1 %.
    EXPECT_EQ(Rows({}), std::vector<std::string>{model.data(root).toString().toStdString() +
                                                 "|4,157|4,327|+170|+4.1 %|増加"});
    // Rows go by the size of the change whatever its sign: 200, 50, 20, then the two zeros. A side
    // on which the entry does not exist stays empty instead of showing 0, and NEW.TXT has no rate
    // because there is no earlier size to divide by.
    EXPECT_EQ(Rows(root), (std::vector<std::string>{
                              "README.TXT|100|300|+200|+200.0 %|増加",
                              "OLD|50||-50|-100.0 %|削除",
                              "NEW.TXT||20|+20||新規",
                              "DOS|4,000|4,000|0|0.0 %|変化なし",
                              "same.txt|7|7|0|0.0 %|変化なし",
                          }));
    EXPECT_TRUE(window().Tree()->isExpanded(root));

    window().HideUnchangedBox()->setChecked(true);
    // The root is asked for anew, since a plain QModelIndex is not meant to be kept across a
    // change of the model's rows. DOS and same.txt, both with a change of 0, are gone.
    EXPECT_EQ(Rows(model.index(0, 0)), (std::vector<std::string>{
                                           "README.TXT|100|300|+200|+200.0 %|増加",
                                           "OLD|50||-50|-100.0 %|削除",
                                           "NEW.TXT||20|+20||新規",
                                       }));
    // A deleted folder can still be opened: its files come from the scan then, each marked as
    // deleted like the folder.
    EXPECT_EQ(Rows(model.index(1, 0, model.index(0, 0))),
              std::vector<std::string>{"x.dat|50||-50|-100.0 %|削除"});
}

TEST_F(CompareScanCommand, ShowsTheLargestChangesAndTheTypesOnPagesOfTheirOwn) {
    CompareWith(scanFile);
    QTabWidget* pages = window().Pages();
    ASSERT_EQ(pages->count(), 4);
    EXPECT_EQ(pages->tabText(0), QStringLiteral("変化"));
    EXPECT_EQ(pages->tabText(1), QStringLiteral("最大の変化"));
    EXPECT_EQ(pages->tabText(2), QStringLiteral("ファイルの種類"));
    EXPECT_EQ(pages->tabText(3), QStringLiteral("ツリーマップ"));
    EXPECT_EQ(pages->currentIndex(), 0);
    const LargestChangesModel& largest = window().Largest();
    std::vector<std::string> changes;
    for (int row = 0; row < largest.rowCount(); ++row) {
        changes.push_back(largest.rowAt(row).name + " " + largest.rowAt(row).change);
    }
    // Of equal size, in the comparison's order: a folder before what lies in it.
    const std::string root = window().Model().index(0, 0).data().toString().toStdString();
    // Folders and files share this list, ordered by size of change without regard to sign. DOS,
    // EDIT.COM and same.txt are missing from it because they did not change.
    EXPECT_EQ(changes, (std::vector<std::string>{"README.TXT +200", root + " +170", "OLD -50",
                                                 "x.dat -50", "NEW.TXT +20"}));
    const TypeChangesModel& types = window().Types();
    std::vector<std::string> typeChanges;
    for (int row = 0; row < types.rowCount(); ++row) {
        typeChanges.push_back(types.rowAt(row).fileExt + " " +
                              std::to_string(types.rowAt(row).change()));
    }
    // The types ignore case: same.txt counts with README.TXT and NEW.TXT, so .TXT goes from 107 to
    // 327, which is +220. Unlike the largest changes, this list keeps a type whose change is 0.
    EXPECT_EQ(typeChanges, (std::vector<std::string>{".TXT 220", ".DAT -50", ".COM 0"}));
}

// The rows used here are those of the default order: 0 README.TXT, 1 OLD, 2 NEW.TXT, 3 DOS. The
// choices build on one another, since some checks rely on what the step before left chosen.
TEST_F(CompareScanCommand, AChoiceInAPageSelectsWhatItChoseInTheTreeWindow) {
    CompareWith(scanFile);
    const QAbstractItemModel& model = window().Model();
    const QModelIndex root = model.index(0, 0);
    QTreeView* tree = form->form2()->TreeView1();
    QTableView* files = form->form3()->StringGrid1();
    const auto treeChoice = [tree] { return tree->currentIndex().data().toString(); };
    // Reads column 0 of the current row, so the name comes back whichever cell is current; an
    // empty string means that no file is chosen.
    const auto fileChoice = [files] {
        return files->currentIndex().isValid()
                   ? files->model()->index(files->currentIndex().row(), 0).data().toString()
                   : QString();
    };
    // A folder.
    window().Tree()->setCurrentIndex(model.index(3, 0, root));
    EXPECT_EQ(treeChoice(), QStringLiteral("DOS"));
    // A file: its folder in the tree, the file in the file list.
    window().Tree()->setCurrentIndex(model.index(0, 0, root));
    // The root is the valid index without a parent. Validity is tested too, because an invalid
    // index also has no parent and would pass for the root.
    const auto atRoot = [tree] {
        return tree->currentIndex().isValid() && !tree->currentIndex().parent().isValid();
    };
    EXPECT_TRUE(atRoot());
    EXPECT_EQ(fileChoice(), QStringLiteral("README.TXT"));
    // What the scan now does not have chooses nothing.
    window().Tree()->setCurrentIndex(model.index(0, 0, model.index(1, 0, root)));
    EXPECT_EQ(model.data(window().Tree()->currentIndex()).toString(), QStringLiteral("x.dat"));
    // x.dat is current in the comparison's own tree, yet the main window keeps README.TXT from the
    // step before instead of clearing its choice.
    EXPECT_EQ(fileChoice(), QStringLiteral("README.TXT"));
    // The list of the largest changes, as it is ordered now.
    QTableView* list = window().LargestTable();
    list->sortByColumn(LargestChangesModel::Name, Qt::AscendingOrder);
    // Sorting moves the rows, so a row is found by its entry number, which the tree and this list
    // have in common. Gives -1 for an entry that is not listed.
    const auto rowOf = [this](std::size_t entry) {
        for (int row = 0; row < window().Largest().rowCount(); ++row) {
            if (window().Largest().rowAt(row).entry == entry) {
                return row;
            }
        }
        return -1;
    };
    const std::size_t newFile = window().Model().entryOf(model.index(2, 0, root));
    ASSERT_EQ(rowOf(newFile), 0);  // first by name
    // The cell chosen is in the change column, not the name column: a click anywhere in the row
    // has to lead to the same file.
    list->setCurrentIndex(list->model()->index(rowOf(newFile), LargestChangesModel::Change));
    EXPECT_EQ(fileChoice(), QStringLiteral("NEW.TXT"));
    // Moves the tree to DOS first. NEW.TXT lies in the root, so without this step atRoot() would
    // already hold and the last check would prove nothing.
    window().Tree()->setCurrentIndex(model.index(3, 0, root));
    ASSERT_EQ(treeChoice(), QStringLiteral("DOS"));
    list->setCurrentIndex(list->model()->index(rowOf(ScanComparison::Root), 0));
    EXPECT_TRUE(atRoot());
}

// Any widget can be a page and follow the comparison through comparisonChanged, which passes the
// new comparison, or null when it is let go.
TEST_F(CompareScanCommand, APageAddedFollowsTheComparisonShown) {
    auto* page = new QLabel(QStringLiteral("page"));
    window().AddPage(page, QStringLiteral("ツリーマップ"));
    std::vector<const ShownComparison*> followed;
    // With the page as context, the connection ends when the page is destroyed. The pointers
    // collected are compared but not followed, so they may outlive what they point to.
    QObject::connect(&window(), &ComparisonWindow::comparisonChanged, page,
                     [&followed](const std::shared_ptr<const ShownComparison>& shown) {
                         followed.push_back(shown.get());
                     });
    CompareWith(scanFile);
    ASSERT_EQ(window().Pages()->count(), 5);
    EXPECT_EQ(window().Pages()->widget(4), page);
    EXPECT_EQ(window().Pages()->tabText(4), QStringLiteral("ツリーマップ"));
    ASSERT_NE(window().Comparison(), nullptr);
    EXPECT_EQ(followed, std::vector<const ShownComparison*>{window().Comparison().get()});
    ScanAgain();
    EXPECT_EQ(window().Comparison(), nullptr);
    // ScanAgain runs two scans but adds a single null: the second finds no comparison left to let
    // go, and sends no signal.
    ASSERT_EQ(followed.size(), 2U);
    EXPECT_EQ(followed[1], nullptr);
}

// The map of the change, the window's last page: it draws the comparison shown, a tile chosen
// in it is chosen in the tree window, and it lets go of the comparison before the next scan.
TEST_F(CompareScanCommand, TheMapOfTheChangeFollowsTheComparisonAndChoosesInTheTree) {
    CompareWith(scanFile);
    auto* map = qobject_cast<ChangeMapView*>(window().Pages()->widget(3));
    ASSERT_NE(map, nullptr);
    window().Pages()->setCurrentWidget(map);
    // Both conditions are needed, since a map that has not begun to draw has no picture either and
    // could look idle. The drawing goes on while qWaitFor runs the event loop, for at most 60
    // seconds.
    ASSERT_TRUE(
        QTest::qWaitFor([map] { return map->Idle() && map->Map()->picture() != nullptr; }, 60000));
    EXPECT_EQ(map->MapRoot(), ScanComparison::Root);
    const QAbstractItemModel& model = window().Model();
    const std::size_t dos = window().Model().entryOf(model.index(3, 0, model.index(0, 0)));
    // Sends the map's signal directly, which spares the test from finding the pixels of a tile.
    // DOS did not change in size and can be chosen all the same.
    emit map->entryChosen(dos);
    EXPECT_EQ(form->form2()->TreeView1()->currentIndex().data().toString(), QStringLiteral("DOS"));
    ScanAgain();
    EXPECT_TRUE(map->Idle());
}

TEST_F(CompareScanCommand, AsksWithTheScanDialogUnderItsOwnTitle) {
    // Set after SetUp, so these checks meet the dialog of the compare command and not the one that
    // saved the scan.
    inspectDialog = [](FileChooserDialog& dialog) {
        EXPECT_EQ(dialog.mode(), ChooserMode::Open);
        EXPECT_EQ(dialog.defaultSuffix(), QString());
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("スキャンと比べる"));
    };
    saveAs.clear();  // cancelled
    Find<QAction>("MenuFC")->trigger();
    WaitForTheCommand();
    // One dialog from the save in SetUp and one from this command.
    EXPECT_EQ(dialogsShown, 2);
    EXPECT_FALSE(window().isVisible());
    EXPECT_TRUE(Find<QAction>("MenuFC")->isEnabled());
}

TEST_F(CompareScanCommand, LetsGoOfTheComparisonBeforeTheNextScan) {
    CompareWith(scanFile);
    ASSERT_TRUE(window().isVisible());
    // Shown again without a scan, the tables stay and so does the comparison.
    Click("BtnOption");
    Click("BtnStart");
    EXPECT_NE(window().Model().Shown(), nullptr);
    ScanAgain();
    // The hidden window, the empty model and the released comparison belong together: a model
    // still holding rows would refer to tables that the scan has replaced.
    EXPECT_FALSE(window().isVisible());
    EXPECT_EQ(window().Model().rowCount(), 0);
    EXPECT_EQ(window().Model().Shown(), nullptr);
}

TEST_F(CompareScanCommand, AFileThatIsNotASavedScanChangesNothing) {
    const std::string bad = out / "bad.json";
    // The text is well-formed JSON, so parsing alone does not refuse it; the entry f carries a
    // size of -1.
    testing::PutFile(bad, "[1,2,{},\n[{\"name\":\"/\"},{\"name\":\"f\",\"asize\":-1}]]");
    testing::ModalBoxCatcher boxes;
    CompareWith(bad);
    EXPECT_FALSE(window().isVisible());
    EXPECT_EQ(window().Model().Shown(), nullptr);
    EXPECT_TRUE(Find<QAction>("MenuFC")->isEnabled());
    // Exactly one message box: the failure is reported once, and the command is ready for another
    // try.
    ASSERT_EQ(boxes.boxes.size(), 1U);
    EXPECT_TRUE(boxes.boxes[0].text.contains(QStringLiteral("はスキャンのファイルではありません")))
        << boxes.boxes[0].text.toStdString();
}

TEST_F(CompareScanCommand, TheStopButtonEndsAReadingThatDoesNotAnswer) {
    const std::string point = out / "stalled";
    fs::create_directory(point);
    testing::StalledMount stalled(point);
    // Where such a mount cannot be made, the test is skipped with the reason instead of failing.
    if (!stalled.mounted()) {
        GTEST_SKIP() << stalled.why();
    }
    // The steps of CompareWith are written out here because that helper waits for the end, which
    // does not come until the stop button is pressed.
    saveAs = point + "/scan.json";
    Find<QAction>("MenuFC")->trigger();
    ASSERT_TRUE(form->commands().Running());
    EXPECT_EQ(Find<QLabel>("Label12")->text(), QStringLiteral("スキャンを比べています"));
    Click("BtnStop");
    // The command ends while the file still gives no answer, as giveUp comes later: stopping does
    // not wait for the blocked reading.
    WaitForTheCommand();
    EXPECT_EQ(Find<QLabel>("Label12")->text(), QStringLiteral("中止しました...."));
    EXPECT_EQ(window().Model().Shown(), nullptr);
    // The reading that was left lets its thread go once the drive answers.
    stalled.giveUp();
    CompareWith(scanFile);
    EXPECT_TRUE(window().isVisible());
}

// As above, with a history of the drive's scans in the user's data folder: the scan then, saved
// there under two times.
class CompareWithHistory : public CompareScanCommand {
  protected:
    void SetUp() override {
        // Set before the base's SetUp, which starts the main window, so the window finds this
        // folder and not the user's real one.
        dataHome = data.path();
        CompareScanCommand::SetUp();
        const ScanHistory history(dataHome, drive.path());
        const std::shared_ptr<const SavedScan> then = LoadScanFile(scanFile);
        const std::unique_ptr<ScanResult> tables = TablesOfSavedScan(then, CurrentLocalZone(), 1);
        // The file name carries the time of the scan: 2027-01-02T090507 is offered as "2027-01-02
        // 09:05:07". Both files hold the same scan, so the tests tell them apart by path.
        for (const char* name : {"2027-01-01T120000.json.zst", "2027-01-02T090507.json.zst"}) {
            scans.push_back(history.folder() + "/" + name);
            SaveScanFile(scans.back(), *tables, then->facts, *CurrentLocalZone(), 1);
        }
    }

    testing::TempFolder data;
    std::vector<std::string> scans;  // oldest first
};

TEST_F(CompareWithHistory, OffersTheHistorysScansNewestFirstThenTheFileDialog) {
    const struct {
        const char* what;
        // The row picked in pickerEntries: -1 cancels, 0 and 1 are the saved scans, and 2 is the
        // last entry, which leads to the file dialog.
        int row;
        bool fileDialog;
        std::string compared;  // the file the header names; empty: nothing compared
    } cases[] = {
        {"cancelled", -1, false, ""},
        {"the newest", 0, false, scans[1]},
        {"the older", 1, false, scans[0]},
        {"a file instead", 2, true, scanFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        pickerRow = c.row;
        // The count goes on from SetUp and from earlier cases, so each case looks at the
        // difference.
        const int dialogsBefore = dialogsShown;
        CompareWith(scanFile);
        EXPECT_EQ(pickerEntries,
                  (std::vector<std::string>{"2027-01-02 09:05:07", "2027-01-01 12:00:00",
                                            "ファイルから..."}));
        EXPECT_EQ(dialogsShown - dialogsBefore, c.fileDialog ? 1 : 0);
        if (c.compared.empty()) {
            // The cancelled case has to stand first: no comparison has opened the window yet, so
            // its being hidden shows that nothing was compared.
            EXPECT_FALSE(window().isVisible());
            continue;
        }
        ASSERT_TRUE(window().isVisible());
        EXPECT_TRUE(window().Header()->text().startsWith(QStringLiteral("前: ") +
                                                         QString::fromStdString(c.compared)))
            << window().Header()->text().toStdString();
        // The scan then is the same whichever file holds it.
        EXPECT_EQ(Rows(window().Model().index(0, 0)).front(),
                  "README.TXT|100|300|+200|+200.0 %|増加");
    }
}

TEST_F(CompareWithHistory, GoesStraightToTheFileDialogWhereTheDriveHasNoHistory) {
    for (const std::string& scan : scans) {
        fs::remove(scan);
    }
    CompareWith(scanFile);
    // With no scan to offer, the picker is left out altogether, rather than shown with the file
    // entry alone.
    EXPECT_TRUE(pickerEntries.empty());
    EXPECT_EQ(dialogsShown, 2);  // the save's and this one's
    EXPECT_TRUE(window().isVisible());
}

}  // namespace
}  // namespace qelm
