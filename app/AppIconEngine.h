#pragma once

#include <QIconEngine>
#include <QList>
#include <QPixmap>
#include <map>
#include <utility>

#include "app/AppIcon.h"

namespace qelm {

/// The program's icon for its windows, painted from the same drawing as the installed SVG
/// file at whatever size the desktop asks for (Qt reads SVG files only with a plugin). Each
/// size is painted once: every window that is made hands the window system its icon at the
/// sizes the engine offers.
class AppIconEngine : public QIconEngine {
  public:
    /// An engine that paints Qelm's icon.
    AppIconEngine();

    /// Paints the icon into `rect`, scaled to fill it; mode and state do not change it.
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;

    /// The icon at `size` on a transparent ground, painted the first time it is asked for.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;

    /// The sizes of the desktop's icons, from a menu's to a task switcher's.
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;

    /// A copy of this engine.
    QIconEngine* clone() const override;

  private:
    AppIconDrawing drawing_;
    std::map<std::pair<int, int>, QPixmap> painted_;  // by width and height
};

}  // namespace qelm
