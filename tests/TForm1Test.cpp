#include "app/TForm1.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <map>

#include "Drawn.h"
#include "EventCounter.h"
#include "FakeMachine.h"
#include "ModalBoxCatcher.h"
#include "app/DrivePanel.h"
#include "platform/Failure.h"
#include "testsupport/MemoryFileSystem.h"
#include "views/desktop/DetachedQueries.h"
#include "views/desktop/FileChooserDialog.h"
#include "views/desktop/ThreadHandOff.h"
#include "views/widgets/CounterCanvas.h"
#include "views/widgets/PieChart.h"
#include "views/widgets/UpDown.h"
#include "views/windows/HelpViewer.h"
#include "views/windows/TForm2.h"
#include "views/windows/TForm3.h"
#include "views/windows/TForm4.h"
#include "views/windows/TFormV.h"

namespace qelm {
namespace {

using testing::FakeDrives;
using testing::FakeMemory;

class TForm1Test : public ::testing::Test {
  protected:
    // The fakes, the screen and programFolder have to be set before this call if they are to shape
    // the start. A second call replaces the window; the new one is built before the old one is
    // destroyed, as the pointer is assigned last.
    void Start(const std::string& startFolder = "/home/user") {
        // The third path is that of the program file itself; the window takes its folder from it,
        // so "/opt/qelm/qelm" gives the ExeFolder "/opt/qelm".
        TForm1Services services{drives,     memory, files, screen, programFolder + "/qelm",
                                startFolder};
        services.screenOrigin = screenOrigin;
        form = std::make_unique<TForm1>(services);
        form->show();
        AwaitDrive();
    }

    /// Waits until the drive panel shows the selected drive's answer.
    void AwaitDrive() const {
        // qWaitFor() runs the event loop, without which the answer could not arrive. The 60
        // seconds are a limit, not a delay: it returns as soon as the answer is there. A failure
        // here ends only this helper, and the calling test goes on.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !form->driveAnswerPending(); }, 60000));
    }

