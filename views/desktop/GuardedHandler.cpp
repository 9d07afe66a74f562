#include "views/desktop/GuardedHandler.h"

#include <QMessageBox>
#include <new>

namespace qelm {

void ShowErrorBox(QWidget* owner, const QString& message) {
    // As plain text: a message may quote names that read as markup.
    QMessageBox box(QMessageBox::Critical, ProgramTitle, message, QMessageBox::Ok, owner);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

QString FailureMessage(const std::exception& failure) {
    if (dynamic_cast<const std::bad_alloc*>(&failure) != nullptr) {
        return QStringLiteral("メモリが足りません");
    }
    return QString::fromUtf8(failure.what());
}

}  // namespace qelm
