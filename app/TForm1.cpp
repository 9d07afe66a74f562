/*
 * Builds the main window and turns its buttons, menus and option controls into commands run by a
 * single command host. The constructor creates the controls first, then the result and tool
 * windows that refer to them and to the shared scan state, and connects the handlers last.
 * Choosing a drive clears the drive's validity and disables saving until the drive panel answers;
 * a start pressed meanwhile is remembered and carried out when a valid answer comes. Handlers and
 * commands meet in the state's run flags: one is lowered to ask a scan to stop, another decides
 * which result window lies on top. Closing asks the command host first and hides the dependent
 * windows only if it agrees.
 */
#include "app/TForm1.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <utility>

#include "app/CompareScanCommand.h"
#include "app/CoverageReport.h"
#include "app/DisplayCommand.h"
#include "app/DrivePanel.h"
#include "app/ExclusionDialog.h"
#include "app/ExeFolder.h"
#include "app/HelpFile.h"
#include "app/HistoryPicker.h"
#include "app/MainWindowDesign.h"
#include "app/MemoryPanel.h"
#include "app/OpenScanCommand.h"
#include "app/PanelFit.h"
#include "app/SaveCommand.h"
#include "app/SaveScanCommand.h"
#include "app/ScanChanges.h"
#include "engine/ScanOptions.h"
#include "viewlogic/CapacityPie.h"
#include "views/desktop/DetachedQueries.h"
#include "views/desktop/DialogsOnTop.h"
#include "views/desktop/FileChooserDialog.h"
#include "views/desktop/FileNameIconProvider.h"
#include "views/desktop/GuardedHandler.h"
#include "views/desktop/WindowPlacement.h"
#include "views/desktop/WindowWarmUp.h"
#include "views/models/Utf8Text.h"
#include "views/tools/ChangeMapView.h"
#include "views/tools/ComparisonWindow.h"
#include "views/tools/SpaceTools.h"
#include "views/widgets/ColorValue.h"
#include "views/widgets/Controls.h"
#include "views/widgets/CounterCanvas.h"
#include "views/widgets/Fonts.h"
#include "views/widgets/PieChart.h"
#include "views/widgets/UpDown.h"
#include "views/windows/HelpViewer.h"
#include "views/windows/TForm2.h"
#include "views/windows/TForm3.h"
#include "views/windows/TForm4.h"
#include "views/windows/TFormV.h"

namespace qelm {

namespace {

// The button gets its size here but no position: FormCreate moves each one to its place in the
// computed layout. The object name is taken as Latin-1, so it must stay plain ASCII.
QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, QSize size) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->resize(size);
    // A focused button is pressed by Enter as well as by Space, as in a dialog.
    button->setAutoDefault(true);
    return button;
}

}  // namespace

