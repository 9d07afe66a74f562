// The display command on a drive of real folders: the scan, the result windows, the file list
// and capacity windows, the options and the stop button.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QWindow>
#include <filesystem>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <thread>

#include "HeldFolders.h"
#include "MainWindowFixture.h"
#include "ModalBoxCatcher.h"
#include "Signal.h"
#include "StalledMount.h"
#include "viewlogic/RealPlace.h"
#include "views/tools/SpaceTools.h"
#include "views/widgets/ColorValue.h"
#include "views/widgets/PieChart.h"
#include "views/widgets/UpDown.h"
#include "views/windows/TForm4.h"

namespace qelm {
namespace {

using testing::DuringPauses;

// The space the tree at `root` takes on the disk, its folders' own with its files': what a
// complete scan finds of the used space where no file has a second name.
long long BlocksOf(const std::string& root) {
    struct stat st {};
    EXPECT_EQ(::lstat(root.c_str(), &st), 0);
    long long blocks = st.st_blocks;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        EXPECT_EQ(::lstat(entry.path().c_str(), &st), 0);
        blocks += st.st_blocks;
    }
    return blocks * 512;
}

std::string Slices(const PieChart& chart) {
    std::string text;
    for (const PieSlice& slice : chart.slices()) {
        text += slice.label.toStdString() + " " +
                std::to_string(static_cast<long long>(slice.value)) + " " +
                slice.colour.name().toStdString() + "; ";
    }
    return text;
}

// A drive with its own file, a folder of the worked example, a folder of many files, one
// without own files, a chain six deep and a folder of 3 GiB.
class DisplayCommand : public testing::MainWindowFixture {
  protected:
    void SetUp() override {
        File("root.txt", 100);
        Folder("Docs");
        File("Docs/A.TXT", 512);
        ::chmod((drive / "Docs/A.TXT").c_str(), 0444);
        File("Docs/B.DAT", 0);
        Folder("many");
        for (int i = 1; i <= 12; ++i) {
            File("many/f" + std::to_string(100 + i), 10);
        }
        Folder("nofiles/sub");
        File("nofiles/sub/x", 5);
        Folder("deep/l1/l2/l3/l4/l5");
        Folder("big");
        File("big/sparse", 0);
        ASSERT_EQ(::truncate((drive / "big/sparse").c_str(), 3LL << 30), 0);
        Start();
    }

    std::string label(const QLabel* label) const { return label->text().toStdString(); }

