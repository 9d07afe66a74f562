/*
 * Answers the figure columns of a table of shares from three plain numbers, so that a model adds
 * only its label column and its rows.
 */
#include "views/models/ShareRows.h"

#include "engine/TextFormat.h"
#include "viewlogic/SpaceTotals.h"
#include "views/models/Utf8Text.h"
#include "views/widgets/ShareBarDelegate.h"

namespace qelm {

QVariant ShareRowData(int column, int role, std::uint64_t files, std::uint64_t bytes,
                      std::uint64_t allBytes) {
    if (column == ShareRow::Label) {
        return {};
    }
    if (role == Qt::TextAlignmentRole) {
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    }
    // The bar's fraction comes from the same two numbers as the share's text, and must be answered
    // before the check below turns away other roles.
    if (role == ShareBarDelegate::ShareRole && column == ShareRow::Share) {
        return ShareOf(bytes, allBytes);
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    switch (column) {
        case ShareRow::Files:
            return Utf8Text(FormatThousandsOrZero(files));
        case ShareRow::Bytes:
            return Utf8Text(FormatThousandsOrZero(bytes));
        case ShareRow::Share:
            return Utf8Text(ShareText(bytes, allBytes));
        default:
            return {};
    }
}

}  // namespace qelm