// The layout is computed from the member screenSize_, not from the argument, so screenSize_ has to
// be declared before layout_ in the class: members are initialised in the order of their
// declaration, whatever the order of this list.
TForm1::TForm1(const TForm1Services& services)
    : drives_(services.drives),
      memory_(services.memory),
      screenSize_(services.screenSize),
      programFile_(services.programFile),
      startFolder_(services.startFolder),
      files_(services.files),
      trash_(services.trash),
      chooseSaveFile_(services.chooseSaveFile),
      dataHome_(services.dataHome),
      chooseHistoryScan_(services.chooseHistoryScan),
      chooseExclusions_(services.chooseExclusions),
      layout_(
          FitIntoArea(ComputeWindowLayout(screenSize_), QRect(services.screenOrigin, screenSize_))),
      state_(std::make_unique<ScanState>()),
      pool_(std::make_unique<ListingPool>(services.listingThreads)),
      commands_(std::make_unique<CommandHost>(*this)),
      saveDialogIcons_(std::make_unique<FileNameIconProvider>()) {
    // The result windows stay on top; every dialog opens above them.
    new DialogsOnTop(this);
    driveQueries_ = new DetachedQueries(this);
    // From here on the order matters: the option and progress objects take pointers and references
    // to controls that exist only after this call.
    CreateControls();
    options_ = std::make_unique<OptionControls>(
        OptionControlSet{BtnStart, BtnFSave, drivePanel_->DriveComboBox1(), attributeBoxes_,
                         ComboBox1, UpDown1, choiceItems_, MenuOX},
        *state_);
    progress_ = std::make_unique<ProgressArea>(*ProgressBar1, *Label12, *BtnStop, *canvas_);
    FitPanelsToFont();
    // Runs before the result windows are made, so that the layout's scales and widths are already
    // in the state whose parts those windows are given.
    FormCreate();
    // The window keeps company with the state's own result and view parts rather than a separate
    // set, so what a command writes into the state is what this window was handed.
    form2_ = std::make_unique<TForm2>(state_->Result, state_->View, layout_, this);
    form3_ = std::make_unique<TForm3>(state_->View, layout_, this);
    form4_ = std::make_unique<TForm4>(layout_, this);
    formV_ = std::make_unique<TFormV>(screenSize_, this);
    coverageReport_ = new CoverageReport(*state_, *form4_, services.deletedOpen, services.trash,
                                         services.dataHome);
    form2_->ShowFoldersIn(*form3_, *form4_);
    form2_->MakeLargeViewsOn(*pool_);
    RealPlaceMenu& treeMenu = form2_->OfferRealPlaces(files_);
    RealPlaceMenu& fileMenu = form3_->OfferRealPlaces(files_);
    resultWarmUp_ = new WindowWarmUp({form2_.get(), form3_.get(), form4_.get()}, this);
    const ToolWindowPlaces toolPlaces =
        ComputeToolWindowPlaces(QRect(services.screenOrigin, screenSize_), layout_);
    // Takes references to the tree and file windows, so it can only be made after both.
    spaceTools_ =
        std::make_unique<SpaceTools>(*state_, *pool_, files_, *form2_, *form3_, toolPlaces, this);
    comparisonWindow_ = std::make_unique<ComparisonWindow>(toolPlaces.treemap, *pool_, this);
    connect(comparisonWindow_.get(), &ComparisonWindow::entryChosen, spaceTools_.get(),
            &SpaceTools::ChooseInTree);
    // The map of the change is the comparison's last page; a tile chosen is chosen in the tree.
    auto* changeMap = new ChangeMapView(*pool_);
    comparisonWindow_->AddPage(changeMap, QStringLiteral("ツリーマップ"));
    connect(comparisonWindow_.get(), &ComparisonWindow::comparisonChanged, changeMap,
            [changeMap](std::shared_ptr<const ShownComparison> shown) {
                // A null pointer means that no comparison is shown any more, and the map then lets
                // go of the one it had.
                if (shown) {
                    changeMap->Show(std::move(shown));
                } else {
                    changeMap->Drop();
                }
            });
    connect(changeMap, &ChangeMapView::entryChosen, comparisonWindow_.get(),
            &ComparisonWindow::ChooseEntry);
    // The tools between the scan's options and help.
    spaceTools_->AddMenu(*MainMenu1, MenuH->menuAction());
    new ScanChanges(*this, treeMenu, fileMenu);
    // Both context menus, the tree's and the file list's, get the same tools.
    for (RealPlaceMenu* menu : {&treeMenu, &fileMenu}) {
        spaceTools_->OfferToolsIn(*menu);
    }
    // Connected last on purpose. Filling the sort box and checking the attribute boxes in
    // CreateControls already emits change signals, and their handlers use form2_, which did not
    // exist at that time.
    ConnectHandlers();
}

// Child widgets are normally deleted by the base class, which runs only after the members are
// destroyed. What depends on members therefore has to be ended by hand here, commands first and
// dialogs next.
TForm1::~TForm1() {
    // A command still running uses the result windows and the pool: it gives its work up and
    // waits for what cannot be given up before they go.
    commands_.reset();
    // The save dialogs ask their icons of the provider, which goes with the members.
    delete SaveDialog1;
    // Uses the same icon provider as the save dialog, hence the same early deletion. Deleting a
    // child also takes it off its parent's list, so it is not deleted twice.
    delete ScanDialog;
}

