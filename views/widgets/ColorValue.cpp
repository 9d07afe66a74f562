/*
 * Converts packed colour numbers to QColor and recolours single widgets through a changed copy of
 * their palette, so their other palette colours stay.
 */
#include "views/widgets/ColorValue.h"

#include <QPalette>
#include <QWidget>

namespace qelm {

QColor ColorOfValue(std::uint32_t value) {
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

void SetTextColour(QWidget& widget, const QColor& colour) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    widget.setPalette(palette);
}

void SetBackgroundColour(QWidget& widget, const QColor& colour) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, colour);
    widget.setPalette(palette);
    // A child widget does not paint its Window colour by itself; without this the parent would
    // show through.
    widget.setAutoFillBackground(true);
}

}  // namespace qelm
