#include "views/windows/TForm4.h"

#include <QLabel>
#include <QScreen>

#include "engine/ColourValues.h"
#include "views/desktop/CloseBoxHides.h"
#include "views/desktop/WindowPlacement.h"
#include "views/models/Utf8Text.h"
#include "views/widgets/ColorValue.h"
#include "views/widgets/Fonts.h"
#include "views/widgets/PieChart.h"

namespace qelm {

namespace {
constexpr int ChartHeight = 180;
constexpr int LabelLeft = 16;
constexpr int LineHeight = 20;
}  // namespace

TForm4::TForm4(const WindowLayout& layout, QWidget* owner)
    : QWidget(owner, ResultWindowFlags()),
      placedSize_(layout.capacityWindow.size()),
      chart1_(new PieChart(this)),
      labels_{},
      coverageLabel_(new QLabel(this)) {
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral("フォールダ　容量"));
    UseWindowFont(*this);

    chart1_->setObjectName(QStringLiteral("Chart1"));
    chart1_->setBackground(ColorOfValue(ColourValue::CapacityPieBackground));
    chart1_->setTitle({QString()}, PixelFont(Gothic, 11), Qt::blue);
    PieLegend legend;
    legend.place = LegendPlace::Right;
    legend.colourBoxWidth = 7;
    legend.horizontalMargin = 2;
    legend.topPosition = 2;
    chart1_->setLegend(legend);
    chart1_->setMarks(true, 8);
    chart1_->setDepthPercent(20);
    chart1_->setMarginsPercent(QMargins(5, 0, 0, 5));

    // A folder's path is text, never markup, whatever its names hold.
    for (std::size_t i = 0; i < labels_.size(); ++i) {
        labels_[i] = new QLabel(this);
        labels_[i]->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        labels_[i]->setTextFormat(Qt::PlainText);
    }
    coverageLabel_->setObjectName(QStringLiteral("Label5"));
    coverageLabel_->setTextFormat(Qt::PlainText);
    coverageLabel_->hide();
    // The tip of the coverage line shows while the tree window is the active one.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    PlaceWindow(*this, layout.capacityWindow);
    new CloseBoxHides(*this);
}

void TForm4::ShowFolder(const std::array<std::string, 4>& lines, bool driveRoot) {
    // The first line is the folder's path; the others are its figures.
    labels_[0]->setText(ShownName(QString::fromStdString(lines[0])));
    for (std::size_t i = 1; i < labels_.size(); ++i) {
        labels_[i]->setText(QString::fromStdString(lines[i]));
    }
    showingRoot_ = driveRoot;
    ShowCoverage();
}

void TForm4::SetScanCoverage(std::optional<ScanCoverage> coverage) {
    coverage_ = std::move(coverage);
    if (coverage_ && coverageBand_ == 0) {
        // The window grows downwards by the line, so the pie and the four lines stay where
        // they are; it moves up only as far as it must to stay on the screen.
        coverageBand_ = LineHeight;
        placedSize_.rheight() += LineHeight;
        QRect frame = frameGeometry();
        frame.setHeight(frame.height() + LineHeight);
        const QScreen* shownOn = screen();
        if (shownOn != nullptr && frame.bottom() > shownOn->availableGeometry().bottom()) {
            frame.moveBottom(shownOn->availableGeometry().bottom());
        }
        move(frame.topLeft());
        resize(width(), height() + LineHeight);
        coverageLabel_->show();
    }
    ShowCoverage();
}

void TForm4::ShowCoverage() {
    const bool shown = coverage_ && showingRoot_;
    coverageLabel_->setText(shown ? QString::fromStdString(coverage_->line) : QString());
    coverageLabel_->setToolTip(shown ? QString::fromStdString(coverage_->tip) : QString());
}

void TForm4::ShowPie(const std::vector<CapacitySlice>& slices) {
    chart1_->clear();
    for (const CapacitySlice& slice : slices) {
        // A label is the start of a folder's name in code page 932, which holds nothing of a
        // name of tag characters alone: such a label is empty.
        const QString label = QString::fromStdString(slice.label);
        chart1_->addSlice(static_cast<double>(slice.kilobytes),
                          label.isEmpty() ? QStringLiteral("?") : ShownName(label),
                          ColorOfValue(slice.colour));
    }
}

void TForm4::resizeEvent(QResizeEvent*) {
    chart1_->setGeometry(
        0, 0, width(),
        GrownWithWindow(ChartHeight, placedSize_.height(), frameGeometry().height()));
    int top = height() - coverageBand_ - 4 * LineHeight;
    for (QLabel* label : labels_) {
        label->setGeometry(LabelLeft, top, width() - LabelLeft, LineHeight);
        top += LineHeight;
    }
    coverageLabel_->setGeometry(LabelLeft, top, width() - LabelLeft, LineHeight);
}

}  // namespace qelm