    // Searches below the central widget only; menus, actions, the save dialog and the other
    // windows are looked up from the form. A wrong name or type is reported as a failure and gives
    // null.
    template <typename Control>
    Control* Find(const char* name) const {
        auto* control = form->centralWidget()->findChild<Control*>(QString::fromLatin1(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }

    QString Text(const char* label) const { return Find<QLabel>(label)->text(); }

    // Gives each slice as label=value in the pie's order, with no decimals, for instance "使用中=37",
    // so that one comparison covers labels, values, order and number of slices.
    QStringList SliceTexts(const char* chart) const {
        QStringList texts;
        for (const PieSlice& slice : Find<PieChart>(chart)->slices()) {
            texts << slice.label + QStringLiteral("=") + QString::number(slice.value, 'f', 0);
        }
        return texts;
    }

    FakeDrives drives;
    FakeMemory memory;
    MemoryFileSystem files;
    std::string programFolder = "/opt/qelm";
    QSize screen{1024, 768};
    QPoint screenOrigin{0, 0};
    // Declared last and so destroyed first, while the fakes it was started with still exist.
    std::unique_ptr<TForm1> form;
};

TEST_F(TForm1Test, StartsWithItsCaptionAndDesignState) {
    Start();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Qelm (フォールダ・ﾌｧｲﾙ表示ﾌﾟﾛｸﾞﾗﾑ)"));
    // The window takes the full width of the screen and leaves 768 - 744 = 24 pixels of its
    // height.
    EXPECT_EQ(form->frameGeometry(), QRect(0, 0, 1024, 744));

    // isVisible() is true only if the parents are shown too, so these checks depend on Start()
    // having shown the form.
    for (const char* name : {"BtnClose", "BtnStart", "BtnFSave"}) {
        EXPECT_TRUE(Find<QWidget>(name)->isVisible()) << name;
    }
    for (const char* name : {"BtnOption", "BtnStop", "ProgressBar1", "Label12"}) {
        EXPECT_FALSE(Find<QWidget>(name)->isVisible()) << name;
    }
    EXPECT_FALSE(Find<QPushButton>("BtnFSave")->isEnabled());
    for (const char* name : {"BtnStart", "BtnClose", "DriveComboBox1", "ComboBox1", "CheckBox1",
                             "CheckBox2", "CheckBox3", "CheckBox4", "UpDown1"}) {
        EXPECT_TRUE(Find<QWidget>(name)->isEnabled()) << name;
    }

    EXPECT_EQ(Find<QPushButton>("BtnClose")->text(), QStringLiteral("閉じる"));
    EXPECT_EQ(Find<QPushButton>("BtnOption")->text(), QStringLiteral("オプション"));
    EXPECT_EQ(Find<QPushButton>("BtnStart")->text(), QStringLiteral("表示"));
    EXPECT_EQ(Find<QPushButton>("BtnFSave")->text(), QStringLiteral("ﾌｧｲﾙ保存"));
    EXPECT_EQ(Find<QPushButton>("BtnStop")->text(), QStringLiteral("中止"));
    EXPECT_EQ(Find<QGroupBox>("GroupBox1")->title(), QStringLiteral("ﾌｧｲﾙ属性"));
    EXPECT_EQ(Text("Label5"), QStringLiteral("ﾌｧｲﾙｿｰﾄ順"));
    EXPECT_EQ(Text("Label6"), QStringLiteral("ｸﾞﾗﾌ表示（％以上）"));
    EXPECT_EQ(Text("Label13"), QStringLiteral("全ディスク領域"));
    EXPECT_EQ(Text("Label14"), QStringLiteral("使用ディスク領域"));
    EXPECT_EQ(Text("Label15"), QStringLiteral("使用可能ディスク領域"));
    EXPECT_EQ(Text("Label12"), QString());

    const QStringList boxes = {QStringLiteral("通常ﾌｧｲﾙ"), QStringLiteral("ｼｽﾃﾑﾌｧｲﾙ"),
                               QStringLiteral("隠しﾌｧｲﾙ"), QStringLiteral("読込専用ﾌｧｲﾙ")};
    for (int i = 0; i < 4; ++i) {
        // The boxes are numbered from 1 and the texts from 0. The temporary string lives until the
        // whole statement ends, so its c_str() is valid during the search.
        const auto* box = Find<QCheckBox>(("CheckBox" + std::to_string(i + 1)).c_str());
        EXPECT_EQ(box->text(), boxes[i]);
        EXPECT_TRUE(box->isChecked());
        EXPECT_FALSE(box->focusPolicy() & Qt::TabFocus);
    }
}

TEST_F(TForm1Test, ShowsTheFirstSortOrderWithoutSelectingIt) {
    Start();
    const auto* order = Find<QComboBox>("ComboBox1");
    // No item is chosen although the field shows the first one's text, so code that reads
    // currentIndex() must be ready for -1.
    EXPECT_EQ(order->currentIndex(), -1);
    EXPECT_EQ(order->currentText(), QStringLiteral("名前順"));
    EXPECT_TRUE(order->isEditable());
    ASSERT_EQ(order->count(), 4);
    EXPECT_EQ(order->itemText(0), QStringLiteral("名前順"));
    EXPECT_EQ(order->itemText(1), QStringLiteral("日付け順"));
    EXPECT_EQ(order->itemText(2), QStringLiteral("サイズ（小－大）順"));
    EXPECT_EQ(order->itemText(3), QStringLiteral("種類（拡張子）順"));
}

TEST_F(TForm1Test, KeepsItsFourSortOrdersWhateverIsTypedAndEntered) {
    Start();
    auto* order = Find<QComboBox>("ComboBox1");
    const QStringList items = {QStringLiteral("名前順"), QStringLiteral("日付け順"),
                               QStringLiteral("サイズ（小－大）順"),
                               QStringLiteral("種類（拡張子）順")};
    // A text not in the list, an item with a space after it, and an exact item. An editable
    // QComboBox by default adds an entered text to its items, which must not happen here.
    for (const QString& typed :
         {QStringLiteral("新しい順"), QStringLiteral("名前順 "), QStringLiteral("日付け順")}) {
        // insert() writes at the cursor, so the text of the round before has to go first.
        order->lineEdit()->clear();
        order->lineEdit()->insert(typed);  // as typed: the key events carry no Japanese
        QTest::keyClick(order->lineEdit(), Qt::Key_Return);
        QStringList texts;
        for (int i = 0; i < order->count(); ++i) {
            texts << order->itemText(i);
        }
        EXPECT_EQ(texts, items) << typed.toStdString();
        // The typed text stays in the field even when it is none of the items.
        EXPECT_EQ(order->currentText(), typed);
    }
}

TEST_F(TForm1Test, StartsThePercentageAtFiveWrappingFrom1To20) {
    Start();
    auto* upDown = Find<UpDown>("UpDown1");
    const auto* edit = Find<QLineEdit>("Edit1");
    EXPECT_EQ(upDown->position(), 5);
    EXPECT_EQ(upDown->minimum(), 1);
    EXPECT_EQ(upDown->maximum(), 20);
    EXPECT_TRUE(upDown->wraps());
    EXPECT_EQ(edit->text(), QStringLiteral("5"));
    EXPECT_TRUE(edit->isReadOnly());
    // One step up from the maximum goes round to the minimum: 20 becomes 1, and the edit field
    // follows.
    upDown->setPosition(20);
    upDown->step(1);
    EXPECT_EQ(edit->text(), QStringLiteral("1"));
}

TEST_F(TForm1Test, SetsTheRunsFirstValues) {
    Start();
    const ScanState& state = form->state();
    EXPECT_EQ(state.Run.LastScannedDrive, "777");
    EXPECT_EQ(state.Run.CapacityFirstFlag, 1);
    EXPECT_EQ(state.View.GridRow, 1);
    EXPECT_EQ(state.ScaleX, 160);
    EXPECT_EQ(state.ScaleY, 160);
    EXPECT_EQ(state.TreeWidth, 340);
    EXPECT_EQ(state.CounterX, 630);
    EXPECT_EQ(state.CounterY, 528);
    EXPECT_EQ(state.ExeFolder, "/opt/qelm");
    EXPECT_EQ(state.PieColors[0], 255u);
    EXPECT_EQ(state.PieColors[10], 65535u);
    EXPECT_EQ(state.Result.FolderTable.recordCount(), 0u);
    EXPECT_EQ(state.Result.NodeIndexStore.size(), NodeIndexStoreSize);
    EXPECT_EQ(state.Result.NodeIndexCursor, 0u);
}

TEST_F(TForm1Test, PlacesTheButtonRowForTheScreen) {
    Start();
    // Four buttons share the row at y = 644. The stop button and the progress bar, both hidden at
    // the start, lie higher up at y = 350.
    EXPECT_EQ(Find<QWidget>("BtnClose")->geometry(), QRect(3, 644, 70, 24));
    EXPECT_EQ(Find<QWidget>("BtnOption")->geometry(), QRect(128, 644, 110, 24));
    EXPECT_EQ(Find<QWidget>("BtnStart")->geometry(), QRect(360, 644, 120, 24));
    EXPECT_EQ(Find<QWidget>("BtnFSave")->geometry(), QRect(530, 644, 80, 24));
    EXPECT_EQ(Find<QWidget>("BtnStop")->geometry(), QRect(530, 350, 80, 24));
    EXPECT_EQ(Find<QWidget>("ProgressBar1")->geometry(), QRect(20, 350, 250, 16));
    EXPECT_EQ(Find<QProgressBar>("ProgressBar1")->maximum(), 100);
    EXPECT_EQ(Find<QWidget>("Label12")->pos(), QPoint(80, 330));
}

TEST_F(TForm1Test, CreatesTheOtherWindowsHiddenAndPlacedBesideIt) {
    Start();
    EXPECT_FALSE(form->form2()->isVisible());
    EXPECT_FALSE(form->form3()->isVisible());
    EXPECT_FALSE(form->form4()->isVisible());
    EXPECT_FALSE(form->formV()->isVisible());
    // The windows are placed from each other: form2 is 340 wide from 0, so form3 and form4 start
    // at x = 340. form4 ends at 378 + 350 = 728, within the 768 of the screen.
    EXPECT_EQ(form->form2()->frameGeometry(), QRect(0, 0, 340, 674));
    EXPECT_EQ(form->form3()->frameGeometry(), QRect(340, 0, 440, 644));
    EXPECT_EQ(form->form4()->frameGeometry(), QRect(340, 378, 450, 350));
    EXPECT_EQ(form->form3()->StringGrid1()->font().pointSize(), 8);
}

// The parameter is the free area in screen coordinates. Its size is passed to the window as the
// screen and its top left corner as the origin.
class WindowsOnScreen : public TForm1Test, public ::testing::WithParamInterface<QRect> {};

// Every window, its caption and close box, lies in the part of the screen that panels and task
// bars leave free; shown, as the display command shows them.
TEST_P(WindowsOnScreen, LieInsideThePartOfTheScreenLeftFree) {
    const QRect area = GetParam();
    screen = area.size();
    screenOrigin = area.topLeft();
    Start();
    for (QWidget* window :
         std::initializer_list<QWidget*>{form.get(), form->form2(), form->form3(), form->form4()}) {
        // The frame around a window is known for certain only once it is shown, so showing comes
        // before measuring.
        window->show();
        EXPECT_TRUE(area.contains(window->frameGeometry()))
            << window->objectName().toStdString() << " at " << window->frameGeometry().x() << ","
            << window->frameGeometry().y() << " " << window->frameGeometry().width() << "x"
            << window->frameGeometry().height();
    }
    // The file list's close box is at its right end.
    EXPECT_LE(form->form3()->frameGeometry().right(), area.right());
}

// Areas that do not start at 0, 0 have a strip taken off at the top or the left: 27 + 453 gives a
// height of 480, and 48 + 1872 a width of 1920. They catch a window placed by the size alone,
// without the origin.
INSTANTIATE_TEST_SUITE_P(Areas, WindowsOnScreen,
                         ::testing::Values(QRect(0, 0, 640, 480), QRect(0, 27, 640, 453),
                                           QRect(0, 0, 800, 600), QRect(0, 0, 1024, 728),
                                           QRect(48, 0, 1872, 1080)),
                         [](const auto& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so the second area becomes "640x453at0_27".
                             return std::to_string(info.param.width()) + "x" +
                                    std::to_string(info.param.height()) + "at" +
                                    std::to_string(info.param.x()) + "_" +
                                    std::to_string(info.param.y());
                         });

TEST_F(TForm1Test, HasTheOptionsAndHelpMenusAndTheSaveDialog) {
    Start();
    const auto* menu = form->findChild<QMenuBar*>(QStringLiteral("MainMenu1"));
    ASSERT_NE(menu, nullptr);
    // The file menu first, the options menu, the tool menu between it and the help menu, the
    // help menu last.
    ASSERT_EQ(menu->actions().size(), 4);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("ﾌｧｲﾙ(&F)"));
    EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("ｵﾌﾟｼｮﾝ(&O)"));
    EXPECT_EQ(menu->actions()[2]->text(), QStringLiteral("ﾂｰﾙ(&T)"));
    EXPECT_EQ(menu->actions()[3]->text(), QStringLiteral("ﾍﾙﾌﾟ(&H)"));
    const auto* help = form->findChild<QAction*>(QStringLiteral("MenuHH"));
    const auto* version = form->findChild<QAction*>(QStringLiteral("MenuHV"));
    ASSERT_TRUE(help && version);
    EXPECT_EQ(help->text(), QStringLiteral("ﾍﾙﾌﾟ(&H)"));
    EXPECT_EQ(version->text(), QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報(&V)"));

    const auto* save = form->findChild<FileChooserDialog*>(QStringLiteral("SaveDialog1"));
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->mode(), ChooserMode::Save);
    EXPECT_EQ(save->defaultSuffix(), QStringLiteral("txt"));
    EXPECT_EQ(save->nameFilters(), QStringList{QStringLiteral("txt (*.txt)")});
    // Both dialogs start in the folder that was current when the program started.
    EXPECT_EQ(save->directory(), QStringLiteral("/home/user"));
    const auto* scans = form->findChild<FileChooserDialog*>(QStringLiteral("ScanDialog"));
    ASSERT_NE(scans, nullptr);
    EXPECT_EQ(scans->directory(), QStringLiteral("/home/user"));
    EXPECT_EQ(scans->nameFilters(), (QStringList{QStringLiteral("スキャン (*.json *.json.zst)"),
                                                 QStringLiteral("すべてのファイル (*)")}));
}

// The result windows stay above all ordinary windows; every dialog opens above them.
TEST_F(TForm1Test, OpensEveryDialogAboveTheResultWindows) {
    testing::ModalBoxCatcher catcher;
    drives.failure = "ドライブが応答しません";
    Start("/");
    ASSERT_EQ(catcher.boxes.size(), 1u);
    EXPECT_TRUE(catcher.boxes[0].onTop);
    for (const QWidget* result :
         std::initializer_list<const QWidget*>{form->form2(), form->form3(), form->form4()}) {
        EXPECT_TRUE(result->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    }
    const auto* save = form->findChild<FileChooserDialog*>(QStringLiteral("SaveDialog1"));
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->parentWidget(), form.get());
    EXPECT_EQ(save->windowType(), Qt::Dialog);
    EXPECT_TRUE(save->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    form->findChild<QAction*>(QStringLiteral("MenuHV"))->trigger();
    EXPECT_TRUE(form->formV()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    form->findChild<QAction*>(QStringLiteral("MenuHH"))->trigger();
    const auto* help = form->findChild<HelpViewer*>();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isWindow());
    EXPECT_TRUE(help->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST_F(TForm1Test, PressesAFocusedButtonWithEnterReturnOrSpace) {
    Start();
    auto* close = Find<QPushButton>("BtnClose");
    int presses = 0;
    QObject::connect(close, &QPushButton::clicked, [&presses] { ++presses; });
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        // Each press closes the form, so it is shown again for the next key; a button in a hidden
        // window could not take the focus.
        form->show();
        close->setFocus();
        // Compared as a difference, so that a key that presses twice, or not at all, is told apart
        // in its own round.
        const int before = presses;
        QTest::keyClick(close, key);
        EXPECT_EQ(presses, before + 1) << key;
        EXPECT_FALSE(form->isVisible()) << key;
    }
    // Enter presses only the focused button, and the controls with no tab stop keep it.
    form->show();
    // Return goes to a check box here. The form stays open and the box stays ticked, so neither
    // the close button nor the box has taken the key.
    QTest::keyClick(Find<QCheckBox>("CheckBox1"), Qt::Key_Return);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(Find<QCheckBox>("CheckBox1")->isChecked());
    for (const char* name : {"CheckBox1", "CheckBox4", "ComboBox1", "Edit1", "DriveComboBox1"}) {
        EXPECT_FALSE(Find<QWidget>(name)->focusPolicy() & Qt::TabFocus) << name;
    }
}

TEST_F(TForm1Test, OffersTheScansFourChoicesUncheckedAndReadsThemWithTheOptions) {
    Start();
    const auto* options = form->findChild<QMenu*>(QStringLiteral("MenuO"));
    ASSERT_NE(options, nullptr);
    const struct {
        const char* name;
        QString text;
        bool ScanChoices::*choice;
    } items[] = {
        {"MenuOA", QStringLiteral("全階層を調べる(&A)"), &ScanChoices::allLevels},
        {"MenuOH", QStringLiteral("ドットで始まるフォルダも調べる(&H)"), &ScanChoices::dotFolders},
        {"MenuOL", QStringLiteral("ハードリンクは一度だけ数える(&L)"), &ScanChoices::linksOnce},
        {"MenuOD", QStringLiteral("ディスク上のサイズ(&D)"), &ScanChoices::diskUsage},
    };
    const auto action = [this](const char* name) {
        return form->findChild<QAction*>(QString::fromLatin1(name));
    };
    // The four choices, then apart from them the patterns of what to leave out.
    ASSERT_EQ(options->actions().size(), 6);
    EXPECT_TRUE(options->actions()[4]->isSeparator());
    QAction* exclusions = options->actions()[5];
    EXPECT_EQ(exclusions->objectName(), QStringLiteral("MenuOX"));
    EXPECT_EQ(exclusions->text(), QStringLiteral("除外するパターン(&X)..."));
    EXPECT_FALSE(exclusions->isCheckable());
    EXPECT_TRUE(exclusions->isEnabled());
    for (std::size_t i = 0; i < std::size(items); ++i) {
        QAction* item = options->actions()[static_cast<int>(i)];
        EXPECT_EQ(item->objectName(), QString::fromLatin1(items[i].name));
        EXPECT_EQ(item->text(), items[i].text);
        EXPECT_TRUE(item->isCheckable());
        EXPECT_FALSE(item->isChecked());
        EXPECT_TRUE(item->isEnabled());
    }
    form->options().Read();
    EXPECT_EQ(form->state().Run.Choices, ScanChoices{});
    // Each item sets its own choice alone.
    for (const auto& item : items) {
        action(item.name)->setChecked(true);
        form->options().Read();
        ScanChoices expected;
        expected.*item.choice = true;
        EXPECT_EQ(form->state().Run.Choices, expected) << item.name;
        action(item.name)->setChecked(false);
    }
    // The items go with the option controls.
    form->options().SetEnabled(false, false);
    for (const auto& item : items) {
        EXPECT_FALSE(action(item.name)->isEnabled()) << item.name;
    }
    EXPECT_FALSE(exclusions->isEnabled());
    form->options().SetEnabled(true, false);
    for (const auto& item : items) {
        EXPECT_TRUE(action(item.name)->isEnabled()) << item.name;
    }
    EXPECT_TRUE(exclusions->isEnabled());
}

TEST_F(TForm1Test, DrawsTextInTheIpaFonts) {
    Start();
    // QFontInfo names the font that is really used. font() would give the family asked for even
    // where it is not installed, and the check would prove nothing.
    EXPECT_EQ(QFontInfo(Find<QLabel>("Label13")->font()).family(), QStringLiteral("IPAPGothic"));
    EXPECT_EQ(Find<QLabel>("Label13")->font().pixelSize(), 12);
}

// A platform theme such as qt6ct's makes the desktop's font the application's once the
// program runs, after the panels were fitted to their texts.
TEST_F(TForm1Test, KeepsTheWindowsFontWhenTheDesktopSetsAnother) {
    // A total of fourteen digits with one byte free makes long amounts, which a wider font would
    // push out of their labels.
    drives.totals[3] = 99'999'999'999'999;
    drives.frees[3] = 1;
    Start("/");
    // The application's font is shared by all tests of the process, so it is kept here and put
    // back at the end.
    const QFont programs = QApplication::font();
    QFont desktop(QStringLiteral("DejaVu Sans"));
    desktop.setPointSize(13);
    QApplication::setFont(desktop);
    // Lets the events that the font change has posted reach the windows before they are measured.
    QCoreApplication::processEvents();
    for (const QWidget* window : std::initializer_list<const QWidget*>{
             form.get(), form->form2(), form->form3(), form->form4(), form->formV()}) {
        EXPECT_EQ(window->font().pixelSize(), 12) << window->objectName().toStdString();
        EXPECT_EQ(QFontInfo(window->font()).family(), QStringLiteral("IPAPGothic"));
    }
    for (const char* panelName : {"Panel1", "Panel3"}) {
        for (const QLabel* label : Find<QFrame>(panelName)->findChildren<QLabel*>()) {
            // The advance is the width that the text needs in the label's present font; a label
            // narrower than that would cut it off.
            EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()))
                << label->objectName().toStdString();
        }
    }
    QApplication::setFont(programs);
}

TEST_F(TForm1Test, TabsThroughTheButtonsInTheirOrder) {
    Start();
    std::vector<QString> order;
    QWidget* start = Find<QWidget>("BtnStart");
    // The focus chain is a ring, so the walk ends when it comes back to BtnStart, which is
    // therefore not in the list itself. Hidden controls belong to the chain too, which is why
    // BtnOption and BtnStop are expected although they are not shown at the start.
    for (QWidget* w = start->nextInFocusChain(); w != start; w = w->nextInFocusChain()) {
        // Keeps the controls with a tab stop that lie in the form itself; the chain can also pass
        // through controls of other windows.
        if (w->focusPolicy() & Qt::TabFocus && w->window() == form.get()) {
            order.push_back(w->objectName());
        }
    }
    EXPECT_EQ(order, (std::vector<QString>{QStringLiteral("BtnOption"), QStringLiteral("BtnClose"),
                                           QStringLiteral("BtnFSave"), QStringLiteral("BtnStop")}));
}

TEST_F(TForm1Test, SelectsTheDriveOfTheStartFolder) {
    Start("/data/photos");
    // The folder lies below both / and /data, and the drive with the longer path is the one
    // chosen.
    EXPECT_EQ(Find<QComboBox>("DriveComboBox1")->currentText(), QStringLiteral("d: [/data]"));
    EXPECT_EQ(Find<QComboBox>("DriveComboBox1")->count(), 2);
    EXPECT_EQ(Text("Label1"), QStringLiteral("d: [/data]"));
    // Drives are asked by the place of their letter in the alphabet: 3 is c:, 4 is d:. Only the
    // selected drive is asked at the start.
    EXPECT_EQ(drives.asked, std::vector<std::string>{"space 4"});
}

// One drive's sizes in bytes together with all that the panel, the pie and the state must show for
// them.
struct DriveRow {
    const char* name;
    // -1 marks a drive whose query fails; 0 is a true size and counts as an answer.
    std::int64_t total;
    std::int64_t free;
    const char* label2;
    const char* label3;
    const char* label4;
    QStringList pie;
    bool valid;
    std::int64_t reserved = 0;  // neither used nor free
    const char* tip = "";       // the panel's and the pie's tool tip
};

// GoogleTest finds this function through the namespace of DriveRow and prints the name with it;
// without it, a failing case would be shown as raw bytes.
void PrintTo(const DriveRow& row, std::ostream* out) {
    *out << row.name;
}

class DrivePanelTable : public TForm1Test, public ::testing::WithParamInterface<DriveRow> {};

TEST_P(DrivePanelTable, ShowsTheDrivesSizesAndPie) {
    const DriveRow& row = GetParam();
    drives.totals.clear();
    drives.frees.clear();
    if (row.total != -1) {
        drives.totals[3] = row.total;
        drives.frees[3] = row.free;
        drives.reserved[3] = row.reserved;
    }
    Start("/");
    EXPECT_EQ(Text("Label1"), QStringLiteral("c: [/]"));
    EXPECT_EQ(Text("Label2"), QString::fromUtf8(row.label2));
    EXPECT_EQ(Text("Label3"), QString::fromUtf8(row.label3));
    EXPECT_EQ(Text("Label4"), QString::fromUtf8(row.label4));
    EXPECT_EQ(SliceTexts("Chart1"), row.pie);
    EXPECT_EQ(Find<QFrame>("Panel1")->toolTip(), QString::fromUtf8(row.tip));
    EXPECT_EQ(Find<PieChart>("Chart1")->toolTip(), QString::fromUtf8(row.tip));
    EXPECT_EQ(form->state().Run.DriveValid, row.valid ? 1 : 0);
    EXPECT_FALSE(Find<QPushButton>("BtnFSave")->isEnabled());
    if (row.total == -1) {
        EXPECT_EQ(drives.asked, std::vector<std::string>{"space 3"});
    }
}

// The used amount is the total less the reserve and the free bytes: 1,234,567 - 34,567 - 1,000,000
// = 200,000. A part of 0 bytes gets no slice, so Full and Empty have one and ZeroTotal has none.
// QueryFailed shows zeros as ZeroTotal does, but with one whole slice of 100, and it is the only
// case that leaves DriveValid at 0.
INSTANTIATE_TEST_SUITE_P(
    Drives, DrivePanelTable,
    ::testing::Values(
        DriveRow{"Worked",
                 1234567,
                 1000000,
                 "1,234,567 ﾊﾞｲﾄ",
                 "234,567 ﾊﾞｲﾄ",
                 "1,000,000 ﾊﾞｲﾄ",
                 {QStringLiteral("使用中=234567"), QStringLiteral("使用可能=1000000")},
                 true},
        DriveRow{"OneByteUsed",
                 1000,
                 999,
                 "1,000 ﾊﾞｲﾄ",
                 "1 ﾊﾞｲﾄ",
                 "999 ﾊﾞｲﾄ",
                 {QStringLiteral("使用中=1"), QStringLiteral("使用可能=999")},
                 true},
        DriveRow{"Full",
                 1000,
                 0,
                 "1,000 ﾊﾞｲﾄ",
                 "1,000 ﾊﾞｲﾄ",
                 "0 ﾊﾞｲﾄ",
                 {QStringLiteral("使用中=1000")},
                 true},
        DriveRow{"Empty",
                 1000,
                 1000,
                 "1,000 ﾊﾞｲﾄ",
                 "0 ﾊﾞｲﾄ",
                 "1,000 ﾊﾞｲﾄ",
                 {QStringLiteral("使用可能=1000")},
                 true},
        // Used as df counts it; the pie's slices leave the reserve out.
        DriveRow{"ReservedForTheAdministrator",
                 1234567,
                 1000000,
                 "1,234,567 ﾊﾞｲﾄ",
                 "200,000 ﾊﾞｲﾄ",
                 "1,000,000 ﾊﾞｲﾄ",
                 {QStringLiteral("使用中=200000"), QStringLiteral("使用可能=1000000")},
                 true,
                 34567,
                 "管理者用の予約領域: 34,567 バイト"},
        DriveRow{"ZeroTotal", 0, 0, "0 ﾊﾞｲﾄ", "0 ﾊﾞｲﾄ", "0 ﾊﾞｲﾄ", {}, true},
        DriveRow{"QueryFailed",
                 -1,
                 0,
                 "0 ﾊﾞｲﾄ",
                 "0 ﾊﾞｲﾄ",
                 "0 ﾊﾞｲﾄ",
                 {QStringLiteral("使用中=100")},
                 false}),
    [](const ::testing::TestParamInfo<DriveRow>& info) { return std::string(info.param.name); });

TEST_F(TForm1Test, ShowsTheDiskPiesLegendWithSharesFirst) {
    Start("/");
    // 234,567 used of 1,234,567 bytes is 19.0 percent, and the free 1,000,000 are the other 81.0.
    EXPECT_EQ(Find<PieChart>("Chart1")->legendTexts(),
              QStringList({QStringLiteral("19 % 使用中"), QStringLiteral("81 % 使用可能")}));
    EXPECT_EQ(Find<PieChart>("Chart1")->slices()[0].colour, QColor(0, 255, 0));
    EXPECT_EQ(Find<PieChart>("Chart1")->slices()[1].colour, QColor(255, 0, 255));
}

TEST_F(TForm1Test, RefreshesThePanelWhenADriveIsChosenEvenTheSameOne) {
    Start("/");
    auto* selector = Find<QComboBox>("DriveComboBox1");
    auto* save = Find<QPushButton>("BtnFSave");
    selector->setCurrentIndex(1);
    // setCurrentIndex() does not send activated(), which Qt keeps for a choice made by the user,
    // so the test sends it itself. The index has to be set first, as the panel shows the selected
    // drive.
    emit selector->activated(1);
    AwaitDrive();
    EXPECT_EQ(Text("Label1"), QStringLiteral("d: [/data]"));
    EXPECT_EQ(Text("Label3"), QStringLiteral("1 ﾊﾞｲﾄ"));
    // Switched on by hand, so that the next choice has something to switch off.
    save->setEnabled(true);
    emit selector->activated(1);
    AwaitDrive();
    EXPECT_FALSE(save->isEnabled());
    // One query at the start, one for d:, and one more when d: is chosen again.
    EXPECT_EQ(drives.asked.size(), 3u);
}

TEST_F(TForm1Test, KeepsHandlingEventsWhileADriveDoesNotAnswerAndShowsItsFiguresWhenItDoes) {
    Start("/");
    auto* selector = Find<QComboBox>("DriveComboBox1");
    drives.hold();
    selector->setCurrentIndex(1);
    emit selector->activated(1);
    EXPECT_TRUE(form->driveAnswerPending());
    EXPECT_EQ(Text("Label1"), QStringLiteral("d: [/data]"));
    for (const char* amount : {"Label2", "Label3", "Label4"}) {
        EXPECT_EQ(Text(amount), QString()) << amount;  // not c:'s figures beside d:'s name
    }
    EXPECT_TRUE(SliceTexts("Chart1").isEmpty());
    EXPECT_EQ(Find<QFrame>("Panel1")->toolTip(), QStringLiteral("ドライブの応答を待っています"));
    EXPECT_EQ(form->state().Run.DriveValid, 0);

    // A timer fires and a click is handled while the query is held.
    bool fired = false;
    QTimer::singleShot(0, [&] { fired = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return fired; }));
    form->findChild<QAction*>(QStringLiteral("MenuHV"))->trigger();
    EXPECT_TRUE(form->formV()->isVisible());
    EXPECT_TRUE(form->driveAnswerPending());

