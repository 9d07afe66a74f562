#pragma once

#include <QMainWindow>
#include <QPoint>
#include <QSize>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/CommandHost.h"
#include "app/OptionControls.h"
#include "app/ProgressArea.h"
#include "engine/ListingPool.h"
#include "engine/ScanState.h"
#include "platform/DeletedOpenFiles.h"
#include "platform/Drives.h"
#include "platform/FileSystem.h"
#include "platform/LinuxTrash.h"
#include "platform/MemoryStatusQuery.h"
#include "views/desktop/WindowLayout.h"

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QProgressBar;
class QPushButton;

namespace qelm {

class ComparisonWindow;
class CounterCanvas;
class CoverageReport;
class DetachedQueries;
class DrivePanel;
class FileChooserDialog;
class ExclusionDialog;
class HistoryPicker;
class FileNameIconProvider;
class HelpViewer;
class MemoryPanel;
class SpaceTools;
class TForm2;
class TForm3;
class TForm4;
class TFormV;
class UpDown;
class WindowWarmUp;

/// Asks in `dialog` for the file to save the listing or a scan in, or to open a scan from; the
/// empty text when the user cancels.
using SaveFileChooser = std::function<QString(FileChooserDialog& dialog)>;

/// Runs the file dialog.
QString RunSaveDialog(FileChooserDialog& dialog);

/// Runs the picker of a history's saved scans; the tests put their own in its place. Gives the
/// path of the scan chosen, the empty text for the file dialog, or none when the user cancels.
using HistoryScanChooser = std::function<std::optional<std::string>(HistoryPicker& picker)>;

/// Runs the picker.
std::optional<std::string> RunHistoryPicker(HistoryPicker& picker);

/// Runs the dialog of the patterns of what a scan leaves out; the tests put their own in its
/// place. True when the user pressed OK.
using ExclusionsChooser = std::function<bool(ExclusionDialog& dialog)>;

/// Runs the dialog.
bool RunExclusionDialog(ExclusionDialog& dialog);

/// What the main window works with; the program passes the machine's, tests their own. The
/// drives and the file system outlive the window: a query of theirs that never returns may
/// still use them when the window is gone.
struct TForm1Services {
    Drives& drives;
    MemoryStatusQuery& memory;
    FileSystem& files;
    // The part of the primary screen the windows are laid out in, which panels and task bars
    // leave free: its size in pixels here, its top left corner in screenOrigin.
    QSize screenSize;
    std::string programFile;  // the program file's full path
    std::string startFolder;  // the folder that was current when the program started
    SaveFileChooser chooseSaveFile = RunSaveDialog;
    unsigned listingThreads = ListingPool::DefaultThreads();  // threads a scan lists on
    QPoint screenOrigin = {0, 0};
    // Asked after each completed scan for the deleted files still held open on the drive.
    std::shared_ptr<DeletedOpenFiles> deletedOpen = std::make_shared<LinuxDeletedOpenFiles>();
    // The user's trash, which items of the scan are moved to.
    std::shared_ptr<const Trash> trash = std::make_shared<LinuxTrash>();
    // The user's data folder, which holds the histories of scans (see ScanHistory); empty for
    // none.
    std::string dataHome = {};
    HistoryScanChooser chooseHistoryScan = RunHistoryPicker;
    ExclusionsChooser chooseExclusions = RunExclusionDialog;
};

/// The main window "Qelm (フォールダ・ﾌｧｲﾙ表示ﾌﾟﾛｸﾞﾗﾑ)": start-up and layout, its controls and
/// their small handlers, the command buttons, the file menu, the options menu of the scan's
/// choices and the help menu. It holds the run's `ScanState` and the listing threads, creates
/// the other four windows and its two panels (DrivePanel, MemoryPanel), and hands its commands
/// to CommandHost. The commands read the options through OptionControls, show their progress
/// in the ProgressArea and drive the windows through the functions below.
class TForm1 : public QMainWindow {
    Q_OBJECT

  public:
    /// The application's help file, found through the current folder.
    static constexpr const char* HelpFileName = "Qelm.hlp";

    /// Creates the main window and then, in this order, the folder tree, file list, folder
    /// capacity and version windows, all hidden. The windows are laid out for the screen size
    /// of `services`, and the memory panel is filled.
    explicit TForm1(const TForm1Services& services);

