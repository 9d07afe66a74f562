/*
 * Shows a finished treemap image and turns mouse positions into node numbers of the picture's
 * tree. It draws no map itself: after a resize it stretches the old image and, once the size has
 * settled, emits a signal so that its owner can supply a new one through setPicture. Hit testing,
 * tips and the mark depend on tile rectangles in image pixels, so they work only while the image
 * and the widget have the same size.
 */
#include "views/widgets/TreemapView.h"
#include "views/models/Utf8Text.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace qelm {

TreemapView::TreemapView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TreemapView"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // Qt then skips clearing the background, so paintEvent has to cover the whole widget in each
    // of its branches.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(64, 48);
    settle_.setSingleShot(true);
    settle_.setInterval(ResizeSettleMilliseconds);
    // The size is read when the timer fires, so the signal carries the latest one.
    connect(&settle_, &QTimer::timeout, this, [this] { emit sizeSettled(size()); });
}

void TreemapView::setPicture(std::shared_ptr<const TreemapPicture> picture) {
    picture_ = std::move(picture);
    // Node numbers belong to one picture's tree, so the old mark would point at an unrelated node.
    // Set a new mark after the picture.
    marked_ = -1;
    update();
    emit pictureChanged();
}

void TreemapView::setMarked(std::ptrdiff_t node) {
    marked_ = node;
    update();
}

std::ptrdiff_t TreemapView::nodeAt(const QPoint& point) const {
    if (!picture_ || picture_->image.size() != size()) {
        return -1;
    }
    // Tests the pixel's centre; an index past the last tile means nothing was hit.
    const std::size_t tile = TileAt(picture_->tiles, point.x() + 0.5, point.y() + 0.5);
    return tile < picture_->tiles.size() ? static_cast<std::ptrdiff_t>(picture_->tiles[tile].node)
                                         : -1;
}

bool TreemapView::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const std::ptrdiff_t node = nodeAt(help->pos());
        if (node < 0 || !describe_) {
            QToolTip::hideText();
        } else {
            QToolTip::showText(
                help->globalPos(),
                ToolTipText(describe_(picture_->tree.nodes[static_cast<std::size_t>(node)])), this);
        }
        return true;
    }
    return QWidget::event(event);
}

void TreemapView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!picture_ || picture_->image.isNull()) {
        painter.fillRect(rect(), palette().color(QPalette::Window));
        return;
    }
    // Until the map is drawn for a new size, the old picture is stretched over it.
    painter.drawImage(rect(), picture_->image);
    if (marked_ < 0 || picture_->image.size() != size()) {
        return;
    }
    for (const MapTile& tile : picture_->tiles) {
        if (static_cast<std::ptrdiff_t>(tile.node) == marked_) {
            const QRectF r(tile.rect.x, tile.rect.y, tile.rect.w, tile.rect.h);
            painter.setPen(QPen(Qt::white, 3));
            // The wide white line goes first and the thin black one over its outer part, so the
            // mark shows on dark and light tiles alike.
            painter.drawRect(r.adjusted(1.5, 1.5, -1.5, -1.5));
            painter.setPen(QPen(Qt::black, 1));
            painter.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
            break;
        }
    }
}

void TreemapView::mousePressEvent(QMouseEvent* event) {
    const std::ptrdiff_t node = nodeAt(event->position().toPoint());
    if ((event->button() == Qt::LeftButton || event->button() == Qt::RightButton) && node >= 0) {
        emit nodeClicked(static_cast<std::size_t>(node));
    }
    QWidget::mousePressEvent(event);
}

void TreemapView::mouseDoubleClickEvent(QMouseEvent* event) {
    const std::ptrdiff_t node = nodeAt(event->position().toPoint());
    // Qt delivers the first press of a double click as an ordinary press, so nodeClicked has been
    // emitted before this signal.
    if (event->button() == Qt::LeftButton && node >= 0) {
        emit nodeDoubleClicked(static_cast<std::size_t>(node));
    }
}

void TreemapView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Backspace) {
        emit backRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TreemapView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Starting a running timer restarts it, so a continuous drag gives one signal at its end.
    settle_.start();
}

}  // namespace qelm