    drives.release();
    AwaitDrive();
    EXPECT_EQ(Text("Label2"), QStringLiteral("1,000 ﾊﾞｲﾄ"));
    EXPECT_EQ(Text("Label3"), QStringLiteral("1 ﾊﾞｲﾄ"));
    EXPECT_EQ(Text("Label4"), QStringLiteral("999 ﾊﾞｲﾄ"));
    EXPECT_EQ(Find<QFrame>("Panel1")->toolTip(), QString());
    EXPECT_EQ(form->state().Run.DriveValid, 1);
}

TEST_F(TForm1Test, DropsTheAnswerOfADriveThatIsNoLongerSelected) {
    Start("/");
    auto* selector = Find<QComboBox>("DriveComboBox1");
    // Answers reach the panel's queries as calls queued to their hand-off; counted here as
    // they come.
    auto* queries = form->findChild<DrivePanel*>()->findChild<DetachedQueries*>();
    ASSERT_NE(queries, nullptr);
    auto* handOff = queries->findChild<ThreadHandOff*>();
    ASSERT_NE(handOff, nullptr);
    int answers = 0;
    testing::EventCounter counter(*handOff, QEvent::MetaCall, answers);

    drives.hold();
    selector->setCurrentIndex(1);
    emit selector->activated(1);
    drives.holdNoMore();
    selector->setCurrentIndex(0);
    emit selector->activated(0);
    AwaitDrive();
    ASSERT_EQ(answers, 1);
    EXPECT_EQ(Text("Label2"), QStringLiteral("1,234,567 ﾊﾞｲﾄ"));

    drives.release();  // d:'s answer comes after c:'s
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers == 2; }));
    EXPECT_EQ(Text("Label1"), QStringLiteral("c: [/]"));
    EXPECT_EQ(Text("Label2"), QStringLiteral("1,234,567 ﾊﾞｲﾄ"));
    EXPECT_EQ(Text("Label4"), QStringLiteral("1,000,000 ﾊﾞｲﾄ"));
    EXPECT_EQ(form->state().Run.DriveValid, 1);
    EXPECT_FALSE(form->driveAnswerPending());
}