// Creates controls at their design positions and in their state before any scan. No handler is
// connected yet, so each initial state, such as a disabled menu item, has to be set explicitly.
// FitPanelsToFont and FormCreate move things afterwards.
void TForm1::CreateControls() {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Qelm (フォールダ・ﾌｧｲﾙ表示ﾌﾟﾛｸﾞﾗﾑ)"));
    UseWindowFont(*this);
    // The canvas is the central widget and the parent of the controls below, so their coordinates
    // count from its corner and not from the window's, which also holds the menu bar.
    canvas_ = new CounterCanvas(this);
    canvas_->setDrawingFont(PixelFont(PGothic, 12));
    setCentralWidget(canvas_);
    QWidget* client = canvas_;

    drivePanel_ = new DrivePanel(*client, drives_);

    GroupBox1 = MakeControl<QGroupBox>(client, "GroupBox1", RectOf(Design::GroupBox1));
    GroupBox1->setTitle(QStringLiteral("ﾌｧｲﾙ属性"));
    // The caption sits on the frame's top line, so that the first box at 16 lies inside it.
    GroupBox1->setStyleSheet(QStringLiteral(
        "QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 6px; }"
        "QGroupBox::title { subcontrol-origin: margin; left: 7px; padding: 0px 2px; }"));
    // The boxes stand 24 pixels apart: the first at y 16, the second at 40, the third at 64. The
    // index also ties each box to its click handler in ConnectHandlers, so the order of the table
    // matters.
    for (std::size_t i = 0; i < AttributeBoxes.size(); ++i) {
        auto* box = MakeControl<QCheckBox>(GroupBox1, AttributeBoxes[i].name,
                                           QRect(8, 16 + 24 * static_cast<int>(i), 96, 16));
        box->setText(QString::fromUtf8(AttributeBoxes[i].caption));
        box->setChecked(true);
        box->setFocusPolicy(Qt::ClickFocus);
        attributeBoxes_[i] = box;
    }

    Panel2 = MakePanel(client, "Panel2", RectOf(Design::Panel2));
    Label5 = MakeLabel(Panel2, "Label5", {8, 12}, QStringLiteral("ﾌｧｲﾙｿｰﾄ順"));
    ComboBox1 = MakeControl<QComboBox>(Panel2, "ComboBox1", QRect(8, 28, 125, 20));
    ComboBox1->setEditable(true);
    // The text can be edited, but the list keeps its four orders.
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    for (const SortOrder& order : SortOrders) {
        ComboBox1->addItem(QString::fromUtf8(order.item));
    }
    // The box shows the first order's name without any item being selected.
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setEditText(QString::fromUtf8(SortOrders[0].item));
    ComboBox1->setFocusPolicy(Qt::ClickFocus);
    ComboBox1->lineEdit()->setFocusPolicy(Qt::ClickFocus);
    Label6 = MakeLabel(Panel2, "Label6", {8, 70}, QStringLiteral("ｸﾞﾗﾌ表示（％以上）"));
    Edit1 = MakeControl<QLineEdit>(Panel2, "Edit1", QRect(8, 90, 20, 20));
    // The number is changed through the up-down control beside it, not by typing, so no text needs
    // to be checked.
    Edit1->setReadOnly(true);
    Edit1->setFocusPolicy(Qt::ClickFocus);
    UpDown1 = MakeControl<UpDown>(Panel2, "UpDown1", QRect(28, 90, 15, 20));
    UpDown1->setRange(1, 20);
    UpDown1->setWrap(true);
    UpDown1->setAssociate(Edit1);
    // The starting threshold, within the range of 1 to 20 set above.
    UpDown1->setPosition(5);

    memoryPanel_ = new MemoryPanel(*client, memory_);

    Label12 = MakeLabel(client, "Label12", {80, 330});
    SetBackgroundColour(*Label12, QApplication::palette("QMenu").color(QPalette::Window));
    ScanOriginLabel = MakeLabel(client, "ScanOriginLabel", {8, 350});
    // A file's name is shown as it is, never read as markup.
    ScanOriginLabel->setTextFormat(Qt::PlainText);
    ScanOriginLabel->hide();

    ProgressBar1 = MakeControl<QProgressBar>(client, "ProgressBar1", RectOf(Design::ProgressBar1));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setTextVisible(false);

    BtnClose = MakeButton(client, "BtnClose", QStringLiteral("閉じる"), BtnCloseSize);
    BtnOption = MakeButton(client, "BtnOption", QStringLiteral("オプション"), BtnOptionSize);
    // Hidden until ShowResultWindows has something on screen for it to hide again.
    BtnOption->hide();
    BtnStart = MakeButton(client, "BtnStart", QStringLiteral("表示"), BtnStartSize);
    BtnFSave = MakeButton(client, "BtnFSave", QStringLiteral("ﾌｧｲﾙ保存"), BtnFSaveSize);
    // There is nothing to save before a scan. The two menu items that follow this button are
    // disabled separately below, because the event filter that couples them is installed only
    // later.
    BtnFSave->setEnabled(false);
    BtnStop = MakeButton(client, "BtnStop", QStringLiteral("中止"), BtnStopSize);
    BtnStop->hide();

    // The dialogs read the folders they show off the window thread, looking at no entry: a
    // name typed such as /proc/ or a drive that does not answer holds no window.
    SaveDialog1 = new FileChooserDialog(files_, *saveDialogIcons_, this, DialogFlags());
    SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
    SaveDialog1->setMode(ChooserMode::Save);
    SaveDialog1->setDefaultSuffix(QStringLiteral("txt"));
    SaveDialog1->setNameFilters({QStringLiteral("txt (*.txt)")});
    // The start folder is held as bytes in the file system's encoding, so it is decoded as a file
    // name and not as plain UTF-8 text.
    SaveDialog1->setDirectory(QFile::decodeName(QByteArray::fromStdString(startFolder_)));

    ScanDialog = new FileChooserDialog(files_, *saveDialogIcons_, this, DialogFlags());
    ScanDialog->setObjectName(QStringLiteral("ScanDialog"));
    // The second filter lets a saved scan be opened whatever its file is called.
    ScanDialog->setNameFilters(
        {QStringLiteral("スキャン (*.json *.json.zst)"), QStringLiteral("すべてのファイル (*)")});
    ScanDialog->setDirectory(QFile::decodeName(QByteArray::fromStdString(startFolder_)));

    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    MenuF = MainMenu1->addMenu(QStringLiteral("ﾌｧｲﾙ(&F)"));
    MenuF->setObjectName(QStringLiteral("MenuF"));
    MenuFS = MenuF->addAction(QStringLiteral("スキャンを保存(&S)..."));
    MenuFS->setObjectName(QStringLiteral("MenuFS"));
    MenuFS->setEnabled(false);
    MenuFO = MenuF->addAction(QStringLiteral("スキャンを開く(&O)..."));
    MenuFO->setObjectName(QStringLiteral("MenuFO"));
    MenuFC = MenuF->addAction(QStringLiteral("スキャンと比べる(&C)..."));
    MenuFC->setObjectName(QStringLiteral("MenuFC"));
    MenuFC->setEnabled(false);
    MenuO = MainMenu1->addMenu(QStringLiteral("ｵﾌﾟｼｮﾝ(&O)"));
    MenuO->setObjectName(QStringLiteral("MenuO"));
    for (std::size_t i = 0; i < ScanChoiceItems.size(); ++i) {
        // The character after the ampersand becomes the end of the object name: a caption with
        // "(&A)" gives "MenuOA". Without an ampersand the search yields -1, and -1 + 1 = 0 takes
        // the first character of the caption.
        const QString text = QString::fromUtf8(ScanChoiceItems[i].item);
        QAction* item = MenuO->addAction(text);
        // Named as the help menu's items: the menu's letter and the item's.
        item->setObjectName(QStringLiteral("MenuO") + text.at(text.indexOf(u'&') + 1));
        item->setCheckable(true);
        choiceItems_[i] = item;
    }
    MenuO->addSeparator();
    MenuOX = MenuO->addAction(QStringLiteral("除外するパターン(&X)..."));
    MenuOX->setObjectName(QStringLiteral("MenuOX"));
    MenuH = MainMenu1->addMenu(QStringLiteral("ﾍﾙﾌﾟ(&H)"));
    MenuH->setObjectName(QStringLiteral("MenuH"));
    MenuHH = MenuH->addAction(QStringLiteral("ﾍﾙﾌﾟ(&H)"));
    MenuHH->setObjectName(QStringLiteral("MenuHH"));
    MenuHV = MenuH->addAction(QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報(&V)"));
    MenuHV->setObjectName(QStringLiteral("MenuHV"));

    // Qt orders only the controls that take the focus; panels and charts take none.
    QWidget* previous = nullptr;
    // Tab order follows this list, which differs from the order of creation. Each control is
    // linked to the last one that takes the focus, so for A, B, C with B taking none, A is linked
    // straight to C.
    for (QWidget* control : std::initializer_list<QWidget*>{
             BtnStart, drivePanel_->DriveComboBox1(), drivePanel_->Panel1(), BtnOption,
             drivePanel_->Chart1(), ProgressBar1, GroupBox1, Panel2, BtnClose, BtnFSave, BtnStop,
             memoryPanel_->Panel3(), memoryPanel_->Chart2()}) {
        if (control->focusPolicy() == Qt::NoFocus) {
            continue;
        }
        if (previous != nullptr) {
            setTabOrder(previous, control);
        }
        previous = control;
    }
}

// Widens or shifts the panels for the font really in use. All text widths are measured first,
// because the fit is worked out for the whole row at once within the main window's width; only
// then is anything moved.
void TForm1::FitPanelsToFont() {
    PanelTextWidths widths = drivePanel_->TextWidths();
    widths.memoryLine = memoryPanel_->LineWidth();
    const PanelFit fit = FitPanels(widths, layout_.mainWindow.width());
    drivePanel_->Fit(fit);
    // These two panels keep their size and height on the window and only slide sideways, by the
    // same amount. The shift is added to the current position, so a second call would move them
    // again.
    for (QWidget* control : std::initializer_list<QWidget*>{GroupBox1, Panel2}) {
        control->move(control->x() + fit.optionsShift, control->y());
    }
    memoryPanel_->Fit(fit);
}

// Carries the computed layout over to the state and to the controls, then sets what is hidden at
// the start. It needs the controls and the memory panel to exist already.
void TForm1::FormCreate() {
    ScanState& state = *state_;
    // The help handler later uses this folder both as the current directory and as the place of
    // the help file.
    state.ExeFolder = ExeFolderOf(programFile_);

    state.ScaleX = layout_.ScaleX;
    state.ScaleY = layout_.ScaleY;
    state.TreeWidth = layout_.TreeWidth;
    state.CounterX = layout_.CounterX;
    state.CounterY = layout_.CounterY;
    PlaceWindow(*this, layout_.mainWindow);
    BtnClose->move(layout_.btnClose);
    BtnOption->move(layout_.btnOption);
    BtnStart->move(layout_.btnStart);
    BtnFSave->move(layout_.btnFSave);
    BtnStop->move(layout_.btnStop);
    canvas_->setCounterPlace(QPoint(state.CounterX, state.CounterY));

    ProgressBar1->hide();
    Label12->hide();
    MemDisp();
}

// Most slots are connected through the guarded form. From this call on, changes made by code reach
// the handlers just as the user's do, since signals such as toggled and currentIndexChanged do not
// tell the two apart.
void TForm1::ConnectHandlers() {
    ConnectGuarded(drivePanel_, &DrivePanel::changed, this, &TForm1::DriveComboBox1Change);
    // Connected plainly: the only larger work this slot can set off, a remembered start, is
    // wrapped in its own guard there.
    connect(drivePanel_, &DrivePanel::answered, this, &TForm1::DriveAnswered);
    ConnectGuarded(MenuHH, &QAction::triggered, this, &TForm1::MenuHHClick);
    ConnectGuarded(MenuHV, &QAction::triggered, this, &TForm1::MenuHVClick);
    ConnectGuarded(MenuFS, &QAction::triggered, this, &TForm1::MenuFSClick);
    ConnectGuarded(MenuFO, &QAction::triggered, this, &TForm1::MenuFOClick);
    ConnectGuarded(MenuFC, &QAction::triggered, this, &TForm1::MenuFCClick);
    ConnectGuarded(MenuOX, &QAction::triggered, this, &TForm1::MenuOXClick);
    // The filter sees the enabled state of these two buttons change and passes it on to the menu
    // items, so code that enables a button need not know of the menus.
    BtnFSave->installEventFilter(this);
    BtnStart->installEventFilter(this);
    ConnectGuarded(BtnStart, &QPushButton::clicked, this, &TForm1::BtnStartClick);
    ConnectGuarded(BtnStop, &QPushButton::clicked, this, &TForm1::BtnStopClick);
    ConnectGuarded(BtnOption, &QPushButton::clicked, this, &TForm1::BtnOptionClick);
    ConnectGuarded(BtnClose, &QPushButton::clicked, this, &TForm1::BtnCloseClick);
    ConnectGuarded(BtnFSave, &QPushButton::clicked, this, &TForm1::BtnFSaveClick);
    // Both signals are needed: choosing an item changes the index, while typing in the editable
    // box changes only the text. Choosing an item may call the handler twice, which just clears
    // the selection again.
    ConnectGuarded(ComboBox1, &QComboBox::currentIndexChanged, this, &TForm1::ComboBox1Change);
    ConnectGuarded(ComboBox1, &QComboBox::editTextChanged, this, &TForm1::ComboBox1Change);
    // Paired with the attribute boxes by index, so this array must have an entry for each box; a
    // fifth box without a fifth handler would read past its end.
    void (TForm1::*const boxClicks[])() = {&TForm1::CheckBox1Click, &TForm1::CheckBox2Click,
                                           &TForm1::CheckBox3Click, &TForm1::CheckBox4Click};
    for (std::size_t i = 0; i < attributeBoxes_.size(); ++i) {
        ConnectGuarded(attributeBoxes_[i], &QCheckBox::toggled, this, boxClicks[i]);
    }
    ConnectGuarded(UpDown1, &UpDown::changing, this, &TForm1::UpDown1Changing);
}

// A window can be shown more than once, after being hidden or minimised for instance, but the
// drives are listed only at the first show. The flag is set before the listing is asked for, so a
// further show event cannot ask again.
void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (drivesListed_) {
        return;
    }
    drivesListed_ = true;
    // The callback runs once the list is there. It selects the drive that holds the start folder
    // and then goes through the normal change handler, so that validity and the save button start
    // out as after a choice by the user.
    drivePanel_->ListDrives([this] {
        drivePanel_->SelectDriveHolding(startFolder_);
        DriveComboBox1Change();
    });
}

