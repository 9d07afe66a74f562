/*
 * Puts a window at a place meant for its outer rectangle although the frame's size is still
 * unknown. Both placing functions set a provisional geometry at once and then leave a one-shot
 * event filter on the window. The filter waits for the first show, move or resize event that finds
 * a frame, corrects the geometry with it and deletes itself.
 */
#include "views/desktop/WindowPlacement.h"

#include <QEvent>
#include <QWidget>
#include <functional>
#include <utility>

namespace qelm {

namespace {

// Waits for the window's frame and then fits the window to it once.
class FrameFit : public QObject {
  public:
    using Fit = std::function<void(QWidget& window, QSize frame)>;

    FrameFit(QWidget& window, Fit fit) : QObject(&window), window_(window), fit_(std::move(fit)) {
        window.installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (watched == &window_ &&
            (type == QEvent::Show || type == QEvent::Move || type == QEvent::Resize)) {
            const QSize frame = window_.frameGeometry().size() - window_.geometry().size();
            // Equal outer and client sizes mean there is no frame yet, so the filter stays and
            // waits for a later event.
            if (frame.width() > 0 || frame.height() > 0) {
                // Removed before the fit, whose own move and resize would otherwise come back
                // through this filter.
                window_.removeEventFilter(this);
                fit_(window_, frame);
                // Deferred, because this object's own method is still running.
                deleteLater();
            }
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    QWidget& window_;
    Fit fit_;
};

}  // namespace

Qt::WindowFlags ResultWindowFlags() {
    return Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
           Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint;
}

void PlaceWindow(QWidget& window, const QRect& outer) {
    window.move(outer.topLeft());
    window.resize(outer.size());
    new FrameFit(window, [outer](QWidget& framed, QSize frame) {
        // Widget sizes exclude the frame: an outer 400 x 300 with a frame of 2 x 32 leaves a
        // client area of 398 x 268.
        framed.resize(outer.size() - frame);
        framed.move(outer.topLeft());
    });
}

QPoint CentredTopLeft(QSize screen, QSize outer) {
    return {(screen.width() - outer.width()) / 2, (screen.height() - outer.height()) / 2};
}

void CentreWindow(QWidget& window, QSize screen) {
    window.move(CentredTopLeft(screen, window.frameGeometry().size()));
    new FrameFit(window, [screen](QWidget& framed, QSize frame) {
        framed.move(CentredTopLeft(screen, framed.size() + frame));
    });
}

}  // namespace qelm