    /// Presses 表示 and, once the last level's folder is listed, holds every thread of the pool,
    /// so that the roll-up's sums wait until the signal returned is raised; none when the
    /// scan did not get there.
    std::shared_ptr<testing::Signal> StartWithTheSumsHeld() {
        ListingPool& pool = form->pool();
        auto release = std::make_shared<testing::Signal>();
        auto blocked = std::make_shared<std::atomic<unsigned>>(0);
        files.beforeOpen = [&pool, release, blocked,
                            last = drive / "deep/l1/l2/l3/l4/l5"](std::string_view location) {
            if (location == last) {
                for (unsigned t = 0; t < pool.threads(); ++t) {
                    pool.post([release, blocked] {
                        ++*blocked;
                        release->wait();
                    });
                }
            }
        };
        Find<QPushButton>("BtnStart")->click();
        if (!QTest::qWaitFor([&] { return *blocked == pool.threads(); }, 10000) ||
            !QTest::qWaitFor([&] { return form->state().Result.LastLevel == 6; }, 10000)) {
            release->raise();
            return nullptr;
        }
        return release;
    }
};

TEST_F(DisplayCommand, ScansAndShowsTheDriveRootInEveryWindow) {
    Click("BtnStart");

    const ScanState& state = form->state();
    EXPECT_EQ(state.Run.LastScannedDrive, "c:");
    EXPECT_EQ(state.Result.LastLevel, 6);
    EXPECT_EQ(TreeText(), DriveItemText('c', drive.path()) +
                              "\n  BIG\n  DEEP\n    L1\n      L2\n        L3\n          L4\n"
                              "            L5\n  DOCS\n  MANY\n  NOFILES\n    SUB\n");
    for (QWidget* window :
         {static_cast<QWidget*>(form->form2()), static_cast<QWidget*>(form->form3()),
          static_cast<QWidget*>(form->form4())}) {
        EXPECT_TRUE(window->isVisible()) << window->objectName().toStdString();
    }
    EXPECT_EQ(SelectedRecord(), 0);
    EXPECT_EQ(form->form3()->windowTitle().toStdString(),
              "ファイル   " + DriveItemText('c', drive.path()));
    EXPECT_EQ(GridRows(), (std::vector<std::string>{"ROOT.TXT|01-02-03 04:05|---------100|   ",
                                                    "|||", "    100 バイト|||",
                                                    "    1 個のファイルがあります  |||", "|||"}));
    EXPECT_EQ(label(form->form4()->Label1()), DriveItemText('c', drive.path()));
    EXPECT_EQ(label(form->form4()->Label2()), "11 個のﾌｫｰﾙﾀﾞ");
    EXPECT_EQ(label(form->form4()->Label3()), "17 個のﾌｧｲﾙ");
    EXPECT_EQ(label(form->form4()->Label4()), "3,221,226,209 ﾊﾞｲﾄのﾌｧｲﾙがあります");
    EXPECT_EQ(Slices(*form->form4()->Chart1()), "BIG 3145728 #ff0000; ");

    EXPECT_TRUE(Find<QPushButton>("BtnFSave")->isEnabled());
    EXPECT_TRUE(Find<QWidget>("BtnOption")->isVisible());
    EXPECT_FALSE(Find<QWidget>("BtnStop")->isVisible());
    EXPECT_FALSE(Find<QWidget>("ProgressBar1")->isVisible());
    EXPECT_EQ(Find<QProgressBar>("ProgressBar1")->value(), 2 + 7 * 7 + 14);
    EXPECT_EQ(Find<QLabel>("Label12")->text(), QStringLiteral("ディスクを調べています"));
    EXPECT_TRUE(Find<QLabel>("Label12")->isVisible());
    EXPECT_EQ(state.Run.CapacityFirstFlag, 0);
    EXPECT_EQ(state.View.LastThreshold, 5);
    EXPECT_TRUE(state.Run.ChildCountList.empty());
}

TEST_F(DisplayCommand, ASecondDisplayScansNothingAndAPercentageRebuildsThePie) {
    Click("BtnStart");
    const int listed = files.listed;
    EXPECT_EQ(form->state().Run.CapacityFirstFlag, 0);
    Click("BtnStart");
    EXPECT_EQ(files.listed, listed);
    EXPECT_EQ(form->state().Run.CapacityFirstFlag, 0);

    // 3 GiB of 3,221,226,209 bytes: at 20 % the big folder still has its slice, and the rest
    // under 1 KB makes no その他.
    auto* percentage = Find<UpDown>("UpDown1");
    for (int i = 0; i < 15; ++i) {
        percentage->step(1);
    }
    EXPECT_EQ(form->state().Run.CapacityFirstFlag, 1);
    File("big/later", 5000);  // not seen: the drive is not scanned again
    Click("BtnStart");
    EXPECT_EQ(files.listed, listed);
    EXPECT_EQ(form->state().View.LastThreshold, 20);
    EXPECT_EQ(form->state().Run.CapacityFirstFlag, 0);
    EXPECT_EQ(Slices(*form->form4()->Chart1()), "BIG 3145728 #ff0000; ");
}

TEST_F(DisplayCommand, ShowsTheRowsOfTheSelectedFolderWithNoStaleRow) {
    Click("BtnStart");
    Select("c:\\MANY");
    EXPECT_EQ(GridRows().size(), 12U + 4);
    EXPECT_EQ(GridRows()[11], "F112|01-02-03 04:05|----------10|   ");
    Select("c:\\DOCS");
    EXPECT_EQ(GridRows(),
              (std::vector<std::string>{
                  "A.TXT|01-02-03 04:05|---------512|  R", "B.DAT|01-02-03 04:05|-----------0|   ",
                  "|||", "    512 バイト|||", "    2 個のファイルがあります  |||", "|||"}));
    EXPECT_EQ(form->state().View.GridRow, 6);
    Select("c:\\NOFILES");
    EXPECT_EQ(GridRows(), (std::vector<std::string>{"|||", "    0 バイト|||",
                                                    "    0 個のファイルがあります  |||", "|||"}));
    EXPECT_EQ(label(form->form4()->Label2()), "1 個のﾌｫｰﾙﾀﾞ");
    EXPECT_EQ(label(form->form4()->Label4()), "5 ﾊﾞｲﾄのﾌｧｲﾙがあります");
}

TEST_F(DisplayCommand, ANewOrderClearsTheSelectionAndTheNextDisplayShowsTheRootWithIt) {
    File("b.c", 30, 1997);
    File("a.cpp", 20, 2005);
    Click("BtnStart");
    Select("c:\\DOCS");
    const std::vector<std::string> docs = GridRows();

    auto* order = Find<QComboBox>("ComboBox1");
    order->setCurrentIndex(2);  // size
    EXPECT_EQ(SelectedRecord(), -1);
    EXPECT_EQ(GridRows(), docs);  // kept until a folder is selected again
    Click("BtnStart");
    EXPECT_EQ(SelectedRecord(), 0);
    EXPECT_EQ(GridRows()[0].substr(0, 6), "A.CPP|");
    EXPECT_EQ(GridRows()[1].substr(0, 4), "B.C|");
    EXPECT_EQ(GridRows()[2].substr(0, 9), "ROOT.TXT|");

    order->setCurrentIndex(1);  // date: 97-... after 01-... and 05-...
    Click("BtnStart");
    EXPECT_EQ(GridRows()[0].substr(0, 9), "ROOT.TXT|");
    EXPECT_EQ(GridRows()[1].substr(0, 6), "A.CPP|");
    EXPECT_EQ(GridRows()[2].substr(0, 4), "B.C|");

    for (const char* box : {"CheckBox1", "CheckBox2", "CheckBox3", "CheckBox4"}) {
        Find<QCheckBox>(box)->setChecked(false);
        EXPECT_EQ(SelectedRecord(), -1);
        Click("BtnStart");
    }
    EXPECT_EQ(form->state().View.AttributeMask, 0);
    EXPECT_EQ(GridRows()[1], "    0 バイト|||");
    Select("c:\\DOCS");
    EXPECT_EQ(GridRows().size(), 4U);
}

TEST_F(DisplayCommand, AStopAtTheEndOfLevelThreeShowsNothingAndTheNextDisplayScans) {
    auto* bar = Find<QProgressBar>("ProgressBar1");
    const DuringPauses stopAtLevelThree([&] {
        // The bar stands at 2 + 7 × 3 from the end of level 2 on, while level 3 is listed.
        if (bar->value() == 2 + 7 * 3) {
            Click("BtnStop");
            return true;
        }
        return false;
    });
    Click("BtnStart");

    const ScanState& state = form->state();
    EXPECT_EQ(state.Result.LastLevel, 3);
    EXPECT_EQ(Find<QLabel>("Label12")->text(), QStringLiteral("中止しました...."));
    EXPECT_EQ(Find<QLabel>("Label12")->palette().color(QPalette::Window), ColorOfValue(16711935));
    EXPECT_FALSE(form->form2()->isVisible());
    EXPECT_FALSE(form->form3()->isVisible());
    EXPECT_FALSE(Find<QPushButton>("BtnFSave")->isEnabled());
    EXPECT_FALSE(Find<QWidget>("BtnStop")->isVisible());
    EXPECT_TRUE(Find<QPushButton>("BtnStart")->isEnabled());
    EXPECT_EQ(state.Run.LastScannedDrive, "777");
    EXPECT_EQ(state.Result.FolderTable.field(0, FolderField::FolderCount), "5");  // not rolled up

    const int listed = files.listed;
    Click("BtnStart");
    EXPECT_GT(files.listed, listed);
    EXPECT_EQ(state.Run.LastScannedDrive, "c:");
    EXPECT_TRUE(form->form2()->isVisible());
}

// Holds the listing of one folder on its listing thread until released.
class HeldListing {
  public:
    explicit HeldListing(std::string location) : location_(std::move(location)) {}

