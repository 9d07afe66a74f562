/*
 * Fills a list with a row for each saved scan and a last row for the file dialog, and turns the
 * chosen row back into a path. The row number serves as the index into scans_, so the list and the
 * vector must keep the same order. Both OK and activating a row accept the dialog.
 */
#include "app/HistoryPicker.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "scanfile/ScanHistory.h"
#include "views/desktop/DialogsOnTop.h"
#include "views/models/Utf8Text.h"

namespace qelm {

HistoryPicker::HistoryPicker(std::vector<std::string> scans, QWidget* parent)
    : QDialog(parent, DialogFlags()), scans_(std::move(scans)), list_(new QListWidget(this)) {
    setObjectName(QStringLiteral("HistoryPicker"));
    setWindowTitle(QStringLiteral("スキャンと比べる"));
    // Reversed before the rows are added: paths a, b, c become rows c, b, a.
    std::reverse(scans_.begin(), scans_.end());
    for (const std::string& scan : scans_) {
        list_->addItem(Utf8Text(HistoryScanTime(scan)));
    }
    list_->addItem(FromFileText);
    // Row 0 exists even without scans; it is then the file entry.
    list_->setCurrentRow(0);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    auto* fill = new QVBoxLayout(this);
    fill->addWidget(new QLabel(QStringLiteral("比べるスキャン (このフォルダの履歴):"), this));
    fill->addWidget(list_, 1);
    fill->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(list_, &QListWidget::itemActivated, this, &QDialog::accept);
}

std::string HistoryPicker::Chosen() const {
    const int row = list_->currentRow();
    // With three scans the file entry is row 3, past the end of scans_, and gives the empty
    // string, as does -1, Qt's value for no current row.
    return row >= 0 && static_cast<std::size_t>(row) < scans_.size()
               ? scans_[static_cast<std::size_t>(row)]
               : std::string();
}

}  // namespace qelm
