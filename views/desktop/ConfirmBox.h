#pragma once

#include <QString>

class QWidget;

namespace qelm {

/// Which button of a confirmation box is pressed by Enter.
enum class ConfirmDefault { Act, Cancel };

/// Asks in a modal box over `owner`, titled with the program's title, the question `text`
/// (plain text: names in it are never markup), with the buttons `actText` and キャンセル, Enter
/// pressing the one `byDefault` names and Escape キャンセル; true when `actText` was pressed.
bool Confirm(QWidget* owner, const QString& text, const QString& actText, ConfirmDefault byDefault);

/// The text of the button that cancels a confirmation.
inline const QString CancelText = QStringLiteral("キャンセル");

}  // namespace qelm