    void operator()(std::string_view location) {
        if (location == location_) {
            held_.raise();
            released_.wait();
        }
    }
    bool held() const { return held_.raised(); }
    void release() { released_.raise(); }

  private:
    std::string location_;
    testing::Signal held_;
    testing::Signal released_;
};

TEST_F(DisplayCommand, TheWindowsStayLiveWhileALevelIsListedAndAStopEndsTheScanAfterIt) {
    // DEEP/L1 is listed at level 2, which holds until the test lets it go.
    HeldListing hold(drive / "deep/l1");
    files.beforeOpen = [&hold](std::string_view location) { hold(location); };
    Find<QPushButton>("BtnStart")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return hold.held(); }, 10000));

    // Meanwhile the window thread handles its events: a timer fires, the tree shows level 1.
    bool fired = false;
    QTimer::singleShot(1, [&fired] { fired = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return fired; }, 5000));
    EXPECT_TRUE(form->commands().Running());
    EXPECT_EQ(form->state().Result.LastLevel, 1);
    EXPECT_FALSE(Find<QPushButton>("BtnStart")->isEnabled());
    EXPECT_FALSE(Find<QWidget>("CheckBox1")->isEnabled());
    Click("BtnStop");
    EXPECT_TRUE(form->commands().Running());

    hold.release();
    WaitForTheCommand();
    const ScanState& state = form->state();
    EXPECT_EQ(state.Result.LastLevel, 2);  // the level the stop was pressed in was finished
    EXPECT_EQ(Find<QLabel>("Label12")->text(), QStringLiteral("中止しました...."));
    EXPECT_EQ(state.Run.LastScannedDrive, "777");
    EXPECT_FALSE(form->form2()->isVisible());
    EXPECT_TRUE(Find<QPushButton>("BtnStart")->isEnabled());
    EXPECT_NE(TreeText().find("      L2\n"), std::string::npos);  // found by level 2, not listed
    EXPECT_EQ(TreeText().find("        L3\n"), std::string::npos);
}

TEST_F(DisplayCommand, AStopGivesUpALevelWhoseListingDoesNotAnswer) {
    // DEEP/L1 stands for a folder on a drive that no longer answers.
    auto hold = std::make_shared<HeldListing>(drive / "deep/l1");
    files.beforeOpen = [hold](std::string_view location) { (*hold)(location); };
    Find<QPushButton>("BtnStart")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return hold->held(); }, 10000));
    Click("BtnStop");
    WaitForTheCommand();
    EXPECT_EQ(Find<QLabel>("Label12")->text(), QStringLiteral("中止しました...."));
    EXPECT_EQ(form->state().Run.LastScannedDrive, "777");
    EXPECT_TRUE(Find<QPushButton>("BtnStart")->isEnabled());
    // What the level appended before the folder that hangs stays: the folders before DEEP.
    EXPECT_NE(TreeText().find("  BIG\n"), std::string::npos);
    hold->release();
    EXPECT_TRUE(QTest::qWaitFor([&] { return files.opening == 0; }, 60000));
}

TEST_F(DisplayCommand, ClosingGivesUpAListingThatDoesNotAnswer) {
    auto hold = std::make_shared<HeldListing>(drive / "deep/l1");
    files.beforeOpen = [hold](std::string_view location) { (*hold)(location); };
    Find<QPushButton>("BtnStart")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return hold->held(); }, 10000));
    form->close();
    WaitForTheCommand();
    EXPECT_FALSE(form->isVisible());
    hold->release();
    EXPECT_TRUE(QTest::qWaitFor([&] { return files.opening == 0; }, 60000));
}

TEST_F(DisplayCommand, TheWindowTornDownDuringAScanLeavesItsListingsBehind) {
    auto hold = std::make_shared<HeldListing>(drive / "deep/l1");
    files.beforeOpen = [hold](std::string_view location) { (*hold)(location); };
    Find<QPushButton>("BtnStart")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return hold->held(); }, 10000));
    form.reset();  // returns although a listing is held
    hold->release();
    // The listing goes on, holding only what is its own, and the test's file system.
    EXPECT_TRUE(QTest::qWaitFor([&] { return files.opening == 0; }, 60000));
}

