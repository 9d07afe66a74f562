/*
 * Runs two passes over the same list of windows, one window per zero-delay timer shot, with a
 * single counter telling both the window and the pass.
 */
#include "views/desktop/WindowWarmUp.h"

#include <QImage>
#include <QTimer>

namespace qelm {

WindowWarmUp::WindowWarmUp(const std::vector<QWidget*>& windows, QObject* parent)
    : QObject(parent), windows_(windows.begin(), windows.end()) {}

void WindowWarmUp::start() {
    // An empty list counts as done, which keeps step() from taking a remainder by zero.
    if (started_ || done()) {
        return;
    }
    started_ = true;
    QTimer::singleShot(0, this, &WindowWarmUp::step);
}

void WindowWarmUp::step() {
    const std::size_t count = windows_.size();
    // With 3 windows, steps 0 to 2 make native windows and steps 3 to 5 paint windows 0 to 2.
    QWidget* window = windows_[next_ % count];
    const bool painting = next_ >= count;
    ++next_;
    if (window != nullptr && !window->isVisible()) {
        if (!painting) {
            window->winId();
        } else {
            // Sized in device pixels: 200 x 100 at a ratio of 2 needs 400 x 200.
            QImage image(window->size() * window->devicePixelRatio(),
                         QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(window->devicePixelRatio());
            window->render(&image);
        }
    }
    if (!done()) {
        QTimer::singleShot(0, this, &WindowWarmUp::step);
    }
}

}  // namespace qelm
