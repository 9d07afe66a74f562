/*
 * Paints a cell in two layers: the style draws the cell without its text, then a bar and the
 * right-aligned text go on top. Cells without a share fall back to the standard painting.
 */
#include "views/widgets/ShareBarDelegate.h"

#include <QApplication>
#include <QPainter>
#include <algorithm>

#include "engine/ColourValues.h"
#include "views/widgets/ColorValue.h"

namespace qelm {

void ShareBarDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    const QVariant share = index.data(ShareRole);
    if (!share.isValid()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const QString text = cell.text;
    // The style would otherwise draw the text too, and the bar would then cover it.
    cell.text.clear();
    QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);

    const QRect inner = option.rect.adjusted(2, 2, -2, -2);
    // Shares outside 0 to 1 are clamped so the bar stays in the cell; adding 0.5 rounds, so 0.25
    // of 90 pixels gives 23.
    const int length =
        static_cast<int>(std::clamp(share.toDouble(), 0.0, 1.0) * inner.width() + 0.5);
    painter->save();
    // The capacity pie's background colour, so the bars read as the program's own.
    painter->fillRect(QRect(inner.left(), inner.top(), length, inner.height()),
                      ColorOfValue(ColourValue::CapacityPieBackground).darker(112));
    painter->setPen(option.state.testFlag(QStyle::State_Selected)
                        ? option.palette.color(QPalette::HighlightedText)
                        : option.palette.color(QPalette::Text));
    painter->drawText(inner, Qt::AlignRight | Qt::AlignVCenter, text);
    painter->restore();
}

}  // namespace qelm
