/*
 * Paints up to two lines of text straight onto the widget. The setters store what they get and ask
 * for a repaint, and paintEvent draws from that stored state alone.
 */
#include "views/widgets/CounterCanvas.h"

#include <QPainter>

namespace qelm {

namespace {
constexpr int LineDistance = 30;
}

CounterCanvas::CounterCanvas(QWidget* parent) : QWidget(parent) {}

void CounterCanvas::setCounterPlace(QPoint place) {
    place_ = place;
    update();
}

void CounterCanvas::setDrawingFont(const QFont& font) {
    drawingFont_ = font;
    update();
}

void CounterCanvas::setCounterText(int line, const QString& text) {
    // at() throws for a line other than 0 or 1.
    counters_.at(line) = text;
    update();
}

void CounterCanvas::clearCounters() {
    counters_ = {};
    update();
}

void CounterCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(drawingFont_);
    painter.setPen(palette().color(QPalette::WindowText));
    for (int line = 0; line < 2; ++line) {
        if (!counters_[line].isEmpty()) {
            const QPoint at = place_ + QPoint(0, line * LineDistance);
            painter.drawText(QRect(at, QSize(width() - at.x(), height() - at.y())),
                             Qt::AlignLeft | Qt::AlignTop, counters_[line]);
        }
    }
}

}  // namespace qelm
