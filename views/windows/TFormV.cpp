/*
 * Builds a small fixed-size dialog once and lets it be shown again and again. Closing only hides
 * it, as no delete-on-close attribute is set here, so the position and the flag that guards
 * centring last as long as the object.
 */
#include "views/windows/TFormV.h"

#include <QLabel>
#include <QPushButton>

#include "engine/ColourValues.h"
#include "platform/Version.h"
#include "views/widgets/ColorValue.h"
#include "views/widgets/Fonts.h"
#include "views/desktop/GuardedHandler.h"
#include "views/desktop/WindowPlacement.h"

namespace qelm {

// CustomizeWindowHint drops the default title bar controls, so just the hints listed beside it
// apply.
TFormV::TFormV(QSize screen, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                         Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint),
      screen_(screen) {
    setObjectName(QStringLiteral("FormV"));
    setWindowTitle(QStringLiteral("バージョン情報"));
    UseWindowFont(*this);
    setFixedSize(232, 171);

    auto* label1 = new QLabel(QStringLiteral("Qelm "), this);
    label1->setObjectName(QStringLiteral("Label1"));
    QFont nameFont = PixelFont(PMincho, 27);
    nameFont.setBold(true);
    nameFont.setItalic(true);
    label1->setFont(nameFont);
    SetTextColour(*label1, ColorOfValue(ColourValue::Navy));
    label1->move(24, 20);
    // Sizes the label to its text in the font set above, so it has to follow setFont.
    label1->adjustSize();

    auto* label4 = new QLabel(QStringLiteral("Ver ") + QLatin1String(ProgramVersion), this);
    label4->setObjectName(QStringLiteral("Label4"));
    label4->setFont(PixelFont(PGothic, 13));
    SetTextColour(*label4, ColorOfValue(ColourValue::Blue));
    label4->move(144, 30);
    label4->adjustSize();

    auto* button1 = new QPushButton(QStringLiteral("O.K"), this);
    button1->setObjectName(QStringLiteral("Button1"));
    button1->setGeometry(80, 120, 60, 25);
    button1->setDefault(true);
    button1->setFocus();
    ConnectGuarded(button1, &QPushButton::clicked, this, &TFormV::Button1Click);
}

// Centring is skipped once the flag is set; otherwise each call would undo a move by the user.
void TFormV::ShowInFront() {
    if (!shownBefore_) {
        CentreWindow(*this, screen_);
        shownBefore_ = true;
    }
    // On a window already visible show() changes nothing, so the next two calls bring it forward.
    show();
    raise();
    activateWindow();
}

void TFormV::Button1Click() {
    close();
}

}  // namespace qelm
