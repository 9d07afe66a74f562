#pragma once

#include <QObject>

#include "app/PanelFit.h"
#include "platform/MemoryStatusQuery.h"

class QFrame;
class QLabel;
class QWidget;

namespace qelm {

class PieChart;

/// The memory panel: the memory pie `Chart2` and `Panel3` with the five memory lines `Label7`
/// to `Label11`, on the main window's client area at their design places.
class MemoryPanel : public QObject {
    Q_OBJECT

  public:
    /// Creates the panel's controls on `client`; the memory status comes from `memory`.
    MemoryPanel(QWidget& client, MemoryStatusQuery& memory);

    PieChart* Chart2() const { return chart2_; }
    QFrame* Panel3() const { return panel3_; }

    /// Shows a snapshot of the memory status in the five lines and the pie.
    void MemDisp();

    /// The width the widest memory line can need.
    int LineWidth() const;

    /// Places the panel's controls as `fit` says.
    void Fit(const PanelFit& fit);

  private:
    MemoryStatusQuery& memory_;
    PieChart* chart2_;
    QFrame* panel3_;
    QLabel* lines_[5];  // Label7 to Label11
};

}  // namespace qelm
