/*
 * Draws a tilted pie with a thickness, a title, a legend and a mark for each visible slice. The
 * setters store their values and ask for a repaint; paintEvent then works from the top down, where
 * title and legend each take their part of the area and the pie is fitted into the rest. Slices,
 * sweeps and legend texts are matched by index, so their order and count must stay the same
 * throughout a painting. drawPie paints the side wall, then the top face, then the marks, each
 * over the one before.
 */
#include "views/widgets/PieChart.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "views/widgets/PieLogic.h"

namespace qelm {

namespace {

constexpr double Tilt = 0.6;  // height of the pie's top face against its width
constexpr double LegendPadding = 3;
constexpr double MarkPadding = 3;
const QColor MarkBackground(255, 255, 225);

double Radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

// A point of the ellipse in `rect` at `degrees`, counter-clockwise from three o'clock.
QPointF PointOn(const QRectF& rect, double degrees) {
    // The sine is subtracted because y grows downwards on a widget.
    return {rect.center().x() + rect.width() / 2 * std::cos(Radians(degrees)),
            rect.center().y() - rect.height() / 2 * std::sin(Radians(degrees))};
}

// Where a slice begins, counter-clockwise from three o'clock as QPainterPath takes angles; the
// slices themselves run clockwise from twelve o'clock.
double FirstAngle(const SliceSweep& sweep) {
    // A start of 0 gives 90, which is twelve o'clock, and a start of 90 gives 0, which is three
    // o'clock.
    return 90.0 - sweep.start;
}

std::vector<double> ValuesOf(const std::vector<PieSlice>& slices) {
    std::vector<double> values;
    for (const PieSlice& slice : slices) {
        values.push_back(slice.value);
    }
    return values;
}

QPen OutlinePen() {
    QPen pen(Qt::black);
    // A cosmetic pen keeps its width whatever scaling the painter has.
    pen.setCosmetic(true);
    return pen;
}

}  // namespace

PieChart::PieChart(QWidget* parent) : QWidget(parent) {}

void PieChart::clear() {
    slices_.clear();
    update();
}

void PieChart::addSlice(double value, const QString& label, const QColor& colour) {
    slices_.push_back({value, label, colour});
    update();
}

double PieChart::total() const {
    return PieTotal(ValuesOf(slices_));
}

QStringList PieChart::legendTexts() const {
    QStringList texts;
    const double sum = total();
    for (const PieSlice& slice : slices_) {
        texts << LegendEntryText(slice.value, sum, slice.label);
    }
    return texts;
}

void PieChart::setDepthPercent(int percent) {
    // The percentage is taken of the pie's half width, not of the widget: at 20, a pie with a half
    // width of 100 is 20 thick.
    depthPercent_ = percent;
    update();
}

void PieChart::setMarks(bool visible, int arrowLength) {
    marksVisible_ = visible;
    arrowLength_ = arrowLength;
    update();
}

void PieChart::setLegend(const PieLegend& legend) {
    legend_ = legend;
    update();
}

void PieChart::setTitle(const QStringList& lines, const QFont& font, const QColor& colour) {
    titleLines_ = lines;
    titleFont_ = font;
    titleColour_ = colour;
    update();
}

void PieChart::setBackground(const QColor& colour) {
    background_ = colour;
    update();
}

void PieChart::setMarginsPercent(const QMargins& margins) {
    marginsPercent_ = margins;
    update();
}

void PieChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), background_);

    const double w = width();
    const double h = height();
    // The left and right margins are shares of the width, the top and bottom ones of the height.
    // With a width of 200 and margins of 10 and 5 percent, the area starts at 20 and is 170 wide.
    QRectF area(w * marginsPercent_.left() / 100.0, h * marginsPercent_.top() / 100.0,
                w * (100 - marginsPercent_.left() - marginsPercent_.right()) / 100.0,
                h * (100 - marginsPercent_.top() - marginsPercent_.bottom()) / 100.0);

    if (!titleLines_.isEmpty()) {
        painter.setFont(titleFont_);
        painter.setPen(titleColour_);
        const double lineHeight = QFontMetricsF(titleFont_).height();
        double y = area.top();
        for (const QString& line : titleLines_) {
            painter.drawText(QRectF(area.left(), y, area.width(), lineHeight),
                             Qt::AlignHCenter | Qt::AlignTop, line);
            y += lineHeight;
        }
        // Moving the top leaves the bottom where it is, so the area shrinks by the title's height.
        area.setTop(y);
    }

    painter.setFont(font());
    if (legend_.visible && !slices_.empty()) {
        area = drawLegend(painter, area);
    }
    drawPie(painter, area);
}

