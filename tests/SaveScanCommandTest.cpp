// The command スキャンを保存 of the file menu: when it can be asked for, the file it writes, its
// dialog, and a file that cannot be written.

#include <gtest/gtest.h>

#include <QTest>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <cerrno>
#include <chrono>

#include "MainWindowFixture.h"
#include "ModalBoxCatcher.h"
#include "SavedScanFixture.h"
#include "platform/LocalClock.h"
#include "platform/SystemError.h"
#include "scanfile/ScanFiles.h"

namespace qelm {
namespace {

using testing::FileBytes;

// A drive with names that are not UTF-8, a dot folder, a read-only file and a few levels.
class SaveScanCommand : public testing::MainWindowFixture {
  protected:
    void SetUp() override {
        MixedDrive();
        Start();
    }

    QAction* item(const char* name) const { return Find<QAction>(name); }

    /// Chooses the drive `index` of the selector, as the user does, and waits for its answer.
    void ChooseDrive(int index) const {
        auto* selector = Find<QComboBox>("DriveComboBox1");
        selector->setCurrentIndex(index);
        emit selector->activated(index);
        AwaitDrive();
    }

    /// Chooses the menu item `name` and waits for the command it starts.
    void Choose(const char* name) const {
        ASSERT_TRUE(item(name)->isEnabled()) << name;
        item(name)->trigger();
        WaitForTheCommand();
    }

    testing::TempFolder out;
};

TEST_F(SaveScanCommand, CanBeAskedForWhenTheListingCanBeSaved) {
    // Before any scan, and while the display command runs, only opening a scan is offered, and
    // that not while a command runs.
    EXPECT_FALSE(item("MenuFS")->isEnabled());
    EXPECT_TRUE(item("MenuFO")->isEnabled());
    bool sawRunning = false;
    const testing::DuringPauses whileScanning([&] {
        if (!form->commands().Running()) {
            return false;
        }
        sawRunning = true;
        EXPECT_FALSE(item("MenuFS")->isEnabled());
        EXPECT_FALSE(item("MenuFO")->isEnabled());
        return true;
    });
    Click("BtnStart");
    EXPECT_TRUE(sawRunning);
    EXPECT_TRUE(Find<QWidget>("BtnFSave")->isEnabled());
    EXPECT_TRUE(item("MenuFS")->isEnabled());
    EXPECT_TRUE(item("MenuFO")->isEnabled());

    // Another drive chosen: neither the listing nor the scan can be saved until it is shown.
    ChooseDrive(1);
    EXPECT_FALSE(Find<QWidget>("BtnFSave")->isEnabled());
    EXPECT_FALSE(item("MenuFS")->isEnabled());
    Click("BtnStart");
    EXPECT_TRUE(item("MenuFS")->isEnabled());
}

TEST_F(SaveScanCommand, WritesAFileThatOpensToTheSameTables) {
    Find<QAction>("MenuOH")->setChecked(true);  // folders whose names begin with "."
    Click("BtnStart");
    // The deleted files held open are asked for after the scan: saved once known.
    ASSERT_TRUE(QTest::qWaitFor([this] { return form->state().Result.Gaps.deletedOpenKnown; }));
    const auto before = std::chrono::system_clock::now();
    for (const char* name : {"scan.json", "scan.json.zst"}) {
        saveAs = out / name;
        Choose("MenuFS");
        EXPECT_EQ(Find<QLabel>("Label12")->text(),
                  QStringLiteral("ﾌｧｲﾙ \"") + QString::fromStdString(saveAs) +
                      QStringLiteral("\" にスキャンを保存しました"));
        const std::shared_ptr<SavedScan> saved = LoadScanFile(saveAs);
        const ScanOrigin& origin = saved->facts.origin;
        EXPECT_EQ(origin.letter, 'c');
        EXPECT_EQ(origin.root, drive.path());
        EXPECT_EQ(origin.driveText, DriveItemText('c', drive.path()));
        EXPECT_EQ(origin.totalBytes, 10000000000);
        EXPECT_EQ(origin.freeBytes, 4000000000);
        EXPECT_LE(std::chrono::system_clock::from_time_t(origin.scannedAt),
                  before + std::chrono::seconds(1));
        EXPECT_EQ(saved->facts.choices, (ScanChoices{false, true, false, false, {}}));

        std::unique_ptr<ScanState> opened = testing::ScanOfSaved(saved, CurrentLocalZone(), 2);
        const ScanState& shown = form->state();
        ASSERT_EQ(opened->Result.FolderTable.recordCount(), shown.Result.FolderTable.recordCount())
            << name;
        for (std::size_t r = 0; r < shown.Result.FolderTable.recordCount(); ++r) {
            EXPECT_EQ(testing::FolderRecordText(*opened, r), testing::FolderRecordText(shown, r));
        }
        ASSERT_EQ(opened->Result.FileTable.recordCount(), shown.Result.FileTable.recordCount())
            << name;
        for (std::size_t r = 0; r < shown.Result.FileTable.recordCount(); ++r) {
            EXPECT_EQ(testing::FileRecordText(*opened, r), testing::FileRecordText(shown, r));
        }
        EXPECT_EQ(testing::GapsText(opened->Result.Gaps), testing::GapsText(shown.Result.Gaps));
    }
}

TEST_F(SaveScanCommand, AsksWithTheScanDialogAndOffersTheLastNameAgain) {
    Click("BtnStart");
    std::vector<QString> offered;
    inspectDialog = [&](FileChooserDialog& dialog) {
        EXPECT_EQ(dialog.mode(), ChooserMode::Save);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("スキャンを保存"));
        EXPECT_EQ(dialog.defaultSuffix(), QStringLiteral("json"));
        EXPECT_EQ(dialog.nameFilters(), (QStringList{QStringLiteral("スキャン (*.json *.json.zst)"),
                                                     QStringLiteral("すべてのファイル (*)")}));
        offered.push_back(dialog.selectedFile());
    };
    saveAs = out / "scan.json";
    Choose("MenuFS");
    Choose("MenuFS");
    ASSERT_EQ(offered.size(), 2U);
    EXPECT_EQ(offered[1], QString::fromStdString(saveAs));

