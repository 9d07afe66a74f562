/*
 * Paints the icon's vector drawing into whatever rectangle or pixmap size Qt asks for. The pixmap
 * path goes through the same painting code and keeps each result by its size, so a repeated
 * request copies a stored pixmap.
 */
#include "app/AppIconEngine.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

#include "views/widgets/ColorValue.h"

namespace qelm {

AppIconEngine::AppIconEngine() : drawing_(QelmIconDrawing()) {}

void AppIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->translate(rect.topLeft());
    // Both axes scale on their own, so a rectangle that is not square stretches the icon. Pen
    // widths scale too: at 32 x 32 the factor is 0.25, and an edge 4 units wide becomes one pixel.
    painter->scale(rect.width() / AppIconDrawing::Size, rect.height() / AppIconDrawing::Size);

    painter->setPen(QPen(ColorOfValue(drawing_.folderEdge), drawing_.folderEdgeWidth, Qt::SolidLine,
                         Qt::RoundCap, Qt::RoundJoin));
    for (const IconPolygon& polygon : drawing_.folder) {
        QPolygonF outline;
        for (const IconPoint& point : polygon.points) {
            outline << QPointF(point.x, point.y);
        }
        painter->setBrush(ColorOfValue(polygon.fill));
        painter->drawPolygon(outline);
    }

    painter->setPen(QPen(ColorOfValue(drawing_.sliceEdge), drawing_.sliceEdgeWidth, Qt::SolidLine,
                         Qt::RoundCap, Qt::RoundJoin));
    const double r = drawing_.pieRadius;
    const QRectF circle(drawing_.pieCentre.x - r, drawing_.pieCentre.y - r, 2 * r, 2 * r);
    for (const IconSlice& slice : drawing_.slices) {
        // The path starts at the centre, so arcTo first draws the radius to the arc's start, and
        // closing it draws the other radius back.
        QPainterPath path(QPointF(drawing_.pieCentre.x, drawing_.pieCentre.y));
        // Qt's angles run counter-clockwise, the drawing's clockwise.
        path.arcTo(circle, -slice.start, -slice.sweep);
        path.closeSubpath();
        painter->setBrush(ColorOfValue(slice.fill));
        painter->drawPath(path);
    }
    painter->restore();
}

QPixmap AppIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) {
    // A size not seen before gets a null pixmap here, which marks it as still to be painted. Mode
    // and state are left out of the key because painting ignores them.
    QPixmap& pixmap = painted_[{size.width(), size.height()}];
    if (pixmap.isNull()) {
        pixmap = QPixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
    }
    return pixmap;
}

QList<QSize> AppIconEngine::availableSizes(QIcon::Mode, QIcon::State) {
    return {{16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {128, 128}};
}

QIconEngine* AppIconEngine::clone() const {
    return new AppIconEngine(*this);
}

}  // namespace qelm
