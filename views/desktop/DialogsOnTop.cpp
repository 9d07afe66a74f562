#include "views/desktop/DialogsOnTop.h"

#include <QApplication>
#include <QChildEvent>
#include <QWidget>
#include <QWindow>

namespace qelm {

Qt::WindowFlags DialogFlags() {
    return Qt::Dialog | Qt::WindowStaysOnTopHint;
}

void KeepOnTop(QWidget& window) {
    const Qt::WindowFlags flags = window.windowFlags() | Qt::WindowStaysOnTopHint;
    if (flags == window.windowFlags()) {
        return;
    }
    // Setting the widget's flags anew would make its native window again.
    window.overrideWindowFlags(flags);
    if (QWindow* native = window.windowHandle()) {
        native->setFlags(flags);
    }
}

DialogsOnTop::DialogsOnTop(QObject* parent) : QObject(parent) {
    qApp->installEventFilter(this);
}

bool DialogsOnTop::eventFilter(QObject* watched, QEvent* event) {
    // A window is polished on its first show, once its native window is made and before the
    // window system maps it.
    if (event->type() == QEvent::ChildPolished) {
        auto* window = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child());
        if (window != nullptr && window->isWindow() &&
            (window->windowType() == Qt::Dialog || window->windowType() == Qt::Window)) {
            KeepOnTop(*window);
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace qelm