bool TForm1::driveAnswerPending() const {
    return drivePanel_->busy();
}

// Asks the panel directly instead of through this window's own change handler. The drive's
// validity, the save button and a remembered press stay as they are, because the drive itself has
// not changed.
void TForm1::AskDriveSpaceAgain() {
    drivePanel_->DriveComboBox1Change();
}

const Drive* TForm1::SelectedDrive() const {
    return drivePanel_->SelectedDrive();
}

// Everything tied to the previous drive is reset before the question is asked, so an answer cannot
// be overwritten by the reset.
void TForm1::DriveComboBox1Change() {
    // Also disables saving and comparing scans in the menu, by way of eventFilter.
    BtnFSave->setEnabled(false);
    state_->Run.DriveValid = 0;
    startWhenAnswered_ = false;  // a press was for the drive chosen before
    drivePanel_->DriveComboBox1Change();
}

// The remembered press is cleared whatever the answer, since the exchange is evaluated before the
// validity. A press followed by an invalid answer is thus dropped, and does not start a scan when
// a later drive answers.
void TForm1::DriveAnswered(bool valid) {
    state_->Run.DriveValid = valid ? 1 : 0;
    if (std::exchange(startWhenAnswered_, false) && valid) {
        RunGuarded(this, [this] { BtnStartClick(); });
    }
}

