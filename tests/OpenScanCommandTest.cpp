// The command スキャンを開く of the file menu: a saved scan shown as the scan that saved it was,
// with the file it came from named; a file that is not a saved scan; a reading stopped.

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "HostileNames.h"
#include "MainWindowFixture.h"
#include "ModalBoxCatcher.h"
#include "SavedScanFixture.h"
#include "StalledMount.h"
#include "platform/LocalClock.h"
#include "scanfile/ScanFiles.h"
#include "views/tools/SpaceTools.h"
#include "views/widgets/ColorValue.h"
#include "views/widgets/PieChart.h"
#include "views/windows/TForm4.h"

namespace qelm {
namespace {

using testing::FileBytes;

/// The 11 texts of every folder record and the 6 of every file record the tables hold.
std::vector<std::string> TableTexts(const ScanState& state) {
    std::vector<std::string> texts;
    for (std::size_t r = 0; r < state.Result.FolderTable.recordCount(); ++r) {
        texts.push_back(testing::FolderRecordText(state, r));
    }
    for (std::size_t r = 0; r < state.Result.FileTable.recordCount(); ++r) {
        texts.push_back(testing::FileRecordText(state, r));
    }
    return texts;
}

// A drive with names that are not UTF-8, a dot folder, a read-only file and a few levels,
// shown and saved, with its listing saved too.
class OpenScanCommand : public testing::MainWindowFixture {
  protected:
    void SetUp() override {
        MixedDrive();
        Start();
        Find<QAction>("MenuOH")->setChecked(true);  // folders whose names begin with "."
        Click("BtnStart");
        // The deleted files held open are asked for after the scan: saved once known.
        ASSERT_TRUE(QTest::qWaitFor([this] { return form->state().Result.Gaps.deletedOpenKnown; }));
        tree = TreeText();
        tables = TableTexts(form->state());
        capacity = CapacityTexts();
        saveAs = out / "listing.txt";
        Click("BtnFSave");
        listing = FileBytes(saveAs);
        scanFile = out / "scan.json";
        saveAs = scanFile;
        Choose("MenuFS");
        ASSERT_FALSE(FileBytes(scanFile).empty());
    }

    /// Chooses the drive `index` of the selector, as the user does, and waits for its answer.
    void ChooseDrive(int index) const {
        auto* selector = Find<QComboBox>("DriveComboBox1");
        selector->setCurrentIndex(index);
        emit selector->activated(index);
        AwaitDrive();
    }

    /// Chooses the menu item `name` and waits for the command it starts.
    void Choose(const char* name) const {
        ASSERT_TRUE(Find<QAction>(name)->isEnabled()) << name;
        Find<QAction>(name)->trigger();
        WaitForTheCommand();
    }

    /// Starts opening the saved scan `file`; the command is still running when it returns.
    void OpenFrom(const std::string& file) {
        saveAs = file;
        Find<QAction>("MenuFO")->trigger();
        ASSERT_TRUE(form->commands().Running());
    }

    /// Shows the other drive, so that the tables hold another scan.
    void ShowTheOtherDrive() {
        testing::PutFile(other / "elsewhere.txt", "e");
        ChooseDrive(1);
        Click("BtnStart");
        ASSERT_NE(TreeText(), tree);
    }

    QString origin() const { return Find<QLabel>("ScanOriginLabel")->text(); }

    /// What the capacity window shows of the root: its labels, the coverage line with its tool
    /// tip, and the pie's slices.
    std::vector<QString> CapacityTexts() const {
        const TForm4& capacity = *form->form4();
        std::vector<QString> texts;
        for (const QLabel* label : {capacity.Label1(), capacity.Label2(), capacity.Label3(),
                                    capacity.Label4(), capacity.Label5()}) {
            texts.push_back(label->text());
        }
        texts.push_back(capacity.Label5()->toolTip());
        for (const PieSlice& slice : capacity.Chart1()->slices()) {
            texts.push_back(slice.label + QString::number(slice.value, 'f', 0) +
                            slice.colour.name());
        }
        return texts;
    }

