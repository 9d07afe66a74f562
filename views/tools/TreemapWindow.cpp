#include "views/tools/TreemapWindow.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "views/desktop/WindowPlacement.h"
#include "views/models/FileTypesModel.h"
#include "views/models/Utf8Text.h"
#include "views/widgets/TreemapView.h"

namespace qelm {

namespace {

QString Html(const QString& text) {
    return text.toHtmlEscaped();
}

}  // namespace

TreemapWindow::TreemapWindow(const QRect& place, QWidget* owner)
    : QWidget(owner, ResultWindowFlags()),
      trailRow_(new QWidget(this)),
      trail_(new QHBoxLayout(trailRow_)),
      map_(new TreemapView(this)),
      legend_(new QLabel(this)) {
    setObjectName(QStringLiteral("TreemapWindow"));
    setWindowTitle(QStringLiteral("ツリーマップ"));
    PlaceWindow(*this, place);
    trail_->setContentsMargins(4, 2, 4, 2);
    trail_->setSpacing(0);
    trail_->addStretch(1);
    legend_->setObjectName(QStringLiteral("TreemapLegend"));
    legend_->setWordWrap(true);
    legend_->setTextFormat(Qt::RichText);
    legend_->setContentsMargins(6, 2, 6, 4);
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->setSpacing(0);
    fill->addWidget(trailRow_);
    fill->addWidget(map_, 1);
    fill->addWidget(legend_);
}

void TreemapWindow::ShowTrail(const std::vector<Step>& trail) {
    while (QLayoutItem* item = trail_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (std::size_t i = 0; i < trail.size(); ++i) {
        if (i > 0) {
            trail_->addWidget(new QLabel(QStringLiteral(" ＞ "), trailRow_));
        }
        auto* button = new QToolButton(trailRow_);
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
        const std::size_t record = trail[i].second;
        connect(button, &QToolButton::clicked, this, [this, record] { emit trailChosen(record); });
        trail_->addWidget(button);
    }
    trail_->addStretch(1);
}

QStringList TreemapWindow::TrailTexts() const {
    QStringList texts;
    for (int i = 0; i < trail_->count(); ++i) {
        if (auto* button = qobject_cast<QToolButton*>(trail_->itemAt(i)->widget())) {
            texts.push_back(button->text().replace(QStringLiteral("&&"), QStringLiteral("&")));
        }
    }
    return texts;
}

void TreemapWindow::ShowLegend(const TypeColours& colours) {
    QString html;
    const auto entry = [&html](const QColor& colour, const QString& text) {
        // An entry is never broken between lines; the lines break between entries.
        html += QStringLiteral(
                    "<span style=\"white-space:nowrap\"><span style=\"background-color:%1; "
                    "color:%1;\">&#9632;&#9632;</span>&nbsp;%2</span>&nbsp;&nbsp; ")
                    .arg(colour.name(), Html(text));
    };
    for (const TypeColours::Entry& type : colours.legend) {
        entry(type.colour, ShownName(QString::fromStdString(FileTypeText(type.fileExt))));
    }
    entry(TypeColours::Other(), QString::fromStdString(TypeColours::OtherText));
    legend_->setText(html);
}

}  // namespace qelm