void TForm1::MemDisp() {
    // The export draws its counters in the main window's font, with fixed pitch.
    QFont drawingFont = canvas_->drawingFont();
    drawingFont.setFixedPitch(true);
    canvas_->setDrawingFont(drawingFont);
    memoryPanel_->MemDisp();
}

// Sets the current directory of the whole process, so relative paths used elsewhere afterwards are
// resolved from the program's folder. The viewer is made at the first call and reused after that.
void TForm1::MenuHHClick() {
    QDir::setCurrent(QString::fromStdString(state_->ExeFolder));
    if (!helpViewer_) {
        helpViewer_ = std::make_unique<HelpViewer>(this);
    }
    helpViewer_->showContents(QString::fromStdString(HelpFileIn(state_->ExeFolder, HelpFileName)));
}

void TForm1::MenuHVClick() {
    formV_->ShowInFront();
}

// Blocks in the dialog's own event loop until it is closed. A cancelled dialog gives an empty
// string, which ChooseFile takes as no choice.
QString RunSaveDialog(FileChooserDialog& dialog) {
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFile() : QString();
}

// A cancelled picker gives no value, which stays distinct from a chosen scan.
std::optional<std::string> RunHistoryPicker(HistoryPicker& picker) {
    return picker.exec() == QDialog::Accepted ? std::optional(picker.Chosen()) : std::nullopt;
}

