#pragma once

#include <QString>
#include <QTextBrowser>

namespace qelm {

/// The help window: one window of its own that shows an HTML help file and follows its links.
/// It does not block the window that opened it.
class HelpViewer : public QTextBrowser {
    Q_OBJECT

  public:
    /// A hidden help window that lives as long as `owner` and closes with it.
    explicit HelpViewer(QWidget* owner);

    /// Shows the contents page of the help file `fileName`, found through the current folder,
    /// and brings the window to the front. A file that cannot be read is told in the window.
    void showContents(const QString& fileName);

  protected:
    /// Esc closes the window.
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace qelm
