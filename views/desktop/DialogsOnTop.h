#pragma once

#include <QObject>
#include <Qt>

class QWidget;

namespace qelm {

/// The style of the program's own dialogs: above all ordinary windows, as the result windows
/// are, so that a dialog opened after them lies above them.
Qt::WindowFlags DialogFlags();

/// Gives `window` the stay-on-top style; before its first show, without telling the window
/// system twice.
void KeepOnTop(QWidget& window);

/// While it lives, every dialog and window the program opens over one of its windows gets the
/// stay-on-top style before it is first shown: the toolkit's message boxes, the save dialog's
/// overwrite question, the error boxes and the help window as well. The result windows stay
/// above all ordinary windows, so a dialog without that style would open under them.
class DialogsOnTop : public QObject {
    Q_OBJECT

  public:
    /// Watches the application for new windows; `parent` owns it.
    explicit DialogsOnTop(QObject* parent);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace qelm
