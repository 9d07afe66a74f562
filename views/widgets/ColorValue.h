#pragma once

#include <QColor>
#include <cstdint>

class QWidget;

namespace qelm {

/// The colour of a colour value as the program writes colours: red in the low byte, green in
/// the second, blue in the third (255 is red, 16711680 blue).
QColor ColorOfValue(std::uint32_t value);

/// Draws `widget`'s text in `colour`.
void SetTextColour(QWidget& widget, const QColor& colour);

/// Fills `widget`'s background with `colour`.
void SetBackgroundColour(QWidget& widget, const QColor& colour);

}  // namespace qelm
