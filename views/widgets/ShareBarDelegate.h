#pragma once

#include <QStyledItemDelegate>

namespace qelm {

/// Draws a cell of a share column: a bar as long as the share the model gives in `ShareRole`
/// (0 to 1), and the cell's text, the share in percent, over it.
class ShareBarDelegate : public QStyledItemDelegate {
    Q_OBJECT

  public:
    /// The role of the share, a double from 0 to 1.
    static constexpr int ShareRole = Qt::UserRole + 1;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

}  // namespace qelm
