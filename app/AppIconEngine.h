#pragma once

#include <QIconEngine>

#include "app/AppIcon.h"

namespace qelm {

/// The program's icon for its windows, painted from the same drawing as the installed SVG
/// file at whatever size the desktop asks for (Qt reads SVG files only with a plugin).
class AppIconEngine : public QIconEngine {
  public:
    /// An engine that paints Qelm's icon.
    AppIconEngine();

    /// Paints the icon into `rect`, scaled to fill it; mode and state do not change it.
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;

    /// The icon at `size` on a transparent ground.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;

    /// A copy of this engine.
    QIconEngine* clone() const override;

  private:
    AppIconDrawing drawing_;
};

}  // namespace qelm