// Draws the legend in two passes, first measuring where each entry goes and then painting, because
// the frame has to lie under the texts and its size is known only after the last entry. Returns
// the part of `area` left over for the pie.
QRectF PieChart::drawLegend(QPainter& painter, const QRectF& area) const {
    const QFontMetricsF metrics(font());
    const QStringList texts = legendTexts();
    const double box = legend_.colourBoxWidth;
    const double boxGap = box > 0 ? 4 : 0;
    const double lineHeight = metrics.height();
    const double entryGap = 10;
    std::vector<double> widths;
    for (const QString& text : texts) {
        widths.push_back(box + boxGap + metrics.horizontalAdvance(text));
    }

    // Each entry's place inside the legend box, row by row.
    std::vector<QPointF> places;
    QSizeF content;
    if (legend_.place == LegendPlace::Top) {
        const double room = area.width() - 2 * LegendPadding;
        double x = 0;
        double y = 0;
        for (double entry : widths) {
            // The test for x above 0 lets an entry wider than the room stand alone on its row
            // instead of leaving an empty row before it. With a room of 100 and entries of 60 and
            // 50, x is 70 after the first and 120 would be too far, so the second starts a new
            // row.
            if (x > 0 && x + entry > room) {
                x = 0;
                y += lineHeight;
            }
            places.emplace_back(x, y);
            x += entry + entryGap;
            // The gap behind the last entry is taken off again, so the frame closes right after
            // its text.
            content = content.expandedTo(QSizeF(x - entryGap, y + lineHeight));
        }
    } else {
        for (std::size_t i = 0; i < widths.size(); ++i) {
            places.emplace_back(0, i * lineHeight);
            content = content.expandedTo(QSizeF(widths[i], (i + 1) * lineHeight));
        }
    }

    const QSizeF size(content.width() + 2 * LegendPadding, content.height() + 2 * LegendPadding);
    QRectF frame;
    QRectF rest = area;
    if (legend_.place == LegendPlace::Top) {
        frame = QRectF(QPointF(area.center().x() - size.width() / 2, area.top() + 2), size);
        rest.setTop(frame.bottom() + 4);
    } else {
        // The position is a share of the whole widget's height, so the area's top is used where
        // the legend would otherwise run into the title.
        const double top = std::max(area.top(), height() * legend_.topPosition / 100.0);
        frame = QRectF(QPointF(area.right() - legend_.horizontalMargin - size.width(), top), size);
        rest.setRight(frame.left() - 4);
    }

    painter.setPen(OutlinePen());
    painter.setBrush(Qt::white);
    painter.drawRect(frame);
    for (std::size_t i = 0; i < places.size(); ++i) {
        const QPointF at = frame.topLeft() + QPointF(LegendPadding, LegendPadding) + places[i];
        if (box > 0) {
            const double side = metrics.ascent() * 0.7;
            painter.setPen(OutlinePen());
            painter.setBrush(slices_[i].colour);
            painter.drawRect(QRectF(at.x(), at.y() + (lineHeight - side) / 2, box, side));
        }
        painter.setPen(Qt::black);
        painter.drawText(
            QRectF(at.x() + box + boxGap, at.y(), widths[i] - box - boxGap, lineHeight),
            Qt::AlignLeft | Qt::AlignVCenter, texts[static_cast<int>(i)]);
    }
    return rest;
}

// Finds the largest pie that fits `area` with room kept on all sides for the marks and their
// arrows, centres it and paints it.
void PieChart::drawPie(QPainter& painter, const QRectF& area) const {
    const std::vector<SliceSweep> sweeps = SliceSweeps(ValuesOf(slices_));
    const QFontMetricsF metrics(font());
    double markWidth = 0;
    for (std::size_t i = 0; i < slices_.size(); ++i) {
        // Slices without a sweep get no mark, so their labels must not take room from the pie.
        if (sweeps[i].sweep > 0) {
            markWidth =
                std::max(markWidth, metrics.horizontalAdvance(slices_[i].label) + 2 * MarkPadding);
        }
    }
    const double markHeight = metrics.height() + 2;
    const double reserveX = marksVisible_ ? markWidth + arrowLength_ + 2 : 2;
    const double reserveY = marksVisible_ ? markHeight + arrowLength_ + 2 : 2;
    const double depth = depthPercent_ / 100.0;
    // The pie is 2 * rx wide and 2 * rx * Tilt + rx * depth high, and the tighter of the two
    // limits decides. In an area of 200 by 150 with reserves of 2 and a depth of 0.2, the width
    // allows 98 and the height about 104, so rx is 98.
    const double rx = std::min((area.width() - 2 * reserveX) / 2,
                               (area.height() - 2 * reserveY) / (2 * Tilt + depth));
    // A small area, or one that the reserves use up, gives a tiny or negative radius; then neither
    // pie nor marks are drawn.
    if (rx < 2) {
        return;
    }
    const double ry = rx * Tilt;
    const double thickness = rx * depth;
    const double top = area.top() + (area.height() - 2 * ry - thickness) / 2;
    const QRectF face(area.center().x() - rx, top, 2 * rx, 2 * ry);
    const QRectF base = face.translated(0, thickness);

    // Only the front half of the side wall shows, from nine o'clock round to three o'clock.
    for (std::size_t i = 0; i < slices_.size(); ++i) {
        // Cuts the slice's angles down to the front half, -180 to 0. A slice from twelve o'clock
        // with a sweep of 120 runs from 90 to -30, so its wall covers -30 to 0; one with a sweep
        // of 90 ends at 0 and has no wall.
        const double from = std::max(FirstAngle(sweeps[i]) - sweeps[i].sweep, -180.0);
        const double to = std::min(FirstAngle(sweeps[i]), 0.0);
        if (sweeps[i].sweep <= 0 || from >= to) {
            continue;
        }
        // The outline follows the rim of the face, drops to the base, runs back along it with the
        // sweep reversed and closes upwards.
        QPainterPath wall(PointOn(face, from));
        wall.arcTo(face, from, to - from);
        wall.lineTo(PointOn(base, to));
        wall.arcTo(base, to, from - to);
        wall.closeSubpath();
        painter.setPen(OutlinePen());
        painter.setBrush(slices_[i].colour.darker(150));
        painter.drawPath(wall);
    }

    for (std::size_t i = 0; i < slices_.size(); ++i) {
        if (sweeps[i].sweep <= 0) {
            continue;
        }
        painter.setPen(OutlinePen());
        painter.setBrush(slices_[i].colour);
        // A full slice drawn as a sector would show a line from the centre to the rim, so it is
        // drawn as a plain ellipse.
        if (sweeps[i].sweep >= 360) {
            painter.drawEllipse(face);
            continue;
        }
        QPainterPath slice(face.center());
        // The sweep is negated because QPainterPath counts counter-clockwise and the slices run
        // clockwise.
        slice.arcTo(face, FirstAngle(sweeps[i]), -sweeps[i].sweep);
        slice.closeSubpath();
        painter.drawPath(slice);
    }

    if (marksVisible_) {
        drawMarks(painter, face, thickness, sweeps);
    }
}

