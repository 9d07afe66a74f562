#pragma once

#include <QTimer>
#include <QWidget>
#include <cstddef>
#include <functional>
#include <memory>

#include "views/widgets/TreemapPicture.h"

namespace qelm {

/// The drawn treemap: shows the picture it is given, tells which tile is pointed at, clicked
/// or double-clicked, and asks for a new picture once a resize has stopped.
class TreemapView : public QWidget {
    Q_OBJECT

  public:
    /// Milliseconds without a resize after which the map is drawn anew for its size.
    static constexpr int ResizeSettleMilliseconds = 250;

    /// What a pointed tile's tip says: its full path and size.
    using Describe = std::function<QString(const MapNode& node)>;

    explicit TreemapView(QWidget* parent = nullptr);

    /// Shows `picture`, or nothing.
    void setPicture(std::shared_ptr<const TreemapPicture> picture);
    const TreemapPicture* picture() const { return picture_.get(); }

    void setDescribe(Describe describe) { describe_ = std::move(describe); }

    /// Marks the tile of map node `node` (none: -1).
    void setMarked(std::ptrdiff_t node);

    /// The map node marked; -1 for none.
    std::ptrdiff_t marked() const { return marked_; }

    /// The map node of the innermost tile at `point`; -1 where there is none.
    std::ptrdiff_t nodeAt(const QPoint& point) const;

    QSize sizeHint() const override { return {640, 400}; }

  signals:
    /// A tile was clicked, with the left button or, for its menu, the right.
    void nodeClicked(std::size_t node);
    void nodeDoubleClicked(std::size_t node);
    /// Backspace: back to the folder above.
    void backRequested();
    /// The view has kept `size` for a while after a resize.
    void sizeSettled(QSize size);
    /// A picture was given, or taken away.
    void pictureChanged();

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    std::shared_ptr<const TreemapPicture> picture_;
    Describe describe_;
    std::ptrdiff_t marked_ = -1;
    QTimer settle_;
};

}  // namespace qelm