    testing::TempFolder out;
    std::string tree;
    std::vector<std::string> tables;
    std::vector<QString> capacity;
    std::string listing;
    std::string scanFile;
};

// The line that names the saved scan opened shows its file's name as text, what in it would
// deceive written out, in the line and in its tip.
TEST_F(OpenScanCommand, NamesASavedScanWhoseNameWouldDeceiveWrittenOut) {
    const std::string hostile = out / "<b>rtl\u202etxt\n.json";
    std::filesystem::copy_file(scanFile, hostile);
    saveAs = hostile;
    Choose("MenuFO");
    const auto* line = Find<QLabel>("ScanOriginLabel");
    const std::string shown = "保存したスキャン: " + out.path() + "/<b>rtl\\u202etxt\\n.json (";
    EXPECT_TRUE(line->text().toStdString().starts_with(shown)) << line->text().toStdString();
    EXPECT_EQ(line->textFormat(), Qt::PlainText);
    EXPECT_EQ(testing::TipShows(line->toolTip()), line->text());
}

TEST_F(OpenScanCommand, ShowsTheSavedScanAsTheScanThatSavedItWasShown) {
    EXPECT_FALSE(Find<QWidget>("ScanOriginLabel")->isVisible());
    ShowTheOtherDrive();
    Click("BtnOption");  // back to the options view: the result windows are hidden
    ASSERT_FALSE(form->form2()->isVisible());
    // The drive changes meanwhile: what is shown is what was saved.
    File("DOS/LATER.TXT", 10);
    const int listed = files.listed;
    saveAs = scanFile;
    Choose("MenuFO");
    EXPECT_EQ(files.listed, listed);  // nothing of the drive is listed
    EXPECT_EQ(TreeText(), tree);
    EXPECT_EQ(TableTexts(form->state()), tables);
    for (const QWidget* window :
         {static_cast<QWidget*>(form->form2()), static_cast<QWidget*>(form->form3()),
          static_cast<QWidget*>(form->form4())}) {
        EXPECT_TRUE(window->isVisible());
    }
    EXPECT_EQ(SelectedRecord(), 0);
    EXPECT_EQ(CapacityTexts(), capacity);
    EXPECT_TRUE(form->form4()->Label5()->toolTip().contains(QStringLiteral("300")))
        << form->form4()->Label5()->toolTip().toStdString();
    EXPECT_TRUE(Find<QWidget>("BtnFSave")->isEnabled());
    EXPECT_TRUE(Find<QAction>("MenuFS")->isEnabled());
    // The tools read it as they read a scan of the drive, but for the one that reads the files.
    for (const QAction* item : form->spaceTools()->Menu()->actions()) {
        EXPECT_EQ(item->isEnabled(), item != form->spaceTools()->DuplicatesItem())
            << item->text().toStdString();
    }

    // The main window names the file and the time of its scan.
    const std::shared_ptr<SavedScan> saved = LoadScanFile(scanFile);
    EXPECT_TRUE(Find<QWidget>("ScanOriginLabel")->isVisible());
    EXPECT_EQ(origin(), QStringLiteral("保存したスキャン: ") + QString::fromStdString(scanFile) +
                            QStringLiteral(" (") +
                            QString::fromStdString(
                                ScanTimeText(saved->facts.origin.scannedAt, *CurrentLocalZone())) +
                            QStringLiteral(")"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral(" \\(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d\\)$"))
                    .match(origin())
                    .hasMatch())
        << origin().toStdString();

    // Its listing is the listing of the scan, byte for byte.
    saveAs = out / "again.txt";
    Click("BtnFSave");
    EXPECT_EQ(FileBytes(saveAs), listing);

    // A drive shown again is scanned and no saved scan named.
    ChooseDrive(0);
    Click("BtnStart");
    EXPECT_GT(files.listed, listed);
    EXPECT_FALSE(Find<QWidget>("ScanOriginLabel")->isVisible());
    const ScanState& state = form->state();
    std::vector<std::string> names;
    for (std::size_t r = 0; r < state.Result.FileTable.recordCount(); ++r) {
        names.emplace_back(state.Result.FileTable.field(r, FileField::FileName));
    }
    EXPECT_NE(std::find(names.begin(), names.end(), "LATER.TXT"), names.end());
}

TEST_F(OpenScanCommand, AsksWithTheScanDialog) {
    inspectDialog = [](FileChooserDialog& dialog) {
        EXPECT_EQ(dialog.mode(), ChooserMode::Open);
        EXPECT_EQ(dialog.defaultSuffix(), QString());
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("スキャンを開く"));
    };
    saveAs.clear();
    Choose("MenuFO");
    EXPECT_EQ(dialogsShown, 3);
    // Cancelled: the scan shown stays, with nothing named.
    EXPECT_EQ(TableTexts(form->state()), tables);
    EXPECT_FALSE(Find<QWidget>("ScanOriginLabel")->isVisible());
    EXPECT_TRUE(Find<QWidget>("BtnFSave")->isEnabled());
}

TEST_F(OpenScanCommand, AFileThatIsNotASavedScanSaysWhereAndChangesNothing) {
    saveAs = scanFile;
    Choose("MenuFO");
    const QString named = origin();
    ASSERT_FALSE(named.isEmpty());

    const std::string bad = out / "bad.json";
    testing::PutFile(bad, "[1,2,{},\n[{\"name\":\"/\"},{\"name\":\"f\",\"asize\":-1}]]");
    saveAs = bad;
    testing::ModalBoxCatcher boxes;
    Choose("MenuFO");
    ASSERT_EQ(boxes.boxes.size(), 1U);
    EXPECT_EQ(boxes.boxes[0].title, QStringLiteral("Qelm"));
    EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("ﾌｧｲﾙ ") + QString::fromStdString(bad) +
                                       QStringLiteral(" はスキャンのファイルではありません\n43 "
                                                      "バイト目: 負の数は使えません"));
    EXPECT_EQ(TableTexts(form->state()), tables);
    EXPECT_EQ(TreeText(), tree);
    EXPECT_TRUE(form->form2()->isVisible());
    EXPECT_EQ(origin(), named);
    EXPECT_TRUE(Find<QWidget>("BtnFSave")->isEnabled());
    EXPECT_TRUE(Find<QWidget>("BtnStart")->isEnabled());
    saveAs = out / "again.txt";
    Click("BtnFSave");
    EXPECT_EQ(FileBytes(saveAs), listing);
}

