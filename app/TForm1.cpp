#include "app/TForm1.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QTimer>

#include "app/DisplayCommand.h"
#include "app/DrivePanelText.h"
#include "app/ExeFolder.h"
#include "app/HelpFile.h"
#include "app/MemoryPanelText.h"
#include "app/PanelFit.h"
#include "app/SaveCommand.h"
#include "platform/DriveText.h"
#include "views/CapacityPie.h"
#include "views/ColorValue.h"
#include "views/CounterCanvas.h"
#include "views/FolderTreeModel.h"
#include "views/Fonts.h"
#include "views/GuardedHandler.h"
#include "views/HelpViewer.h"
#include "views/PieChart.h"
#include "views/TForm2.h"
#include "views/TForm3.h"
#include "views/TForm4.h"
#include "views/TFormV.h"
#include "views/UpDown.h"
#include "views/WindowPlacement.h"

namespace qelm {

namespace {

const QString UsedLabel = QStringLiteral("使用中");
const QString FreeLabel = QStringLiteral("使用可能");

// Colour values of Label12's states.
std::uint32_t ColourValueOf(StatusColour status) {
    switch (status) {
        case StatusColour::Running:
            return 65535;  // yellow
        case StatusColour::Written:
            return 16776960;  // aqua
        case StatusColour::Stopped:
            break;
    }
    return 16711935;  // fuchsia
}

void SetEnabled(const std::vector<QWidget*>& controls, bool enabled) {
    for (QWidget* control : controls) {
        control->setEnabled(enabled);
    }
}

template <typename Control>
Control* Make(QWidget* parent, const char* name, const QRect& place) {
    auto* control = new Control(parent);
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(place);
    return control;
}

// Labels size themselves to their text.
QLabel* MakeLabel(QWidget* parent, const char* name, QPoint place, const QString& text = {}) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->move(place);
    label->adjustSize();
    return label;
}

void SetLabelText(QLabel& label, const QString& text) {
    label.setText(text);
    label.adjustSize();
}

void SetLabelText(QLabel& label, const std::string& text) {
    SetLabelText(label, QString::fromStdString(text));
}

QFrame* MakePanel(QWidget* parent, const char* name, const QRect& place) {
    auto* panel = Make<QFrame>(parent, name, place);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    return panel;
}

QCheckBox* MakeCheckBox(QWidget* parent, const char* name, int top, const QString& text) {
    auto* box = Make<QCheckBox>(parent, name, QRect(8, top, 96, 16));
    box->setText(text);
    box->setChecked(true);
    box->setFocusPolicy(Qt::ClickFocus);
    return box;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, QSize size) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->resize(size);
    return button;
}

void SetUpPie(PieChart& chart, const QString& title, std::uint32_t background) {
    chart.setTitle({QString(), title, QString()}, PixelFont(PMincho, 12), Qt::white);
    chart.setBackground(ColorOfValue(background));
    chart.setMarks(true, 8);
}

}  // namespace

TForm1::TForm1(const TForm1Services& services)
    : drives_(services.drives),
      memory_(services.memory),
      screenSize_(services.screenSize),
      programFile_(services.programFile),
      startFolder_(services.startFolder),
      files_(services.files),
      chooseSaveFile_(services.chooseSaveFile),
      state_(std::make_unique<ScanState>()),
      pool_(std::make_unique<ListingPool>(services.listingThreads)) {
    CreateControls();
    FitPanelsToFont();
    FormCreate();
    form2_ = std::make_unique<TForm2>(*state_, layout_, this);
    form3_ = std::make_unique<TForm3>(*state_, layout_, this);
    form4_ = std::make_unique<TForm4>(layout_, this);
    formV_ = std::make_unique<TFormV>(screenSize_, this);
    form2_->ShowFoldersIn(*form3_, *form4_);
    form2_->OfferRealPlaces(files_);
    form3_->OfferRealPlaces(files_);
    ConnectHandlers();
}

TForm1::~TForm1() = default;