bool RunExclusionDialog(ExclusionDialog& dialog) {
    return dialog.exec() == QDialog::Accepted;
}

// Only watches: the event goes on to the base class and the button still handles it. The state is
// read back with isEnabled, which is false also while a parent widget is disabled.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::EnabledChange) {
        if (watched == BtnFSave) {
            // A comparison needs a scan shown, as the saves do.
            MenuFS->setEnabled(BtnFSave->isEnabled());
            MenuFC->setEnabled(BtnFSave->isEnabled());
        } else if (watched == BtnStart) {
            // A saved scan can be opened exactly when a new scan could be started.
            MenuFO->setEnabled(BtnStart->isEnabled());
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// The command host is asked before anything is hidden, so a close that is put off leaves all
// windows as they were. Ignoring the event is what keeps the main window open.
void TForm1::closeEvent(QCloseEvent* event) {
    if (commands_->PutOffClose()) {
        event->ignore();
        return;
    }
    // The result windows, the version window and help belong to the main window and end with it.
    for (QWidget* window :
         std::initializer_list<QWidget*>{form2_.get(), form3_.get(), form4_.get(), formV_.get()}) {
        window->hide();
    }
    // The viewer exists only if help was opened at least once.
    if (helpViewer_) {
        helpViewer_->close();
    }
    spaceTools_->HideWindows();
    QMainWindow::closeEvent(event);
}

std::optional<DriveSpace> TForm1::DriveSpaceShown() const {
    return drivePanel_->Space();
}

// Shows where the scan on display comes from; an empty caption hides the label. The size is
// adjusted before the place is chosen, because the test for room needs the label's real height.
void TForm1::ShowScanOrigin(const QString& caption) {
    const QString shown = ShownName(caption);
    ScanOriginLabel->setText(shown);
    ScanOriginLabel->setToolTip(ToolTipText(shown));
    ScanOriginLabel->adjustSize();
    // Under the buttons, the part of the main window the result windows leave free; above
    // them where the window has no room below.
    const int below = BtnClose->geometry().bottom() + 4;
    // With the button at y 100 and 25 high, its bottom is 124 and the label goes to 128. A label
    // 12 high then needs a canvas of at least 140; on a lower one it goes to 100 - 12 - 4 = 84.
    const bool room = below + ScanOriginLabel->height() <= canvas_->height();
    ScanOriginLabel->move(BtnClose->x(),
                          room ? below : BtnClose->y() - ScanOriginLabel->height() - 4);
    ScanOriginLabel->setVisible(!caption.isEmpty());
}

QString TForm1::DriveText() const {
    return drivePanel_->DriveText();
}

// The menu items for saving and comparing follow the button through eventFilter, so this one call
// switches all three.
void TForm1::SetSaveEnabled(bool enabled) {
    BtnFSave->setEnabled(enabled);
}

// The name given as lastName is both read and updated: it preselects the previous choice, and a
// new choice replaces it. A cancelled dialog returns an empty name and leaves the remembered one
// alone.
QString TForm1::ChooseFile(FileChooserDialog& dialog, QString& lastName) {
    if (!lastName.isEmpty()) {
        dialog.selectFile(lastName);
    }
    const QString fileName = chooseSaveFile_(dialog);
    if (!fileName.isEmpty()) {
        lastName = fileName;
    }
    return fileName;
}

QString TForm1::ChooseSaveFile() {
    return ChooseFile(*SaveDialog1, lastSaveName_);
}

// One dialog serves both opening and saving, so mode, suffix and title are set at every call;
// otherwise those of the previous use would remain. An empty title selects the standard one for
// the mode. Both uses share one remembered name, kept apart from that of the text export.
QString TForm1::ChooseScanFile(bool forSaving, const QString& title) {
    ScanDialog->setMode(forSaving ? ChooserMode::Save : ChooserMode::Open);
    ScanDialog->setDefaultSuffix(forSaving ? QStringLiteral("json") : QString());
    ScanDialog->setWindowTitle(!title.isEmpty() ? title
                               : forSaving      ? QStringLiteral("スキャンを保存")
                                                : QStringLiteral("スキャンを開く"));
    return ChooseFile(*ScanDialog, lastScanName_);
}

std::optional<std::string> TForm1::ChooseHistoryScan(const std::vector<std::string>& scans) {
    HistoryPicker picker(scans, this);
    return chooseHistoryScan_(picker);
}

// Also called by DriveAnswered for a press that had to wait. By then the answer is there, and the
// call goes on to the command.
void TForm1::BtnStartClick() {
    // The command needs the drive's answer; a press before it comes acts once it is there.
    if (drivePanel_->waitingForAnswer()) {
        startWhenAnswered_ = true;
        return;
    }
    // While the scan runs, so that the windows' first show is quick.
    resultWarmUp_->start();
    commands_->Run(
        std::make_unique<DisplayCommand>(*this, *state_, files_, *pool_, *driveQueries_));
}

// Records the threshold the pie is drawn with, so that it can later be compared with the current
// one. The slices are computed anew from the folder table at each call.
void TForm1::RebuildCapacityPie() {
    ScanState& state = *state_;
    state.View.LastThreshold = state.View.Threshold;
    form4_->ShowPie(
        CapacitySlices(state.Result.FolderTable, state.View.Threshold, state.PieColors));
}

// Brings the three result windows to the front in a fixed order, the tree first, since each one
// raised covers those before it. Focus is set at the end, because showing and raising windows can
// move it.
void TForm1::ShowResultWindows() {
    ScanState& state = *state_;
    const auto bringUp = [](QWidget& window) {
        window.show();
        window.raise();
    };
    bringUp(*form2_);
    // Of the file list and capacity windows, the one shown later lies above the other.
    const bool capacityOnTop = state.Run.CapacityFirstFlag == 1;
    // With the flag at 1 the file list is raised first and the capacity window last, so the latter
    // lies on top; with any other value it is the reverse.
    QWidget& lower = capacityOnTop ? static_cast<QWidget&>(*form3_) : *form4_;
    QWidget& upper = capacityOnTop ? static_cast<QWidget&>(*form4_) : *form3_;
    bringUp(lower);
    bringUp(upper);
    form3_->StringGrid1()->setFocus();
    // The request for the capacity window counts for one showing only; the next puts the file list
    // on top again unless the threshold has been changed since.
    state.Run.CapacityFirstFlag = 0;
    form2_->FocusTree();
    BtnOption->show();
}

// Only lowers the flag and returns at once. The running work ends when it next looks at the flag,
// so it may go on for a short while after the press.
void TForm1::BtnStopClick() {
    state_->Run.ContinueFlag = 0;
}

// Returns to the options by hiding the result windows. They are not destroyed, and the state is
// not emptied, so their contents remain.
void TForm1::BtnOptionClick() {
    MemDisp();
    form2_->hide();
    form3_->hide();
    form4_->hide();
    BtnOption->hide();
    progress_->HideStatus();
}

// Goes through closeEvent, so a running command can put off this close just as one from the
// window's frame.
void TForm1::BtnCloseClick() {
    close();
}

// A changed sort order does not sort anything here; the handler only clears the selection in the
// tree window.
void TForm1::ComboBox1Change() {
    form2_->ClearSelection();
}

// Called when the box is checked and when it is cleared. Like the three handlers below, it starts
// no new scan.
void TForm1::CheckBox1Click() {
    form2_->ClearSelection();
}

void TForm1::CheckBox2Click() {
    form2_->ClearSelection();
}

void TForm1::CheckBox3Click() {
    form2_->ClearSelection();
}

void TForm1::CheckBox4Click() {
    form2_->ClearSelection();
}

// Changing the pie's threshold asks for the capacity window on top at the next ShowResultWindows,
// which resets the flag.
void TForm1::UpDown1Changing() {
    state_->Run.CapacityFirstFlag = 1;
}

// The command is handed over to the host, which owns it from then on; the state and the pool are
// passed by reference and must outlive it. The destructor sees to that by ending the commands
// first.
void TForm1::BtnFSaveClick() {
    commands_->Run(std::make_unique<SaveCommand>(*this, *state_, *pool_));
}

void TForm1::MenuFSClick() {
    commands_->Run(std::make_unique<SaveScanCommand>(*this, *state_, *pool_));
}

void TForm1::MenuFCClick() {
    commands_->Run(
        std::make_unique<CompareScanCommand>(*this, *state_, *pool_, *comparisonWindow_));
}

// The dialog works on the patterns in force when it opens, and they are replaced only if it is
// accepted; cancelling changes nothing.
void TForm1::MenuOXClick() {
    ExclusionDialog dialog(options_->Exclusions(), this);
    if (chooseExclusions_(dialog)) {
        options_->SetExclusions(dialog.Patterns());
    }
}

// Opening a saved scan ends in the same result windows as a new one, so they are warmed up here
// too, before the command starts.
void TForm1::MenuFOClick() {
    resultWarmUp_->start();
    commands_->Run(std::make_unique<OpenScanCommand>(*this, *state_, *pool_));
}

}  // namespace qelm