/// A folder of the test with a file system mounted on it that never answers.
std::string StalledPoint(const std::string& folder) {
    const std::string point = folder + "/stalled";
    std::filesystem::create_directory(point);
    return point;
}

TEST_F(OpenScanCommand, TheStopButtonEndsAReadingThatDoesNotAnswer) {
    testing::StalledMount stalled(StalledPoint(out.path()));
    if (!stalled.mounted()) {
        GTEST_SKIP() << stalled.why();
    }
    OpenFrom(out / "stalled/scan.json");
    EXPECT_EQ(Find<QLabel>("Label12")->text(), QStringLiteral("スキャンを読んでいます"));
    EXPECT_FALSE(Find<QWidget>("BtnStart")->isEnabled());
    Click("BtnStop");
    WaitForTheCommand();
    EXPECT_EQ(Find<QLabel>("Label12")->text(), QStringLiteral("中止しました...."));
    EXPECT_EQ(Find<QLabel>("Label12")->palette().color(QPalette::Window), ColorOfValue(16711935));
    EXPECT_FALSE(Find<QWidget>("BtnStop")->isVisible());
    EXPECT_TRUE(Find<QWidget>("BtnStart")->isEnabled());
    EXPECT_EQ(TableTexts(form->state()), tables);
    EXPECT_EQ(TreeText(), tree);
    // The reading that was left lets its thread go once the drive answers.
    stalled.giveUp();

    // Another file opens as ever.
    saveAs = scanFile;
    Choose("MenuFO");
    EXPECT_EQ(TableTexts(form->state()), tables);
}

TEST_F(OpenScanCommand, ClosingDuringAReadingThatDoesNotAnswerEndsTheProgram) {
    testing::StalledMount stalled(StalledPoint(out.path()));
    if (!stalled.mounted()) {
        GTEST_SKIP() << stalled.why();
    }
    OpenFrom(out / "stalled/scan.json");
    form->close();
    WaitForTheCommand();
    EXPECT_FALSE(form->isVisible());
    stalled.giveUp();
}

}  // namespace
}  // namespace qelm