    // Cancelled: nothing written, the listing and the scan can still be saved.
    saveAs.clear();
    Choose("MenuFS");
    EXPECT_EQ(testing::FolderNames(out.path()), std::vector<std::string>{"scan.json"});
    EXPECT_TRUE(Find<QWidget>("BtnFSave")->isEnabled());
    EXPECT_TRUE(item("MenuFS")->isEnabled());
}

TEST_F(SaveScanCommand, AFileThatCannotBeWrittenGivesTheErrorAndLeavesWhatStoodThere) {
    Click("BtnStart");
    saveAs = out / "missing/scan.json";
    testing::ModalBoxCatcher boxes;
    Choose("MenuFS");
    ASSERT_EQ(boxes.boxes.size(), 1U);
    EXPECT_EQ(boxes.boxes[0].title, QStringLiteral("Qelm"));
    EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("ﾌｧｲﾙ ") + QString::fromStdString(saveAs) +
                                       QStringLiteral(" を作成できません\n") +
                                       QString::fromStdString(SystemErrorText(ENOENT)));
    EXPECT_FALSE(Find<QWidget>("Label12")->isVisible());
    for (const char* name : {"BtnStart", "BtnFSave", "ComboBox1", "UpDown1"}) {
        EXPECT_TRUE(Find<QWidget>(name)->isEnabled()) << name;
    }
    EXPECT_TRUE(item("MenuFS")->isEnabled());
    EXPECT_TRUE(testing::FolderNames(out.path()).empty());

    // Beneath a file: refused, and the file left as it was.
    testing::PutFile(out / "scan.json", "old");
    saveAs = out / "scan.json/x";
    Choose("MenuFS");
    ASSERT_EQ(boxes.boxes.size(), 2U);
    EXPECT_EQ(boxes.boxes[1].text, QStringLiteral("ﾌｧｲﾙ ") + QString::fromStdString(saveAs) +
                                       QStringLiteral(" を作成できません\n") +
                                       QString::fromStdString(SystemErrorText(ENOTDIR)));
    EXPECT_EQ(FileBytes(out / "scan.json"), "old");
}

}  // namespace
}  // namespace qelm
