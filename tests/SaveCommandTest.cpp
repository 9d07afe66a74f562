// The save command: the listing file it writes, its progress and counters, a stop in either
// sort, a file that cannot be written, a cancelled dialog.

#include <gtest/gtest.h>

#include <cerrno>
#include <new>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>

#include "MainWindowFixture.h"
#include "ModalBoxCatcher.h"
#include "RunShell.h"
#include "platform/SystemError.h"
#include "views/widgets/ColorValue.h"
#include "views/widgets/CounterCanvas.h"

namespace qelm {
namespace {

using testing::DuringPauses;
using testing::FileBytes;
using testing::RunShell;

// Each test starts with a window whose scan of a small drive has ended. The save dialog answers
// with `saveAs`; an empty `saveAs` stands for a cancelled dialog.
class SaveCommand : public testing::MainWindowFixture {
  protected:
    // The counts expected further down come from this drive: four folder records (the root,
    // WINDOWS, SYSTEM, DOS) and five files. Adding an entry here changes them.
    void SetUp() override {
        File("AUTOEXEC.BAT", 512, 1997);
        Folder("WINDOWS/SYSTEM");
        File("WINDOWS/win.ini", 1000, 1999);
        File("WINDOWS/SYSTEM/日本語.DLL", 69886, 1996);
        Folder("DOS");
        // Same size and year as 日本語.DLL, so the sorts by size and by date both meet a tie.
        File("DOS/EDIT.COM", 69886, 1996);
        ::chmod((drive / "DOS/EDIT.COM").c_str(), 0444);
        File("DOS/.hidden", 3, 2001);
        Start();
        Click("BtnStart");
        saveAs = out / "list.txt";
    }

    QString counter(int line) const {
        return static_cast<CounterCanvas*>(form->centralWidget())->counterText(line);
    }

    // The listing that qelm-scan writes for the same drive and options.
    std::string toolListing(const std::string& options) const {
        const std::string file = out / "tool.txt";
        // `options` stays outside the quotes so that the shell splits it into separate arguments.
        const testing::ToolRun run = RunShell("'" QELM_SCAN_PATH "' '" + drive.path() +
                                              "' --export '" + file + "' " + options);
        // An ASSERT cannot stand in a function that returns a value, so a failed run is reported
        // here and the comparison in the caller still takes place.
        EXPECT_EQ(run.status, 0) << run.out;
        return FileBytes(file);
    }

