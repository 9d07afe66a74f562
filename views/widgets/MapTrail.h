#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstddef>
#include <utility>
#include <vector>

class QHBoxLayout;

namespace qelm {

/// The way from the top of a map to the folder it shows, as a row of folder names that lead
/// back, the last one in bold.
class MapTrail : public QWidget {
    Q_OBJECT

  public:
    /// A folder on the way: its name and what stands for it to the map's owner.
    using Step = std::pair<QString, std::size_t>;

    explicit MapTrail(QWidget* parent = nullptr);

    /// Shows the folders from the top down to the map's folder, the last one.
    void Show(const std::vector<Step>& trail);

    /// The names shown, in order.
    QStringList Texts() const;

  signals:
    /// A folder of the trail was clicked.
    void chosen(std::size_t folder);

  private:
    QHBoxLayout* row_;
};

}  // namespace qelm
