/*
 * Builds and fills the simple controls that the windows place by hand, without layouts. Parents
 * own what is made here, so callers must not keep a pointer past its parent's life.
 */
#include "views/widgets/Controls.h"

#include <QFrame>
#include <QLabel>

#include "views/widgets/ColorValue.h"
#include "views/widgets/Fonts.h"
#include "views/widgets/PieChart.h"

namespace qelm {

QLabel* MakeLabel(QWidget* parent, const char* name, QPoint place, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    // What a label shows (a drive's text, a path) is text, never markup.
    label->setTextFormat(Qt::PlainText);
    label->move(place);
    // No layout sizes the label, so it has to be fitted by hand here and after each new text.
    label->adjustSize();
    return label;
}

void SetLabelText(QLabel& label, const QString& text) {
    label.setText(text);
    label.adjustSize();
}

void SetLabelText(QLabel& label, const std::string& text) {
    SetLabelText(label, QString::fromStdString(text));
}

QFrame* MakePanel(QWidget* parent, const char* name, const QRect& place) {
    auto* panel = MakeControl<QFrame>(parent, name, place);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    return panel;
}

void SetUpMainWindowPie(PieChart& chart, const QString& title, std::uint32_t background) {
    // The blank first and last lines take up height too, which sets the title apart from the edge
    // and the pie.
    chart.setTitle({QString(), title, QString()}, PixelFont(PMincho, 12), Qt::white);
    chart.setBackground(ColorOfValue(background));
    chart.setMarks(true, 8);
}

void ShowUsedAndFree(PieChart& chart, double used, std::uint32_t usedColour, double free,
                     std::uint32_t freeColour) {
    // The old slices go first, so a repeated call replaces the figures rather than adding to them.
    chart.clear();
    if (used > 0) {
        chart.addSlice(used, QStringLiteral("使用中"), ColorOfValue(usedColour));
    }
    if (free > 0) {
        chart.addSlice(free, QStringLiteral("使用可能"), ColorOfValue(freeColour));
    }
}

}  // namespace qelm
