#include "views/desktop/GuardedHandler.h"

#include <QLabel>
#include <QMessageBox>
#include <new>

#include "views/models/Utf8Text.h"

namespace qelm {

void SetMessageText(QMessageBox& box, const QString& message) {
    // A message may quote names that read as markup; the box's own label would open links.
    box.setTextFormat(Qt::PlainText);
    box.setText(ShownLines(message));
    for (QLabel* label : box.findChildren<QLabel*>()) {
        label->setOpenExternalLinks(false);
    }
}

void ShowErrorBox(QWidget* owner, const QString& message) {
    QMessageBox box(QMessageBox::Critical, ProgramTitle, QString(), QMessageBox::Ok, owner);
    SetMessageText(box, message);
    box.exec();
}

QString FailureMessage(const std::exception& failure) {
    if (dynamic_cast<const std::bad_alloc*>(&failure) != nullptr) {
        return QStringLiteral("メモリが足りません");
    }
    return QString::fromUtf8(failure.what());
}

}  // namespace qelm
