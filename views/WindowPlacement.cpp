/*
 * Places a window so that its outer rectangle, frame included, matches a given one. Qt's `resize`
 * sets the client area alone, and the frame's size is known only once the window system has added
 * it. So the window is first placed without regard to the frame, and an event filter corrects it
 * once.
 */
#include "views/WindowPlacement.h"

#include <QEvent>
#include <QWidget>

namespace qelm {

namespace {

// Waits for the window's frame and then fits the client area into the outer rectangle once.
class FrameFit : public QObject {
  public:
    FrameFit(QWidget& window, const QRect& outer)
        : QObject(&window), window_(window), outer_(outer) {
        window.installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (watched == &window_ &&
            (type == QEvent::Show || type == QEvent::Move || type == QEvent::Resize)) {
            const QSize frame = window_.frameGeometry().size() - window_.geometry().size();
            if (frame.width() > 0 || frame.height() > 0) {
                // Removed first, since the resize and move below cause events that would lead back
                // here.
                window_.removeEventFilter(this);
                window_.resize(outer_.size() - frame);
                window_.move(outer_.topLeft());
                deleteLater();
            }
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    QWidget& window_;
    QRect outer_;
};

}  // namespace

Qt::WindowFlags ResultWindowFlags() {
    return Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
           Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint;
}

void PlaceWindow(QWidget& window, const QRect& outer) {
    window.move(outer.topLeft());
    window.resize(outer.size());
    // Owned by the window, so it goes with it even if no frame ever appears.
    new FrameFit(window, outer);
}

}  // namespace qelm
