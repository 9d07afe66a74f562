/*
 * Shows a memory snapshot as five lines of text and a two-part pie, and measures and places the
 * controls for them. The constructor builds the controls at their design places and MemDisp fills
 * them. LineWidth gives a text width from which a panel fit can be worked out, and Fit applies
 * such a fit.
 */
#include "app/MemoryPanel.h"

#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QMargins>

#include "app/MemoryPanelText.h"
#include "engine/ColourValues.h"
#include "views/widgets/Controls.h"
#include "views/widgets/PieChart.h"

namespace qelm {

// As a child of client the panel is deleted along with it; memory is held by reference and must
// outlive the panel.
MemoryPanel::MemoryPanel(QWidget& client, MemoryStatusQuery& memory)
    : QObject(&client), memory_(memory) {
    chart2_ = MakeControl<PieChart>(&client, "Chart2", RectOf(Design::Chart2));
    SetUpMainWindowPie(*chart2_, QStringLiteral("ﾒﾓﾘｰ情報"), ColourValue::MemoryPieBackground);
    PieLegend noLegend;
    noLegend.visible = false;
    chart2_->setLegend(noLegend);
    chart2_->setDepthPercent(20);
    chart2_->setMarginsPercent(QMargins(0, 0, 0, 5));

    panel3_ = MakePanel(&client, "Panel3", RectOf(Design::Panel3));
    const char* const names[] = {"Label7", "Label8", "Label9", "Label10", "Label11"};
    for (std::size_t i = 0; i < 5; ++i) {
        lines_[i] =
            MakeLabel(panel3_, names[i], {Design::MemoryLineLeft, Design::MemoryLineTops[i]});
    }
}

void MemoryPanel::MemDisp() {
    // One query serves both the lines and the pie, so they show the same moment.
    const MemoryStatus status = memory_.query();
    const std::array<std::string, 5> lines = MemoryLines(status);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SetLabelText(*lines_[i], lines[i]);
    }

    const auto load = static_cast<double>(status.memoryLoad);
    // The parts add up to 100: a load of 37 gives 37 used and 63 free.
    ShowUsedAndFree(*chart2_, load, ColourValue::Yellow, 100 - load, ColourValue::Aqua);
}

int MemoryPanel::LineWidth() const {
    const QFontMetrics metrics(panel3_->font());
    // The largest memory sizes the lines can show.
    const std::uint64_t largest = std::uint64_t{2147483647} * 1024;
    int width = 0;
    // Each size comes out as 2147483647 kilobytes, whose ten digits fill KetaWidth: the text is
    // 2,147,483,647 without hyphens.
    for (const std::string& line : MemoryLines({100, largest, largest, largest, largest})) {
        width = std::max(width, metrics.horizontalAdvance(QString::fromStdString(line)));
    }
    return width;
}

void MemoryPanel::Fit(const PanelFit& fit) {
    for (QWidget* control : std::initializer_list<QWidget*>{chart2_, panel3_}) {
        // The shift counts from the design place, so the controls must still lie there when this
        // runs; the width is set outright.
        control->setGeometry(control->x() + fit.memoryShift, control->y(), fit.memoryPanelWidth,
                             control->height());
    }
}

}  // namespace qelm
