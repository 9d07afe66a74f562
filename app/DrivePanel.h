#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/PanelFit.h"
#include "platform/Drives.h"
#include "views/desktop/DetachedQueries.h"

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
///
/// Listing the drives and asking a drive's space run on threads of their own, since a file
/// system that stops answering holds them up: the panel shows the answer when it comes, and
/// drops an answer for a drive that is no longer selected.
class DrivePanel : public QObject {
    Q_OBJECT

  public:
    /// Creates the panel's controls on `client`; the drives come from `drives`, which outlives
    /// every listing it is asked for, also one that never returns.
    DrivePanel(QWidget& client, Drives& drives);

    QComboBox* DriveComboBox1() const { return driveComboBox1_; }
    PieChart* Chart1() const { return chart1_; }
    QFrame* Panel1() const { return panel1_; }

    /// Lists the drives mounted now and fills the selector with them, keeping the selected
    /// drive selected where it is still there; then calls `listed`. Nothing is done while a
    /// listing is still out, nor when the selector is disabled by the time the list comes.
    void ListDrives(std::function<void()> listed);

    /// Selects the drive that holds `folder`, or none.
    void SelectDriveHolding(const std::string& folder);

    /// The drive the selector shows; none when no drive is selected.
    const Drive* SelectedDrive() const;

    /// The selected drive's text, which names the drive's root record and root node (the
    /// selector shows it as a name is shown).
    QString DriveText() const;

    /// Shows the selected drive: its text at once, and once its space query answers, its total,
    /// used and free space and the pie of used and free; `answered` then tells whether it
    /// answered (`DriveValid`). With no drive selected the panel shows at once that none
    /// answered.
    void DriveComboBox1Change();

    /// Whether the panel waits for the selected drive's answer.
    bool waitingForAnswer() const { return waitingFor_.has_value(); }

    /// Whether a listing of the drives or the selected drive's space query is still out.
    bool busy() const { return listing_ || waitingForAnswer(); }

    /// The used space the panel shows for the selected drive, in bytes; -1 while it shows none.
    std::int64_t UsedBytes() const { return space_ ? space_->used : -1; }

    /// The space the panel shows for the selected drive; none while it shows none.
    const std::optional<DriveSpace>& Space() const { return space_; }

    /// The widths the panel's texts need: its widest amount and its widest caption.
    PanelTextWidths TextWidths() const;

    /// Places the panel's controls as `fit` says.
    void Fit(const PanelFit& fit);

  signals:
    /// The user chose a drive, or the drive shown went away.
    void changed();

    /// The selected drive answered its space query (`valid`) or not; also told before the
    /// failure of a query is raised.
    void answered(bool valid);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    /// Takes the answer of the space query of `asked`.
    void takeAnswer(const Drive& asked, const std::optional<DriveSpace>& space,
                    std::exception_ptr failure);
    /// Shows `space`; none: the drive did not answer.
    void ShowSpace(const std::optional<DriveSpace>& space);
    /// Shows that the selected drive's answer is awaited.
    void ShowWaiting();
    void SetToolTip(const QString& text);
    void FillSelector(std::vector<Drive> drives);

    Drives& drives_;
    bool listing_ = false;
    std::optional<Drive> waitingFor_;  // the selected drive, until its answer comes
    std::set<std::string> asking_;     // the locations whose space queries are out
    std::vector<Drive> driveList_;
    PieChart* chart1_;
    QComboBox* driveComboBox1_;
    QFrame* panel1_;
    QLabel* label1_;
    QLabel* amounts_[3];   // Label2 to Label4
    QLabel* captions_[3];  // Label13 to Label15
    std::optional<DriveSpace> space_;
    // Last, so that answers are dropped before anything they would show is gone.
    DetachedQueries queries_{this};
};

}  // namespace qelm
