#pragma once

#include <QWidget>
#include <cstddef>
#include <utility>
#include <vector>

#include "views/widgets/TreemapPicture.h"

namespace qelm {

class MapLegend;
class MapTrail;
class TreemapView;

/// The window "ツリーマップ": the way from the drive root to the folder the map shows, as a
/// row of folder names that lead back; the map; and the legend of the file types' colours.
class TreemapWindow : public QWidget {
    Q_OBJECT

  public:
    /// A folder on the way: its name and its record.
    using Step = std::pair<QString, std::size_t>;  // as MapTrail::Step

    /// The hidden window of `owner`, with the outer rectangle `place`.
    TreemapWindow(const QRect& place, QWidget* owner);

    TreemapView* Map() const { return map_; }

    /// Shows the folders from the drive root down to the map's folder, the last one.
    void ShowTrail(const std::vector<Step>& trail);

    /// The names the trail shows, in order.
    QStringList TrailTexts() const;

    /// Shows the colours of the file types.
    void ShowLegend(const TypeColours& colours);

  signals:
    /// A folder of the trail was clicked.
    void trailChosen(std::size_t record);

  private:
    MapTrail* trail_;
    TreemapView* map_;
    MapLegend* legend_;
};

}  // namespace qelm