    // Apart from the scanned drive, so that a look at its names shows just what a save left
    // behind.
    testing::TempFolder out;
};

// The status line names the file saved as text, what in its name would deceive written out.
TEST_F(SaveCommand, TheStatusLineNamesAFileThatWouldDeceiveWrittenOut) {
    // The name holds markup, a right-to-left override and a line break, each of which could make
    // the label show something other than the real name.
    saveAs = out / "<b>rtl\u202etxt\n.lst";
    Click("BtnFSave");
    EXPECT_FALSE(FileBytes(saveAs).empty());
    EXPECT_EQ(Find<QLabel>("Label12")->text().toStdString(),
              "ﾌｧｲﾙ \"" + out.path() + "/<b>rtl\\u202etxt\\n.lst\" に保存しました");
    // With Qt's automatic format the <b> could be taken for markup and vanish from the name.
    EXPECT_EQ(Find<QLabel>("Label12")->textFormat(), Qt::PlainText);
}

TEST_F(SaveCommand, WritesTheListingThatQelmScanWrites) {
    // The attribute masks follow the boxes: all four ticked give 39, without CheckBox2 and
    // CheckBox3 it is 33, without CheckBox1 it is 7. Index -1 selects no order and must sort by
    // name; the last case leaves the mask to the tool's default.
    const struct {
        int order;
        std::vector<const char*> unticked;
        const char* options;
    } cases[] = {
        {-1, {}, "--sort name --attr 39"},
        {2, {}, "--sort size --attr 39"},
        {3, {"CheckBox2", "CheckBox3"}, "--sort ext --attr 33"},
        {1, {"CheckBox1"}, "--sort date --attr 7"},
        {0, {}, "--sort name"},
    };
    for (const auto& c : cases) {
        Find<QComboBox>("ComboBox1")->setCurrentIndex(c.order);
        // All cases share one window, so the boxes the case before unticked are ticked again
        // first.
        for (const char* box : {"CheckBox1", "CheckBox2", "CheckBox3", "CheckBox4"}) {
            Find<QCheckBox>(box)->setChecked(true);
        }
        for (const char* box : c.unticked) {
            Find<QCheckBox>(box)->setChecked(false);
        }
        Click("BtnFSave");
        const std::string written = FileBytes(saveAs);
        // Two empty files would compare equal, so emptiness is ruled out separately.
        EXPECT_FALSE(written.empty()) << c.options;
        EXPECT_EQ(written, toolListing(c.options)) << c.options;
    }
    // The name is expected in Shift_JIS, two bytes for each character, not in UTF-8.
    EXPECT_NE(FileBytes(saveAs).find("\x93\xfa\x96\x7b\x8c\xea.DLL"), std::string::npos);  // 日本語

    EXPECT_EQ(Find<QLabel>("Label12")->text(), QStringLiteral("ﾌｧｲﾙ \"") +
                                                   QString::fromStdString(saveAs) +
                                                   QStringLiteral("\" に保存しました"));
    EXPECT_EQ(Find<QLabel>("Label12")->palette().color(QPalette::Window), ColorOfValue(16776960));
    EXPECT_EQ(counter(0), QStringLiteral("終了行.....  5"));
    EXPECT_EQ(counter(1), QStringLiteral("総行数.....  5"));
    auto* bar = Find<QProgressBar>("ProgressBar1");
    // From here on the values are those of the last case: a maximum of 24, and a bar that ends at
    // 23 because four folder records make three steps.
    EXPECT_EQ(bar->maximum(), 4 + 5 + 15);  // folder records with the root, file records, 15
    EXPECT_EQ(bar->value(), 15 + 3 + 5);    // one step per folder pair and per file pair
    EXPECT_FALSE(bar->isVisible());
    EXPECT_FALSE(Find<QWidget>("BtnStop")->isVisible());
    for (const char* name :
         {"BtnStart", "BtnFSave", "DriveComboBox1", "ComboBox1", "CheckBox1", "UpDown1"}) {
        EXPECT_TRUE(Find<QWidget>(name)->isEnabled()) << name;
    }
    EXPECT_EQ(form->state().Run.ContinueFlag, 1);
}

TEST_F(SaveCommand, AsksWithTheTxtDialogAndOffersTheLastNameAgain) {
    std::vector<QString> offered;
    // Runs for each dialog shown, so `offered` collects the name each one started with.
    inspectDialog = [&](FileChooserDialog& dialog) {
        EXPECT_EQ(dialog.mode(), ChooserMode::Save);
        EXPECT_EQ(dialog.defaultSuffix(), QStringLiteral("txt"));
        EXPECT_EQ(dialog.nameFilters(), QStringList{QStringLiteral("txt (*.txt)")});
        offered.push_back(dialog.selectedFile());
    };
    Click("BtnFSave");
    Click("BtnFSave");
    // Must stop the test on failure, since `offered[1]` is read next.
    ASSERT_EQ(offered.size(), 2U);
    EXPECT_EQ(offered[1], QString::fromStdString(saveAs));
}

TEST_F(SaveCommand, ACancelledDialogChangesNothing) {
    saveAs.clear();
    Find<QComboBox>("ComboBox1")->setCurrentIndex(2);
    Click("BtnFSave");
    EXPECT_EQ(dialogsShown, 1);
    EXPECT_EQ(form->state().View.SortColumn, 2);  // read before the dialog
    EXPECT_EQ(Find<QLabel>("Label12")->text(), QStringLiteral("ディスクを調べています"));
    EXPECT_FALSE(Find<QWidget>("ProgressBar1")->isVisible());
    EXPECT_TRUE(Find<QWidget>("BtnFSave")->isEnabled());
    EXPECT_TRUE(testing::FolderNames(out.path()).empty());
}

TEST_F(SaveCommand, GivesTheFocusBackToTheControlThatHadItWrittenOrCancelled) {
    // The first round writes the file, the second cancels in the same window, so the dialog count
    // goes from 1 to 2.
    for (const bool cancel : {false, true}) {
        if (cancel) {
            saveAs.clear();
        }
        auto* save = Find<QPushButton>("BtnFSave");
        form->activateWindow();
        save->setFocus();
        ASSERT_EQ(form->focusWidget(), save);
        // Pressed by key while it has the focus, so the focus given back can be told from one that
        // a click would set.
        QTest::keyClick(save, Qt::Key_Return);
        WaitForTheCommand();
        EXPECT_EQ(dialogsShown, cancel ? 2 : 1);
        EXPECT_EQ(form->focusWidget(), save) << (cancel ? "cancelled" : "written");
    }
}

TEST_F(SaveCommand, AStopDuringTheFileSortWritesNothing) {
    // The old contents show that a stopped export leaves an existing file untouched.
    testing::PutFile(saveAs, "old\r\n");
    // The file sort pauses after its first pass: the stop pressed then ends it there.
    const DuringPauses stopInTheFileSort([&] {
        // False leaves the stop for a later pause; true tells that it has been done.
        if (counter(0) != QStringLiteral("終了行.....  1")) {
            return false;
        }
        Click("BtnStop");
        return true;
    });
    Click("BtnFSave");
    EXPECT_EQ(FileBytes(saveAs), "old\r\n");
    // Also shows that no temporary file stays beside the old one.
    EXPECT_EQ(testing::FolderNames(out.path()), std::vector<std::string>{"list.txt"});
    EXPECT_EQ(Find<QLabel>("Label12")->text(), QStringLiteral("ﾌｧｲﾙ保存中止しました..."));
    EXPECT_EQ(Find<QLabel>("Label12")->palette().color(QPalette::Window), ColorOfValue(16711935));
    // One of five done: the stop came inside the file sort, whose total is 5, not in the folder
    // sort, whose total is 3.
    EXPECT_EQ(counter(1), QStringLiteral("総行数.....  5"));
    EXPECT_EQ(counter(0), QStringLiteral("終了行.....  1"));
    EXPECT_FALSE(Find<QWidget>("BtnStop")->isVisible());
    EXPECT_TRUE(Find<QWidget>("BtnStart")->isEnabled());
    EXPECT_EQ(form->state().Run.ContinueFlag, 0);
}

TEST_F(SaveCommand, TheWindowTornDownInAPauseOfTheExportEndsTheExportFirst) {
    testing::PutFile(saveAs, "old\r\n");
    bool tornDown = false;
    const DuringPauses tearDownInTheFileSort([&] {
        if (counter(0) != QStringLiteral("終了行.....  1")) {
            return false;
        }
        // Destroys the window from within the export's own pause, so the export has to end before
        // its state goes.
        form.reset();  // the export waits in its pause meanwhile
        tornDown = true;
        return true;
    });
    Find<QPushButton>("BtnFSave")->click();
    // Waits on the local flag, as the window and its widgets must not be asked once the form is
    // gone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tornDown; }, 60000));
    EXPECT_EQ(FileBytes(saveAs), "old\r\n");
    EXPECT_EQ(testing::FolderNames(out.path()), std::vector<std::string>{"list.txt"});
}

TEST_F(SaveCommand, AStopDuringTheFolderSortWritesNothing) {
    // Acts at the first pause, which falls in the folder sort; the total of 3 checked below
    // confirms it.
    const DuringPauses stopAtOnce([&] {
        Click("BtnStop");
        return true;
    });
    Click("BtnFSave");
    EXPECT_TRUE(testing::FolderNames(out.path()).empty());
    EXPECT_EQ(counter(1), QStringLiteral("総行数.....  3"));  // the folder pairs
    EXPECT_EQ(Find<QLabel>("Label12")->text(), QStringLiteral("ﾌｧｲﾙ保存中止しました..."));
}

TEST_F(SaveCommand, AFileThatCannotBeWrittenGivesTheErrorAndAUsableWindow) {
    // The folder "missing" does not exist, hence the ENOENT text in the box.
    saveAs = out / "missing/list.txt";
    testing::ModalBoxCatcher boxes;
    Click("BtnFSave");
    ASSERT_EQ(boxes.boxes.size(), 1U);
    EXPECT_EQ(boxes.boxes[0].title, QStringLiteral("Qelm"));
    EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("ﾌｧｲﾙ ") + QString::fromStdString(saveAs) +
                                       QStringLiteral(" を作成できません\n") +
                                       QString::fromStdString(SystemErrorText(ENOENT)));
    for (const char* hidden : {"BtnStop", "ProgressBar1", "Label12"}) {
        EXPECT_FALSE(Find<QWidget>(hidden)->isVisible()) << hidden;
    }
    for (const char* name : {"BtnStart", "BtnFSave", "ComboBox1", "CheckBox4", "UpDown1"}) {
        EXPECT_TRUE(Find<QWidget>(name)->isEnabled()) << name;
    }
    EXPECT_TRUE(testing::FolderNames(out.path()).empty());