TEST_F(TForm1Test, AsksADriveThatDoesNotAnswerOnceHoweverOftenItIsChosen) {
    Start("/");
    auto* selector = Find<QComboBox>("DriveComboBox1");
    drives.hold();
    for (int index : {1, 0, 1}) {
        selector->setCurrentIndex(index);
        emit selector->activated(index);
        drives.holdNoMore();  // c: answers at once
        if (index == 0) {
            AwaitDrive();
        }
    }
    EXPECT_EQ(drives.asked,
              (std::vector<std::string>{"space 3", "space 4", "space 3"}));  // d: asked once
    drives.release();
    AwaitDrive();  // the one answer serves the last choice
    EXPECT_EQ(Text("Label2"), QStringLiteral("1,000 ﾊﾞｲﾄ"));
    EXPECT_EQ(form->state().Run.DriveValid, 1);
}

TEST_F(TForm1Test, ClosesWhileADriveDoesNotAnswer) {
    Start("/");
    auto* selector = Find<QComboBox>("DriveComboBox1");
    drives.hold();
    selector->setCurrentIndex(1);
    emit selector->activated(1);
    EXPECT_TRUE(form->close());
    // Destroys the window while its query is held. This has to return without the answer, which is
    // let go only on the next line; a destructor that waited for it would hang here. Nothing is
    // compared afterwards: the test passes if the late answer reaches nothing that has been
    // destroyed.
    form.reset();
    drives.release();  // the answer comes to a window that is gone
}

