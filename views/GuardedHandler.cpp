/*
 * Words a caught exception and shows it in a modal box; RunGuarded calls both in that order.
 */
#include "views/GuardedHandler.h"

#include <QMessageBox>
#include <new>

namespace qelm {

void ShowErrorBox(QWidget* owner, const QString& message) {
    QMessageBox::critical(owner, ProgramTitle, message);
}

QString FailureMessage(const std::exception& failure) {
    // The cast finds the real type because the exception comes by reference.
    if (dynamic_cast<const std::bad_alloc*>(&failure) != nullptr) {
        return QStringLiteral("メモリが足りません");
    }
    return QString::fromUtf8(failure.what());
}

}  // namespace qelm
