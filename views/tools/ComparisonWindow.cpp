#include "views/tools/ComparisonWindow.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QTreeView>
#include <QVBoxLayout>

#include "views/desktop/WindowPlacement.h"
#include "views/models/Utf8Text.h"

namespace qelm {

ComparisonWindow::ComparisonWindow(const QRect& place, QWidget* owner)
    : QWidget(owner, ResultWindowFlags()),
      header_(new QLabel(this)),
      hideUnchanged_(new QCheckBox(QStringLiteral("変化なしを隠す"), this)),
      tree_(new QTreeView(this)) {
    setObjectName(QStringLiteral("ComparisonWindow"));
    setWindowTitle(QStringLiteral("スキャンの比較"));
    PlaceWindow(*this, place);
    header_->setObjectName(QStringLiteral("ComparisonHeader"));
    header_->setWordWrap(true);
    hideUnchanged_->setObjectName(QStringLiteral("HideUnchanged"));
    tree_->setObjectName(QStringLiteral("ComparisonTree"));
    tree_->setModel(&model_);
    tree_->setUniformRowHeights(true);
    tree_->header()->setStretchLastSection(false);
    auto* fill = new QVBoxLayout(this);
    fill->addWidget(header_);
    fill->addWidget(hideUnchanged_);
    fill->addWidget(tree_, 1);
    connect(hideUnchanged_, &QCheckBox::toggled, this, [this](bool hide) {
        model_.SetHideUnchanged(hide);
        tree_->expand(model_.index(0, 0));
    });
}

void ComparisonWindow::Show(std::shared_ptr<const ShownComparison> shown) {
    header_->setText(Utf8Text(shown->header));
    model_.Show(std::move(shown));
    tree_->expand(model_.index(0, 0));
    tree_->header()->resizeSection(ComparisonModel::NameColumn, width() / 3);
    show();
    raise();
}

void ComparisonWindow::Drop() {
    hide();
    model_.Show(nullptr);
    header_->clear();
}

}  // namespace qelm