TEST_F(TForm1Test, ListsTheDrivesAnewWhenTheSelectorIsAboutToOpen) {
    Start("/data");
    auto* selector = Find<QComboBox>("DriveComboBox1");
    const auto press = [&] {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
        QApplication::sendEvent(selector, &key);
        AwaitDrive();
    };
    drives.drives = {{'c', "c: [/]", "/"}, {'d', "d: [/data]", "/data"}, {'e', "e: [/a]", "/a"}};
    press();
    ASSERT_EQ(selector->count(), 3);
    EXPECT_EQ(selector->itemText(2), QStringLiteral("e: [/a]"));
    EXPECT_EQ(selector->currentText(), QStringLiteral("d: [/data]"));
    EXPECT_EQ(form->state().Run.DriveValid, 1);

    drives.drives = {{'c', "c: [/]", "/"}, {'e', "e: [/a]", "/a"}};
    press();
    EXPECT_EQ(selector->count(), 2);
    EXPECT_EQ(selector->currentIndex(), -1);
    EXPECT_EQ(Text("Label1"), QString());
    EXPECT_EQ(form->state().Run.DriveValid, 0);
}

TEST_F(TForm1Test, OpensTheSelectorWhileTheDrivesAreListedAndTakesTheListWhenItComes) {
    Start("/data");
    auto* selector = Find<QComboBox>("DriveComboBox1");
    drives.holdListing();
    drives.drives = {{'c', "c: [/]", "/"}, {'d', "d: [/data]", "/data"}, {'e', "e: [/a]", "/a"}};
    QTest::mouseClick(selector, Qt::LeftButton);
    bool fired = false;
    QTimer::singleShot(0, [&] { fired = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return fired; }));
    EXPECT_TRUE(form->driveAnswerPending());
    EXPECT_EQ(selector->count(), 2);
    drives.release();
    AwaitDrive();
    EXPECT_EQ(selector->count(), 3);
    EXPECT_EQ(selector->currentText(), QStringLiteral("d: [/data]"));
    EXPECT_EQ(form->state().Run.DriveValid, 1);
}

