#include "views/desktop/CloseBoxHides.h"

#include <QEvent>
#include <QWidget>

namespace qelm {

CloseBoxHides::CloseBoxHides(QWidget& window) : QObject(&window), window_(window) {
    window.installEventFilter(this);
}

bool CloseBoxHides::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_ && event->type() == QEvent::Close) {
        // A close refused keeps the native window; the window goes out of sight all the same.
        event->ignore();
        window_.hide();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace qelm