// The roll-up's sums are made on the pool while the window thread reads the tables, as the
// tree's menu does for a folder; the sums reach the tables on the window thread only.
TEST_F(DisplayCommand, TheTablesAreReadWhileTheTotalsAreSummed) {
    const std::shared_ptr<testing::Signal> release = StartWithTheSumsHeld();
    ASSERT_TRUE(release);
    const FolderTable& folders = form->state().Result.FolderTable;
    const std::vector<std::size_t> topLevel = {1, 2, 3, 4, 5};
    const PlaceOnDisk before = FolderNodePlace(folders, 2, 0, topLevel);
    release->raise();
    while (form->commands().Running()) {
        EXPECT_EQ(FolderNodePlace(folders, 2, 0, topLevel).folder.location, before.folder.location);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(folders.field(0, FolderField::FileCount), "17");
    EXPECT_TRUE(form->form2()->isVisible());
}

TEST_F(DisplayCommand, TheWindowTornDownWhileTheTotalsAreSummedGivesTheSumsUp) {
    const std::shared_ptr<testing::Signal> release = StartWithTheSumsHeld();
    ASSERT_TRUE(release);
    std::thread releaser([release] { release->raise(); });
    form.reset();
    releaser.join();
}

TEST_F(DisplayCommand, AStopOfAScanOfAnotherDriveMakesTheNextDisplayScan) {
    Click("BtnStart");
    testing::PutFile(other / "d.txt", "1");
    std::filesystem::create_directories(other.path() + "/x/y");
    auto* selector = Find<QComboBox>("DriveComboBox1");
    selector->setCurrentIndex(1);
    emit selector->activated(1);
    EXPECT_FALSE(Find<QPushButton>("BtnFSave")->isEnabled());

    // In the pause at the end of level 0, once its listing is in the tables and before its
    // progress step, the stop is pressed, then a folder is selected with a sort order that
    // sorts: the selection must not undo the stop.
    Find<QComboBox>("ComboBox1")->setCurrentIndex(3);
    auto* bar = Find<QProgressBar>("ProgressBar1");
    const DuringPauses stopThenSelect([&] {
        if (form->state().Result.FileTable.recordCount() == 0 || bar->value() != 2) {
            return false;
        }
        Click("BtnStop");
        Select(DriveItemText('d', other.path()));
        return true;
    });
    Click("BtnStart");
    EXPECT_EQ(form->state().Result.LastLevel, 0);
    EXPECT_EQ(form->state().Run.ContinueFlag, 0);
    EXPECT_EQ(Find<QLabel>("Label12")->text(), QStringLiteral("中止しました...."));
    EXPECT_EQ(GridRows()[0].substr(0, 6), "D.TXT|");  // the pause showed the tables as they stood

    selector->setCurrentIndex(0);
    emit selector->activated(0);
    const int listed = files.listed;
    Click("BtnStart");
    EXPECT_GT(files.listed, listed);  // c: is scanned again, its tables were replaced
    EXPECT_EQ(form->state().Run.LastScannedDrive, "c:");
}

TEST_F(DisplayCommand, ADisplayOfTheScanTheTablesHoldEnablesTheSaveAfterTheSelectorWasTouched) {
    Click("BtnStart");
    auto* selector = Find<QComboBox>("DriveComboBox1");
    auto* save = Find<QPushButton>("BtnFSave");
    const struct {
        const char* name;
        std::vector<int> chosen;  // the selector's items chosen, in order
    } cases[] = {{"the same drive again", {0}}, {"another drive and back", {1, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const int item : c.chosen) {
            selector->setCurrentIndex(item);
            emit selector->activated(item);
            AwaitDrive();
        }
        EXPECT_FALSE(save->isEnabled());
        const int listed = files.listed;
        Click("BtnStart");
        EXPECT_EQ(files.listed, listed);  // the scan held is shown
        EXPECT_TRUE(save->isEnabled());
    }
}

TEST_F(DisplayCommand, APressBeforeTheDriveAnswersActsOnceItDoes) {
    auto* selector = Find<QComboBox>("DriveComboBox1");
    drives.hold();
    selector->setCurrentIndex(1);
    emit selector->activated(1);
    Find<QPushButton>("BtnStart")->click();
    EXPECT_FALSE(form->commands().Running());
    EXPECT_EQ(files.listed, 0);
    drives.release();
    ASSERT_TRUE(QTest::qWaitFor([this] { return form->commands().Running(); }));
    WaitForTheCommand();
    EXPECT_EQ(form->state().Run.LastScannedDrive, "d:");
    EXPECT_TRUE(form->form2()->isVisible());
}

TEST_F(DisplayCommand, APressIsDroppedWhenAnotherDriveIsChosenBeforeTheAnswer) {
    auto* selector = Find<QComboBox>("DriveComboBox1");
    drives.hold();
    selector->setCurrentIndex(1);
    emit selector->activated(1);
    Find<QPushButton>("BtnStart")->click();
    drives.holdNoMore();
    selector->setCurrentIndex(0);
    emit selector->activated(0);
    AwaitDrive();
    drives.release();
    EXPECT_FALSE(form->commands().Running());
    EXPECT_EQ(files.listed, 0);
    EXPECT_EQ(form->state().Run.DriveValid, 1);
    EXPECT_FALSE(form->form2()->isVisible());
}

TEST_F(DisplayCommand, DoesNothingForADriveThatDoesNotAnswer) {
    drives.totals.erase(3);
    emit Find<QComboBox>("DriveComboBox1")->activated(0);
    Click("BtnStart");
    EXPECT_EQ(files.listed, 0);
    EXPECT_FALSE(form->form2()->isVisible());
    EXPECT_FALSE(Find<QWidget>("Label12")->isVisible());
}

TEST_F(DisplayCommand, AFailedScanShowsItsErrorAndLeavesAUsableWindow) {
    files.failure = "ディスクを読めません";
    testing::ModalBoxCatcher boxes;
    Click("BtnStart");
    ASSERT_EQ(boxes.boxes.size(), 1U);
    EXPECT_EQ(boxes.boxes[0].title, QStringLiteral("Qelm"));
    EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("ディスクを読めません"));
    EXPECT_TRUE(Find<QPushButton>("BtnStart")->isEnabled());
    EXPECT_TRUE(Find<QWidget>("CheckBox1")->isEnabled());
    EXPECT_FALSE(Find<QWidget>("BtnStop")->isVisible());
    EXPECT_FALSE(Find<QWidget>("ProgressBar1")->isVisible());
    EXPECT_TRUE(form->state().Run.ChildCountList.empty());

    files.failure = nullptr;
    Click("BtnStart");
    EXPECT_EQ(form->state().Run.LastScannedDrive, "c:");
    EXPECT_TRUE(form->form2()->isVisible());
}

// BIG fails while DEEP, listed in the same level, hangs: the command ends with the failure at
// once, and DEEP's listing goes on holding only its own thread.
TEST_F(DisplayCommand, AFailedScanEndsWithoutWaitingForAFolderOfItsLevelThatHangs) {
    auto held =
        std::make_shared<testing::HeldFolders>(std::set<std::string, std::less<>>{drive / "deep"});
    files.beforeOpen = [held, failing = drive / "big"](std::string_view location) {
        (*held)(location);
        if (location == failing && held->waitHeld(1)) {
            throw Failure("ディスクを読めません");
        }
    };
    testing::ModalBoxCatcher boxes;
    Click("BtnStart");
    EXPECT_EQ(held->holding(), 1) << "the command waited for DEEP";
    ASSERT_EQ(boxes.boxes.size(), 1U);
    EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("ディスクを読めません"));
    EXPECT_TRUE(Find<QPushButton>("BtnStart")->isEnabled());
    EXPECT_FALSE(form->form2()->isVisible());
    held->release();
    EXPECT_TRUE(QTest::qWaitFor([&] { return files.opening == 0; }, 60000));
}