void TForm1::CreateControls() {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Qelm (フォールダ・ﾌｧｲﾙ表示ﾌﾟﾛｸﾞﾗﾑ)"));
    canvas_ = new CounterCanvas(this);
    canvas_->setDrawingFont(PixelFont(PGothic, 12));
    setCentralWidget(canvas_);
    QWidget* client = canvas_;

    Chart1 = Make<PieChart>(client, "Chart1", QRect(8, 8, 240, 200));
    SetUpPie(*Chart1, QStringLiteral("ディスク情報"), 8421440);
    PieLegend topLegend;
    topLegend.place = LegendPlace::Top;
    topLegend.colourBoxWidth = 0;
    topLegend.topPosition = 0;
    Chart1->setLegend(topLegend);
    Chart1->setDepthPercent(25);

    DriveComboBox1 = Make<QComboBox>(client, "DriveComboBox1", QRect(256, 8, 140, 18));
    DriveComboBox1->setFocusPolicy(Qt::ClickFocus);
    DriveComboBox1->installEventFilter(this);

    GroupBox1 = Make<QGroupBox>(client, "GroupBox1", QRect(266, 40, 120, 112));
    GroupBox1->setTitle(QStringLiteral("ﾌｧｲﾙ属性"));
    // The caption sits on the frame's top line, so that the first box at 16 lies inside it.
    GroupBox1->setStyleSheet(QStringLiteral(
        "QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 6px; }"
        "QGroupBox::title { subcontrol-origin: margin; left: 7px; padding: 0px 2px; }"));
    CheckBox1 = MakeCheckBox(GroupBox1, "CheckBox1", 16, QStringLiteral("通常ﾌｧｲﾙ"));
    CheckBox2 = MakeCheckBox(GroupBox1, "CheckBox2", 40, QStringLiteral("ｼｽﾃﾑﾌｧｲﾙ"));
    CheckBox3 = MakeCheckBox(GroupBox1, "CheckBox3", 64, QStringLiteral("隠しﾌｧｲﾙ"));
    CheckBox4 = MakeCheckBox(GroupBox1, "CheckBox4", 88, QStringLiteral("読込専用ﾌｧｲﾙ"));

    Panel2 = MakePanel(client, "Panel2", QRect(256, 165, 140, 120));
    Label5 = MakeLabel(Panel2, "Label5", {8, 12}, QStringLiteral("ﾌｧｲﾙｿｰﾄ順"));
    ComboBox1 = Make<QComboBox>(Panel2, "ComboBox1", QRect(8, 28, 125, 20));
    ComboBox1->setEditable(true);
    // The text can be edited, but the list keeps its four orders.
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->addItems({QStringLiteral("名前順"), QStringLiteral("日付け順"),
                         QStringLiteral("サイズ（小－大）順"), QStringLiteral("種類（拡張子）順")});
    // The box shows the first order's name without any item being selected.
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setEditText(QStringLiteral("名前順"));
    ComboBox1->setFocusPolicy(Qt::ClickFocus);
    ComboBox1->lineEdit()->setFocusPolicy(Qt::ClickFocus);
    Label6 = MakeLabel(Panel2, "Label6", {8, 70}, QStringLiteral("ｸﾞﾗﾌ表示（％以上）"));
    Edit1 = Make<QLineEdit>(Panel2, "Edit1", QRect(8, 90, 20, 20));
    Edit1->setReadOnly(true);
    Edit1->setFocusPolicy(Qt::ClickFocus);
    UpDown1 = Make<UpDown>(Panel2, "UpDown1", QRect(28, 90, 15, 20));
    UpDown1->setRange(1, 20);
    UpDown1->setWrap(true);
    UpDown1->setAssociate(Edit1);
    UpDown1->setPosition(5);

    Panel1 = MakePanel(client, "Panel1", QRect(8, 220, 240, 96));
    Label1 = MakeLabel(Panel1, "Label1", {16, 8});
    Label2 = MakeLabel(Panel1, "Label2", {16, 28});
    Label3 = MakeLabel(Panel1, "Label3", {16, 48});
    Label4 = MakeLabel(Panel1, "Label4", {16, 68});
    Label13 = MakeLabel(Panel1, "Label13", {110, 28}, QStringLiteral("全ディスク領域"));
    Label14 = MakeLabel(Panel1, "Label14", {110, 48}, QStringLiteral("使用ディスク領域"));
    Label15 = MakeLabel(Panel1, "Label15", {110, 68}, QStringLiteral("使用可能ディスク領域"));

    Chart2 = Make<PieChart>(client, "Chart2", QRect(410, 8, 205, 165));
    SetUpPie(*Chart2, QStringLiteral("ﾒﾓﾘｰ情報"), 16744576);
    PieLegend noLegend;
    noLegend.visible = false;
    Chart2->setLegend(noLegend);
    Chart2->setDepthPercent(20);
    Chart2->setMarginsPercent(QMargins(0, 0, 0, 5));

    Panel3 = MakePanel(client, "Panel3", QRect(410, 185, 205, 110));
    Label7 = MakeLabel(Panel3, "Label7", {8, 8});
    Label8 = MakeLabel(Panel3, "Label8", {8, 28});
    Label9 = MakeLabel(Panel3, "Label9", {8, 48});
    Label10 = MakeLabel(Panel3, "Label10", {8, 68});
    Label11 = MakeLabel(Panel3, "Label11", {8, 88});

    Label12 = MakeLabel(client, "Label12", {80, 330});
    SetBackgroundColour(*Label12, QApplication::palette("QMenu").color(QPalette::Window));

    ProgressBar1 = Make<QProgressBar>(client, "ProgressBar1", QRect(20, 350, 250, 16));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setTextVisible(false);

    BtnClose = MakeButton(client, "BtnClose", QStringLiteral("閉じる"), BtnCloseSize);
    BtnOption = MakeButton(client, "BtnOption", QStringLiteral("オプション"), BtnOptionSize);
    BtnOption->hide();
    BtnStart = MakeButton(client, "BtnStart", QStringLiteral("表示"), BtnStartSize);
    BtnFSave = MakeButton(client, "BtnFSave", QStringLiteral("ﾌｧｲﾙ保存"), BtnFSaveSize);
    BtnFSave->setEnabled(false);
    BtnStop = MakeButton(client, "BtnStop", QStringLiteral("中止"), BtnStopSize);
    BtnStop->hide();

    SaveDialog1 = new QFileDialog(this);
    SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
    SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
    // The toolkit's own dialog speaks Japanese on every desktop, whatever the user's locale.
    SaveDialog1->setOption(QFileDialog::DontUseNativeDialog);
    SaveDialog1->setDefaultSuffix(QStringLiteral("txt"));
    SaveDialog1->setNameFilter(QStringLiteral("txt (*.txt)"));

    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    MenuH = MainMenu1->addMenu(QStringLiteral("ﾍﾙﾌﾟ(&H)"));
    MenuH->setObjectName(QStringLiteral("MenuH"));
    MenuHH = MenuH->addAction(QStringLiteral("ﾍﾙﾌﾟ(&H)"));
    MenuHH->setObjectName(QStringLiteral("MenuHH"));
    MenuHV = MenuH->addAction(QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報(&V)"));
    MenuHV->setObjectName(QStringLiteral("MenuHV"));

    // Qt orders only the controls that take the focus; panels and charts take none.
    QWidget* previous = nullptr;
    for (QWidget* control : std::initializer_list<QWidget*>{
             BtnStart, DriveComboBox1, Panel1, BtnOption, Chart1, ProgressBar1, GroupBox1, Panel2,
             BtnClose, BtnFSave, BtnStop, Panel3, Chart2}) {
        if (control->focusPolicy() == Qt::NoFocus) {
            continue;
        }
        if (previous != nullptr) {
            setTabOrder(previous, control);
        }
        previous = control;
    }
}

void TForm1::FitPanelsToFont() {
    const QFontMetrics metrics(font());
    PanelTextWidths widths;
    // Drives up to about 90 TiB, and the largest memory sizes the memory lines can show.
    widths.amount =
        metrics.horizontalAdvance(QString::fromStdString(ByteAmountText(99'999'999'999'999)));
    for (const QLabel* caption : {Label13, Label14, Label15}) {
        widths.caption = std::max(widths.caption, metrics.horizontalAdvance(caption->text()));
    }
    const std::uint64_t largest = std::uint64_t{2147483647} * 1024;
    for (const std::string& line : MemoryLines({100, largest, largest, largest, largest})) {
        widths.memoryLine =
            std::max(widths.memoryLine, metrics.horizontalAdvance(QString::fromStdString(line)));
    }

    const PanelFit fit = FitPanels(widths, ComputeWindowLayout(screenSize_).mainWindow.width());
    QLabel* const amounts[] = {Label2, Label3, Label4};
    QLabel* const captions[] = {Label13, Label14, Label15};
    for (std::size_t i = 0; i < 3; ++i) {
        amounts[i]->move(fit.amountLeft, fit.amountTops[i]);
        captions[i]->move(fit.captionLeft, fit.captionTops[i]);
    }
    Chart1->resize(fit.drivePanelWidth, fit.diskPieHeight);
    Panel1->setGeometry(Panel1->x(), fit.drivePanelTop, fit.drivePanelWidth, fit.drivePanelHeight);
    for (QWidget* control : std::initializer_list<QWidget*>{DriveComboBox1, GroupBox1, Panel2}) {
        control->move(control->x() + fit.optionsShift, control->y());
    }
    for (QWidget* control : std::initializer_list<QWidget*>{Chart2, Panel3}) {
        control->setGeometry(control->x() + fit.memoryShift, control->y(), fit.memoryPanelWidth,
                             control->height());
    }
}

void TForm1::FormCreate() {
    ScanState& state = *state_;
    state.ExeFolder = ExeFolderOf(programFile_);

    layout_ = ComputeWindowLayout(screenSize_);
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

void TForm1::ConnectHandlers() {
    ConnectGuarded(DriveComboBox1, &QComboBox::activated, this, &TForm1::DriveComboBox1Change);
    ConnectGuarded(MenuHH, &QAction::triggered, this, &TForm1::MenuHHClick);
    ConnectGuarded(MenuHV, &QAction::triggered, this, &TForm1::MenuHVClick);
    ConnectGuarded(BtnStart, &QPushButton::clicked, this, &TForm1::BtnStartClick);
    ConnectGuarded(BtnStop, &QPushButton::clicked, this, &TForm1::BtnStopClick);
    ConnectGuarded(BtnOption, &QPushButton::clicked, this, &TForm1::BtnOptionClick);
    ConnectGuarded(BtnClose, &QPushButton::clicked, this, &TForm1::BtnCloseClick);
    ConnectGuarded(BtnFSave, &QPushButton::clicked, this, &TForm1::BtnFSaveClick);
    ConnectGuarded(ComboBox1, &QComboBox::currentIndexChanged, this, &TForm1::ComboBox1Change);
    ConnectGuarded(ComboBox1, &QComboBox::editTextChanged, this, &TForm1::ComboBox1Change);
    ConnectGuarded(CheckBox1, &QCheckBox::toggled, this, &TForm1::CheckBox1Click);
    ConnectGuarded(CheckBox2, &QCheckBox::toggled, this, &TForm1::CheckBox2Click);
    ConnectGuarded(CheckBox3, &QCheckBox::toggled, this, &TForm1::CheckBox3Click);
    ConnectGuarded(CheckBox4, &QCheckBox::toggled, this, &TForm1::CheckBox4Click);
    ConnectGuarded(UpDown1, &UpDown::changing, this, &TForm1::UpDown1Changing);
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (drivesListed_) {
        return;
    }
    drivesListed_ = true;
    RunGuarded(this, [this] {
        ListDrives();
        DriveComboBox1->setCurrentIndex(DriveHoldingFolder(driveList_, startFolder_));
        DriveComboBox1Change();
    });
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    const bool opening =
        event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress;
    if (watched == DriveComboBox1 && opening && DriveComboBox1->isEnabled()) {
        RunGuarded(this, [this] {
            ListDrives();
            // The drive shown went away: the panel says so.
            if (DriveComboBox1->currentIndex() < 0) {
                DriveComboBox1Change();
            }
        });
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::ListDrives() {
    const Drive* selected = SelectedDrive();
    const char letter = selected != nullptr ? selected->letter : '\0';
    driveList_ = drives_.list();
    const QSignalBlocker quiet(DriveComboBox1);
    DriveComboBox1->clear();
    int index = -1;
    for (std::size_t i = 0; i < driveList_.size(); ++i) {
        DriveComboBox1->addItem(QString::fromStdString(driveList_[i].itemText),
                                static_cast<int>(i));
        index = driveList_[i].letter == letter ? static_cast<int>(i) : index;
    }
    // The list is as wide as its longest item, also where that is wider than the selector.
    DriveComboBox1->view()->setMinimumWidth(DriveComboBox1->view()->sizeHintForColumn(0));
    DriveComboBox1->setCurrentIndex(index);
}

const Drive* TForm1::SelectedDrive() const {
    const QVariant index = DriveComboBox1->currentData();
    return index.isValid() ? &driveList_.at(index.toUInt()) : nullptr;
}

void TForm1::setCounterText(int line, const QString& text) {
    canvas_->setCounterText(line, text);
}

void TForm1::clearCounters() {
    canvas_->clearCounters();
}

void TForm1::DriveComboBox1Change() {
    BtnFSave->setEnabled(false);
    SetLabelText(*Label1, DriveComboBox1->currentText());
    const Drive* drive = SelectedDrive();
    // Drives are numbered as their letters, 1 for A; no drive gives a number that names none.
    const int driveNumber = drive != nullptr ? (drive->letter & ~0x20) - 64 : 0;
    const std::int64_t total = drives_.totalSize(driveNumber);
    std::int64_t used = 0;
    std::int64_t free = 0;
    if (total == -1) {
        for (QLabel* label : {Label2, Label3, Label4}) {
            SetLabelText(*label, ByteAmountText(0));
        }
        state_->DriveValid = 0;
        used = 100;  // the pie shows a drive that does not answer as full
    } else {
        SetLabelText(*Label2, ByteAmountText(total));
        free = drives_.freeSpace(driveNumber);
        used = total - free;
        SetLabelText(*Label3, ByteAmountText(used));
        SetLabelText(*Label4, ByteAmountText(free));
        state_->DriveValid = 1;
    }
    Chart1->clear();
    if (used > 0) {
        Chart1->addSlice(static_cast<double>(used), UsedLabel, ColorOfValue(65280));  // lime
    }
    if (free > 0) {
        Chart1->addSlice(static_cast<double>(free), FreeLabel, ColorOfValue(16711935));  // fuchsia
    }
}

void TForm1::MemDisp() {
    QFont drawingFont = canvas_->drawingFont();
    drawingFont.setFixedPitch(true);
    canvas_->setDrawingFont(drawingFont);

    const MemoryStatus status = memory_.query();
    const std::array<std::string, 5> lines = MemoryLines(status);
    QLabel* const labels[] = {Label7, Label8, Label9, Label10, Label11};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SetLabelText(*labels[i], lines[i]);
    }

    Chart2->clear();
    const auto load = static_cast<double>(status.memoryLoad);
    if (load > 0) {
        Chart2->addSlice(load, UsedLabel, ColorOfValue(65535));  // yellow
    }
    if (100 - load > 0) {
        Chart2->addSlice(100 - load, FreeLabel, ColorOfValue(16776960));  // aqua
    }
}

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

QString RunSaveDialog(QFileDialog& dialog) {
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
               ? dialog.selectedFiles().first()
               : QString();
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (commandRunning_) {
        closeAsked_ = true;
        event->ignore();
        return;
    }
    // The result windows, the version window and help belong to the main window and end with it.
    for (QWidget* window :
         std::initializer_list<QWidget*>{form2_.get(), form3_.get(), form4_.get(), formV_.get()}) {
        window->hide();
    }
    if (helpViewer_) {
        helpViewer_->close();
    }
    QMainWindow::closeEvent(event);
}

void TForm1::RunLongCommand(std::unique_ptr<QObject> command, const std::function<void()>& start) {
    if (commandRunning_) {
        return;
    }
    commandRunning_ = true;
    command_ = std::move(command);
    start();
}

void TForm1::CommandEnded() {
    commandRunning_ = false;
    // The command ends from inside its own calls; it is released once they have returned.
    command_.release()->deleteLater();
    emit commandEnded();
    if (closeAsked_) {
        close();
    }
}

void TForm1::SetOptionControlsEnabled(bool enabled, bool withSave) {
    std::vector<QWidget*> controls = {BtnStart,  DriveComboBox1, ComboBox1, CheckBox1,
                                      CheckBox2, CheckBox3,      CheckBox4, UpDown1};
    if (withSave) {
        controls.insert(controls.begin() + 1, BtnFSave);
    }
    SetEnabled(controls, enabled);
}

void TForm1::ReadOptions() {
    ScanState& state = *state_;
    state.AttributeMask = (CheckBox1->isChecked() ? 32 : 0) + (CheckBox2->isChecked() ? 4 : 0) +
                          (CheckBox3->isChecked() ? 2 : 0) + (CheckBox4->isChecked() ? 1 : 0);
    switch (ComboBox1->currentIndex()) {
        case 1:
            state.SortColumn = 1;
            break;
        case 2:
            state.SortColumn = 2;
            break;
        case 3:
            state.SortColumn = 5;
            break;
        default:
            state.SortColumn = 0;
    }
}

QString TForm1::DriveText() const {
    return DriveComboBox1->currentText();
}

int TForm1::Percentage() const {
    return UpDown1->position();
}

void TForm1::SetSaveEnabled(bool enabled) {
    BtnFSave->setEnabled(enabled);
}

void TForm1::SetStatus(StatusColour status, const QString& text) {
    SetBackgroundColour(*Label12, ColorOfValue(ColourValueOf(status)));
    SetLabelText(*Label12, text);
    Label12->show();
}

void TForm1::HideStatus() {
    Label12->hide();
}

void TForm1::StartProgress(int maximum, int position, const QString& status) {
    clearCounters();
    ProgressBar1->setMaximum(maximum);
    ProgressBar1->setValue(position);
    ProgressBar1->show();
    SetStatus(StatusColour::Running, status);
    BtnStop->show();
    BtnStop->setFocus();
}

void TForm1::EndProgress() {
    BtnStop->hide();
    ProgressBar1->hide();
}

void TForm1::StepProgressBar(int by) {
    ProgressBar1->setValue(ProgressBar1->value() + by);
}

void TForm1::ShowExportProgress(int position, const QString& counter, const QString& totalLines) {
    ProgressBar1->setValue(position);
    if (!counter.isEmpty()) {
        setCounterText(0, counter);
    }
    if (!totalLines.isEmpty()) {
        setCounterText(1, totalLines);
    }
}

QString TForm1::ChooseSaveFile() {
    if (!lastSaveName_.isEmpty()) {
        SaveDialog1->selectFile(lastSaveName_);
    }
    const QString fileName = chooseSaveFile_(*SaveDialog1);
    if (!fileName.isEmpty()) {
        lastSaveName_ = fileName;
    }
    return fileName;
}

void TForm1::BtnStartClick() {
    auto command = std::make_unique<DisplayCommand>(*this, *state_, files_, *pool_,
                                                    [this] { CommandEnded(); });
    DisplayCommand& display = *command;
    RunLongCommand(std::move(command), [&display] { display.start(); });
}

void TForm1::RebuildCapacityPie() {
    ScanState& state = *state_;
    state.LastThreshold = state.Threshold;
    form4_->ShowPie(CapacitySlices(state.FolderTable, state.Threshold, state.PieColors));
}

void TForm1::ShowResultWindows() {
    ScanState& state = *state_;
    const auto bringUp = [](QWidget& window) {
        window.show();
        window.raise();
    };
    bringUp(*form2_);
    // Of the file list and capacity windows, the one shown later lies above the other.
    const bool capacityOnTop = state.CapacityFirstFlag == 1;
    QWidget& lower = capacityOnTop ? static_cast<QWidget&>(*form3_) : *form4_;
    QWidget& upper = capacityOnTop ? static_cast<QWidget&>(*form4_) : *form3_;
    bringUp(lower);
    bringUp(upper);
    form3_->StringGrid1()->setFocus();
    state.CapacityFirstFlag = 0;
    form2_->FocusTree();
    BtnOption->show();
}

void TForm1::BtnStopClick() {
    state_->ContinueFlag = 0;
}

void TForm1::BtnOptionClick() {
    MemDisp();
    form2_->hide();
    form3_->hide();
    form4_->hide();
    BtnOption->hide();
    Label12->hide();
}

void TForm1::BtnCloseClick() {
    close();
}

void TForm1::ComboBox1Change() {
    form2_->ClearSelection();
}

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

void TForm1::UpDown1Changing() {
    state_->CapacityFirstFlag = 1;
}

void TForm1::BtnFSaveClick() {
    auto command =
        std::make_unique<SaveCommand>(*this, *state_, *pool_, [this] { CommandEnded(); });
    SaveCommand& save = *command;
    RunLongCommand(std::move(command), [&save] { save.start(); });
}

}  // namespace qelm
