#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <cstdint>
#include <string>

class QFrame;
class QLabel;
class QWidget;

namespace qelm {

class PieChart;

/// A control of kind `Control` on `parent`, named `name` and placed at `place`.
template <typename Control>
Control* MakeControl(QWidget* parent, const char* name, const QRect& place) {
    auto* control = new Control(parent);
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(place);
    return control;
}

/// A label on `parent` at `place`, sized to `text`; labels size themselves to their text.
QLabel* MakeLabel(QWidget* parent, const char* name, QPoint place, const QString& text = {});

/// Shows `text` in `label`, which takes the size of its text.
void SetLabelText(QLabel& label, const QString& text);
void SetLabelText(QLabel& label, const std::string& text);

/// A panel: a raised frame without a caption.
QFrame* MakePanel(QWidget* parent, const char* name, const QRect& place);

/// Sets up a pie of the main window: a title of three lines, `title` in the middle, in white
/// "ＭＳ Ｐ明朝" of 12 pixels, the background `background` (a colour value) and marks with arrows
/// of 8 pixels.
void SetUpMainWindowPie(PieChart& chart, const QString& title, std::uint32_t background);

/// Shows in a pie of the main window (the disk pie, the memory pie) the slices "使用中" of
/// `used` on the colour value `usedColour` and "使用可能" of `free` on `freeColour`, each only
/// where it is above 0.
void ShowUsedAndFree(PieChart& chart, double used, std::uint32_t usedColour, double free,
                     std::uint32_t freeColour);

}  // namespace qelm
