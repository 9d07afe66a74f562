#pragma once

#include <QObject>
#include <QString>
#include <exception>

class QMessageBox;
class QWidget;

namespace qelm {

/// The program's title, the title of its error boxes.
inline const QString ProgramTitle = QStringLiteral("Qelm");

/// Gives `box` the text `message` as text, never markup: plain, with what in its names would
/// deceive written out (ShownLines), and no link in it that a click would open.
void SetMessageText(QMessageBox& box, const QString& message);

/// Shows `message` as plain text in a modal error box titled with the program's title over
/// `owner`.
void ShowErrorBox(QWidget* owner, const QString& message);

/// What an error box says of `failure`: its own message, or "メモリが足りません" when memory ran
/// out, whose message the standard library gives in English.
QString FailureMessage(const std::exception& failure);

/// Runs an event handler. A failure raised inside it ends the handler and its message is shown
/// in an error box over `owner`; the program goes on, no exception reaches the event loop.
template <typename Handler>
void RunGuarded(QWidget* owner, Handler&& handler) {
    try {
        handler();
    } catch (const std::exception& failure) {
        ShowErrorBox(owner, FailureMessage(failure));
    }
}

/// Connects `signal` of `sender` to the handler `method` of `receiver`, run by RunGuarded.
/// The handler takes no arguments; the signal's are not passed on.
template <typename Sender, typename Signal, typename Receiver>
QMetaObject::Connection ConnectGuarded(Sender* sender, Signal signal, Receiver* receiver,
                                       void (Receiver::*method)()) {
    return QObject::connect(sender, signal, receiver, [receiver, method] {
        RunGuarded(receiver, [receiver, method] { (receiver->*method)(); });
    });
}

}  // namespace qelm
