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

/// The slice labels of the disk and memory pies.
inline const QString UsedSliceLabel = QStringLiteral("使用中");
inline const QString FreeSliceLabel = QStringLiteral("使用可能");

/// Sets up a pie of the main window: a title of three lines, `title` in the middle, in white
/// "ＭＳ Ｐ明朝" of 12 pixels, the background `background` (a colour value) and marks with arrows
/// of 8 pixels.
void SetUpMainWindowPie(PieChart& chart, const QString& title, std::uint32_t background);

}  // namespace qelm