    /// Releases the tables and the node store, after the other windows are gone.
    ~TForm1() override;

    /// The values shared by the commands for the whole run.
    ScanState& state() { return *state_; }

    /// The folder tree, file list, folder capacity and version windows.
    TForm2* form2() const { return form2_.get(); }
    TForm3* form3() const { return form3_.get(); }
    TForm4* form4() const { return form4_.get(); }
    TFormV* formV() const { return formV_.get(); }

    /// The tool menu's windows and the tree's size columns.
    SpaceTools* spaceTools() const { return spaceTools_.get(); }
    /// The window "スキャンの比較".
    ComparisonWindow* comparisonWindow() const { return comparisonWindow_.get(); }

    /// The option controls, as the commands read them and disable them while they run.
    OptionControls& options() const { return *options_; }

    /// The progress bar, the status line, the stop button and the export's counter lines.
    ProgressArea& progress() const { return *progress_; }

    /// The long commands of the buttons and the file menu, one at a time.
    CommandHost& commands() const { return *commands_; }

    /// The queries that open the drives' roots for the display, which outlive the commands.
    DetachedQueries& driveQueries() { return *driveQueries_; }

    /// The file system the drives are listed through.
    FileSystem& files() { return files_; }

    /// The user's trash; work that may outlive the window holds it.
    const std::shared_ptr<const Trash>& trash() const { return trash_; }

    /// The threads the commands list, sum and export on.
    ListingPool& pool() { return *pool_; }

    /// Whether the drive panel still waits for the drives' list or the selected drive's space.
    bool driveAnswerPending() const;

    // What the commands drive.

    /// The drive the selector shows; none when no drive is selected.
    const Drive* SelectedDrive() const;
    /// The selector's text, which names the drive's root record and root node.
    QString DriveText() const;
    /// Asks the selected drive's space again, which a change of the drive has changed.
    void AskDriveSpaceAgain();
    /// The space of the selected drive as the drive panel shows it; none while it shows none.
    std::optional<DriveSpace> DriveSpaceShown() const;
    /// Shows under the buttons which saved scan the tables hold, `caption`; the empty text
    /// hides it (the tables hold a scan of a drive).
    void ShowScanOrigin(const QString& caption);
    /// What the capacity window tells of the scan the tables hold.
    CoverageReport& Coverage() const { return *coverageReport_; }
    /// Enables or disables `BtnFSave`.
    void SetSaveEnabled(bool enabled);
    /// Asks in the save dialog for the file to save the listing in, offering the name chosen
    /// last; the empty text when the user cancels.
    QString ChooseSaveFile();
    /// Asks in the scan dialog for the file to save the scan in (`forSaving`) or to open one
    /// from; the empty text when the user cancels. The dialog is titled `title`, or after the
    /// menu's item of the save or the opening.
    QString ChooseScanFile(bool forSaving, const QString& title = {});
    /// Offers the saved scans at `scans` (a history's, oldest first) to compare with: the path
    /// of the one chosen, the empty text for the file dialog, or none when the user cancels.
    std::optional<std::string> ChooseHistoryScan(const std::vector<std::string>& scans);
    /// The user's data folder, which holds the histories of scans; empty for none.
    const std::string& DataHome() const { return dataHome_; }
    /// Builds the capacity pie anew for `Threshold`, which becomes `LastThreshold`.
    void RebuildCapacityPie();
    /// Brings the tree, file list and capacity windows up, the capacity window on top when the
    /// percentage was changed since the last display (`CapacityFirstFlag`), focuses the tree
    /// and shows `BtnOption`.
    void ShowResultWindows();

  protected:
    /// The first time the window is shown the drive selector gets its drives, selects the
    /// start-up drive and fills the drive panel for it.
    void showEvent(QShowEvent* event) override;

    /// Closing during a scan or an export ends the program once that command has returned.
    void closeEvent(QCloseEvent* event) override;

    /// The file menu's items follow the buttons of the same work: saving a scan can be asked
    /// for when the listing can be saved, opening one when a display can start.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void CreateControls();
    /// Asks in `dialog` for a file, offering `lastName`, the name chosen last there, which the
    /// choice replaces; the empty text when the user cancels.
    QString ChooseFile(FileChooserDialog& dialog, QString& lastName);
    /// Widens the drive and memory panels where the window font needs more room than their
    /// design gives, and gives way where the window is too narrow for them (see PanelFit).
    void FitPanelsToFont();
    void FormCreate();
    void ConnectHandlers();

