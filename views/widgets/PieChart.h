#pragma once

#include <QColor>
#include <QFont>
#include <QMargins>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <vector>

#include "views/widgets/PieLogic.h"

namespace qelm {

/// One slice of a pie.
struct PieSlice {
    double value = 0;
    QString label;
    QColor colour;
};

enum class LegendPlace { Top, Right };

/// How a pie's legend looks. Each entry is the slice's share ("##0.## %") then its label.
struct PieLegend {
    bool visible = true;
    LegendPlace place = LegendPlace::Right;
    int colourBoxWidth = 7;    // pixels; 0 shows no colour box
    int horizontalMargin = 2;  // pixels between a legend on the right and the chart's edge
    int topPosition = 2;       // top of a legend on the right, in percent of the chart's height
};

/// A pie chart drawn in 3D: slices in the order added, each with a mark that shows its label
/// at the end of a short arrow, a legend, title lines above, a background colour and margins.
/// Everything is drawn as vectors, so the chart is crisp at any size and pixel ratio.
class PieChart : public QWidget {
    Q_OBJECT

  public:
    explicit PieChart(QWidget* parent = nullptr);

    /// Removes all slices.
    void clear();

    /// Adds a slice after the others. A slice of value 0 takes no angle.
    void addSlice(double value, const QString& label, const QColor& colour);

    /// The slices in the order added.
    const std::vector<PieSlice>& slices() const { return slices_; }

    /// The legend's entry texts, one per slice in order, as in "80 % 使用中".
    QStringList legendTexts() const;

    /// The pie's thickness in percent of its radius.
    void setDepthPercent(int percent);

    /// Shows or hides the slice marks; `arrowLength` is the arrow's length in pixels.
    void setMarks(bool visible, int arrowLength);

    /// How the legend looks and where it lies.
    void setLegend(const PieLegend& legend);

    /// Title lines drawn centred above everything else; an empty line keeps its height.
    void setTitle(const QStringList& lines, const QFont& font, const QColor& colour);

    /// The colour behind the whole chart.
    void setBackground(const QColor& colour);

    /// Margins around the chart's content, in percent of its width (left, right) and height
    /// (top, bottom).
    void setMarginsPercent(const QMargins& margins);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    /// Draws the legend into `area` and returns the part of `area` that is left for the pie.
    QRectF drawLegend(QPainter& painter, const QRectF& area) const;
    void drawPie(QPainter& painter, const QRectF& area) const;
    void drawMarks(QPainter& painter, const QRectF& face, double thickness,
                   const std::vector<SliceSweep>& sweeps) const;
    double total() const;

    std::vector<PieSlice> slices_;
    int depthPercent_ = 20;
    bool marksVisible_ = true;
    int arrowLength_ = 8;
    PieLegend legend_;
    QStringList titleLines_;
    QFont titleFont_;
    QColor titleColour_ = Qt::black;
    QColor background_ = Qt::white;
    QMargins marginsPercent_;
};

}  // namespace qelm
