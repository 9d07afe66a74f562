#pragma once

#include <QStringList>
#include <QWidget>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/ListingPool.h"
#include "views/models/ComparisonModel.h"

namespace qelm {

class MapLegend;
class MapTrail;
class TableJobs;
class TreemapView;

/// The treemap of a comparison of two scans: the way from the root to the folder the map shows
/// as a row of names that lead back, the map of the change, and the legend of its colours. A
/// click marks a tile and tells its entry; a double click zooms into a folder (a file's folder),
/// Backspace back out. The map is drawn on the pool, anew once a resize has stopped.
class ChangeMapView : public QWidget {
    Q_OBJECT

  public:
    /// An empty map, drawn on `pool`.
    explicit ChangeMapView(ListingPool& pool, QWidget* parent = nullptr);
    ~ChangeMapView() override;

    /// Shows the change of `shown` from its root.
    void Show(std::shared_ptr<const ShownComparison> shown);

    /// Ends the drawing under way and lets go of the comparison, before the scan it compares
    /// changes.
    void Drop();

    /// Shows the map of the folder entry `entry`.
    void ZoomTo(std::size_t entry);

    /// Shows the map of the folder above the one shown.
    void ZoomOut();

    /// The folder entry the map shows.
    std::size_t MapRoot() const { return mapRoot_; }

    TreemapView* Map() const { return map_; }
    QStringList TrailTexts() const;
    /// Whether no drawing is under way.
    bool Idle() const;

  signals:
    /// A tile was clicked: the comparison entry it shows.
    void entryChosen(std::size_t entry);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void Draw();
    void TileClicked(std::size_t node);
    void TileDoubleClicked(std::size_t node);

    std::unique_ptr<TableJobs> jobs_;
    MapTrail* trail_;
    TreemapView* map_;
    MapLegend* legend_;
    std::shared_ptr<const ShownComparison> shown_;
    std::size_t mapRoot_ = 0;
    std::uint64_t request_ = 0;  // the latest drawing asked for; older ones are dropped
};

}  // namespace qelm
