#pragma once

#include <QWidget>
#include <array>
#include <string>
#include <vector>

#include "views/CapacityPie.h"

#include "views/WindowLayout.h"

class QLabel;

namespace qelm {

class PieChart;

/// The folder capacity window "フォールダ　容量": the capacity pie of the drive's top-level
/// folders above four lines about the selected folder.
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

    /// Shows the four lines of the selected folder.
    void ShowFolder(const std::array<std::string, 4>& lines);

    /// Shows `slices` as the capacity pie, in their order.
    void ShowPie(const std::vector<CapacitySlice>& slices);

  protected:
    /// Keeps the pie across the top and the four lines 80 pixels above the bottom; the pie
    /// grows by whatever the window grows taller than its placed size.
    void resizeEvent(QResizeEvent* event) override;

  private:
    QSize placedSize_;
    PieChart* chart1_;
    std::array<QLabel*, 4> labels_;
};

}  // namespace qelm