    // The same window must be able to save after the failure.
    saveAs = out / "list.txt";
    Click("BtnFSave");
    EXPECT_FALSE(FileBytes(saveAs).empty());
    // The display goes on from the scan the tables hold.
    const int listed = files.listed;
    Click("BtnStart");
    // An unchanged count means that no folder was listed again.
    EXPECT_EQ(files.listed, listed);
    EXPECT_TRUE(form->form2()->isVisible());
    EXPECT_TRUE(Find<QWidget>("BtnFSave")->isEnabled());
}

TEST_F(SaveCommand, MemoryThatRunsOutBeforeTheExportSaysSoAndLeavesAUsableWindow) {
    // The throw takes the place of an allocation that fails while the dialog is being prepared.
    inspectDialog = [](FileChooserDialog&) { throw std::bad_alloc(); };
    testing::ModalBoxCatcher boxes;
    Click("BtnFSave");
    // Cleared so that the second save below gets past the dialog.
    inspectDialog = nullptr;
    ASSERT_EQ(boxes.boxes.size(), 1U);
    EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("メモリが足りません"));
    EXPECT_FALSE(Find<QWidget>("Label12")->isVisible());
    for (const char* name : {"BtnStart", "BtnFSave", "ComboBox1", "CheckBox4", "UpDown1"}) {
        EXPECT_TRUE(Find<QWidget>(name)->isEnabled()) << name;
    }

    saveAs = out / "list.txt";
    Click("BtnFSave");
    EXPECT_FALSE(FileBytes(saveAs).empty());
}

TEST_F(SaveCommand, ClosingDuringAnExportEndsTheProgramAfterTheFileIsWritten) {
    const DuringPauses closeNow([&] {
        // Unlike a reset of `form`, closing keeps the object, so its visibility can still be asked
        // after the export.
        form->close();
        return true;
    });
    Click("BtnFSave");
    EXPECT_FALSE(FileBytes(saveAs).empty());
    EXPECT_FALSE(form->isVisible());
}

}  // namespace
}  // namespace qelm