TEST_F(DisplayCommand, MemoryThatRunsOutInTheScanSaysSoAndClearsTheStatus) {
    files.beforeOpen = [](std::string_view) { throw std::bad_alloc(); };
    testing::ModalBoxCatcher boxes;
    Click("BtnStart");
    files.beforeOpen = nullptr;
    ASSERT_EQ(boxes.boxes.size(), 1U);
    EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("メモリが足りません"));
    for (const char* hidden : {"BtnStop", "ProgressBar1", "Label12"}) {
        EXPECT_FALSE(Find<QWidget>(hidden)->isVisible()) << hidden;
    }
    EXPECT_TRUE(Find<QPushButton>("BtnStart")->isEnabled());
    EXPECT_FALSE(form->form2()->isVisible());

    Click("BtnStart");
    EXPECT_EQ(form->state().Run.LastScannedDrive, "c:");
    EXPECT_TRUE(form->form2()->isVisible());
}

TEST_F(DisplayCommand, AfterAFailedScanTheNextDisplayScansItsDriveAgain) {
    Click("BtnStart");
    const std::string texts[] = {DriveItemText('c', drive.path()),
                                 DriveItemText('d', other.path())};
    auto* selector = Find<QComboBox>("DriveComboBox1");
    const auto choose = [&](int index) {
        selector->setCurrentIndex(index);
        emit selector->activated(index);
    };
    // d: fails after c: was scanned whole, then c: or d: itself comes next.
    const struct {
        int failing;
        int next;
    } cases[] = {{1, 0}, {1, 1}};
    for (const auto& c : cases) {
        choose(c.failing);
        files.failure = "ディスクを読めません";
        testing::ModalBoxCatcher boxes;
        Click("BtnStart");
        files.failure = nullptr;
        ASSERT_EQ(boxes.boxes.size(), 1U) << c.next;
        EXPECT_EQ(TreeText(), texts[c.failing] + "\n");  // what the failed scan made

        // The tables hold no whole scan now: the next display scans, whatever drive it shows.
        choose(c.next);
        const int listed = files.listed;
        Click("BtnStart");
        const std::string& next = texts[c.next];
        EXPECT_GT(files.listed, listed) << c.next;
        EXPECT_EQ(form->state().Run.LastScannedDrive, c.next == 0 ? "c:" : "d:");
        EXPECT_EQ(TreeText().substr(0, next.size() + 1), next + "\n");
        EXPECT_EQ(form->form3()->windowTitle().toStdString(), "ファイル   " + next);
        EXPECT_EQ(form->state().Result.FolderTable.field(0, FolderField::Path), next);
    }
}

// The drive's root does not open, as a drive that stopped answering after its space query:
// the windows stay live, and the scan begins once the root is open.
TEST_F(DisplayCommand, TheWindowsStayLiveWhileTheDriveIsOpened) {
    auto held =
        std::make_shared<testing::HeldFolders>(std::set<std::string, std::less<>>{drive.path()});
    files.beforeOpenDrive = [held](std::string_view root) { (*held)(root); };
    Find<QPushButton>("BtnStart")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return held->holding() == 1; }, 60000));
    bool fired = false;
    QTimer::singleShot(1, [&fired] { fired = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return fired; }, 5000));
    EXPECT_TRUE(form->commands().Running());
    EXPECT_FALSE(Find<QPushButton>("BtnStart")->isEnabled());
    EXPECT_EQ(Find<QLabel>("Label12")->text(), QStringLiteral("ディスクを調べています"));
    EXPECT_EQ(files.listed, 0);

    held->release();
    WaitForTheCommand();
    EXPECT_EQ(form->state().Run.LastScannedDrive, "c:");
    EXPECT_EQ(form->state().Result.LastLevel, 6);
    EXPECT_TRUE(form->form2()->isVisible());
}

// A stop while the drive's root does not open ends the command; a display of the same drive
// then waits for that opening instead of asking the drive again, and scans once it answers.
TEST_F(DisplayCommand, AStopWhileTheDriveIsOpenedEndsTheCommandAndTheDriveIsAskedOnce) {
    auto held =
        std::make_shared<testing::HeldFolders>(std::set<std::string, std::less<>>{drive.path()});
    files.beforeOpenDrive = [held](std::string_view root) { (*held)(root); };
    Find<QPushButton>("BtnStart")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return held->holding() == 1; }, 60000));
    Click("BtnStop");
    WaitForTheCommand();
    const ScanState& state = form->state();
    EXPECT_EQ(Find<QLabel>("Label12")->text(), QStringLiteral("中止しました...."));
    EXPECT_EQ(state.Run.LastScannedDrive, "777");
    EXPECT_EQ(TreeText(), DriveItemText('c', drive.path()) + "\n");
    EXPECT_TRUE(Find<QPushButton>("BtnStart")->isEnabled());
    EXPECT_FALSE(form->form2()->isVisible());

    Find<QPushButton>("BtnStart")->click();
    EXPECT_TRUE(form->commands().Running());
    Click("BtnStop");
    WaitForTheCommand();
    EXPECT_EQ(files.drivesOpened, 1) << "the drive that does not answer was asked again";

    held->release();
    Click("BtnStart");
    EXPECT_EQ(state.Run.LastScannedDrive, "c:");
    EXPECT_TRUE(form->form2()->isVisible());
}

TEST_F(DisplayCommand, ClosingWhileTheDriveIsOpenedEndsTheProgram) {
    auto held =
        std::make_shared<testing::HeldFolders>(std::set<std::string, std::less<>>{drive.path()});
    files.beforeOpenDrive = [held](std::string_view root) { (*held)(root); };
    Find<QPushButton>("BtnStart")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return held->holding() == 1; }, 60000));
    form->close();
    WaitForTheCommand();
    EXPECT_FALSE(form->isVisible());
    held->release();
    EXPECT_TRUE(held->waitReturned(1));
}

