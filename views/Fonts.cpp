/*
 * Names substitutes for three font families, in order of preference, makes a 12 pixel `PGothic`
 * the application's font, and builds fonts sized in pixels rather than points.
 */
#include "views/Fonts.h"

#include <QApplication>

namespace qelm {

void InstallFonts() {
    const QString noto = QStringLiteral("Noto Sans CJK JP");
    QFont::insertSubstitutions(PGothic, {QStringLiteral("IPAPGothic"), noto});
    QFont::insertSubstitutions(PMincho, {QStringLiteral("IPAPMincho"), noto});
    QFont::insertSubstitutions(Gothic, {QStringLiteral("IPAGothic"), noto});
    QApplication::setFont(PixelFont(PGothic, 12));
}

QFont PixelFont(const QString& family, int pixelSize) {
    QFont font(family);
    font.setPixelSize(pixelSize);
    return font;
}

}  // namespace qelm