TEST_F(TForm1Test, ShowsTheFailureDisplayWhenNoDriveHoldsTheStartFolder) {
    drives.drives = {{'d', "d: [/data]", "/data"}};
    Start("/usr");
    EXPECT_EQ(Find<QComboBox>("DriveComboBox1")->currentIndex(), -1);
    EXPECT_EQ(Text("Label1"), QString());
    EXPECT_EQ(Text("Label2"), QStringLiteral("0 ﾊﾞｲﾄ"));
    EXPECT_EQ(form->state().Run.DriveValid, 0);
    EXPECT_TRUE(drives.asked.empty());  // no drive, nothing to ask
}

TEST_F(TForm1Test, ShowsAFailureOfTheDrivePanelInAnErrorBoxAndGoesOn) {
    testing::ModalBoxCatcher catcher;
    drives.failure = "ドライブが応答しません";
    Start("/");
    ASSERT_EQ(catcher.boxes.size(), 1u);
    EXPECT_EQ(catcher.boxes[0].title, QStringLiteral("Qelm"));
    EXPECT_EQ(catcher.boxes[0].text, QStringLiteral("ドライブが応答しません"));
    EXPECT_EQ(Text("Label2"), QStringLiteral("0 ﾊﾞｲﾄ"));  // shown as a drive that did not answer
    EXPECT_EQ(form->state().Run.DriveValid, 0);
    EXPECT_TRUE(form->isVisible());
    drives.failure = nullptr;
    emit Find<QComboBox>("DriveComboBox1")->activated(0);
    AwaitDrive();
    EXPECT_EQ(Text("Label2"), QStringLiteral("1,234,567 ﾊﾞｲﾄ"));
}