TEST_F(DisplayCommand, ClosingDuringAScanEndsTheProgramAfterTheScan) {
    const DuringPauses closeNow([&] {
        form->close();
        EXPECT_TRUE(form->isVisible());
        return true;
    });
    Click("BtnStart");
    EXPECT_EQ(form->state().Run.LastScannedDrive, "c:");
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->form2()->isVisible());
}

TEST_F(DisplayCommand, TheOptionButtonHidesTheResultWindows) {
    Click("BtnStart");
    const int queries = memory.queries;
    Click("BtnOption");
    EXPECT_EQ(memory.queries, queries + 1);
    for (const char* hidden : {"BtnOption", "Label12"}) {
        EXPECT_FALSE(Find<QWidget>(hidden)->isVisible()) << hidden;
    }
    EXPECT_FALSE(form->form2()->isVisible());
    EXPECT_FALSE(form->form3()->isVisible());
    EXPECT_FALSE(form->form4()->isVisible());
    const int listed = files.listed;
    Click("BtnStart");
    EXPECT_EQ(files.listed, listed);
    EXPECT_TRUE(form->form3()->isVisible());
}

TEST_F(DisplayCommand, AResultWindowClosedByItsBoxComesBackAsItWentWithTheNextDisplay) {
    Click("BtnStart");
    const std::vector<QWidget*> windows = {form->form2(), form->form3(), form->form4()};
    for (QWidget* closed : windows) {
        SCOPED_TRACE(closed->objectName().toStdString());
        const WId native = closed->winId();
        // The close box: the window system asks the window to close.
        QCloseEvent closeBox;
        QApplication::sendEvent(closed->windowHandle(), &closeBox);
        EXPECT_FALSE(closed->isVisible());
        Click("BtnOption");
        Click("BtnStart");
        for (QWidget* window : windows) {
            EXPECT_TRUE(window->isVisible()) << window->objectName().toStdString();
        }
        // The same window: one made anew is placed and stacked by the window manager as a new
        // one, out of sight on some desktops.
        EXPECT_EQ(closed->internalWinId(), native);
    }
}

TEST_F(DisplayCommand, AChangedChoiceOfTheOptionsMenuScansTheSameDriveAgain) {
    Click("BtnStart");
    for (const char* name : {"MenuOA", "MenuOH", "MenuOL", "MenuOD"}) {
        QAction* item = Find<QAction>(name);
        int listed = files.listed;
        item->setChecked(true);
        Click("BtnStart");
        EXPECT_GT(files.listed, listed) << name;
        EXPECT_EQ(form->state().Result.Choices, form->state().Run.Choices) << name;
        EXPECT_EQ(form->state().Run.LastScannedDrive, "c:");

        listed = files.listed;
        Click("BtnStart");
        EXPECT_EQ(files.listed, listed) << name;  // the same choices: nothing to scan

        // Changed and changed back before the display: the tables hold these choices.
        item->setChecked(false);
        item->setChecked(true);
        Click("BtnStart");
        EXPECT_EQ(files.listed, listed) << name;
        item->setChecked(false);
    }
}

// The patterns of 除外するパターン are read with the choices: a folder they match is recorded
// empty and marked in the tree, counted in the capacity window's tip, and a change of them
// scans the drive again.
TEST_F(DisplayCommand, ThePatternsToLeaveOutHoldForTheRunAndAChangeScansAgain) {
    Click("BtnStart");
    const ExclusionPatterns patterns({"many", "*.DAT"});
    exclusionsTyped = "many\n\n*.DAT\n";
    Find<QAction>("MenuOX")->trigger();
    EXPECT_EQ(exclusionsShown, "");
    int listed = files.listed;
    Click("BtnStart");
    EXPECT_GT(files.listed, listed);
    const ScanResult& result = form->state().Result;
    EXPECT_EQ(result.Choices.exclusions, patterns);
    EXPECT_EQ(result.Gaps.excludedFolders, 1);
    EXPECT_EQ(result.FolderTable.counts(0).files, 4);  // root.txt, A.TXT, sub/x, big/sparse
    std::size_t record = 0;
    while (record < result.FolderTable.recordCount() &&
           result.FolderTable.path(record) != "c:\\MANY") {
        ++record;
    }
    ASSERT_LT(record, result.FolderTable.recordCount());
    EXPECT_EQ(result.FolderTable.counts(record), FolderCounts{});
    const FolderTreeModel& tree = *form->form2()->TreeModel();
    const QModelIndex many = tree.indexOfRecord(record);
    ASSERT_TRUE(many.isValid());
    EXPECT_EQ(tree.data(many, Qt::ToolTipRole).toString(),
              QStringLiteral("このフォルダーは除外するパターンに合うため、中身を調べていません"));
    EXPECT_FALSE(tree.data(many, Qt::DecorationRole).isNull());
    const QLabel* line = form->form4()->Label5();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return line->toolTip().contains(QStringLiteral("除外したフォルダ: 1 個")); }, 10000))
        << line->toolTip().toStdString();

    // Shown again as they were; OK with the same patterns, or a cancel, scans nothing.
    exclusionsTyped = "many\n*.DAT";
    Find<QAction>("MenuOX")->trigger();
    EXPECT_EQ(exclusionsShown, "many\n*.DAT\n");
    listed = files.listed;
    Click("BtnStart");
    EXPECT_EQ(files.listed, listed);
    exclusionsTyped.reset();
    Find<QAction>("MenuOX")->trigger();
    Click("BtnStart");
    EXPECT_EQ(files.listed, listed);
    EXPECT_EQ(result.Choices.exclusions, patterns);

    // None again: everything is listed as before.
    exclusionsTyped = "";
    Find<QAction>("MenuOX")->trigger();
    Click("BtnStart");
    EXPECT_GT(files.listed, listed);
    EXPECT_TRUE(result.Choices.exclusions.empty());
    EXPECT_EQ(result.Gaps.excludedFolders, 0);
    EXPECT_EQ(result.FolderTable.counts(0).files, 17);
}

