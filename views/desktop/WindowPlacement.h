#pragma once

#include <QRect>
#include <Qt>

class QWidget;

namespace qelm {

/// The style of the result windows: above all ordinary windows, with a caption that holds only
/// the system menu and the close box.
Qt::WindowFlags ResultWindowFlags();

/// Places `window` so that its outer rectangle, frame and caption included, is `outer`. A
/// window's frame is known only once the window system has framed it, so until then the
/// client area takes the whole rectangle, and the first time the window is seen with a frame
/// its client area is made smaller by it.
void PlaceWindow(QWidget& window, const QRect& outer);

/// Where the top left corner of a window of outer size `outer` goes to centre it on a screen of
/// `screen` pixels; divisions truncate toward zero.
QPoint CentredTopLeft(QSize screen, QSize outer);

/// Centres `window`'s outer rectangle on a screen of `screen` pixels. Until the window system
/// has framed the window its client area counts as its outer size; the first time the window
/// is seen with a frame it is centred again with it.
void CentreWindow(QWidget& window, QSize screen);

}  // namespace qelm
