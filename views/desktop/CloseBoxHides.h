#pragma once

#include <QObject>

class QWidget;

namespace qelm {

/// Makes a window's close box hide the window, as the option button hides the result windows,
/// instead of closing it. A closed window gives up its native window, and the one its next
/// show makes is a new window to the window manager, which places and stacks it as it does a
/// new one, out of sight on some desktops; a hidden one comes back as it went.
class CloseBoxHides : public QObject {
  public:
    /// Watches the close events of `window`, whose child it becomes.
    explicit CloseBoxHides(QWidget& window);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget& window_;
};

}  // namespace qelm