TEST_F(DisplayCommand, TheOptionsMenuIsDisabledWhileTheScanRuns) {
    std::vector<std::string> disabledDuringScan;
    const DuringPauses look([&] {
        if (!form->commands().Running()) {
            return false;
        }
        for (const char* name : {"MenuOA", "MenuOH", "MenuOL", "MenuOD", "MenuOX"}) {
            if (!Find<QAction>(name)->isEnabled()) {
                disabledDuringScan.push_back(name);
            }
        }
        return true;
    });
    Click("BtnStart");
    EXPECT_EQ(disabledDuringScan,
              (std::vector<std::string>{"MenuOA", "MenuOH", "MenuOL", "MenuOD", "MenuOX"}));
    for (const char* name : {"MenuOA", "MenuOH", "MenuOL", "MenuOD", "MenuOX"}) {
        EXPECT_TRUE(Find<QAction>(name)->isEnabled()) << name;
    }
}

TEST_F(DisplayCommand, ACompleteScanShowsWhatItHasFoundAgainstTheUsedSpace) {
    Find<QAction>("MenuOA")->setChecked(true);
    auto* bar = Find<QProgressBar>("ProgressBar1");
    auto* status = Find<QLabel>("Label12");
    bool countedMeanwhile = false;
    // Held at level 2, so that the status line is looked at while the scan runs.
    HeldListing hold(drive / "deep/l1");
    files.beforeOpen = [&hold](std::string_view location) { hold(location); };
    Find<QPushButton>("BtnStart")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return hold.held(); }, 10000));
    // Levels 0 and 1 have found the five top-level folders, L1 and SUB, and the files of the
    // root and of the top-level folders.
    countedMeanwhile = QTest::qWaitFor(
        [&] {
            return status->text() ==
                   QStringLiteral("ディスクを調べています (フォルダ 7 個、ファイル 16 個)");
        },
        5000);
    EXPECT_EQ(bar->maximum(), 1000);
    hold.release();
    WaitForTheCommand();
    EXPECT_TRUE(countedMeanwhile) << status->text().toStdString();

    // The last figures stay; the bar went by the blocks found of the 6,000,000,000 used, not by
    // the 3,221,226,209 bytes that the sparse file's length makes.
    EXPECT_EQ(status->text(),
              QStringLiteral("ディスクを調べています (フォルダ 11 個、ファイル 17 個)"));
    EXPECT_EQ(bar->value(), static_cast<int>(BlocksOf(drive.path()) * 1000 / 6000000000));
    EXPECT_EQ(form->state().Result.Choices.allLevels, true);
    EXPECT_TRUE(form->form2()->isVisible());
}

// A complete scan stopped shows what it listed, rolled up, and tells what it did not list; it
// is not kept: the next display scans again. Stopped at the end of level 2, or with level 2
// given up while DEEP\L1 does not answer.
TEST_F(DisplayCommand, AStoppedCompleteScanShowsWhatItListed) {
    const struct {
        bool hangs;
        const char* folders;  // the root's FolderCount: what was found
        const char* files;    // what was listed
        const char* notListed;
    } cases[] = {
        {false, "8", "17", "中止したため調べなかったフォルダ: 1 個 (3 階層目から下)"},
        {true, "7", "16", "中止したため調べなかったフォルダ: 2 個 (2 階層目から下)"},
    };
    Find<QAction>("MenuOA")->setChecked(true);
    for (const auto& c : cases) {
        auto hold = std::make_shared<HeldListing>(drive / "deep/l1");
        files.beforeOpen = [hold](std::string_view location) { (*hold)(location); };
        Find<QPushButton>("BtnStart")->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return hold->held(); }, 10000));
        Click("BtnStop");
        if (!c.hangs) {
            hold->release();
        }
        WaitForTheCommand();

        const ScanState& state = form->state();
        EXPECT_EQ(Find<QLabel>("Label12")->text(), QStringLiteral("中止しました...."));
        for (QWidget* window :
             {static_cast<QWidget*>(form->form2()), static_cast<QWidget*>(form->form3()),
              static_cast<QWidget*>(form->form4())}) {
            EXPECT_TRUE(window->isVisible()) << window->objectName().toStdString();
        }
        EXPECT_EQ(SelectedRecord(), 0);
        EXPECT_EQ(state.Result.FolderTable.field(0, FolderField::FolderCount), c.folders);
        EXPECT_EQ(state.Result.FolderTable.field(0, FolderField::FileCount), c.files);
        EXPECT_EQ(label(form->form4()->Label3()), std::string(c.files) + " 個のﾌｧｲﾙ");
        EXPECT_NE(Slices(*form->form4()->Chart1()).find("BIG "), std::string::npos);
        EXPECT_EQ(label(form->form4()->Label5()).rfind("調べたファイル: ", 0), 0U);
        EXPECT_TRUE(form->form4()->Label5()->toolTip().contains(QString::fromUtf8(c.notListed)))
            << form->form4()->Label5()->toolTip().toStdString();
        EXPECT_TRUE(form->spaceTools()->LargestFilesItem()->isEnabled());
        EXPECT_FALSE(Find<QPushButton>("BtnFSave")->isEnabled());
        EXPECT_EQ(state.Run.LastScannedDrive, "777");

        hold->release();
        EXPECT_TRUE(QTest::qWaitFor([&] { return files.opening == 0; }, 60000));
    }
    // Not kept: the next display scans the drive again, and whole.
    files.beforeOpen = nullptr;
    const int listed = files.listed;
    Click("BtnStart");
    EXPECT_GT(files.listed, listed);
    EXPECT_EQ(form->state().Run.LastScannedDrive, "c:");
    EXPECT_EQ(form->state().Result.FolderTable.field(0, FolderField::FolderCount), "11");
    EXPECT_FALSE(form->state().Result.StoppedScanRolledUp);
    EXPECT_TRUE(Find<QPushButton>("BtnFSave")->isEnabled());
}

