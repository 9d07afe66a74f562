#pragma once

#include <QObject>
#include <QString>
#include <string>
#include <vector>

#include "app/PanelFit.h"
#include "platform/Drives.h"

class QComboBox;
class QFrame;
class QLabel;
class QWidget;

namespace qelm {

class PieChart;

/// The drive panel: the drive selector `DriveComboBox1`, the disk pie `Chart1` and `Panel1`
/// with the selected drive's name (`Label1`) and its total, used and free space (`Label2` to
/// `Label4`, captioned by `Label13` to `Label15`). Its controls lie on the main window's client
/// area at their design places. The drives are listed when asked and again whenever the user
/// is about to open or step the selector; `changed` tells of a new selection.
class DrivePanel : public QObject {
    Q_OBJECT

  public:
    /// Creates the panel's controls on `client`; the drives come from `drives`.
    DrivePanel(QWidget& client, Drives& drives);

    QComboBox* DriveComboBox1() const { return driveComboBox1_; }
    PieChart* Chart1() const { return chart1_; }
    QFrame* Panel1() const { return panel1_; }

    /// Fills the selector with the drives mounted now, keeping the selected drive selected
    /// where it is still there.
    void ListDrives();

    /// Selects the drive that holds `folder`, or none.
    void SelectDriveHolding(const std::string& folder);

    /// The drive the selector shows; none when no drive is selected.
    const Drive* SelectedDrive() const;

    /// The selector's text, which names the drive's root record and root node.
    QString DriveText() const;

    /// Shows the selected drive: its text, its sizes from the size queries, and the pie of its
    /// used and free space. Returns whether the drive answered the size query (`DriveValid`).
    bool DriveComboBox1Change();

    /// The widths the panel's texts need: its widest amount and its widest caption.
    PanelTextWidths TextWidths() const;

    /// Places the panel's controls as `fit` says.
    void Fit(const PanelFit& fit);

  signals:
    /// The user chose a drive, or the drive shown went away.
    void changed();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    Drives& drives_;
    std::vector<Drive> driveList_;
    PieChart* chart1_;
    QComboBox* driveComboBox1_;
    QFrame* panel1_;
    QLabel* label1_;
    QLabel* amounts_[3];   // Label2 to Label4
    QLabel* captions_[3];  // Label13 to Label15
};

}  // namespace qelm