// Places all marks before painting any, since SeparateMarks needs the whole set to move them
// apart. The lists run in parallel over the visible slices, and `marked` leads from a place in
// them back to the slice; one result for each wanted rectangle, in the same order, is relied on.
void PieChart::drawMarks(QPainter& painter, const QRectF& face, double thickness,
                         const std::vector<SliceSweep>& sweeps) const {
    const QFontMetricsF metrics(font());
    const double markHeight = metrics.height() + 2;
    std::vector<std::size_t> marked;
    std::vector<QLineF> arrows;
    std::vector<QRectF> wanted;
    std::vector<bool> downwards;
    for (std::size_t i = 0; i < slices_.size(); ++i) {
        if (sweeps[i].sweep <= 0) {
            continue;
        }
        // A slice from twelve o'clock with a sweep of 90 has its middle at 45 degrees, up and to
        // the right.
        const double middle = FirstAngle(sweeps[i]) - sweeps[i].sweep / 2;
        const double c = std::cos(Radians(middle));
        const double s = std::sin(Radians(middle));
        // In the lower half the arrow starts at the foot of the wall, so that it does not cross
        // it.
        const QPointF anchor = PointOn(face, middle) + QPointF(0, s < 0 ? thickness : 0);
        const QPointF end = anchor + QPointF(c, -s) * arrowLength_;
        const double boxWidth = metrics.horizontalAdvance(slices_[i].label) + 2 * MarkPadding;
        double x = c >= 0 ? end.x() : end.x() - boxWidth;
        // The box lies on the outer side of the arrow's end: above it, below it, or centred on it
        // where the arrow is within about 17 degrees of level.
        double y = s > 0.3 ? end.y() - markHeight : s < -0.3 ? end.y() : end.y() - markHeight / 2;
        // The inner max keeps the upper bound from falling below 0 for a label wider than the
        // widget, as std::clamp needs its bounds in order.
        x = std::clamp(x, 0.0, std::max(0.0, width() - boxWidth - 1));
        y = std::clamp(y, 0.0, std::max(0.0, height() - markHeight - 1));
        marked.push_back(i);
        arrows.emplace_back(anchor, end);
        wanted.emplace_back(x, y, boxWidth, markHeight);
        downwards.push_back(s < 0);
    }
    const std::vector<QRectF> marks =
        SeparateMarks(wanted, downwards, QRectF(0, 0, width(), height()));

    // The arrows lie on the widget's background, so they are white on a dark one and black on a
    // light one.
    QPen arrow(background_.lightness() < 128 ? Qt::white : Qt::black);
    arrow.setCosmetic(true);
    for (std::size_t k = 0; k < marked.size(); ++k) {
        const QRectF& mark = marks[k];
        // A mark moved aside is joined to its arrow at its nearest point.
        const QPointF end = arrows[k].p2();
        // For a mark that was not moved, the nearest point is the arrow's end itself and the
        // joining line has no length.
        const QPointF nearest(std::clamp(end.x(), mark.left(), mark.right()),
                              std::clamp(end.y(), mark.top(), mark.bottom()));
        painter.setPen(arrow);
        painter.drawLine(arrows[k]);
        painter.drawLine(end, nearest);
        painter.setPen(OutlinePen());
        painter.setBrush(MarkBackground);
        painter.drawRect(mark);
        painter.setPen(Qt::black);
        painter.drawText(mark, Qt::AlignCenter, slices_[marked[k]].label);
    }
}

}  // namespace qelm
