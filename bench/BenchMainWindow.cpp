/*
 * Puts the program's main window on the screen for a benchmark: it is constructed over the
 * benchmark drive, and events are then processed by hand until the window is exposed.
 */
#include "bench/BenchMainWindow.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <cstdio>

namespace qelm::bench {

bool Exposed(const QWidget* window) {
    return window->windowHandle() != nullptr && window->windowHandle()->isExposed();
}

namespace {

QRect FreeArea() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

}  // namespace

BenchMainWindow::BenchMainWindow(const std::string& root)
    : drives_(root),
      form_({drives_, memory_, files_, FreeArea().size(), "/opt/qelm/qelm", root,
             [](FileChooserDialog&) { return QString(); }, ListingPool::DefaultThreads(),
             FreeArea().topLeft()}) {}

bool BenchMainWindow::show(bool driveAnswered) {
    form_.show();
    QElapsedTimer clock;
    clock.start();
    // Both waits share one limit of 10 seconds. A drive still pending at that point does not make
    // the call fail, because only the exposure is tested afterwards.
    while ((!Exposed(&form_) || (driveAnswered && form_.driveAnswerPending())) &&
           !clock.hasExpired(10000)) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    if (!Exposed(&form_)) {
        std::fprintf(stderr, "the main window was never shown\n");
        return false;
    }
    return true;
}

}  // namespace qelm::bench
