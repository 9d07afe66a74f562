/*
 * Shows a path as a row of buttons and reports a click with the number stored for that step. Show
 * rebuilds the whole row each time, and Texts reads the names back from the buttons, so no
 * separate copy of the trail is kept.
 */
#include "views/widgets/MapTrail.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include "views/models/Utf8Text.h"

namespace qelm {

MapTrail::MapTrail(QWidget* parent) : QWidget(parent), row_(new QHBoxLayout(this)) {
    row_->setContentsMargins(4, 2, 4, 2);
    row_->setSpacing(0);
    row_->addStretch(1);
}

void MapTrail::Show(const std::vector<Step>& trail) {
    // takeAt hands the item over to the caller, so both it and its widget are deleted here. The
    // stretch has no widget, and deleting null does nothing.
    while (QLayoutItem* item = row_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (std::size_t i = 0; i < trail.size(); ++i) {
        if (i > 0) {
            row_->addWidget(new QLabel(QStringLiteral(" ＞ "), this));
        }
        auto* button = new QToolButton(this);
        // A button takes "&" for the mark of its key: "&&" shows one "&" and makes no key.
        button->setText(ShownName(trail[i].first).replace(QLatin1Char('&'), QStringLiteral("&&")));
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        const bool shown = i + 1 == trail.size();
        if (shown) {
            QFont bold = button->font();
            bold.setBold(true);
            button->setFont(bold);
        }
        // The number is copied into the handler, since `trail` may be gone by the time of the
        // click.
        const std::size_t folder = trail[i].second;
        connect(button, &QToolButton::clicked, this, [this, folder] { emit chosen(folder); });
        row_->addWidget(button);
    }
    row_->addStretch(1);
}

QStringList MapTrail::Texts() const {
    QStringList texts;
    for (int i = 0; i < row_->count(); ++i) {
        // The separators are labels and the stretch has no widget, so the cast gives null for
        // both.
        if (auto* button = qobject_cast<QToolButton*>(row_->itemAt(i)->widget())) {
            texts.push_back(button->text().replace(QStringLiteral("&&"), QStringLiteral("&")));
        }
    }
    return texts;
}

}  // namespace qelm
