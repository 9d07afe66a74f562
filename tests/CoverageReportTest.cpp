// What the capacity window tells of the scan shown: here, the change of the drive's total since
// the newest scan of the history of its root folder.

#include "app/CoverageReport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <filesystem>
#include <string>
#include <vector>

#include "MainWindowFixture.h"
#include "ModalBoxCatcher.h"
#include "scanfile/ScanHistory.h"
#include "views/windows/TForm4.h"

namespace qelm {
namespace {

namespace fs = std::filesystem;

// A drive of 100 bytes saved as a scan, then grown to 350 bytes.
class CoverageReportTest : public testing::MainWindowFixture {
  protected:
    void SetUp() override {
        dataHome = data.path();
        File("README.TXT", 100);
        Start();
        Click("BtnStart");
        saved = data / "then.json.zst";
        saveAs = saved;
        Find<QAction>("MenuFS")->trigger();
        WaitForTheCommand();
        File("README.TXT", 300);
        File("NEW.TXT", 50);
    }

    /// Scans the drive again (the other drive first, since the display shows the drive it
    /// holds without a scan) and waits for the history's answer.
    void ScanAgain() {
        for (const int index : {1, 0}) {
            auto* selector = Find<QComboBox>("DriveComboBox1");
            selector->setCurrentIndex(index);
            emit selector->activated(index);
            AwaitDrive();
            Click("BtnStart");
        }
        ASSERT_TRUE(QTest::qWaitFor([this] { return !form->Coverage().HistoryPending(); }, 60000));
    }

    QString Tip() const { return form->form4()->Label5()->toolTip(); }

    testing::TempFolder data;
    std::string saved;
};

TEST_F(CoverageReportTest, TheTipGivesTheChangeSinceTheNewestScanOfTheHistory) {
    const ScanHistory history(dataHome, drive.path());
    const std::string older = history.folder() + "/2027-01-01T120000.json.zst";
    const std::string newest = history.folder() + "/2027-01-02T090507.json.zst";
    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;  // path, text; "" the saved scan
        QString line;                                            // empty: no line
    } cases[] = {
        {"no history", {}, {}},
        {"two scans", {{older, "not a scan"}, {newest, ""}}, "前回 (2027-01-02) から +250 バイト"},
        {"a damaged newest scan", {{older, ""}, {newest, "[1,2,{},\n[{\"name\""}}, {}},
        {"only the older", {{older, ""}}, "前回 (2027-01-01) から +250 バイト"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& scan : history.scans()) {
            fs::remove(scan);
        }
        for (const auto& [path, text] : c.files) {
            if (text.empty()) {
                fs::copy_file(saved, path);
            } else {
                testing::PutFile(path, text);
            }
        }
        testing::ModalBoxCatcher boxes;
        ScanAgain();
        QApplication::processEvents();
        EXPECT_TRUE(boxes.boxes.empty());
        const QStringList lines = Tip().split(QChar('\n'));
        const QStringList history = lines.filter(QStringLiteral("前回"));
        EXPECT_EQ(history, c.line.isEmpty() ? QStringList() : QStringList{c.line})
            << Tip().toStdString();
    }
}

}  // namespace
}  // namespace qelm