// The deleted files held open count as the scan counts files: their lengths, or with sizes on
// the disk the space they take there.
TEST_F(DisplayCommand, CountsTheDeletedFilesHeldOpenAsTheScanCountsItsFiles) {
    {
        const std::lock_guard lock(deletedOpen->mutex);
        deletedOpen->answer = {2, 300, 8192};
    }
    const QLabel* line = form->form4()->Label5();
    const auto tipSays = [&](const char* text) {
        return QTest::qWaitFor([&] { return line->toolTip().contains(QString::fromUtf8(text)); },
                               10000);
    };
    Click("BtnStart");
    EXPECT_TRUE(tipSays("開かれたままのファイル: 2 個 (300 バイト)"))
        << line->toolTip().toStdString();
    Click("BtnOption");
    Find<QAction>("MenuOD")->setChecked(true);
    Click("BtnStart");
    EXPECT_TRUE(tipSays("開かれたままのファイル: 2 個 (8,192 バイト)"))
        << line->toolTip().toStdString();
    EXPECT_EQ(form->state().Result.Gaps.deletedOpenBytes, 8192);
}

TEST_F(DisplayCommand, TheCapacityWindowTellsForTheDriveRootWhatTheScanFoundAndMissed) {
    Click("BtnStart");
    const QLabel* line = form->form4()->Label5();
    EXPECT_EQ(label(line),
              "調べたファイル: 53.7 % (ドライブの使用領域 6,000,000,000 バイトのうち)");
    // The deleted files held open are asked for after the scan and told when they are known.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return line->toolTip().contains(
                QStringLiteral("開かれたままのファイル: 2 個 (300 バイト)"));
        },
        10000))
        << line->toolTip().toStdString();
    EXPECT_EQ(deletedOpen->roots(), std::vector<std::string>{drive.path()});
    EXPECT_TRUE(form->state().Result.Gaps.deletedOpenKnown);

    Select("c:\\DOCS");
    EXPECT_EQ(label(line), "");
    EXPECT_EQ(line->toolTip(), QString());
    Select(DriveItemText('c', drive.path()));
    EXPECT_EQ(label(line).rfind("調べたファイル: 53.7 %", 0), 0U);

    // A stopped scan leaves tables that are not a scan of the drive: no line.
    const DuringPauses stop([&] {
        Click("BtnStop");
        return true;
    });
    Find<QAction>("MenuOL")->setChecked(true);
    Click("BtnStart");
    EXPECT_EQ(form->state().Run.LastScannedDrive, "777");
    EXPECT_EQ(label(line), "");
    EXPECT_FALSE(form->state().Result.Gaps.deletedOpenKnown);
}

// The same drive, listed on two threads.
class DisplayCommandOnTwoThreads : public DisplayCommand {
  protected:
    void SetUp() override {
        listingThreads = 2;
        DisplayCommand::SetUp();
    }

    /// Stops the scan that runs, which then gives its listings up, and scans drive d: whole.
    void StopThenScanTheOtherDrive() {
        Click("BtnStop");
        WaitForTheCommand();
        EXPECT_EQ(Find<QLabel>("Label12")->text(), QStringLiteral("中止しました...."));
        testing::PutFile(other / "d.txt", "1");
        std::filesystem::create_directories(other.path() + "/x/y");
        auto* selector = Find<QComboBox>("DriveComboBox1");
        selector->setCurrentIndex(1);
        emit selector->activated(1);
        AwaitDrive();
        Find<QPushButton>("BtnStart")->click();
        const bool ended = QTest::qWaitFor([this] { return !form->commands().Running(); }, 60000);
        EXPECT_TRUE(ended) << "the listings given up hold the pool's threads";
        EXPECT_EQ(form->state().Run.LastScannedDrive, "d:");
        EXPECT_EQ(form->state().Result.FolderTable.recordCount(), 3U);
        EXPECT_TRUE(form->form2()->isVisible());
    }
};

TEST_F(DisplayCommandOnTwoThreads, ListingsGivenUpByAStopHoldUpNoLaterScan) {
    auto held = std::make_shared<testing::HeldFolders>(
        std::set<std::string, std::less<>>{drive / "Docs", drive / "many"});
    files.beforeOpen = [held](std::string_view location) { (*held)(location); };
    Find<QPushButton>("BtnStart")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return held->holding() == 2; }, 60000));
    StopThenScanTheOtherDrive();
    held->release();
    EXPECT_TRUE(QTest::qWaitFor([&] { return files.opening == 0; }, 60000));
}

// File systems that never answer, mounted while the scan runs on an entry of each folder that
// the two listing threads are reading, as any user can mount them: both threads wait in the
// kernel until the mounts are given up.
TEST_F(DisplayCommandOnTwoThreads, StalledMountsMadeWhileTheScanRunsHoldUpNoLaterScan) {
    {
        Folder("probe");
        const testing::StalledMount probe(drive / "probe");
        if (!probe.mounted()) {
            GTEST_SKIP() << probe.why();
        }
    }
    struct Mounts {
        std::mutex mutex;
        std::vector<std::unique_ptr<testing::StalledMount>> made;
    };
    auto mounts = std::make_shared<Mounts>();
    Folder("Docs/stalled");
    Folder("many/stalled");
    files.afterOpen = [mounts, docs = drive / "Docs",
                       many = drive / "many"](std::string_view location) {
        if (location == docs || location == many) {
            auto mount =
                std::make_unique<testing::StalledMount>(std::string(location) + "/stalled");
            const std::lock_guard lock(mounts->mutex);
            mounts->made.push_back(std::move(mount));
        }
    };
    Find<QPushButton>("BtnStart")->click();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const std::lock_guard lock(mounts->mutex);
            return mounts->made.size() == 2;
        },
        60000));
    StopThenScanTheOtherDrive();
    const std::lock_guard lock(mounts->mutex);
    for (const auto& mount : mounts->made) {
        EXPECT_TRUE(mount->mounted()) << mount->why();
    }
    mounts->made.clear();  // the listings that wait in them fail and end
}

}  // namespace
}  // namespace qelm
