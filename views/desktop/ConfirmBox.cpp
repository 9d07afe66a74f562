/*
 * Puts a question in a modal message box built on the stack, and reduces the outcome to whether
 * the act button was the one clicked.
 */
#include "views/desktop/ConfirmBox.h"

#include <QMessageBox>
#include <QPushButton>

#include "views/desktop/GuardedHandler.h"

namespace qelm {

bool Confirm(QWidget* owner, const QString& text, const QString& actText,
             ConfirmDefault byDefault) {
    QMessageBox box(QMessageBox::Question, ProgramTitle, QString(), QMessageBox::NoButton, owner);
    SetMessageText(box, text);
    QPushButton* act = box.addButton(actText, QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(CancelText, QMessageBox::RejectRole);
    box.setDefaultButton(byDefault == ConfirmDefault::Act ? act : cancel);
    box.setEscapeButton(cancel);
    box.exec();
    // Compared by button, because exec() returns an opaque value for custom buttons; Escape yields
    // `cancel`, hence false.
    return box.clickedButton() == act;
}

}  // namespace qelm