    void DriveComboBox1Change();
    /// The selected drive answered its space query, or not: `DriveValid`; a display asked for
    /// meanwhile runs now.
    void DriveAnswered(bool valid);
    void MemDisp();
    void MenuHHClick();
    void MenuHVClick();
    void MenuFSClick();
    void MenuFOClick();
    void MenuFCClick();
    void MenuOXClick();

    void BtnStartClick();
    void BtnStopClick();
    void BtnOptionClick();
    void BtnCloseClick();
    void BtnFSaveClick();
    /// A new sort order or attribute choice takes effect with the next selection of a folder.
    void ComboBox1Change();
    void CheckBox1Click();
    void CheckBox2Click();
    void CheckBox3Click();
    void CheckBox4Click();
    void UpDown1Changing();

    Drives& drives_;
    MemoryStatusQuery& memory_;
    const QSize screenSize_;
    const std::string programFile_;
    const std::string startFolder_;
    FileSystem& files_;
    const std::shared_ptr<const Trash> trash_;
    const SaveFileChooser chooseSaveFile_;
    const std::string dataHome_;
    const HistoryScanChooser chooseHistoryScan_;
    const ExclusionsChooser chooseExclusions_;
    const WindowLayout layout_;
    bool drivesListed_ = false;
    bool startWhenAnswered_ = false;  // 表示 was pressed while the drive's answer was awaited
    QString lastSaveName_;
    QString lastScanName_;

    std::unique_ptr<ScanState> state_;
    // After the state, which its jobs use, and before the commands, whose scan waits for them.
    std::unique_ptr<ListingPool> pool_;
    std::unique_ptr<CommandHost> commands_;
    // The drives' roots the display opens; outlives the commands, so that a drive that does not
    // answer holds one thread however often it is displayed.
    DetachedQueries* driveQueries_ = nullptr;
    std::unique_ptr<FileNameIconProvider> saveDialogIcons_;

    CounterCanvas* canvas_ = nullptr;
    DrivePanel* drivePanel_ = nullptr;
    MemoryPanel* memoryPanel_ = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    std::array<QCheckBox*, 4> attributeBoxes_{};  // CheckBox1 to CheckBox4
    QFrame* Panel2 = nullptr;
    QLabel* Label5 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QLabel* Label6 = nullptr;
    QLineEdit* Edit1 = nullptr;
    UpDown* UpDown1 = nullptr;
    QLabel* Label12 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* BtnClose = nullptr;
    QPushButton* BtnOption = nullptr;
    QPushButton* BtnStart = nullptr;
    QPushButton* BtnFSave = nullptr;
    QPushButton* BtnStop = nullptr;
    FileChooserDialog* SaveDialog1 = nullptr;
    FileChooserDialog* ScanDialog = nullptr;  // the saved scans' files
    QLabel* ScanOriginLabel = nullptr;
    QMenuBar* MainMenu1 = nullptr;
    QMenu* MenuF = nullptr;
    QAction* MenuFS = nullptr;
    QAction* MenuFO = nullptr;
    QAction* MenuFC = nullptr;
    QMenu* MenuO = nullptr;
    std::array<QAction*, ScanChoiceItems.size()> choiceItems_{};  // the items of MenuO
    QAction* MenuOX = nullptr;                                    // 除外するパターン
    QMenu* MenuH = nullptr;
    QAction* MenuHH = nullptr;
    QAction* MenuHV = nullptr;
    std::unique_ptr<OptionControls> options_;
    std::unique_ptr<ProgressArea> progress_;

    // Declared after the state, so that they are destroyed before it.
    std::unique_ptr<TForm2> form2_;
    std::unique_ptr<TForm3> form3_;
    std::unique_ptr<TForm4> form4_;
    std::unique_ptr<TFormV> formV_;
    std::unique_ptr<HelpViewer> helpViewer_;
    WindowWarmUp* resultWarmUp_ = nullptr;  // readies the result windows for their first show
    // After the windows it chooses folders and files in, and destroyed before them.
    std::unique_ptr<SpaceTools> spaceTools_;
    std::unique_ptr<ComparisonWindow> comparisonWindow_;
    CoverageReport* coverageReport_ = nullptr;  // goes with the capacity window
};

}  // namespace qelm
