#include "views/GuardedHandler.h"

#include <QMessageBox>

namespace qelm {

void ShowErrorBox(QWidget* owner, const QString& message) {
    QMessageBox::critical(owner, ProgramTitle, message);
}

}  // namespace qelm
