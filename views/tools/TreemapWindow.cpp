/*
 * Stacks a row of folder names, the map and a colour legend in one window. It starts no work of
 * its own: a click on a folder leaves as a signal, and callers hand in the trail and the colours
 * to show.
 */
#include "views/tools/TreemapWindow.h"

#include <QVBoxLayout>

#include "views/desktop/WindowPlacement.h"
#include "views/models/FileTypesModel.h"
#include "views/models/Utf8Text.h"
#include "views/widgets/MapLegend.h"
#include "views/widgets/MapTrail.h"
#include "views/widgets/TreemapView.h"

namespace qelm {

// The window is the parent of all three widgets, so Qt deletes them with it.
TreemapWindow::TreemapWindow(const QRect& place, QWidget* owner)
    : QWidget(owner, ResultWindowFlags()),
      trail_(new MapTrail(this)),
      map_(new TreemapView(this)),
      legend_(new MapLegend(this)) {
    setObjectName(QStringLiteral("TreemapWindow"));
    setWindowTitle(QStringLiteral("ツリーマップ"));
    PlaceWindow(*this, place);
    legend_->setObjectName(QStringLiteral("TreemapLegend"));
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->setSpacing(0);
    fill->addWidget(trail_);
    // Only the map has a stretch factor, so it takes the spare height.
    fill->addWidget(map_, 1);
    fill->addWidget(legend_);
    connect(trail_, &MapTrail::chosen, this, &TreemapWindow::trailChosen);
}

void TreemapWindow::ShowTrail(const std::vector<Step>& trail) {
    trail_->Show(trail);
}

QStringList TreemapWindow::TrailTexts() const {
    return trail_->Texts();
}

// The entry for other types always comes last: two types give three entries, an empty legend gives
// one.
void TreemapWindow::ShowLegend(const TypeColours& colours) {
    std::vector<MapLegend::Entry> entries;
    for (const TypeColours::Entry& type : colours.legend) {
        entries.emplace_back(type.colour,
                             ShownName(QString::fromStdString(FileTypeText(type.fileExt))));
    }
    entries.emplace_back(TypeColours::Other(), QString::fromStdString(TypeColours::OtherText));
    legend_->Show(entries);
}

}  // namespace qelm
