#pragma once

#include <QWidget>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "viewlogic/CapacityPie.h"
#include "viewlogic/ScanCoverage.h"
#include "views/desktop/WindowLayout.h"

class QLabel;

namespace qelm {

class PieChart;

/// The folder capacity window "フォールダ　容量": the capacity pie of the drive's top-level
/// folders above four lines about the selected folder and, once a scan has completed, a line
/// below them with how much of the drive's used space the scan found, for the drive root.
class TForm4 : public QWidget {
    Q_OBJECT

  public:
    /// The hidden capacity window of `owner`, placed by `layout`.
    TForm4(const WindowLayout& layout, QWidget* owner);

    /// The capacity pie across the window's top.
    PieChart* Chart1() const { return chart1_; }

    /// The lines of the selected folder: its path and its folder, file and byte counts.
    QLabel* Label1() const { return labels_[0]; }
    QLabel* Label2() const { return labels_[1]; }
    QLabel* Label3() const { return labels_[2]; }
    QLabel* Label4() const { return labels_[3]; }

    /// The line below them: the scan's coverage of the drive while the drive root is shown,
    /// empty for every other folder; its tip tells what the scan did not count.
    QLabel* Label5() const { return coverageLabel_; }

    /// Shows the four lines of the selected folder, which is the drive root `driveRoot`.
    void ShowFolder(const std::array<std::string, 4>& lines, bool driveRoot);

    /// The coverage of the scan the tables hold; none while they hold no completed scan. The
    /// first coverage makes the window one line taller, below the four lines, which keep their
    /// places.
    void SetScanCoverage(std::optional<ScanCoverage> coverage);

    /// Shows `slices` as the capacity pie, in their order.
    void ShowPie(const std::vector<CapacitySlice>& slices);

  protected:
    /// Keeps the pie across the top and the four lines 80 pixels above the bottom, or above
    /// the coverage line once there is one; the pie grows by whatever the window grows taller
    /// than its placed size.
    void resizeEvent(QResizeEvent* event) override;

  private:
    void ShowCoverage();

    QSize placedSize_;
    PieChart* chart1_;
    std::array<QLabel*, 4> labels_;
    QLabel* coverageLabel_;
    int coverageBand_ = 0;  // the height of the coverage line, 0 until there is one
    std::optional<ScanCoverage> coverage_;
    bool showingRoot_ = false;
};

}  // namespace qelm