TEST_F(TForm1Test, ShowsTheMemoryLinesAndPie) {
    Start();
    // The memory figures are asked for once at the start, not once for each label or slice.
    EXPECT_EQ(memory.queries, 1);
    EXPECT_EQ(Text("Label7"), QStringLiteral("ﾒﾓﾘｰ使用ﾊﾟｰｾﾝﾄ --------37 %"));
    EXPECT_EQ(Text("Label8"), QStringLiteral("物理ﾒﾓﾘｰのｻｲｽﾞ -----65,536 Kﾊﾞｲﾄ"));
    EXPECT_EQ(Text("Label9"), QStringLiteral("未使用物理ﾒﾓﾘｰ --------- 0 Kﾊﾞｲﾄ"));
    EXPECT_EQ(Text("Label10"), QStringLiteral("ﾍﾟｰｼﾞﾌｧｲﾙのｻｲｽﾞ---------0 Kﾊﾞｲﾄ"));
    EXPECT_EQ(Text("Label11"), QStringLiteral("未使用ﾍﾟｰｼﾞﾌｧｲﾙ---------0 Kﾊﾞｲﾄ"));
    // The load is the used share in percent, and the free slice is the rest: 100 - 37 = 63.
    EXPECT_EQ(SliceTexts("Chart2"),
              QStringList({QStringLiteral("使用中=37"), QStringLiteral("使用可能=63")}));
    EXPECT_EQ(Find<PieChart>("Chart2")->slices()[0].colour, QColor(255, 255, 0));
    EXPECT_EQ(Find<PieChart>("Chart2")->slices()[1].colour, QColor(0, 255, 255));
    EXPECT_TRUE(qobject_cast<CounterCanvas*>(form->centralWidget())->drawingFont().fixedPitch());
}

TEST_F(TForm1Test, ShowsAnIdleOrAFullMemoryAsOneSlice) {
    memory.status.memoryLoad = 0;
    Start();
    EXPECT_EQ(Text("Label7"), QStringLiteral("ﾒﾓﾘｰ使用ﾊﾟｰｾﾝﾄ             100 %"));
    // A share of 0 gets no slice, as in the disk pie, so one slice of 100 remains.
    EXPECT_EQ(SliceTexts("Chart2"), QStringList{QStringLiteral("使用可能=100")});
    memory.status.memoryLoad = 100;
    // The figures are read at the start, so the changed load needs a new window; this call
    // replaces the first one.
    Start();
    EXPECT_EQ(Text("Label7"), QStringLiteral("ﾒﾓﾘｰ使用ﾊﾟｰｾﾝﾄ -------100 %"));
    EXPECT_EQ(SliceTexts("Chart2"), QStringList{QStringLiteral("使用中=100")});
}

class PanelsOnScreen : public TForm1Test, public ::testing::WithParamInterface<QSize> {};

TEST_P(PanelsOnScreen, ShowEveryTextWholeInsideItsPanelAndThePanelsInsideTheWindow) {
    drives.totals[3] = 99'999'999'999'999;  // the widest amounts the panel is fitted for
    drives.frees[3] = 1;
    // The largest signed 32-bit number, taken as Kﾊﾞｲﾄ and turned into bytes. The 64-bit type is
    // needed, as the product does not fit in 32 bits.
    const std::uint64_t largest = std::uint64_t{2147483647} * 1024;
    memory.status = {100, largest, largest, largest, largest};
    screen = GetParam();
    Start("/");
    for (const char* panelName : {"Panel1", "Panel3"}) {
        const auto* panel = Find<QFrame>(panelName);
        const QList<QLabel*> labels = panel->findChildren<QLabel*>();
        // The number is checked first, since a label missing from its panel would otherwise escape
        // the checks below unseen. The name is compared as a std::string because == on two char
        // pointers would compare addresses.
        ASSERT_EQ(labels.size(), panelName == std::string("Panel1") ? 7 : 5);
        for (const QLabel* label : labels) {
            const std::string name = label->objectName().toStdString();
            EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()))
                << name;
            // contentsRect() leaves out the panel's frame, so a label may not lie on the border
            // either.
            EXPECT_TRUE(panel->contentsRect().contains(label->geometry()))
                << name << " in " << panelName;
            for (const QLabel* other : labels) {
                // A label overlaps itself, so that pair is let through.
                EXPECT_TRUE(label == other || !label->geometry().intersects(other->geometry()))
                    << name << " and " << other->objectName().toStdString();
            }
        }
    }
    const QRect client = form->centralWidget()->rect();
    const auto place = [&](const char* name) { return Find<QWidget>(name)->geometry(); };
    for (const char* name :
         {"Chart1", "Panel1", "DriveComboBox1", "GroupBox1", "Panel2", "Chart2", "Panel3"}) {
        EXPECT_TRUE(client.contains(place(name))) << name;
    }
    // Three columns apart from each other, the disk pie above its panel and the panel above
    // the status line.
    for (const char* drive : {"Chart1", "Panel1"}) {
        for (const char* option : {"DriveComboBox1", "GroupBox1", "Panel2"}) {
            // QRect::right() is the last column inside the rectangle, so with a strict less-than
            // the two share no pixel. The drive column lies left of the options, and these left of
            // the memory column, on the narrowest screen too.
            EXPECT_LT(place(drive).right(), place(option).left()) << drive << " " << option;
            for (const char* memoryPart : {"Chart2", "Panel3"}) {
                EXPECT_LT(place(option).right(), place(memoryPart).left())
                    << option << " " << memoryPart;
            }
        }
    }
    EXPECT_LT(place("Chart1").bottom(), place("Panel1").top());
    // Label12 is the status line; it is hidden at the start, but its place has to stay free for
    // it.
    EXPECT_LT(place("Panel1").bottom(), place("Label12").top());
}

