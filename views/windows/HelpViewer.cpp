/*
 * Shows a local HTML help file in a window of its own. Each request resolves the file name against
 * the current folder and checks the file before loading it, then brings the window forward.
 */
#include "views/windows/HelpViewer.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QUrl>

namespace qelm {

HelpViewer::HelpViewer(QWidget* owner) : QTextBrowser(owner) {
    // Above the result windows, which stay above all ordinary windows.
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint);
    setObjectName(QStringLiteral("HelpViewer"));
    resize(560, 480);
}

void HelpViewer::showContents(const QString& fileName) {
    const QFileInfo file(QDir::current().absoluteFilePath(fileName));
    if (file.isFile() && file.isReadable()) {
        // The file's name does not say HTML, so say it here.
        setSource(QUrl::fromLocalFile(file.absoluteFilePath()), QTextDocument::HtmlResource);
        // Read only after the source is set, since the title comes from the loaded page; a page
        // without one gives the bare file name.
        setWindowTitle(documentTitle().isEmpty() ? file.fileName() : documentTitle());
    } else {
        clear();
        setPlainText(QStringLiteral("ヘルプファイル %1 を開けません。")
                         .arg(QDir::toNativeSeparators(file.absoluteFilePath())));
        setWindowTitle(file.fileName());
    }
    show();
    raise();
    activateWindow();
}

void HelpViewer::keyPressEvent(QKeyEvent* event) {
    // With a modifier, Esc goes on to the text browser like other keys.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QTextBrowser::keyPressEvent(event);
}

}  // namespace qelm
