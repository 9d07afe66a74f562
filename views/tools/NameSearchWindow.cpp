/*
 * Builds the search window's controls and turns their state into a query for others to read.
 * Typing passes through a single-shot timer, while the two choices and a header click send
 * queryChanged at once. The receiver then reads Mode, Kinds and ChosenOrder, and answers with
 * ShowFindings or ShowMessage. The enum casts rest on the combo boxes' entries standing in the
 * order of the enums.
 */
#include "views/tools/NameSearchWindow.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "views/desktop/WindowPlacement.h"
#include "views/models/FoundNamesModel.h"
#include "views/models/Utf8Text.h"

namespace qelm {

NameSearchWindow::NameSearchWindow(const ScanResult& scan, const QRect& place, QWidget* owner)
    : QWidget(owner, ResultWindowFlags()),
      box_(new QLineEdit(this)),
      mode_(new QComboBox(this)),
      kinds_(new QComboBox(this)),
      table_(new QTableView(this)),
      line_(new QLabel(this)),
      found_(new FoundNamesModel(scan, this)),
      typing_(new QTimer(this)) {
    setObjectName(QStringLiteral("NameSearchWindow"));
    setWindowTitle(QStringLiteral("名前で探す"));
    PlaceWindow(*this, place);

    box_->setPlaceholderText(QStringLiteral("探す名前"));
    box_->setClearButtonEnabled(true);
    // In the order of NameMode and NameKinds.
    mode_->addItems({QStringLiteral("名前の一部"), QStringLiteral("ワイルドカード (*, ?, [...])"),
                     QStringLiteral("正規表現")});
    kinds_->addItems({QStringLiteral("ファイルとフォルダ"), QStringLiteral("ファイル"),
                      QStringLiteral("フォルダ")});
    line_->setTextFormat(Qt::PlainText);
    // A long message (a regular expression's error) wraps rather than widen the window.
    line_->setWordWrap(true);

    table_->setModel(found_);
    table_->setShowGrid(false);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setWordWrap(false);
    table_->setTextElideMode(Qt::ElideMiddle);
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    QHeaderView* header = table_->horizontalHeader();
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setHighlightSections(false);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    // Section -1 is no column, so ChosenOrder gives none until a header is clicked. This is set
    // before the signal is connected below and so asks for no search.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->setStretchLastSection(true);
    const QFontMetrics metrics = fontMetrics();
    table_->setColumnWidth(FoundNamesModel::Name,
                           metrics.horizontalAdvance(QStringLiteral("M")) * 20);
    table_->setColumnWidth(FoundNamesModel::Size,
                           metrics.horizontalAdvance(QStringLiteral("9,999,999,999,999")) + 12);
    table_->setColumnWidth(FoundNamesModel::Date,
                           metrics.horizontalAdvance(QStringLiteral("00-00-00 00:00")) + 12);

    typing_->setSingleShot(true);
    typing_->setInterval(TypingPauseMs);
    // Each change starts the timer again: with letters typed 10 ms apart, one search follows, 30
    // ms after the last letter. The empty qOverload picks the start() without arguments, which
    // keeps the interval set above.
    connect(box_, &QLineEdit::textChanged, typing_, qOverload<>(&QTimer::start));
    connect(typing_, &QTimer::timeout, this, &NameSearchWindow::queryChanged);
    connect(mode_, &QComboBox::currentIndexChanged, this, &NameSearchWindow::queryChanged);
    connect(kinds_, &QComboBox::currentIndexChanged, this, &NameSearchWindow::queryChanged);
    connect(header, &QHeaderView::sortIndicatorChanged, this, &NameSearchWindow::queryChanged);
    // The view gets a new selection model from setModel, so this connection has to come after that
    // call.
    connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (!current.isValid()) {
                    return;
                }
                const FoundName found = found_->foundAt(current.row());
                const std::size_t folder = found_->folderRecordAt(current.row());
                // The folder record goes out for files and folders alike. A found file with record
                // 42 whose row gives folder record 7 sends 7 and 42; a found folder sends its
                // folder record and no file.
                emit foundChosen(
                    folder, found.folder ? std::nullopt : std::optional<std::size_t>(found.record));
            });

    auto* choices = new QHBoxLayout;
    choices->addWidget(box_, 1);
    choices->addWidget(mode_);
    choices->addWidget(kinds_);
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(4, 4, 4, 4);
    fill->addLayout(choices);
    fill->addWidget(table_, 1);
    fill->addWidget(line_);
}

NameMode NameSearchWindow::Mode() const {
    // A combo box without a choice gives -1, which is raised to 0, the first mode.
    return static_cast<NameMode>(std::max(mode_->currentIndex(), 0));
}

NameKinds NameSearchWindow::Kinds() const {
    return static_cast<NameKinds>(std::max(kinds_->currentIndex(), 0));
}

std::optional<NameSearchWindow::Order> NameSearchWindow::ChosenOrder() const {
    const QHeaderView* header = table_->horizontalHeader();
    const int column = header->sortIndicatorSection();
    // The indicator's section is checked before the cast, so that -1 or a section past the last
    // column means no order instead of a column that does not exist.
    if (column < 0 || column >= FoundNamesModel::Columns) {
        return std::nullopt;
    }
    return Order{static_cast<FoundColumn>(column),
                 header->sortIndicatorOrder() == Qt::DescendingOrder};
}

void NameSearchWindow::ShowFindings(std::shared_ptr<const NameFindings> findings) {
    const NameSearchResult& result = findings->result;
    // The line is written before the pointer is moved into the model, as `result` refers into what
    // `findings` holds.
    line_->setText(Utf8Text(FindingsLine(result, findings->kinds, FoundNamesModel::ShownRows)));
    found_->setFindings(std::move(findings));
}

void NameSearchWindow::ShowMessage(const QString& message) {
    // Null findings empty the list, and NameSearchTool's menu tests for just this state.
    found_->setFindings(nullptr);
    line_->setText(message);
}

void NameSearchWindow::SetSearchable(bool searchable) {
    // The casts give the list one element type. The line below the table is left out, so its
    // message stays readable while the controls are disabled.
    for (QWidget* control : {static_cast<QWidget*>(box_), static_cast<QWidget*>(mode_),
                             static_cast<QWidget*>(kinds_), static_cast<QWidget*>(table_)}) {
        control->setEnabled(searchable);
    }
}

bool NameSearchWindow::typingPending() const {
    return typing_->isActive();
}

}  // namespace qelm
