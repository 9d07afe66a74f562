/*
 * Draws the map of a comparison on the pool and handles moving through its folders. Show and Drop
 * change the comparison, ZoomTo changes the folder shown, and Draw then rebuilds the trail and
 * starts a job for the picture. Each job carries a request number, and only the picture of the
 * latest request reaches the map. Clicks are read against the picture on display, whose nodes lead
 * back to entries of the comparison.
 */
#include "views/tools/ChangeMapView.h"

#include <QVBoxLayout>
#include <utility>
#include <vector>

#include "views/models/Utf8Text.h"
#include "views/tools/TableJobs.h"
#include "views/widgets/ChangeMapPicture.h"
#include "views/widgets/MapLegend.h"
#include "views/widgets/MapTrail.h"
#include "views/widgets/TreemapView.h"

namespace qelm {

namespace {

// What a drawing job hands back.
struct ChangeDrawing {
    std::shared_ptr<const TreemapPicture> picture;
    // The value of `request_` when the drawing was asked for, compared with it again on delivery.
    std::uint64_t request = 0;
};

}  // namespace

ChangeMapView::ChangeMapView(ListingPool& pool, QWidget* parent)
    : QWidget(parent),
      jobs_(std::make_unique<TableJobs>(pool, this)),
      trail_(new MapTrail(this)),
      map_(new TreemapView(this)),
      legend_(new MapLegend(this)) {
    setObjectName(QStringLiteral("ChangeMapView"));
    legend_->setObjectName(QStringLiteral("ChangeMapLegend"));
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->setSpacing(0);
    fill->addWidget(trail_);
    fill->addWidget(map_, 1);
    fill->addWidget(legend_);
    legend_->Show({{ChangeLegendShades::DeepGrowth().colour, QStringLiteral("増加 (新規)")},
                   {ChangeLegendShades::PaleGrowth().colour, QStringLiteral("少し増加")},
                   {ChangeLegendShades::PaleShrinking().colour, QStringLiteral("少し減少")},
                   {ChangeLegendShades::DeepShrinking().colour, QStringLiteral("減少 (削除)")},
                   {ChangeLegendShades::Unchanged().colour, QStringLiteral("変化なし")},
                   {ChangeLegendShades::Unknown().colour, QStringLiteral("不明 (斜線)")}});

    // The description is looked up when it is asked for, so it follows the comparison held then;
    // after Drop() it is empty.
    map_->setDescribe([this](const MapNode& node) {
        return shown_ ? ChangeTileTip(*shown_->comparison, node.id) : QString();
    });
    connect(map_, &TreemapView::nodeClicked, this, &ChangeMapView::TileClicked);
    connect(map_, &TreemapView::nodeDoubleClicked, this, &ChangeMapView::TileDoubleClicked);
    connect(map_, &TreemapView::backRequested, this, &ChangeMapView::ZoomOut);
    connect(map_, &TreemapView::sizeSettled, this, [this](QSize size) {
        const TreemapPicture* drawn = map_->picture();
        // A size that settles where it was needs no new drawing.
        if (drawn == nullptr || drawn->image.size() != size) {
            Draw();
        }
    });
    connect(trail_, &MapTrail::chosen, this, &ChangeMapView::ZoomTo);
}

ChangeMapView::~ChangeMapView() {
    // The jobs' callbacks use this view, so none may be left running when its members go.
    jobs_->stopAndWait();
}

void ChangeMapView::Show(std::shared_ptr<const ShownComparison> shown) {
    jobs_->stopAndWait();
    shown_ = std::move(shown);
    mapRoot_ = ScanComparison::Root;
    // The old picture's nodes carry entries of the old comparison, so it must not stay clickable
    // beside the new one. Its absence also makes showEvent draw if the view is hidden now.
    map_->setPicture(nullptr);
    Draw();
}

void ChangeMapView::Drop() {
    jobs_->stopAndWait();
    map_->setPicture(nullptr);
    trail_->Show({});
    shown_.reset();
    mapRoot_ = ScanComparison::Root;
}

QStringList ChangeMapView::TrailTexts() const {
    return trail_->Texts();
}

bool ChangeMapView::Idle() const {
    return jobs_->idle();
}

void ChangeMapView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    const TreemapPicture* drawn = map_->picture();
    // Draw does nothing while the view is hidden, so a first picture or a change of size from that
    // time is made up for here.
    if (drawn == nullptr || drawn->image.size() != map_->size()) {
        Draw();
    }
}

void ChangeMapView::Draw() {
    if (!shown_ || !isVisible()) {
        return;
    }
    const ScanComparison& comparison = *shown_->comparison;
    std::vector<MapTrail::Step> trail;
    // Climbs from the folder shown to the root and puts each step in front, so the trail reads
    // downwards: entries c, b, root become root, b, c. The root itself is always a step, with the
    // comparison's own text for it.
    for (std::size_t entry = mapRoot_;; entry = comparison.parent(entry)) {
        trail.insert(trail.begin(),
                     {Utf8Text(entry == ScanComparison::Root ? std::string_view(shown_->rootText)
                                                             : comparison.name(entry)),
                      entry});
        if (entry == ScanComparison::Root) {
            break;
        }
    }
    trail_->Show(trail);
    const std::uint64_t request = ++request_;
    const QSize size = map_->size();
    // Root and size are copied for the job, so that it reads nothing of the view while that may
    // change.
    const std::size_t root = mapRoot_;
    // The job holds the comparison; Drop() and a new Show() wait for it first.
    jobs_->run<ChangeDrawing>(
        [shown = shown_, root, size, request](const std::atomic<bool>& stop) {
            return ChangeDrawing{std::make_shared<const TreemapPicture>(
                                     DrawChangeMap(*shown->comparison, root, size, &stop)),
                                 request};
        },
        [this](ChangeDrawing& drawing) {
            // If request 5 is made while 4 is being drawn, the picture of 4 is dropped here.
            if (drawing.request == request_) {
                map_->setPicture(std::move(drawing.picture));
            }
        });
}

void ChangeMapView::ZoomTo(std::size_t entry) {
    // Files cannot be a map's root. The folder already shown is passed over only once it has a
    // picture; until then a new drawing may be asked for.
    if (!shown_ || !shown_->comparison->isFolder(entry) ||
        (entry == mapRoot_ && map_->picture() != nullptr)) {
        return;
    }
    mapRoot_ = entry;
    Draw();
}

void ChangeMapView::ZoomOut() {
    // The root has no folder above it, so the request to go back ends there.
    if (shown_ && mapRoot_ != ScanComparison::Root) {
        ZoomTo(shown_->comparison->parent(mapRoot_));
    }
}

void ChangeMapView::TileClicked(std::size_t node) {
    const TreemapPicture* picture = map_->picture();
    if (picture == nullptr) {
        return;
    }
    map_->setMarked(static_cast<std::ptrdiff_t>(node));
    // `node` is a place in the picture's tree, while listeners are told the comparison entry that
    // the node stands for.
    emit entryChosen(picture->tree.nodes[node].id);
}

void ChangeMapView::TileDoubleClicked(std::size_t node) {
    const TreemapPicture* picture = map_->picture();
    if (picture == nullptr) {
        return;
    }
    // A file's folder is zoomed into, unless the map shows it already.
    if (const std::optional<std::size_t> folder = FolderToZoomInto(picture->tree, node)) {
        ZoomTo(*folder);
    }
}

}  // namespace qelm