INSTANTIATE_TEST_SUITE_P(Screens, PanelsOnScreen,
                         ::testing::Values(QSize(640, 480), QSize(800, 600), QSize(1024, 768)),
                         [](const auto& info) {
                             return std::to_string(info.param.width()) + "x" +
                                    std::to_string(info.param.height());
                         });

TEST_F(TForm1Test, DrawsTheCounterLinesAtTheCounterPlaceUntilCleared) {
    Start();
    QWidget* client = form->centralWidget();
    form->progress().SetCounterText(0, QStringLiteral("フォールダ 123"));
    form->progress().SetCounterText(1, QStringLiteral("ファイル 4,567"));
    QImage image(client->size(), QImage::Format_RGB32);
    client->render(&image);
    EXPECT_TRUE(testing::Drawn(image, QRect(630, 528, 80, 14)));
    EXPECT_TRUE(testing::Drawn(image, QRect(630, 558, 80, 14)));
    form->progress().ClearCounters();
    client->render(&image);
    EXPECT_FALSE(testing::Drawn(image, QRect(630, 528, 120, 44)));
}

TEST_F(TForm1Test, ShowsTheVersionWindowOnceAndInFront) {
    Start();
    QAction* version = form->findChild<QAction*>(QStringLiteral("MenuHV"));
    version->trigger();
    version->trigger();
    EXPECT_TRUE(form->formV()->isVisible());
    // The second command must bring the same window forward and not create another.
    EXPECT_EQ(form->findChildren<TFormV*>().size(), 1);
}

// Runs the help command with the program in one temporary folder and the current folder set to
// another, so that a help file looked for in the current folder would not be found.
class HelpCommand : public TForm1Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(programDir.isValid() && elsewhere.isValid());
        // Set here, so that a test need only call Start() to have the window look in the temporary
        // folder.
        programFolder = programDir.path().toStdString();
        previous = QDir::currentPath();
        QDir::setCurrent(elsewhere.path());
    }
    // The current folder belongs to the whole process. It is put back before the fixture's members
    // are destroyed, so the process has left `elsewhere` by the time that folder is removed.
    void TearDown() override { QDir::setCurrent(previous); }

    void WriteHelp(const QByteArray& html) {
        QFile file(programDir.filePath(QStringLiteral("Qelm.hlp")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file is closed, and its content written out, when `file` goes out of scope, so the
        // viewer can read it once this helper returns.
        file.write(html);
    }

    HelpViewer* Viewer() const { return form->findChild<HelpViewer*>(); }

    QTemporaryDir programDir;
    QTemporaryDir elsewhere;
    QString previous;
};

TEST_F(HelpCommand, OpensTheHelpFileOfTheProgramsFolderFromAnotherFolder) {
    WriteHelp("<html><head><title>Qelm ヘルプ</title></head><body><h1>目次</h1></body></html>");
    Start();
    QAction* help = form->findChild<QAction*>(QStringLiteral("MenuHH"));
    help->trigger();
    // The command has moved the current folder to the program's, and it stays there after the
    // viewer has opened.
    EXPECT_EQ(QDir::currentPath(), programDir.path());
    ASSERT_NE(Viewer(), nullptr);
    EXPECT_TRUE(Viewer()->isVisible());
    EXPECT_TRUE(Viewer()->isWindow());
    EXPECT_TRUE(Viewer()->toPlainText().contains(QStringLiteral("目次")));
    // The window takes its caption from the title element of the help text.
    EXPECT_EQ(Viewer()->windowTitle(), QStringLiteral("Qelm ヘルプ"));
    // A second command shows the same viewer again; there must still be one.
    help->trigger();
    EXPECT_EQ(form->findChildren<HelpViewer*>().size(), 1);
    EXPECT_TRUE(Viewer()->isVisible());
}

TEST_F(HelpCommand, TellsOfAMissingHelpFileInTheViewer) {
    // No help file was written. The viewer opens all the same and names the full path it tried, so
    // the user can see where the file belongs.
    Start();
    form->findChild<QAction*>(QStringLiteral("MenuHH"))->trigger();
    ASSERT_NE(Viewer(), nullptr);
    EXPECT_TRUE(Viewer()->toPlainText().contains(programDir.filePath(QStringLiteral("Qelm.hlp"))));
}

TEST_F(HelpCommand, ClosesTheViewerWithEsc) {
    WriteHelp("<p>help</p>");
    Start();
    form->findChild<QAction*>(QStringLiteral("MenuHH"))->trigger();
    ASSERT_TRUE(Viewer()->isVisible());
    // Esc hides the viewer and leaves the program running, so the same command can bring it back.
    QTest::keyClick(Viewer(), Qt::Key_Escape);
    EXPECT_FALSE(Viewer()->isVisible());
    // The next help command shows it again.
    form->findChild<QAction*>(QStringLiteral("MenuHH"))->trigger();
    EXPECT_TRUE(Viewer()->isVisible());
}

TEST_F(HelpCommand, ClosesTheViewerWithTheProgram) {
    WriteHelp("<p>help</p>");
    Start();
    form->findChild<QAction*>(QStringLiteral("MenuHH"))->trigger();
    // A QPointer turns null when its object is destroyed, so it can be asked after the reset, when
    // a plain pointer would dangle. The viewer is a window of its own, and this shows that it goes
    // when the form goes.
    QPointer<HelpViewer> viewer = Viewer();
    form.reset();
    EXPECT_TRUE(viewer.isNull());
}

// A mount point's path is shown in the selector and the drive's line as a name is, written
// out where it would deceive; the drive's text that names the scan's root stays its own.
TEST_F(TForm1Test, ShowsADrivesPathThatWouldDeceiveWrittenOut) {
    const std::string mount = "/media/u/<b>rtl\u202etxt\nx";
    drives.drives[1] = {'d', "d: [" + mount + "]", mount};
    Start(mount + "/photos");
    const QString shown = QStringLiteral("d: [/media/u/<b>rtl\\u202etxt\\nx]");
    EXPECT_EQ(Find<QComboBox>("DriveComboBox1")->currentText(), shown);
    EXPECT_EQ(Text("Label1"), shown);
    EXPECT_EQ(Find<QLabel>("Label1")->textFormat(), Qt::PlainText);
    EXPECT_EQ(form->DriveText().toStdString(), "d: [" + mount + "]");
}

}  // namespace
}  // namespace qelm
