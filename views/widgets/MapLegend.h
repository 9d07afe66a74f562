#pragma once

#include <QColor>
#include <QLabel>
#include <QString>
#include <utility>
#include <vector>

namespace qelm {

/// The legend below a map: a box of each colour the map uses and what it stands for, the lines
/// broken between entries only.
class MapLegend : public QLabel {
    Q_OBJECT

  public:
    /// A colour and what it stands for, as text.
    using Entry = std::pair<QColor, QString>;

    explicit MapLegend(QWidget* parent = nullptr);

    /// Shows `entries` in their order.
    void Show(const std::vector<Entry>& entries);
};

}  // namespace qelm
